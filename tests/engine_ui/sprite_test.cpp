/*
 * Checks the sprite pictures painted in code and the meshes that images build from them. The
 * factory tests read pixels through AlphaAt and compare sprite pointers to learn which requests
 * share one picture. The image tests start from a canvas made by their fixture, call BuildMesh
 * directly and judge the result by vertex counts, positions and total triangle area. The factory
 * keeps its pictures between calls, so a check that needs an unpainted one must call Clear first
 * and look at the pixels before reading through at().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteFactory.h"

using namespace eng;

namespace {

// Reading through at() paints a picture that has no pixels yet, so a check that pixels are still
// empty has to come before this call.
int AlphaAt(const Sprite& s, int x, int y) { return s.texture->at(x, y)[3]; }

// Sums half the absolute cross product of two edges of each triangle. The absolute value makes
// winding irrelevant, and overlapping triangles count twice, so a match with the rectangle's area
// speaks against both gaps and overlaps. An empty mesh gives 0.
float MeshArea(const UIMesh& m) {
    float area = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vector2 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                c = m.vertices[m.indices[i + 2]].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

class ImageTest : public UiTest {
protected:
    // Overriding SetUp hides the base version, so it is called explicitly, before the canvas is
    // created.
    void SetUp() override {
        UiTest::SetUp();
        canvas = UIBuilder::CreateCanvas("Canvas");
    }
    Canvas* canvas = nullptr;
};

TEST_F(ImageTest, ACloneLeavesTheRuntimeSpriteBehind) {
    // The type is not set here: CreateImage chooses Sliced for this bordered sprite, and the last
    // check wants the copy to have it too.
    Image* img = UIBuilder::CreateImage("Button", canvas->transform(),
                                        SpriteFactory::Button(SpriteFactory::ButtonColor::Green), {400, 200});
    img->fillAmount = 0.25f;
    img->overrideSprite = SpriteFactory::Button(SpriteFactory::ButtonColor::Red);
    GameObject* copy = engine.Instantiate(img->gameObject(), canvas->transform());
    auto* c = copy->GetComponent<Image>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->overrideSprite, nullptr) << "a pressed look belongs to the pressed button";
    // With no override, activeSprite falls back to the sprite itself, so the copy shows the shared
    // green picture and not the red one.
    EXPECT_EQ(c->activeSprite(), img->sprite);
    EXPECT_EQ(c->fillAmount, 0.25f);
    EXPECT_EQ(c->type, Image::Type::Sliced);
}

}  // namespace

TEST(SpriteFactoryTest, PicturesHaveTheirSizesAndClearCorners) {
    using SF = SpriteFactory;
    struct Case {
        const char* name;
        // Called twice for each case: once for the picture, once more to see that the same pointer
        // comes back.
        std::function<SpritePtr()> make;
        int w, h;
        Vector2 inside;  // a point that must be opaque
    };
    const std::vector<Case> cases = {
        {"button", [] { return SF::Button(SF::ButtonColor::Green); }, 160, 160, {80, 80}},
        {"button pressed", [] { return SF::Button(SF::ButtonColor::Blue, true); }, 160, 160, {80, 80}},
        {"card blue", [] { return SF::CardBackground(SF::CardColor::Blue); }, 192, 192, {96, 96}},
        {"card grey", [] { return SF::CardBackground(SF::CardColor::Grey); }, 192, 192, {96, 96}},
        {"panel", [] { return SF::Panel(); }, 128, 128, {64, 64}},
        {"bar back", [] { return SF::ProgressBarBack(); }, 96, 64, {48, 32}},
        {"bar fill", [] { return SF::ProgressBarFill(); }, 96, 64, {48, 32}},
        {"coin", [] { return SF::Coin(); }, 128, 128, {64, 64}},
        {"crown", [] { return SF::Crown(); }, 128, 128, {64, 90}},
        {"hand", [] { return SF::PointingHand(); }, 128, 160, {56, 40}},
        {"arrow", [] { return SF::Arrow(SF::Direction::Up); }, 128, 128, {64, 64}},
        {"soft circle", [] { return SF::SoftCircle(); }, 128, 128, {64, 64}},
        {"bolt", [] { return SF::Icon(SF::Symbol::Bolt); }, 128, 128, {62, 62}},
        {"magnet", [] { return SF::Icon(SF::Symbol::Magnet); }, 128, 128, {30, 90}},
        {"shield", [] { return SF::Icon(SF::Symbol::Shield); }, 128, 128, {64, 64}},
        {"spin", [] { return SF::Icon(SF::Symbol::Spin); }, 128, 128, {24, 64}},
        {"flag", [] { return SF::Icon(SF::Symbol::Flag); }, 128, 128, {28, 90}},
        {"star", [] { return SF::Icon(SF::Symbol::Star); }, 128, 128, {64, 66}},
    };
    for (const Case& c : cases) {
        SpritePtr s = c.make();
        ASSERT_NE(s, nullptr) << c.name;
        ASSERT_NE(s->texture, nullptr) << c.name;
        EXPECT_EQ(s->texture->width, c.w) << c.name;
        EXPECT_EQ(s->texture->height, c.h) << c.name;
        // Width and height are known before painting, but the pixels member is read directly
        // below, so painting has to be asked for first.
        s->texture->EnsurePixels();
        EXPECT_EQ(s->texture->pixels.size(), static_cast<size_t>(c.w * c.h * 4)) << c.name;
        for (auto [x, y] : {std::pair{0, 0}, {c.w - 1, 0}, {0, c.h - 1}, {c.w - 1, c.h - 1}})
            EXPECT_EQ(AlphaAt(*s, x, y), 0) << c.name << " corner " << x << "," << y;
        EXPECT_GT(AlphaAt(*s, static_cast<int>(c.inside.x), static_cast<int>(c.inside.y)), 200) << c.name;
        // Nine-slice borders stay inside the picture.
        EXPECT_LT(s->border.x + s->border.z, c.w) << c.name;
        // A border holds left, bottom, right and top. For the green button 56 + 48 = 104 is less
        // than 160, and the strict comparison leaves at least one row for the stretched middle.
        EXPECT_LT(s->border.y + s->border.w, c.h) << c.name;
        EXPECT_EQ(c.make(), s) << c.name << " is drawn once and shared";
    }
    // Anti-aliased: the coin's rim has partly covered pixels.
    SpritePtr coin = SF::Coin();
    // Walks row 64 from the left edge to the middle, where alpha climbs from clear to solid, and
    // wants at least one value strictly between.
    bool soft = false;
    for (int x = 0; x < 64; ++x) soft = soft || (AlphaAt(*coin, x, 64) > 0 && AlphaAt(*coin, x, 64) < 255);
    EXPECT_TRUE(soft);
    EXPECT_NE(SF::Button(SF::ButtonColor::Red), SF::Button(SF::ButtonColor::Red, true));
    // Both arrows are painted first, because two unpainted textures have equal, empty pixel
    // vectors and the comparison below would fail.
    SF::Arrow(SF::Direction::Left)->texture->EnsurePixels();
    SF::Arrow(SF::Direction::Right)->texture->EnsurePixels();
    EXPECT_NE(SF::Arrow(SF::Direction::Left)->texture->pixels, SF::Arrow(SF::Direction::Right)->texture->pixels);
    // Pictures are painted when first read, not when made: a run that never draws skips them.
    SF::Clear();
    // The loop above has already painted the earlier panel, so only one made after Clear can show
    // the unpainted state.
    SpritePtr panel = SF::Panel();
    EXPECT_TRUE(panel->texture->pixels.empty());
    EXPECT_GT(AlphaAt(*panel, 96, 96), 200);
    EXPECT_EQ(panel->texture->pixels.size(), static_cast<size_t>(panel->texture->width * panel->texture->height * 4));
    // The filled ones too: the soft circle fades to a clear white (no dark fringe when filtered).
    for (SpritePtr filled : {SF::SoftCircle(), SF::White()}) {
        // Held by reference, so t shows the pixels that AlphaAt fills in two lines below.
        const Texture& t = *filled->texture;
        EXPECT_TRUE(t.pixels.empty()) << filled->name;
        EXPECT_EQ(AlphaAt(*filled, t.width / 2, t.height / 2), 255) << filled->name;
        ASSERT_EQ(t.pixels.size(), static_cast<size_t>(t.width * t.height * 4)) << filled->name;
        // Colour is checked even where alpha is 0, since filtering blends the colour of clear
        // neighbours into the edge.
        for (size_t i = 0; i < t.pixels.size(); i += 4)
            ASSERT_TRUE(t.pixels[i] == 255 && t.pixels[i + 1] == 255 && t.pixels[i + 2] == 255) << filled->name << i;
    }
    EXPECT_EQ(AlphaAt(*SF::SoftCircle(), 0, 0), 0);
    EXPECT_EQ(AlphaAt(*SF::White(), 0, 0), 255);
    EXPECT_EQ(SF::Button(SF::ButtonColor::Green)->border, Vector4(48, 56, 48, 48));
    EXPECT_EQ(AlphaAt(*SF::Icon(SF::Symbol::Magnet), 64, 100), 0) << "the magnet is open at the bottom";
    EXPECT_NE(SF::Icon(SF::Symbol::Bolt), SF::Icon(SF::Symbol::Star));
}

// A button of a colour is named, and shared, by the colour to three decimals as printf writes it:
// colours that read the same share one picture, whatever the channel values: exact ties (0.0625 is
// 62.5 thousandths) and values either side of a rounding boundary included.
TEST(SpriteFactoryTest, ButtonsOfAColourAreNamedAndSharedByItToThreeDecimals) {
    using SF = SpriteFactory;
    // Includes values outside 0 to 1 and a negative zero, which printf writes as -0.000.
    std::vector<float> values = {0.0f,       1.0f,  0.5f,   0.0005f, 0.0015f, 0.9995f, 0.1234f, 0.12345f,
                                 0.6666667f, -0.0f, -0.25f, 1.5f,    0.0625f, 0.1875f, 0.3125f, 0.4375f};
    values.push_back(std::nextafter(0.0005f, 1.0f));
    values.push_back(std::nextafter(0.0005f, 0.0f));
    // Gives 143 boundaries, such as 0.0075 for k = 7, each with the nearest float on either side.
    for (int k = 0; k <= 1000; k += 7) {
        const float edge = (static_cast<float>(k) + 0.5f) / 1000.0f;  // near a rounding boundary
        values.insert(values.end(), {std::nextafter(edge, 0.0f), edge, std::nextafter(edge, 1.0f)});
    }
    for (float v : values) {
        // Green gets the mirrored value, so one pass tries two channels: 0.0075 in red puts about
        // 0.9925 in green.
        const Color face(v, 1.0f - v, 0.25f, 1.0f);
        char expected[96];
        std::snprintf(expected, sizeof expected, "Button:%.3f,%.3f,%.3f,%.3f", face.r, face.g, face.b, face.a);
        SpritePtr s = SF::Button(face);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name, expected) << v;
    }
    // 0.2001 reads as 0.200 and shares the picture, while 0.201 is a name of its own.
    EXPECT_EQ(SF::Button(Color(0.2f, 0.4f, 0.6f, 1)), SF::Button(Color(0.2001f, 0.4f, 0.6f, 1)));
    EXPECT_NE(SF::Button(Color(0.2f, 0.4f, 0.6f, 1)), SF::Button(Color(0.201f, 0.4f, 0.6f, 1)));
    // The two zeros compare equal as floats but print differently, so sharing follows the text and
    // not the number.
    EXPECT_NE(SF::Button(Color(0.0f, 0.4f, 0.6f, 1)), SF::Button(Color(-0.0f, 0.4f, 0.6f, 1)));
    // Drops the hundreds of buttons made above, so later tests do not start with them.
    SF::Clear();
}

TEST_F(ImageTest, SlicedKeepsTheBordersAndFillsTheMiddle) {
    Image* img = UIBuilder::CreateImage("Button", canvas->transform(),
                                        SpriteFactory::Button(SpriteFactory::ButtonColor::Green), {400, 200});
    ASSERT_EQ(img->type, Image::Type::Sliced);
    UIMesh mesh;
    img->BuildMesh(mesh);
    // Nine patches with four vertices each; neighbouring patches do not share corners.
    ASSERT_EQ(mesh.vertices.size(), 9u * 4u);
    // The bottom-left patch is the sprite's border size: 48 wide and 56 high.
    EXPECT_EQ(mesh.vertices[0].position, Vector2(-200, -100));
    // Vertex 2 is the corner opposite vertex 0: -200 + 48 = -152 and -100 + 56 = -44.
    EXPECT_EQ(mesh.vertices[2].position, Vector2(-152, -44));
    EXPECT_NEAR(MeshArea(mesh), 400.0f * 200.0f, 1e-2f);
    img->fillCenter = false;
    mesh.Clear();
    img->BuildMesh(mesh);
    EXPECT_EQ(mesh.vertices.size(), 8u * 4u);

    // Smaller than its borders: the borders shrink to fit.
    img->rectTransform()->SetSizeDelta({48, 52});
    // The borders need 96 by 104, twice the new size, so they are halved and meet. No middle is
    // left, which is why the area is the full 48 x 52 although fillCenter is still off.
    mesh.Clear();
    img->BuildMesh(mesh);
    EXPECT_NEAR(MeshArea(mesh), 48.0f * 52.0f, 1e-2f);
    for (auto& v : mesh.vertices) {
        EXPECT_LE(std::abs(v.position.x), 24.0f + 1e-3f);
        EXPECT_LE(std::abs(v.position.y), 26.0f + 1e-3f);
    }
}

TEST_F(ImageTest, FilledImagesCoverTheirFillAmount) {
    Image* img = UIBuilder::CreateImage("Fill", canvas->transform(), SpriteFactory::Panel(), {200, 100});
    img->type = Image::Type::Filled;
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        float area;
    };
    // Areas are shares of 200 x 100 = 20000. A radial 0.625 is two quarters and half of a third:
    // 10000 + 2500. That half holds only if the angle is measured on a square stretched to the
    // rectangle, not on the rectangle itself. An amount of 7 counts as 1.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.5f, 10000}, {Image::FillMethod::Horizontal, 1, 0.25f, 5000},
        {Image::FillMethod::Vertical, 0, 0.3f, 6000},    {Image::FillMethod::Vertical, 1, 0.3f, 6000},
        {Image::FillMethod::Radial360, 0, 0.25f, 5000},  {Image::FillMethod::Radial360, 2, 0.625f, 12500},
        {Image::FillMethod::Radial360, 0, 1.0f, 20000},  {Image::FillMethod::Radial360, 0, 0.0f, 0},
        {Image::FillMethod::Horizontal, 0, 7.0f, 20000},
    };
    UIMesh mesh;
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        mesh.Clear();
        img->BuildMesh(mesh);
        EXPECT_NEAR(MeshArea(mesh), c.area, 1.0f) << static_cast<int>(c.method) << " " << c.amount;
    }
    // Horizontal from the right keeps the right edge.
    img->fillMethod = Image::FillMethod::Horizontal;
    img->fillOrigin = 1;
    img->fillAmount = 0.25f;
    mesh.Clear();
    img->BuildMesh(mesh);
    // An empty mesh would leave this start value in place and fail the check. A quarter of 200 is
    // 50, so the strip runs from x = 50 to 100.
    float minX = 1e9f;
    for (auto& v : mesh.vertices) minX = std::min(minX, v.position.x);
    EXPECT_NEAR(minX, 50.0f, 1e-3f);
    // A quarter radial fill from the bottom, clockwise, covers the bottom-left quarter of the square.
    img->fillMethod = Image::FillMethod::Radial360;
    // The amount is still 0.25 from above. The table already checks that this setting covers 5000,
    // so the loop below needs to look only at where the vertices lie.
    img->fillOrigin = 0;
    mesh.Clear();
    img->BuildMesh(mesh);
    for (auto& v : mesh.vertices) {
        EXPECT_LE(v.position.x, 1e-3f);
        EXPECT_LE(v.position.y, 1e-3f);
    }
}

TEST_F(ImageTest, PreserveAspectAndNativeSize) {
    Image* img = UIBuilder::CreateImage("Hand", canvas->transform(), SpriteFactory::PointingHand(), {400, 400});
    img->preserveAspect = true;
    UIMesh mesh;
    img->BuildMesh(mesh);
    // The smaller of 400 / 128 = 3.125 and 400 / 160 = 2.5 wins, which gives 320 by 400.
    EXPECT_NEAR(MeshArea(mesh), 320.0f * 400.0f, 1e-2f);  // 128 x 160 fitted into 400 x 400
    img->SetNativeSize();
    EXPECT_EQ(img->rectTransform()->sizeDelta(), Vector2(128, 160));
}
