/*
 * Checks how fonts load, how text becomes glyph quads, and how a label's quads reach the UI draw
 * list. Most tests call Font::Layout and compare quad counts, sizes and atlas coordinates; the
 * last two build a canvas and read the batches made by BuildDrawList. A font works in stages: the
 * file gives the vertical metrics, the first question about a glyph or the atlas places the
 * glyphs, and EnsurePixels draws them. Fonts::Get hands out shared fonts, so a test that needs an
 * early stage loads its own with Font::Load.
 */
#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "engine/log/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

using namespace eng;

namespace {

class TextTest : public UiTest {
protected:
    // Set while the fixture is constructed, which is before SetUp runs; each test gets a new
    // fixture.
    FontPtr font = Fonts::Get(Fonts::Face::ComfortaaBold);
};

// Layout y grows downwards, so max.y is the lower edge of the glyph and min.y the upper one.
float QuadHeight(const GlyphQuad& q) { return q.max.y - q.min.y; }

}  // namespace

TEST_F(TextTest, TheGameFacesLoad) {
    for (auto face : {Fonts::Face::ComfortaaBold, Fonts::Face::LeagueSpartanBlack, Fonts::Face::RobotoBlack,
                      Fonts::Face::OpenSansExtraBold, Fonts::Face::DejaVuSansBold}) {
        FontPtr f = Fonts::Get(face);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->HasGlyph('K')) << f->name();
        EXPECT_TRUE(f->HasGlyph(0xE9)) << f->name() << " has e-acute";
        ASSERT_NE(f->atlas(), nullptr);
        EXPECT_GT(f->LineHeight(40), 40.0f * 0.9f) << f->name();
    }
    // The enum value and the name lead to the same font object, not to two loads of one file.
    EXPECT_EQ(Fonts::Get(Fonts::Face::ComfortaaBold), Fonts::Get("Comfortaa-Bold")) << "loaded once, shared";
}

// Glyphs are placed before the atlas is drawn: drawing it must neither move them nor leave
// their boxes empty, for every face and every character the fonts carry.
TEST_F(TextTest, GlyphsMeasuredBeforeTheAtlasIsDrawnMatchTheDrawing) {
    // The 94 printable ASCII characters after the space, then accented letters, a space,
    // punctuation, the euro sign and an arrow, written as UTF-8.
    std::string all;
    for (int c = 0x21; c <= 0x7E; ++c) all += static_cast<char>(c);
    all += "\u00E9\u00DF\u00FF \u2014\u2026\u20AC\u2192";
    for (auto face : {Fonts::Face::ComfortaaBold, Fonts::Face::LeagueSpartanBlack, Fonts::Face::RobotoBlack,
                      Fonts::Face::OpenSansExtraBold, Fonts::Face::DejaVuSansBold}) {
        FontPtr shared = Fonts::Get(face);
        ASSERT_NE(shared, nullptr);
        // The shared font's atlas may already have been drawn by another test, so it serves only
        // for its path and name.
        FontPtr f = Font::Load(shared->path(), shared->name());  // a fresh one, atlas not drawn yet
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->atlas()->pixels.empty()) << f->name() << ": drawn at load";
        TextLayout before = f->Layout(all, 40);

        // Capturing has to start before the drawing, because a warning about moved glyphs would be
        // logged during EnsurePixels.
        Log::StartCapture();
        f->atlas()->EnsurePixels();
        Log::StopCapture();
        EXPECT_FALSE(Log::Contains("Font atlas glyphs moved")) << f->name();
        const Texture& atlas = *f->atlas();
        // Stops the test on a wrong size, since the loops below index straight into the pixels.
        ASSERT_EQ(atlas.pixels.size(), static_cast<size_t>(atlas.width) * atlas.height * 4);

        TextLayout after = f->Layout(all, 40);
        ASSERT_EQ(before.quads.size(), after.quads.size());
        for (size_t k = 0; k < before.quads.size(); ++k) {
            const GlyphQuad &b = before.quads[k], &a = after.quads[k];
            // Compared exactly, without a tolerance: drawing may not shift a box or its atlas
            // coordinates even by a rounding error.
            EXPECT_TRUE(b.min == a.min && b.max == a.max && b.uvMin == a.uvMin && b.uvMax == a.uvMax)
                << f->name() << " glyph U+" << std::hex << b.codepoint;
            // Some coverage inside the glyph's box of the atlas.
            int x0 = static_cast<int>(b.uvMin.x * atlas.width), x1 = static_cast<int>(b.uvMax.x * atlas.width);
            // Atlas coordinates run from 0 to 1, so multiplying by the atlas size gives the box in
            // pixels.
            int y0 = static_cast<int>(b.uvMin.y * atlas.height), y1 = static_cast<int>(b.uvMax.y * atlas.height);
            // Counts pixels whose fourth byte, the alpha, is above zero; one is enough to show
            // that something was drawn in the box.
            int covered = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    covered += atlas.pixels[(static_cast<size_t>(y) * atlas.width + x) * 4 + 3] > 0;
            EXPECT_GT(covered, 0) << f->name() << " glyph U+" << std::hex << b.codepoint << " has an empty box";
        }
    }
}

