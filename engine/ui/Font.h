#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/gfx/Texture.h"
#include "engine/math/Vector.h"

namespace eng {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// One drawn glyph of a laid-out text. Positions are in the units of the requested size (one
// unit = one pixel of a font that size), y DOWN from the top-left corner of the layout box.
// uvs address the font's atlas (y down, as textures are stored).
struct GlyphQuad {
    Vector2 min{0.0f}, max{0.0f};
    Vector2 uvMin{0.0f}, uvMax{0.0f};
    Vector4 color{1.0f};    // vertex colour: the settings' colour, or a <color> tag's
    bool colorTag = false;  // the colour comes from a <color> tag
    uint32_t codepoint = 0;
    int line = 0;
};

struct TextLayoutSettings {
    // Box the text is placed in; a zero width means no wrapping and lines aligned around x = 0
    // (centred text is centred on the origin), a zero height likewise for y.
    Vector2 box{0.0f};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;      // break lines at spaces to fit the box width
    bool richText = true;  // <size=N>, <color=#RRGGBB[AA]> or <color=name>, <b>, <i>
    float lineSpacing = 1.0f;
    Vector4 color{1.0f};
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    Vector2 size{0.0f};  // widest line and the total height of the lines
    int lineCount = 0;
};

// A font rasterised once, at a large size, into an alpha atlas (white RGB, coverage in alpha,
// mip-mapped) so that text scales down cleanly. Latin-1 plus common punctuation. The glyphs'
// places and metrics are worked out when a glyph or the atlas is first asked for (a run that
// lays out no text never reads the outlines); the atlas's pixels are drawn on first read.
class Font : public std::enable_shared_from_this<Font> {
public:
    static constexpr float kBakeSize = 80.0f;  // em size of the atlas glyphs in pixels

    // Null (with one log line) when the file is missing or is not a font.
    static std::shared_ptr<Font> Load(const std::string& path, const std::string& name);

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    const TexturePtr& atlas() const {
        Prepare();
        return atlas_;
    }

    // Vertical metrics at an em size, in pixels.
    float Ascent(float size) const { return ascent_ * size; }
    float Descent(float size) const { return descent_ * size; }  // negative: below the baseline
    float LineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * size; }
    bool HasGlyph(uint32_t codepoint) const {
        Prepare();
        return glyphs_.count(codepoint) != 0;
    }
    // Advance width of one glyph at `size` (missing glyphs use '?').
    float Advance(uint32_t codepoint, float size) const;

    // Lays `text` (UTF-8) out at em size `size`. Malformed or unmatched tags are drawn as they
    // are written. Characters the font lacks are drawn as '?'.
    TextLayout Layout(std::string_view text, float size, const TextLayoutSettings& settings = {}) const;
    // Width and height of the text on one line per '\n' (no wrapping).
    Vector2 Measure(std::string_view text, float size, bool richText = true) const;

private:
    struct Glyph {
        Vector2 uvMin, uvMax;
        Vector2 offset0, offset1;  // box relative to the pen on the baseline, y down, per unit em
        float advance = 0;         // per unit em
        int index = 0;             // glyph index in the font (kerning)
    };
    void Prepare() const {
        if (!prepared_) PlaceGlyphsInAtlas();
    }
    void PlaceGlyphsInAtlas() const;
    const Glyph* Find(uint32_t cp) const;
    float Kerning(const Glyph* a, const Glyph* b) const;

    // The steps of Layout.
    struct LaidChar;
    struct LaidLine;
    std::vector<LaidChar> ReadChars(std::string_view text, float size, const TextLayoutSettings& settings) const;
    float AdvanceAt(const std::vector<LaidChar>& chars, size_t i, size_t lineBegin) const;
    std::vector<LaidLine> BreakLines(const std::vector<LaidChar>& chars, float wrapWidth) const;
    Vector2 MeasureLines(std::vector<LaidChar>& chars, std::vector<LaidLine>& lines, float size,
                         float lineSpacing) const;
    void PlaceGlyphs(const std::vector<LaidChar>& chars, const std::vector<LaidLine>& lines, float totalH,
                     const TextLayoutSettings& settings, TextLayout& result) const;

    std::string name_, path_;
    std::shared_ptr<const std::vector<unsigned char>> data_;  // the file, read by info_
    std::shared_ptr<void> info_;                              // stbtt_fontinfo
    float emScale_ = 0;                                       // font units -> unit em
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;            // per unit em
    // Filled by PlaceGlyphsInAtlas on first need.
    mutable bool prepared_ = false;
    mutable std::unordered_map<uint32_t, Glyph> glyphs_;
    mutable TexturePtr atlas_;
};
using FontPtr = std::shared_ptr<Font>;

// The game's fonts, loaded on first use from the system font folders. A face whose file is
// missing logs one line and falls back to DejaVu Sans Bold (then to any DejaVu face); if no
// font can be read at all, Get returns null and text draws nothing.
class Fonts {
public:
    enum class Face { ComfortaaBold, LeagueSpartanBlack, RobotoBlack, OpenSansExtraBold, DejaVuSansBold };

    static FontPtr Get(Face face);
    static FontPtr Default() { return Get(Face::ComfortaaBold); }
    // By face name: "Comfortaa-Bold", "LeagueSpartan-Black", "Roboto-Black", "OpenSans-ExtraBold",
    // "DejaVuSans-Bold"; anything else logs and gives the default face.
    static FontPtr Get(std::string_view faceName);
    // A font file of your own (cached by path); missing file: log line and the fallback.
    static FontPtr FromFile(const std::string& path);
    // Drops every loaded font (tests).
    static void Clear();
};

// Decodes one UTF-8 sequence at `i` (advancing it); invalid bytes give U+FFFD.
uint32_t DecodeUtf8(std::string_view s, size_t& i);

}  // namespace eng
