/*
 * Turns UTF-8 text with optional rich-text tags into positioned, textured glyph quads, using
 * stb_truetype for the outlines and the atlas. A layout runs in a fixed order: ReadChars resolves
 * tags to a size and colour per character, BreakLines cuts lines, MeasureLines fills in advances
 * and line metrics, and PlaceGlyphs needs those to emit quads. Glyph measures are stored per unit
 * of text size, so one atlas baked at kBakeSize serves differing sizes. Glyph places are worked
 * out at the first lookup, the pixels only when the texture's painter runs. Loaded fonts are
 * shared through a cache keyed by path, with a fallback face behind it.
 */
#include "engine/ui/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/core/FileUtil.h"
#include "engine/log/Log.h"

namespace eng {

// ---------------------------------------------------------------- UTF-8

uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    // Needs i < s.size(). Each path moves i forward by at least one byte, which is what lets the
    // loops that call this end.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        // The lead byte gives the top bits and each continuation byte adds six more. For C3 A9:
        // 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        // A stray continuation byte or an impossible lead byte costs one byte and yields the
        // replacement character. WantedCodepoints does not list 0xFFFD, so Find shows it as '?'.
        ++i;
        return 0xFFFD;
    }
    // i + extra is the index of the last byte of the sequence. When the string ends before it, the
    // remaining bytes count as one replacement character.
    if (i + extra >= s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            // Stops on the byte that broke the sequence rather than after it, so that byte is
            // decoded afresh as the start of the next character.
            i += k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// ---------------------------------------------------------------- loading

namespace {

// The characters the atlas may hold: printable ASCII, Latin-1 from 0xA0, and some punctuation,
// currency, arrow and maths signs. Anything else is looked up in vain and drawn as '?'.
std::vector<int> WantedCodepoints() {
    std::vector<int> cps;
    for (int c = 0x20; c <= 0x7E; ++c) cps.push_back(c);
    for (int c = 0xA0; c <= 0xFF; ++c) cps.push_back(c);
    for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122, 0x2190, 0x2191,
                  0x2192, 0x2193, 0x2212, 0x221E})
        cps.push_back(c);
    return cps;
}

}  // namespace