// A fresh font places its glyphs when first asked for one or for the atlas: whichever comes
// first, the same layout, the same atlas size and the same glyph set follow.
TEST_F(TextTest, AFontPlacesItsGlyphsTheSameWhateverIsAskedFirst) {
    const std::string text = "Place 2nd \u00E9\u20AC ?";
    FontPtr shared = Fonts::Get(Fonts::Face::LeagueSpartanBlack);
    ASSERT_NE(shared, nullptr);
    // Covers the order in which the atlas is asked for first. The lambda uses EXPECT because
    // ASSERT returns without a value and would not compile in a function that returns a font.
    auto reference = [&] {
        FontPtr f = Font::Load(shared->path(), shared->name());
        EXPECT_NE(f->atlas(), nullptr);
        return f;
    }();
    ASSERT_NE(reference, nullptr);
    const TextLayout expected = reference->Layout(text, 40);
    // The text has 11 characters besides spaces, so more than 8 quads shows that the comparison
    // below has something to compare.
    ASSERT_GT(expected.quads.size(), 8u);

    // Each first question's own answer is checked against the font that was asked for its atlas.
    struct First {
        const char* what;
        // Lambdas without captures convert to this plain pointer. Each one reduces its answer to a
        // float, so one loop can compare them all.
        float (*ask)(const Font&);
    };
    const First firsts[] = {
        {"layout", [](const Font& f) { return f.Layout("W", 40).size.x; }},
        {"measure", [](const Font& f) { return f.Measure("W", 40).x; }},
        {"advance", [](const Font& f) { return f.Advance('W', 40); }},
        {"has glyph", [](const Font& f) { return f.HasGlyph(0x20AC) ? 1.0f : 0.0f; }},
    };
    for (const First& first : firsts) {
        // Adds the name of the first question to the message of any failure in this round.
        SCOPED_TRACE(first.what);
        // Each question needs its own font, because the question before it has already placed the
        // glyphs of the last one.
        FontPtr f = Font::Load(shared->path(), shared->name());
        ASSERT_NE(f, nullptr);
        EXPECT_FLOAT_EQ(f->LineHeight(40), reference->LineHeight(40)) << "vertical metrics come with the file";
        // This is the call that places the new font's glyphs, so its answer is checked before
        // anything else asks about them. The check for more than zero below rules out two fonts
        // that agree on nothing.
        EXPECT_EQ(first.ask(*f), first.ask(*reference));
        EXPECT_GT(first.ask(*f), 0.0f);
        EXPECT_TRUE(f->HasGlyph(0x20AC));
        // A CJK character outside the placed set: having the euro sign but not this one shows that
        // the set is the same limited one.
        EXPECT_FALSE(f->HasGlyph(0x4E00));
        EXPECT_EQ(f->Advance('W', 40), reference->Advance('W', 40));
        const TextLayout got = f->Layout(text, 40);
        ASSERT_EQ(got.quads.size(), expected.quads.size());
        for (size_t k = 0; k < got.quads.size(); ++k) {
            const GlyphQuad &g = got.quads[k], &e = expected.quads[k];
            EXPECT_TRUE(g.min == e.min && g.max == e.max && g.uvMin == e.uvMin && g.uvMax == e.uvMax)
                << "glyph U+" << std::hex << e.codepoint;
        }
        const TexturePtr& atlas = f->atlas();
        ASSERT_NE(atlas, nullptr);
        // Atlas coordinates are fractions of the atlas size, so equal coordinates mean equal pixel
        // boxes only if the sizes match too.
        EXPECT_EQ(atlas->width, reference->atlas()->width);
        EXPECT_EQ(atlas->height, reference->atlas()->height);
        EXPECT_TRUE(atlas->pixels.empty()) << "placing the glyphs draws nothing";
    }
}

