/*
 * Turns a label's string into textured glyph quads, using its own font or the default one. Drawing
 * and layout queries both pass through a cached layout, which is rebuilt only when an input
 * differs; preferredSize measures directly and leaves that cache alone.
 */
#include "engine/ui/Text.h"

namespace eng {

FontPtr Text::activeFont() const { return font ? font : Fonts::Default(); }

TexturePtr Text::mainTexture() const {
    FontPtr f = activeFont();
    return f ? f->atlas() : nullptr;
}

Vector2 Text::preferredSize() const {
    FontPtr f = activeFont();
    return f ? f->Measure(text, fontSize, supportRichText) : Vector2(0.0f);
}

void Text::Relayout() {
    FontPtr f = activeFont();
    RectTransform* rt = rectTransform();
    Vector2 box = rt ? rt->rect().size() : Vector2(0.0f);
    bool wrap = horizontalOverflow == Overflow::Wrap;
    // The label's colour is absent from this key because BuildMesh applies it, so recolouring
    // costs no new layout. A new input to the layout must be compared here and stored below, or
    // stale glyphs would be drawn.
    if (f.get() == laid_.font && text == laid_.text && fontSize == laid_.size && lineSpacing == laid_.spacing &&
        box == laid_.box && alignment == laid_.align && wrap == laid_.wrap && supportRichText == laid_.rich)
        return;
    laid_.font = f.get();
    laid_.text = text;
    laid_.size = fontSize;
    laid_.spacing = lineSpacing;
    laid_.box = box;
    laid_.align = alignment;
    laid_.wrap = wrap;
    laid_.rich = supportRichText;
    if (!f) {
        laid_.layout = TextLayout{};
        return;
    }
    TextLayoutSettings s;
    s.box = box;
    s.alignment = alignment;
    s.wrap = wrap;
    s.richText = supportRichText;
    s.lineSpacing = lineSpacing;
    s.color = Vector4(1.0f);
    laid_.layout = f->Layout(text, fontSize, s);
}

const TextLayout& Text::layout() {
    Relayout();
    return laid_.layout;
}

void Text::BuildMesh(UIMesh& mesh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Relayout();
    Rect r = rt->rect();
    Vector4 base = color;
    for (const GlyphQuad& q : laid_.layout.quads) {
        // Glyph y runs down from the top edge, so min and max swap: with yMax 100, glyph y 10 to
        // 50 becomes 50 to 90.
        Vector2 min(r.xMin() + q.min.x, r.yMax() - q.max.y);
        Vector2 max(r.xMin() + q.max.x, r.yMax() - q.min.y);
        // A <color> tag replaces the colour; its alpha still follows the label's.
        Vector4 c = q.colorTag ? Vector4(q.color.x, q.color.y, q.color.z, q.color.w * base.w) : base;
        mesh.AddQuad(min, max, q.uvMin, q.uvMax, Color(c));
    }
}

}  // namespace eng
