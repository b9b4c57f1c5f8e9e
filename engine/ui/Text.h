#pragma once
#include <string>

#include "engine/core/NotCopied.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace eng {

// A text label. Rich text is on by default: "<size=50>K</size>" draws K at size 50 and the tag
// is not drawn; a tag that is malformed or not closed is drawn as written. Text does not take
// the pointer unless raycastTarget is set (so labels never block the race input).
class Text : public Graphic {
    ENG_COMPONENT(Text)
public:
    enum class Overflow { Wrap, Overflow };

    std::string text;
    FontPtr font;            // null: Fonts::Default()
    float fontSize = 40.0f;  // em size in canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    Overflow horizontalOverflow = Overflow::Wrap;
    bool supportRichText = true;
    float lineSpacing = 1.0f;

    Text() { raycastTarget = false; }
    Text(const Text& o) = default;

    void BuildMesh(UIMesh& mesh) override;
    TexturePtr mainTexture() const override;
    bool alphaOnlyTexture() const override { return true; }

    FontPtr activeFont() const;
    // Size of the text on unwrapped lines.
    Vector2 preferredSize() const;
    float preferredWidth() const { return preferredSize().x; }
    float preferredHeight() const { return preferredSize().y; }
    // The laid-out glyphs (y down from the rectangle's top-left), as last drawn or laid out now.
    const TextLayout& layout();

private:
    void Relayout();
    // The layout and what it was made from; a copy lays its text out afresh.
    struct LaidOut {
        TextLayout layout;
        std::string text;
        const Font* font = nullptr;
        float size = -1, spacing = -1;
        Vector2 box{-1.0f};
        TextAnchor align = TextAnchor::UpperLeft;
        bool wrap = false, rich = false;
    };
    NotCopied<LaidOut> laid_;
};

}  // namespace eng