// Each glyph's place in the atlas is as large as the glyph's own bitmap box at the atlas size,
// as the font library measures it.
TEST_F(TextTest, AtlasBoxesAreTheGlyphsBitmapBoxes) {
    for (auto face : {Fonts::Face::ComfortaaBold, Fonts::Face::LeagueSpartanBlack, Fonts::Face::OpenSansExtraBold}) {
        FontPtr f = Fonts::Get(face);
        ASSERT_NE(f, nullptr);
        std::ifstream in(f->path(), std::ios::binary);
        // Has to outlive info, because stb_truetype keeps a pointer into these bytes instead of
        // copying them.
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        stbtt_fontinfo info;
        ASSERT_TRUE(stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) << f->name();
        // Maps the em square to the bake size. Scaling by ascent to descent, the library's other
        // common choice, would give boxes of a different size.
        const float scale = stbtt_ScaleForMappingEmToPixels(&info, Font::kBakeSize);
        const Texture& atlas = *f->atlas();
        // Mixes narrow, wide and very small shapes, descenders, an accent and a character beyond
        // Latin-1.
        const std::pair<const char*, int> chars[] = {{"!", 0x21},      {".", 0x2E},       {"A", 0x41}, {"K", 0x4B},
                                                     {"W", 0x57},      {"g", 0x67},       {"j", 0x6A}, {"~", 0x7E},
                                                     {"\u00E9", 0xE9}, {"\u20AC", 0x20AC}};
        for (auto [text, c] : chars) {
            // The text size of 40 affects only the quad's position and size; the atlas box
            // measured below does not depend on it.
            TextLayout one = f->Layout(text, 40);
            ASSERT_EQ(one.quads.size(), 1u);
            const GlyphQuad& q = one.quads[0];
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBitmapBox(&info, stbtt_FindGlyphIndex(&info, c), scale, scale, &x0, &y0, &x1, &y1);
            // Rounding undoes the float error of dividing by the atlas size and multiplying back:
            // a width of 23 may return as 22.9999, which a plain cast would turn into 22.
            EXPECT_EQ(std::lround((q.uvMax.x - q.uvMin.x) * atlas.width), x1 - x0)
                << f->name() << " U+" << std::hex << c;
            EXPECT_EQ(std::lround((q.uvMax.y - q.uvMin.y) * atlas.height), y1 - y0)
                << f->name() << " U+" << std::hex << c;
        }
    }
}

TEST_F(TextTest, SizeTagSetsTheGlyphSizeAndIsNotDrawn) {
    ASSERT_NE(font, nullptr);
    TextLayout tagged = font->Layout("<size=50>K</size>", 20);
    TextLayout at50 = font->Layout("K", 50);
    TextLayout at20 = font->Layout("K", 20);
    ASSERT_EQ(tagged.quads.size(), 1u);
    EXPECT_EQ(tagged.quads[0].codepoint, static_cast<uint32_t>('K'));
    EXPECT_NEAR(QuadHeight(tagged.quads[0]), QuadHeight(at50.quads[0]), 1e-3f);
    // The tag replaces the base size and does not multiply it: 50 / 20 is 2.5, safely above the
    // factor of 2.
    EXPECT_GT(QuadHeight(tagged.quads[0]), QuadHeight(at20.quads[0]) * 2.0f);

    // The number formatter's output: digits at the label size, the letter at the tag's.
    TextLayout price = font->Layout("1.50<size=50>K</size>", 100);
    // Four glyphs for 1.50 and one for K, so index 4 is the letter.
    ASSERT_EQ(price.quads.size(), 5u);
    EXPECT_NEAR(QuadHeight(price.quads[4]), QuadHeight(at50.quads[0]), 1e-3f);
    // Compares lower edges. The tolerance leaves room for small differences in where the glyph
    // shapes end, while tops at sizes 100 and 50 would lie far apart.
    EXPECT_NEAR(price.quads[4].max.y, price.quads[0].max.y, 2.0f) << "same baseline";
}

TEST_F(TextTest, MalformedTagsAreDrawnAsWritten) {
    struct Case {
        const char* text;
        size_t glyphs;  // every character but spaces drawn
    };
    // A tag with a bad value, no partner or the wrong partner is kept as text, and so is its
    // closing tag. The first case draws 10 + 1 + 7 = 18 glyphs.
    const Case cases[] = {
        {"<size=abc>K</size>", 18}, {"<size=50>K", 10},      {"K</size>", 8}, {"<size=50K", 9},
        {"<size=-5>K</size>", 17},  {"<size=>K</size>", 15}, {"<b>K</i>", 8}, {"<color=#12>K</color>", 20},
    };
    for (const Case& c : cases) {
        TextLayout l = font->Layout(c.text, 30);
        EXPECT_EQ(l.quads.size(), c.glyphs) << c.text;
    }
    // With rich text off every tag is literal.
    TextLayoutSettings plain;
    plain.richText = false;
    EXPECT_EQ(font->Layout("<size=50>K</size>", 30, plain).quads.size(), 17u);
}