namespace {

// Texels kept free between glyphs. The packer adds them to each rectangle and MeasurePacked takes
// them off again, so the packing, the measuring and the painter must all use this same value.
constexpr int kAtlasPadding = 4;

// One wanted character: its glyph and its bitmap box at the atlas scale, worked out once for
// both the packing and the measuring.
struct GlyphBox {
    // Glyph 0 is the font's missing-character glyph. The box is in atlas pixels relative to the
    // pen on the baseline, with y growing downwards.
    int glyph = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The rectangles stb_truetype's stbtt_PackFontRangesGatherRects asks for, by the same sums, with
// the boxes kept for MeasurePacked. Like it, it sets the range's oversampling from the context.
void GatherRects(const stbtt_pack_context& pc, const stbtt_fontinfo* info, float scale, stbtt_pack_range& range,
                 std::vector<GlyphBox>& boxes, stbrp_rect* rects) {
    range.h_oversample = static_cast<unsigned char>(pc.h_oversample);
    range.v_oversample = static_cast<unsigned char>(pc.v_oversample);
    boxes.assign(static_cast<size_t>(range.num_chars), GlyphBox{});
    bool missingAdded = false;
    for (int j = 0; j < range.num_chars; ++j) {
        GlyphBox& b = boxes[static_cast<size_t>(j)];
        b.glyph = stbtt_FindGlyphIndex(info, range.array_of_unicode_codepoints[j]);
        // Only the first missing character gets a rectangle for glyph 0. Later ones ask for an
        // empty rectangle, which MeasurePacked recognises and points at the first one's place.
        if (b.glyph == 0 && (pc.skip_missing || missingAdded)) {
            rects[j].w = rects[j].h = 0;
            continue;
        }
        stbtt_GetGlyphBitmapBoxSubpixel(info, b.glyph, scale * pc.h_oversample, scale * pc.v_oversample, 0, 0, &b.x0,
                                        &b.y0, &b.x1, &b.y1);
        // With no oversampling, a box 20 pixels wide asks for 20 + 4 + 1 - 1 = 24. A blank glyph
        // such as the space still asks for 4 by 4, so it counts as packed and gets its advance
        // measured.
        rects[j].w = static_cast<stbrp_coord>(b.x1 - b.x0 + pc.padding + pc.h_oversample - 1);
        rects[j].h = static_cast<stbrp_coord>(b.y1 - b.y0 + pc.padding + pc.v_oversample - 1);
        if (b.glyph == 0) missingAdded = true;
    }
}

// Where stb_truetype's packer puts one glyph and how it measures it, worked out without
// rasterising: the same sums its renderer makes when it fills in a packed character.
void MeasurePacked(const stbtt_fontinfo* info, float scale, const stbtt_pack_range& range,
                   const std::vector<GlyphBox>& boxes, const stbrp_rect* rects, stbtt_packedchar* out) {
    const float recipH = 1.0f / range.h_oversample, recipV = 1.0f / range.v_oversample;
    // Oversampling widens the filter and shifts the picture, and this moves it back: a factor of 2
    // gives -1 / 4 = -0.25 pixel, a factor of 1 gives none.
    const float subX = range.h_oversample > 1 ? -(range.h_oversample - 1) / (2.0f * range.h_oversample) : 0.0f;
    const float subY = range.v_oversample > 1 ? -(range.v_oversample - 1) / (2.0f * range.v_oversample) : 0.0f;
    int missing = -1;
    for (int j = 0; j < range.num_chars; ++j) {
        const stbrp_rect& r = rects[j];
        if (r.was_packed && r.w != 0 && r.h != 0) {
            const GlyphBox& box = boxes[static_cast<size_t>(j)];
            const int glyph = box.glyph;
            // The padding lies on the left and top of the rectangle, so the glyph starts after it.
            // A blank glyph's 4 by 4 rectangle leaves a width of 0, which PlaceGlyphs later takes
            // as nothing to draw.
            int x = r.x + kAtlasPadding, y = r.y + kAtlasPadding, w = r.w - kAtlasPadding, h = r.h - kAtlasPadding;
            int advance = 0, lsb = 0;
            stbtt_GetGlyphHMetrics(info, glyph, &advance, &lsb);
            stbtt_packedchar& bc = out[j];
            bc.x0 = static_cast<unsigned short>(x);
            bc.y0 = static_cast<unsigned short>(y);
            bc.x1 = static_cast<unsigned short>(x + w);
            bc.y1 = static_cast<unsigned short>(y + h);
            bc.xadvance = scale * advance;
            bc.xoff = static_cast<float>(box.x0) * recipH + subX;
            bc.yoff = static_cast<float>(box.y0) * recipV + subY;
            bc.xoff2 = (box.x0 + w) * recipH + subX;
            bc.yoff2 = (box.y0 + h) * recipV + subY;
            // Remembered for the empty rectangles that follow: they copy this entry and so share
            // one picture of the missing glyph.
            if (glyph == 0) missing = j;
        } else if (r.was_packed && r.w == 0 && r.h == 0 && missing >= 0) {
            out[j] = out[missing];
        }
    }
}

// A font's glyph (of the private type G) from a packed character.
template <class G>
G MakeGlyph(const stbtt_packedchar& pch, int atlasW, int atlasH, int index) {
    // Atlas places become fractions of the atlas, and lengths become multiples of the text size.
    // An advance of half kBakeSize is stored as 0.5, so text of size 40 moves the pen by 20.
    G g;
    g.uvMin = {pch.x0 / float(atlasW), pch.y0 / float(atlasH)};
    g.uvMax = {pch.x1 / float(atlasW), pch.y1 / float(atlasH)};
    g.offset0 = Vector2(pch.xoff, pch.yoff) / Font::kBakeSize;
    g.offset1 = Vector2(pch.xoff2, pch.yoff2) / Font::kBakeSize;
    g.advance = pch.xadvance / Font::kBakeSize;
    g.index = index;
    return g;
}

}  // namespace

// Reads and checks the file and takes its vertical metrics, but packs no glyphs yet. Gives null,
// after logging, when the file is missing or is not a font.
std::shared_ptr<Font> Font::Load(const std::string& path, const std::string& name) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) {
        Log::Error("Font file not found: " + path);
        return nullptr;
    }
    auto font = std::shared_ptr<Font>(new Font());
    font->name_ = name;
    font->path_ = path;
    auto fileData = std::make_shared<const std::vector<unsigned char>>(std::move(*bytes));
    // stbtt_fontinfo keeps a pointer into these bytes instead of a copy, so they must live as long
    // as it does. Sharing ownership lets the atlas painter keep both alive without the font.
    font->data_ = fileData;
    auto info = std::make_shared<stbtt_fontinfo>();
    const unsigned char* data = fileData->data();
    // Files under 12 bytes never reach stb_truetype, which does not check lengths itself. The -1
    // sends them down the same failure path as an unreadable font.
    int offset = fileData->size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
    if (offset < 0 || !stbtt_InitFont(info.get(), data, offset)) {
        Log::Error("Not a readable font file: " + path);
        return nullptr;
    }
    font->info_ = info;
    // The scale for a text size of 1, so the metrics below are multiples of the size. With 1000
    // units to the em, an ascent of 800 is stored as 0.8. The descent is normally negative.
    font->emScale_ = stbtt_ScaleForMappingEmToPixels(info.get(), 1.0f);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(info.get(), &asc, &desc, &gap);
    font->ascent_ = asc * font->emScale_;
    font->descent_ = desc * font->emScale_;
    font->lineGap_ = gap * font->emScale_;
    return font;
}

