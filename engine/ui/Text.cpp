#include "engine/ui/Text.h"

namespace eng {

Text::Text(const Text& o)
    : Graphic(o),
      text(o.text),
      font(o.font),
      fontSize(o.fontSize),
      alignment(o.alignment),
      horizontalOverflow(o.horizontalOverflow),
      supportRichText(o.supportRichText),
      lineSpacing(o.lineSpacing) {}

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
    if (f.get() == laidFont_ && text == laidText_ && fontSize == laidSize_ && lineSpacing == laidSpacing_ &&
        box == laidBox_ && alignment == laidAlign_ && wrap == laidWrap_ && supportRichText == laidRich_)
        return;
    laidFont_ = f.get();
    laidText_ = text;
    laidSize_ = fontSize;
    laidSpacing_ = lineSpacing;
    laidBox_ = box;
    laidAlign_ = alignment;
    laidWrap_ = wrap;
    laidRich_ = supportRichText;
    if (!f) {
        layout_ = TextLayout{};
        return;
    }
    TextLayoutSettings s;
    s.box = box;
    s.alignment = alignment;
    s.wrap = wrap;
    s.richText = supportRichText;
    s.lineSpacing = lineSpacing;
    s.color = Vector4(1.0f);
    layout_ = f->Layout(text, fontSize, s);
}

const TextLayout& Text::layout() {
    Relayout();
    return layout_;
}

void Text::BuildMesh(UIMesh& mesh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Relayout();
    Rect r = rt->rect();
    Vector4 base = color;
    for (const GlyphQuad& q : layout_.quads) {
        Vector2 min(r.xMin() + q.min.x, r.yMax() - q.max.y);
        Vector2 max(r.xMin() + q.max.x, r.yMax() - q.min.y);
        // A <color> tag replaces the colour; its alpha still follows the label's.
        Vector4 c = q.colorTag ? Vector4(q.color.x, q.color.y, q.color.z, q.color.w * base.w) : base;
        mesh.AddQuad(min, max, q.uvMin, q.uvMax, Color(c));
    }
}

}  // namespace eng