TEST_F(TextTest, ColourTagsAndNesting) {
    TextLayoutSettings s;
    // The half alpha has to survive the colour tag, whose six digits replace only red, green and
    // blue.
    s.color = Vector4(1, 1, 1, 0.5f);
    TextLayout l = font->Layout("<color=#FF0000>A<size=60>B</size></color>C", 30, s);
    ASSERT_EQ(l.quads.size(), 3u);
    EXPECT_TRUE(l.quads[0].colorTag);
    EXPECT_EQ(l.quads[0].color, Vector4(1, 0, 0, 0.5f));
    // B sits inside both tags: the inner size tag changes its height and leaves the outer colour
    // in force.
    EXPECT_EQ(l.quads[1].color, Vector4(1, 0, 0, 0.5f));
    EXPECT_FALSE(l.quads[2].colorTag);
    // The sizes are 60 and 30; asking for 1.5 times instead of 2 allows for A and B not being
    // equally tall.
    EXPECT_GT(QuadHeight(l.quads[1]), QuadHeight(l.quads[0]) * 1.5f);
}

TEST_F(TextTest, WrapsAtSpacesAndAligns) {
    float wordWidth = font->Measure("AAAA", 40).x;
    TextLayoutSettings s;
    // One word fits and two do not, so three words take three lines. A box height of 0 does not
    // limit the text, which still reports three line heights.
    s.box = {wordWidth * 1.5f, 0};
    TextLayout l = font->Layout("AAAA BBBB CCCC", 40, s);
    EXPECT_EQ(l.lineCount, 3);
    EXPECT_LE(l.size.x, s.box.x + 1e-3f);
    EXPECT_NEAR(l.size.y, 3 * font->LineHeight(40), 1e-3f);

    // A single word longer than the line is broken inside.
    s.box = {wordWidth * 0.6f, 0};
    EXPECT_GE(font->Layout("AAAA", 40, s).lineCount, 2);

    // No box: centred text is centred on the origin, lines broken only at '\n'.
    TextLayoutSettings centred;
    centred.alignment = TextAnchor::MiddleCenter;
    TextLayout c = font->Layout("AB\nABAB", 40, centred);
    EXPECT_EQ(c.lineCount, 2);
    // Starts from extremes, so the first quad replaces all four values.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (auto& q : c.quads) {
        minX = std::min(minX, q.min.x);
        maxX = std::max(maxX, q.max.x);
        minY = std::min(minY, q.min.y);
        maxY = std::max(maxY, q.max.y);
    }
    // The sum is twice the distance of the middle from the origin, so 4 allows 2 units. Glyph
    // boxes leave out the space beside the letters and need not centre exactly.
    EXPECT_NEAR(minX + maxX, 0.0f, 4.0f);
    EXPECT_LT(minY, 0.0f);
    EXPECT_GT(maxY, 0.0f);
}

TEST_F(TextTest, UnknownCharactersAndBrokenBytesStillDraw) {
    // Two, three and one bytes give three quads, so an unknown character draws one substitute and
    // not one per byte. The cut-off sequence tested below likewise gives one quad after the A.
    TextLayout l = font->Layout("\xC3\xA9\xE4\xB8\xAD\xFF", 30);  // e-acute, a CJK sign, a stray byte
    ASSERT_EQ(l.quads.size(), 3u);
    EXPECT_EQ(l.quads[0].codepoint, 0xE9u);
    // Truncated sequence at the end of the text.
    EXPECT_EQ(font->Layout("A\xE4\xB8", 30).quads.size(), 2u);
    EXPECT_TRUE(font->Layout("", 30).quads.empty());
    EXPECT_TRUE(font->Layout("K", 0).quads.empty());
}