// Chooses the atlas size, fills glyphs_ and sets up a texture whose pixels are painted on demand.
// It is const because lookups on a const font set it off.
void Font::PlaceGlyphsInAtlas() const {
    // Set before the work, so it stands even when the packing below fails.
    prepared_ = true;
    const auto info = std::static_pointer_cast<stbtt_fontinfo>(info_);
    const auto& fileData = data_;
    std::vector<int> cps;
    // The space is kept even when the font lacks it: it then takes the advance of glyph 0, and
    // PlaceGlyphs gives spaces no quad in any case.
    for (int c : WantedCodepoints())
        if (c == ' ' || stbtt_FindGlyphIndex(info.get(), c) != 0) cps.push_back(c);

    // Only the places of the glyphs are worked out now; the atlas is rasterised when something
    // first reads its pixels, so a run that lays text out but draws none never pays for it.
    static const int sizes[][2] = {{1024, 1024}, {2048, 1024}, {2048, 2048}};
    std::vector<stbrp_rect> rects(cps.size());
    stbtt_pack_range range{};
    // STBTT_POINT_SIZE makes stb_truetype map the em, not the ascent-to-descent height, to
    // kBakeSize. The scale computed below must use the same mapping, or the measured glyphs would
    // differ from the drawn ones.
    range.font_size = STBTT_POINT_SIZE(kBakeSize);
    range.array_of_unicode_codepoints = cps.data();
    range.num_chars = static_cast<int>(cps.size());
    const float scale = stbtt_ScaleForMappingEmToPixels(info.get(), kBakeSize);
    std::vector<GlyphBox> boxes;
    int w = 0, h = 0;
    bool ok = false;
    // Tries the smallest atlas first and stops at the first that holds every glyph. One rectangle
    // left out is enough to move on to the next size.
    for (auto& sz : sizes) {
        w = sz[0];
        h = sz[1];
        stbtt_pack_context pc;
        // A null pixel pointer lets the packer arrange rectangles with no atlas memory behind it.
        if (!stbtt_PackBegin(&pc, nullptr, w, h, 0, kAtlasPadding, nullptr)) continue;
        // The sizes asked for depend on the font alone: a larger atlas packs the same rectangles.
        if (boxes.empty()) GatherRects(pc, info.get(), scale, range, boxes, rects.data());
        stbtt_PackFontRangesPackRects(&pc, rects.data(), range.num_chars);
        stbtt_PackEnd(&pc);
        ok = std::all_of(rects.begin(), rects.end(), [](const stbrp_rect& r) { return r.was_packed != 0; });
        if (ok) break;
    }
    // Without a fit, glyphs_ stays empty: Find then returns null, characters advance by 0 and no
    // quads come out.
    if (!ok) {
        Log::Error("Font glyphs do not fit the atlas: " + path_);
        return;
    }
    // cps, boxes, rects and packed run in parallel: the packer leaves the rectangles in the order
    // it was given, so index k means the same character in all four.
    std::vector<stbtt_packedchar> packed(cps.size(), stbtt_packedchar{});
    MeasurePacked(info.get(), scale, range, boxes, rects.data(), packed.data());
    for (size_t k = 0; k < cps.size(); ++k)
        glyphs_[static_cast<uint32_t>(cps[k])] = MakeGlyph<Glyph>(packed[k], w, h, boxes[k].glyph);

    auto tex = std::make_shared<Texture>();
    tex->name = "FontAtlas:" + name_;
    tex->width = w;
    tex->height = h;
    tex->linearFilter = true;
    tex->mipmaps = true;
    // The font owns the atlas and the atlas owns the painter, so a strong pointer captured there
    // would be a cycle and neither would be freed.
    std::weak_ptr<const Font> weakFont = weak_from_this();
    // The painter holds its own copies of all it needs, so it can still draw after the font is
    // gone. It is mutable because stb_truetype writes to the range and the rectangles while
    // drawing.
    tex->painter = [fileData, info, cps, rects, range, weakFont](Texture& t) mutable {
        std::vector<unsigned char> alpha(static_cast<size_t>(t.width) * t.height, 0);
        std::vector<stbtt_packedchar> drawn(cps.size(), stbtt_packedchar{});
        // The copied range still points at the code point array of the finished PlaceGlyphsInAtlas
        // call, so it is aimed at the captured copy before use.
        range.array_of_unicode_codepoints = cps.data();
        range.chardata_for_range = drawn.data();
        stbtt_pack_context pc;
        if (stbtt_PackBegin(&pc, alpha.data(), t.width, t.height, 0, kAtlasPadding, nullptr)) {
            stbtt_PackFontRangesRenderIntoRects(&pc, info.get(), &range, 1, rects.data());
            stbtt_PackEnd(&pc);
        }
        // Coverage goes to alpha and the colour stays white, since each quad carries its own
        // colour. A 1024 by 1024 atlas grows from 1,048,576 bytes of coverage to 4,194,304 bytes
        // of pixels.
        t.pixels.resize(alpha.size() * 4);
        for (size_t p = 0; p < alpha.size(); ++p) {
            t.pixels[p * 4 + 0] = 255;
            t.pixels[p * 4 + 1] = 255;
            t.pixels[p * 4 + 2] = 255;
            t.pixels[p * 4 + 3] = alpha[p];
        }
        // The glyphs were measured before they were drawn; should the two ever part, the
        // drawing wins so that text samples the atlas where its glyphs really are.
        if (auto f = weakFont.lock()) {
            bool differs = false;
            for (size_t k = 0; k < cps.size(); ++k) {
                Glyph& g = f->glyphs_[static_cast<uint32_t>(cps[k])];
                Glyph d = MakeGlyph<Glyph>(drawn[k], t.width, t.height, g.index);
                // Exact comparison is intended: both sides come from the same sums on the same
                // input, so any difference at all means the measuring no longer follows the
                // drawing.
                if (d.uvMin != g.uvMin || d.uvMax != g.uvMax || d.offset0 != g.offset0 || d.offset1 != g.offset1 ||
                    d.advance != g.advance) {
                    differs = true;
                    g = d;
                }
            }
            if (differs) Log::Error("Font atlas glyphs moved while drawing: " + f->path_);
        }
    };
    atlas_ = tex;
}

