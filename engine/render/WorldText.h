#pragma once
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/math/Vector.h"

namespace eng {

class Font;
class Material;

// A line of text standing in the world that always turns to face the main camera. The glyph
// quads are built into the MeshFilter of the same object and drawn with the font atlas on an
// unlit transparent material of its own (so alpha can differ per label). Without a renderer
// that draws frames (headless runs) it keeps its text and alpha but builds no mesh.
class WorldText : public Component {
    ENG_COMPONENT(WorldText)
public:
    std::shared_ptr<Font> font;   // null: the default face
    float fontSize = 64.0f;       // em size in font pixels
    float pixelsPerUnit = 100.0f; // font pixels per world unit
    Vector4 color{1.0f};
    bool billboard = true;

    void Awake() override;
    void LateUpdate() override;

    const std::string& text() const { return text_; }
    void SetText(const std::string& text);
    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    void SetColor(const Vector4& c);

    // Turns to the main camera now.
    void FaceCamera();
    // Number of glyph quads in the current mesh (0 when no mesh is built).
    int quadCount() const { return quads_; }

private:
    bool RendersFrames() const;
    void Rebuild();
    void ApplyColor();

    std::string text_;
    float alpha_ = 1.0f;
    bool dirty_ = true;
    int quads_ = 0;
};

}  // namespace eng