TEST_F(TextTest, MissingFontFileFallsBackWithOneLine) {
    Fonts::Clear();  // a path is only tried once per run
    // Both requests fall inside the capture, so a second complaint about the same path would be
    // counted.
    Log::StartCapture();
    FontPtr f = Fonts::FromFile("/nonexistent/NoSuchFont.ttf");
    FontPtr again = Fonts::FromFile("/nonexistent/NoSuchFont.ttf");
    Log::StopCapture();
    ASSERT_NE(f, nullptr);
    // The fallback is remembered for the missing path, so the second request returns the same
    // font.
    EXPECT_EQ(f, again);
    EXPECT_EQ(f->name(), "DejaVuSans-Bold");
    int lines = 0;
    for (auto& line : Log::Captured()) lines += line.text.find("NoSuchFont.ttf") != std::string::npos;
    EXPECT_EQ(lines, 1);

    std::string junk = ::testing::TempDir() + "/not-a-font.ttf";
    {
        // The inner scope closes the stream, so the words are on disk before the font loader reads
        // the file.
        std::ofstream out(junk, std::ios::binary);
        out << "this is not a font at all, just some words";
    }
    Log::StartCapture();
    // Font::Load returns null for a bad file; falling back to another face is left to Fonts.
    EXPECT_EQ(Font::Load(junk, "junk"), nullptr);
    Log::StopCapture();
    EXPECT_TRUE(Log::Contains("Not a readable font file: " + junk));
    std::remove(junk.c_str());
}

TEST_F(TextTest, LabelDrawsFromTheAtlasInsideItsRectangle) {
    Canvas* canvas = UIBuilder::CreateCanvas("Canvas");
    Text* t = UIBuilder::CreateText("Label", canvas->transform(), "Hi <size=80>there</size>", 40, {600, 200},
                                    Color(0, 0, 1, 1), TextAnchor::MiddleCenter, font);
    UIDrawList list;
    ui().BuildDrawList(1080, 1920, list);
    // Both text sizes draw from the same atlas, so one batch is enough for the whole label.
    ASSERT_EQ(list.batches.size(), 1u);
    const UIDrawBatch& b = list.batches[0];
    EXPECT_TRUE(b.alphaOnlyTexture);
    EXPECT_EQ(b.texture, font->atlas());
    // Hi there has seven visible characters; the space and the tags add no quads.
    EXPECT_EQ(b.vertices.size(), 7u * 4u);
    for (auto& v : b.vertices) {
        // The label is 600 wide and centred in a window of 1080, so it spans 540 - 300 = 240 to
        // 540 + 300 = 840.
        EXPECT_GT(v.position.x, 240.0f);
        EXPECT_LT(v.position.x, 840.0f);
        EXPECT_EQ(v.color, Vector4(0, 0, 1, 1));
    }
    EXPECT_FALSE(t->raycastTarget) << "labels do not take the pointer by default";
    EXPECT_GT(t->preferredWidth(), 0.0f);
}

TEST_F(TextTest, OutlineAndShadowDrawCopiesUnderTheText) {
    Canvas* canvas = UIBuilder::CreateCanvas("Canvas");
    Text* t = UIBuilder::CreateText("Label", canvas->transform(), "AB", 40, {400, 100}, color::white,
                                    TextAnchor::MiddleCenter, font);
    auto* outline = t->gameObject()->AddComponent<Outline>();
    outline->effectColor = Color(0, 0, 0, 0.5f);
    outline->effectDistance = {3, -3};
    UIDrawList list;
    ui().BuildDrawList(1080, 1920, list);
    ASSERT_EQ(list.batches.size(), 1u);
    const UIDrawBatch& b = list.batches[0];
    // Two glyphs with four vertices, drawn five times: four outline copies and the original.
    ASSERT_EQ(b.vertices.size(), 2u * 4u * 5u);
    // The last two quads drawn are the white originals; the first ones are the dark copies.
    EXPECT_EQ(b.vertices[b.indices.back()].color, Vector4(1, 1, 1, 1));
    // Drawing order is that of the indices and not of the vertices, so the colours are looked up
    // through the first and last index.
    EXPECT_EQ(b.vertices[b.indices.front()].color, Vector4(0, 0, 0, 0.5f));

    // Switched off so that the next count holds only the shadow's copy and the original: 2 x 4 x 2
    // = 16.
    outline->SetEnabled(false);
    auto* shadow = t->gameObject()->AddComponent<Shadow>();
    shadow->effectDistance = {2, -2};
    // The list is used again; the build replaces its old batches, or the first one would still
    // hold the outline's 40 vertices.
    ui().BuildDrawList(1080, 1920, list);
    ASSERT_EQ(list.batches[0].vertices.size(), 2u * 4u * 2u);
    // The shadow sits 2 units right and 2 down (window y grows downwards).
    const auto& v = list.batches[0].vertices;
    // The originals fill vertices 0 to 7 and the shadow 8 to 15, although the indices draw the
    // shadow first. A distance of -2 in y becomes +2 in the window.
    EXPECT_NEAR(v[8].position.x - v[0].position.x, 2.0f, 1e-3f);
    EXPECT_NEAR(v[8].position.y - v[0].position.y, 2.0f, 1e-3f);
}