// Looks a character up, packing the atlas first if need be. Falls back to '?' and gives null only
// when that is absent too, so callers must handle null.
const Font::Glyph* Font::Find(uint32_t cp) const {
    Prepare();
    // Only the glyph is swapped for the space's. The laid-out character keeps its code 0xA0, which
    // IsSpace refuses, so lines do not break there.
    if (cp == 0xA0) cp = ' ';
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return &it->second;
    it = glyphs_.find('?');
    return it != glyphs_.end() ? &it->second : nullptr;
}

float Font::Advance(uint32_t codepoint, float size) const {
    const Glyph* g = Find(codepoint);
    return g ? g->advance * size : 0.0f;
}

// The adjustment between two neighbours as a multiple of the text size, often negative. The order
// matters: a is the left glyph. A null neighbour, such as a newline, gives 0.
float Font::Kerning(const Glyph* a, const Glyph* b) const {
    if (!a || !b || !info_) return 0.0f;
    auto* info = static_cast<stbtt_fontinfo*>(info_.get());
    return stbtt_GetGlyphKernAdvance(info, a->index, b->index) * emScale_;
}

// ---------------------------------------------------------------- rich text

namespace {

enum class TagType { Size, Color, Bold, Italic };

// Either one character (cp) or one tag (the fields below it), as told by isTag.
struct Item {
    bool isTag = false;
    uint32_t cp = 0;
    // tag
    TagType type = TagType::Size;
    bool closing = false;
    float size = 0;
    Vector4 color{1.0f};
    // The tag's half-open byte range in the source text, from '<' to just past '>', kept so that
    // an unmatched tag can be turned back into the characters it was written with.
    size_t srcBegin = 0, srcEnd = 0;
    bool literal = false;
};

// Accepts a plain decimal above 0 and up to 10000, and leaves out untouched otherwise. Signs and
// exponents fail the character check; "1.2.3" fails because parsing stops at the second dot.
bool ParseNumber(std::string_view v, float& out) {
    if (v.empty() || v.size() > 12) return false;
    for (char c : v)
        if (!((c >= '0' && c <= '9') || c == '.')) return false;
    double d = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return false;
    if (!(d > 0) || !std::isfinite(d) || d > 10000) return false;
    out = static_cast<float>(d);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes #RRGGBB, #RRGGBBAA or one of the names below in lower case. Example: #FF8000 gives 1, 128
// / 255 = about 0.502, 0, and alpha 1.
bool ParseColor(std::string_view v, Vector4& out) {
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8) return false;
        // Alpha starts at 1 so that the six-digit form is opaque.
        float ch[4] = {1, 1, 1, 1};
        for (size_t k = 0; k < v.size(); k += 2) {
            int hi = HexDigit(v[k]), lo = HexDigit(v[k + 1]);
            if (hi < 0 || lo < 0) return false;
            ch[k / 2] = (hi * 16 + lo) / 255.0f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    static const std::map<std::string_view, Vector4> names = {
        {"white", {1, 1, 1, 1}},           {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},        {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}},    {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},         {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
    };
    auto it = names.find(v);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

// A tag starting at s[i] == '<'; false when the text there is not a well-formed tag.
bool ParseTag(std::string_view s, size_t i, Item& tag) {
    // The body runs to the nearest '>', even across another '<'. In "x < y <b>z</b>" the first '<'
    // gives the body " y <b", which is no tag, so it stays text and <b> is still found later.
    size_t close = s.find('>', i);
    if (close == std::string_view::npos) return false;
    std::string_view body = s.substr(i + 1, close - i - 1);
    tag.isTag = true;
    tag.srcBegin = i;
    tag.srcEnd = close + 1;
    if (!body.empty() && body[0] == '/') {
        tag.closing = true;
        body.remove_prefix(1);
        if (body == "size") tag.type = TagType::Size;
        else if (body == "color") tag.type = TagType::Color;
        else if (body == "b") tag.type = TagType::Bold;
        else if (body == "i") tag.type = TagType::Italic;
        else return false;
        return true;
    }
    if (body == "b") {
        tag.type = TagType::Bold;
        return true;
    }
    if (body == "i") {
        tag.type = TagType::Italic;
        return true;
    }
    if (body.substr(0, 5) == "size=") {
        tag.type = TagType::Size;
        return ParseNumber(body.substr(5), tag.size);
    }
    if (body.substr(0, 6) == "color=") {
        tag.type = TagType::Color;
        std::string_view v = body.substr(6);
        // Quotes are optional around colours only, and come off just as a pair. The length check
        // keeps a lone quote mark from counting as both ends.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        return ParseColor(v, tag.color);
    }
    return false;
}

void AppendLiteral(std::string_view s, std::vector<Item>& out) {
    size_t i = 0;
    while (i < s.size()) {
        Item c;
        c.cp = DecodeUtf8(s, i);
        out.push_back(c);
    }
}

// Text -> characters and tags; unmatched tags become literal characters.
std::vector<Item> Tokenise(std::string_view s, bool rich) {
    // Two passes: the first splits the text, the second pairs tags up. Tags left in the result are
    // properly nested, which lets ReadChars treat them as pushes and pops.
    std::vector<Item> items;
    size_t i = 0;
    while (i < s.size()) {
        if (rich && s[i] == '<') {
            Item tag;
            if (ParseTag(s, i, tag)) {
                items.push_back(tag);
                i = tag.srcEnd;
                continue;
            }
        }
        Item c;
        c.cp = DecodeUtf8(s, i);
        items.push_back(c);
    }
    if (!rich) return items;
    // A stack of opening tags without a partner yet. A closing tag matches only the innermost one:
    // in "<b><i>x</b></i>" the </b> meets <i> and becomes text, </i> closes <i>, and the leftover
    // <b> becomes text too.
    std::vector<size_t> open;
    for (size_t k = 0; k < items.size(); ++k) {
        Item& it = items[k];
        if (!it.isTag) continue;
        if (!it.closing) {
            open.push_back(k);
        } else if (!open.empty() && items[open.back()].type == it.type) {
            open.pop_back();
        } else {
            it.literal = true;
        }
    }
    for (size_t k : open) items[k].literal = true;
    // Built anew because one literal tag expands into several characters, which would shift the
    // indices held in open.
    std::vector<Item> out;
    out.reserve(items.size());
    for (const Item& it : items) {
        if (it.isTag && it.literal) AppendLiteral(s.substr(it.srcBegin, it.srcEnd - it.srcBegin), out);
        else out.push_back(it);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- layout

namespace {
// Newlines are left out because BreakLines handles them itself.
bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t'; }
}  // namespace

// One character with its tags resolved. g is null for a newline or when no glyph was found; adv
// stays 0 until MeasureLines knows which line the character is on; tagged means the colour came
// from a tag.
struct Font::LaidChar {
    uint32_t cp;
    float size;
    Vector4 color;
    const Glyph* g;
    float adv;  // advance including the kerning with the previous character of the line
    bool tagged;
};

// A half-open range of indices into the laid characters. The newline or space that ended a line
// belongs to neither that line nor the next.
struct Font::LaidLine {
    size_t begin, end;
    float width = 0, height = 0, ascent = 0;
};

TextLayout Font::Layout(std::string_view text, float size, const TextLayoutSettings& settings) const {
    TextLayout result;
    // Written as a negation so that NaN is refused along with zero and negative sizes; the result
    // is then left at its defaults.
    if (!(size > 0) || !std::isfinite(size)) return result;
    std::vector<LaidChar> chars = ReadChars(text, size, settings);
    // A width of 0 means no wrapping. Even empty text comes back as one line, so it has a height
    // and a line count of 1.
    std::vector<LaidLine> lines = BreakLines(chars, settings.wrap ? settings.box.x : 0.0f);
    // The last line needs its full height, not the spacing below it.
    result.size = MeasureLines(chars, lines, size, settings.lineSpacing);
    result.lineCount = static_cast<int>(lines.size());
    PlaceGlyphs(chars, lines, result.size.y, settings, result);
    return result;
}

// Characters with the size and colour their tags give them; tags themselves draw nothing.
std::vector<Font::LaidChar> Font::ReadChars(std::string_view text, float size,
                                            const TextLayoutSettings& settings) const {
    std::vector<LaidChar> chars;
    // The bottom entries are the caller's own size and colour. They are never popped, so back() is
    // always valid.
    std::vector<float> sizes{size};
    std::vector<Vector4> colors{settings.color};
    for (const Item& it : Tokenise(text, settings.richText)) {
        if (it.isTag) {
            if (it.type == TagType::Size) {
                if (!it.closing) sizes.push_back(it.size);
                else if (sizes.size() > 1) sizes.pop_back();
            } else if (it.type == TagType::Color) {
                // A tag's alpha is scaled by the caller's, so fading the whole text fades tagged
                // parts too: 0.5 in the tag and 0.5 in the settings give 0.25. Enclosing colour
                // tags play no part.
                if (it.closing) {
                    if (colors.size() > 1) colors.pop_back();
                } else colors.push_back(Vector4(it.color.x, it.color.y, it.color.z, it.color.w * settings.color.w));
            }
            continue;
        }
        // Dropped so that "\r\n" makes a single line break.
        if (it.cp == '\r') continue;
        chars.push_back(
            {it.cp, sizes.back(), colors.back(), it.cp == '\n' ? nullptr : Find(it.cp), 0.0f, colors.size() > 1});
    }
    return chars;
}

// The advance depends on where the line begins, because the first character has no left neighbour
// to kern with. Moving a line's start therefore means measuring again.
float Font::AdvanceAt(const std::vector<LaidChar>& chars, size_t i, size_t lineBegin) const {
    const LaidChar& c = chars[i];
    if (!c.g) return 0.0f;
    float a = c.g->advance * c.size;
    if (i > lineBegin) a += Kerning(chars[i - 1].g, c.g) * c.size;
    return a;
}

// Lines at '\n', and (with a wrap width) at the last space before the text runs past it.
std::vector<Font::LaidLine> Font::BreakLines(const std::vector<LaidChar>& chars, float wrapWidth) const {
    std::vector<LaidLine> lines;
    // lastSpace is the latest space on the current line, or npos when there is none. x is the
    // width of the line up to, but not including, character i.
    size_t lineBegin = 0, lastSpace = std::string::npos;
    float x = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].cp == '\n') {
            lines.push_back({lineBegin, i});
            lineBegin = i + 1;
            x = 0;
            lastSpace = std::string::npos;
            continue;
        }
        float adv = AdvanceAt(chars, i, lineBegin);
        // Spaces may hang over the edge without causing a break. Requiring i > lineBegin keeps at
        // least one character on each wrapped line, however narrow the box, and the small margin
        // absorbs rounding.
        if (wrapWidth > 0 && !IsSpace(chars[i].cp) && i > lineBegin && x + adv > wrapWidth + 0.001f) {
            // With "aa bb", 10 per character and a width of 35, the first b would reach 40: the
            // line becomes [0, 2), the space at 2 is dropped and the next line begins at 3.
            if (lastSpace != std::string::npos && lastSpace >= lineBegin) {
                lines.push_back({lineBegin, lastSpace});
                lineBegin = lastSpace + 1;
            } else {
                // A word wider than the box has no space to break at, so it is split just before
                // the character that does not fit.
                lines.push_back({lineBegin, i});
                lineBegin = i;
            }
            lastSpace = std::string::npos;
            x = 0;
            // Characters after the space move down to the new line and are measured again from its
            // start. With "aa bb" at width 45 the break comes at the second b, so x restarts at 10
            // for the first b.
            for (size_t k = lineBegin; k < i; ++k) x += AdvanceAt(chars, k, lineBegin);
            adv = AdvanceAt(chars, i, lineBegin);
        }
        if (IsSpace(chars[i].cp)) lastSpace = i;
        x += adv;
    }
    // Text ending in a newline gets an empty last line here: "a\n" gives [0, 1) and [2, 2).
    lines.push_back({lineBegin, chars.size()});
    return lines;
}

// Metrics per line (the largest size on it sets its height); gives the widest line and the total height.
Vector2 Font::MeasureLines(std::vector<LaidChar>& chars, std::vector<LaidLine>& lines, float size,
                           float lineSpacing) const {
    float totalH = 0, maxW = 0;
    for (LaidLine& ln : lines) {
        float biggest = 0, w = 0, pen = 0;
        for (size_t k = ln.begin; k < ln.end; ++k) {
            // Stored now that the line starts are final, for PlaceGlyphs to read.
            chars[k].adv = AdvanceAt(chars, k, ln.begin);
            biggest = std::max(biggest, chars[k].size);
            pen += chars[k].adv;
            // The width ends at the last character that is not a space, so trailing spaces do not
            // push centred or right-aligned text aside. Leading spaces do count.
            if (!IsSpace(chars[k].cp)) w = pen;
        }
        // An empty line has no size of its own, so it takes that of the character ending it, else
        // of the one before it, else the caller's size.
        if (biggest == 0)
            biggest = ln.end < chars.size() ? chars[ln.end].size : ln.begin > 0 ? chars[ln.begin - 1].size : size;
        ln.width = w;
        // Spacing scales the height but not the ascent, so the extra room falls below the line's
        // text.
        ln.height = LineHeight(biggest) * lineSpacing;
        ln.ascent = Ascent(biggest);
        totalH += ln.height;
        maxW = std::max(maxW, w);
    }
    return {maxW, totalH};
}

void Font::PlaceGlyphs(const std::vector<LaidChar>& chars, const std::vector<LaidLine>& lines, float totalH,
                       const TextLayoutSettings& settings, TextLayout& result) const {
    // The alignment value is read as a cell in a grid of three columns by three rows. Value 5 is
    // column 2, row 1, so fx = 1 and fy = 0.5: right-aligned, vertically centred.
    int col = static_cast<int>(settings.alignment) % 3;
    int row = static_cast<int>(settings.alignment) / 3;
    float fx = col * 0.5f, fy = row * 0.5f;
    // With a box, the free space is shared out; without one, the text is placed around the origin.
    // For a height of 100 at fy = 0.5, a box of 300 gives a top of 100 and no box gives -50. The
    // horizontal start follows the same rule.
    float top = settings.box.y > 0 ? (settings.box.y - totalH) * fy : -totalH * fy;
    for (size_t li = 0; li < lines.size(); ++li) {
        const LaidLine& ln = lines[li];
        float left = settings.box.x > 0 ? (settings.box.x - ln.width) * fx : -ln.width * fx;
        float baseline = top + ln.ascent;
        float pen = left;
        for (size_t k = ln.begin; k < ln.end; ++k) {
            const LaidChar& c = chars[k];
            // adv includes the kerning, so taking off the plain advance leaves just that. With adv
            // 9.5 and an advance of 10, the pen steps back 0.5, the glyph is placed there, and the
            // 10 is added afterwards.
            pen += c.adv - (c.g ? c.g->advance * c.size : 0.0f);  // kerning first
            // Blank glyphs move the pen but make no quad. The space test matters for tabs: they
            // are not in the atlas, so Find lends them the advance of '?', whose picture must not
            // appear.
            if (c.g && c.g->uvMax.x > c.g->uvMin.x && !IsSpace(c.cp)) {
                GlyphQuad q;
                q.min = Vector2(pen, baseline) + c.g->offset0 * c.size;
                q.max = Vector2(pen, baseline) + c.g->offset1 * c.size;
                q.uvMin = c.g->uvMin;
                q.uvMax = c.g->uvMax;
                q.color = c.color;
                q.colorTag = c.tagged;
                q.codepoint = c.cp;
                q.line = static_cast<int>(li);
                result.quads.push_back(q);
            }
            pen += c.g ? c.g->advance * c.size : 0.0f;
        }
        top += ln.height;
    }
}

// Runs a full layout, quads included, and keeps just the size, so it costs as much as laying the
// text out. Newlines still break lines.
Vector2 Font::Measure(std::string_view text, float size, bool richText) const {
    TextLayoutSettings s;
    s.wrap = false;
    s.richText = richText;
    return Layout(text, size, s).size;
}

// ---------------------------------------------------------------- the game's faces

namespace {

struct FaceInfo {
    const char* name;
    const char* path;
};
// Fonts::Get uses the Face value as an index into this table, so the order must follow that
// enumeration. The names are also the keys for lookup by name.
const FaceInfo kFaces[] = {
    {"Comfortaa-Bold", "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"},
    {"LeagueSpartan-Black", "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf"},
    {"Roboto-Black", "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Black.ttf"},
    {"OpenSans-ExtraBold", "/usr/share/fonts/truetype/open-sans/OpenSans-ExtraBold.ttf"},
    {"DejaVuSans-Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
};
const char* kFallbacks[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

// Keyed by the path as written, so two spellings of one path are loaded as separate fonts.
struct FontCache {
    std::map<std::string, FontPtr> byPath;  // null entries: tried and failed
    bool fallbackTried = false;
    FontPtr fallback;
};
FontCache& Cache() {
    static FontCache c;
    return c;
}

// Loads with Font::Load directly, since LoadCached turns here on failure and going through it
// could recurse without end.
FontPtr Fallback() {
    FontCache& c = Cache();
    if (!c.fallbackTried) {
        // Set before trying, so that when no fallback loads, the search and its error line are not
        // repeated for every request.
        c.fallbackTried = true;
        for (const char* p : kFallbacks) {
            if (auto f = Font::Load(p, "DejaVuSans-Bold")) {
                c.fallback = f;
                break;
            }
        }
        if (!c.fallback) Log::Error("No font could be loaded: text is not drawn");
    }
    return c.fallback;
}

FontPtr LoadCached(const std::string& path, const std::string& name) {
    FontCache& c = Cache();
    auto it = c.byPath.find(path);
    if (it == c.byPath.end()) {
        FontPtr f = Font::Load(path, name);  // logs its own line when it fails
        // A failed load is stored as null as well, so a bad file is read and logged once, and
        // later requests go straight to the fallback.
        it = c.byPath.emplace(path, f).first;
    }
    // Null comes out only when the fallback could not be loaded either.
    return it->second ? it->second : Fallback();
}

}  // namespace

FontPtr Fonts::Get(Face face) {
    const FaceInfo& f = kFaces[static_cast<int>(face)];
    return LoadCached(f.path, f.name);
}

// The name must match a table entry exactly, case included. Unknown names are logged on each call
// and get the default face.
FontPtr Fonts::Get(std::string_view faceName) {
    for (const FaceInfo& f : kFaces)
        if (faceName == f.name) return LoadCached(f.path, f.name);
    Log::Error("Unknown font face: " + std::string(faceName));
    return Default();
}

FontPtr Fonts::FromFile(const std::string& path) {
    std::string name = path;
    // The directory goes first, so that a dot in a folder name cannot cut the name short. Only the
    // last extension is removed: "/a/b/My.Font.ttf" becomes "My.Font".
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
    return LoadCached(path, name);
}

// Drops the cache's own references; fonts still held elsewhere live on. Forgetting the failures
// too means that missing files and the fallback are tried again at the next request.
void Fonts::Clear() {
    FontCache& c = Cache();
    c.byPath.clear();
    c.fallback = nullptr;
    c.fallbackTried = false;
}

}  // namespace eng
