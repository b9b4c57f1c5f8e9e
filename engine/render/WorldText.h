#pragma once
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/math/Vector.h"

namespace eng {

class Camera;
class Font;
class Material;

// A line of text standing in the world that always turns to face the main camera. The glyph
// quads are built into the MeshFilter of the same object and drawn with the font atlas on an
// unlit transparent material of its own (so alpha can differ per label). Without a renderer
// that draws frames (headless runs) it keeps its text and alpha but builds no mesh.
class WorldText : public Component {
    ENG_COMPONENT(WorldText)
public:
    std::shared_ptr<Font> font;    // null: the default face
    float fontSize = 64.0f;        // em size in font pixels
    float pixelsPerUnit = 100.0f;  // font pixels per world unit
    Vector4 color{1.0f};
    bool billboard = true;
    // A ring of dark copies drawn under the glyphs, outlineWidth font pixels out (0: none).
    Vector4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f;

    void Awake() override;
    void LateUpdate() override;

    const std::string& text() const { return text_; }
    void SetText(const std::string& text);
    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    void SetColor(const Vector4& c);

    // Turns to the main camera now.
    void FaceCamera();
    // Turns to that camera now. The rotation it last gave is kept: asked again for the same
    // camera rotation under a parent turned the same way, with nothing else having turned it,
    // it is already there.
    void FaceCamera(const Camera& cam);
    // Number of glyph quads in the current mesh, outline included (0 when no mesh is built).
    int quadCount() const { return quads_; }
    // Height of one line in world units at scale 1.
    float lineHeight() const { return fontSize / (pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f); }
    // Shows or hides the text (and the texts under it) without switching any object off.
    void SetVisible(bool visible);
    bool visible() const { return visible_; }

private:
    bool RendersFrames() const;
    void Rebuild();
    void ApplyColor();

    std::string text_;
    float alpha_ = 1.0f;
    bool dirty_ = true;
    int quads_ = 0;
    bool visible_ = true;
    // What the last FaceCamera worked from and gave.
    bool faced_ = false;
    bool facedUnderParent_ = false;
    Quaternion facedCamera_{1.0f, 0.0f, 0.0f, 0.0f};
    Quaternion facedParent_{1.0f, 0.0f, 0.0f, 0.0f};
    Quaternion facedLocal_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace eng
