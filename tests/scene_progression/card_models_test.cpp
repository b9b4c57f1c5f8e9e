// The boats on the shop's cards: live models drawn inside the interface, coloured on owned
// cards and grey on locked ones, under whatever the interface draws over them.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "ProgressionFixture.h"
#include "engine/input/Screen.h"
#include "engine/math/LayerMask.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Offscreen.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UIModelView.h"
#include "engine/render/UIParticles.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/shop/ShipSkin.h"
#include "game/shop/ShopMenu.h"
#include "support/NeedsDevice.h"

// Mesa's software GL driver keeps buffers of the shared offscreen context where the leak
// checker cannot see them; they are the driver's own.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }

namespace {

struct PixelBox {
    int x0, y0, x1, y1;  // picture pixels, top-left origin, end exclusive
};

// Where a rectangle is in a picture of the screen's size.
PixelBox BoxOf(const eng::RectTransform* rt) {
    eng::Vector3 c[4];
    rt->GetWorldCorners(c);
    // The box grows from the first corner over all four, so the order of the corners does not
    // matter.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const int h = eng::Screen::height;
    // World y grows upwards and picture y downwards, so the top edge comes from y1. Each side also
    // moves in by about a pixel, which keeps partly covered edge pixels out. With h = 1000, x from
    // 10.5 to 50.5 and y from 100.5 to 200.5 give x0 11, y0 801, x1 49, y1 899.
    return {static_cast<int>(x0) + 1, h - static_cast<int>(y1) + 1, static_cast<int>(x1) - 1,
            h - static_cast<int>(y0) - 1};
}

// Boxes that do not overlap give an inverted result: x 0 to 40 against x 60 to 90 gives x0 60 and
// x1 40. Loops over such a box visit no pixel, so a caller must check the size before trusting a
// count of zero.
PixelBox Intersect(PixelBox a, const PixelBox& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Sums the differences of the three channels and leaves alpha out, so (0.5, 0.5, 0.5) against
// (0.6, 0.5, 0.3) gives 0.3. The thresholds in the tests below are on this sum, not on a single
// channel.
float Diff(const eng::Color& a, const eng::Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The shop open on the main menu: the first boat owned and worn, the others locked.
class CardModels : public ProgressionFixture {
protected:
    void SetUp() override {
        ProgressionFixture::SetUp();
        Launch();
        shop = The::shopMenu.get();
        ASSERT_TRUE(shop);
        ASSERT_GE(logic->shipSkins.size(), 3u);
        // Replaces the whole list, so exactly one boat is owned whatever the scene loaded. The
        // tests count on card 0 being owned and cards 1 and 2 being locked.
        Var::boughtShips = std::vector<std::string>{logic->shipSkins[0]->name()};
        Var::SaveShopData();
        MenuScreen::Open(shop, true);
        Seconds(0.5f);  // past the screen's fade-in
    }
    // Hides the base fixture's Card, which gives a mission card; here the index is into the shop's
    // cards.
    ShopSmallCard* Card(size_t i) const { return shop->cards()[i].get(); }
    eng::RenderSystem* Renderer() const { return engine->GetSystem<eng::RenderSystem>(); }

    ShopMenu* shop = nullptr;
};

TEST_F(CardModels, EachCardDrawsItsBoatInTheInterfaceWithTheRaceMeshAndOneDraw) {
    EXPECT_EQ(Renderer(), nullptr) << "headless: nothing is drawn, nothing prepared";

    // Gathered from the cards first, then used in both directions: each interface pass must draw
    // one of these materials, and no world camera may draw any of them.
    std::set<const eng::Material*> cardMaterials;
    for (const auto& card : shop->cards()) {
        ASSERT_TRUE(card->graphicsHolder && card->graphicsHolder->GetComponent<eng::UIModelView>());
        ASSERT_TRUE(card->graphics());
        const eng::GameObject* model = card->skin->gameObject()->transform()->Find("Model")->gameObject();
        auto parts = card->graphics()->gameObject()->GetComponentsInChildren<eng::MeshRenderer>();
        ASSERT_EQ(parts.size(), 1u) << card->skin->name() << ": one part, the wreck's pieces stay off";
        // Compares pointers, so a copy of the mesh with equal contents would fail too.
        EXPECT_EQ(parts[0]->filter()->sharedMesh, model->GetComponent<eng::MeshFilter>()->sharedMesh)
            << "the card shares the race model's mesh";
        EXPECT_EQ(parts[0]->gameObject()->layer, eng::LayerMask::kUILayer);
        for (const auto& m : parts[0]->sharedMaterials()) cardMaterials.insert(m.get());
    }

    // The CPU half of a frame, as a display would draw it.
    eng::RenderSystem* rs = engine->AddSystem<eng::RenderSystem>(
        *engine, std::make_unique<eng::NullRenderBackend>(true, eng::Screen::width, eng::Screen::height));
    const eng::FrameData& f = rs->BuildFrame(eng::Screen::width, eng::Screen::height);
    // Cards outside the visible part of the grid may go undrawn, so the number of passes has a
    // lower and an upper bound rather than one exact value.
    EXPECT_GE(f.uiPasses.size(), 9u) << "at least the three rows on screen";
    EXPECT_LE(f.uiPasses.size(), shop->cards().size());
    for (const eng::UIModelPass& p : f.uiPasses) {
        ASSERT_EQ(p.pass.items.size(), 1u);
        EXPECT_TRUE(cardMaterials.count(p.pass.items[0].material));
    }
    for (const eng::CameraPass& p : f.passes)
        for (const eng::DrawItem& it : p.items)
            EXPECT_FALSE(cardMaterials.count(it.material)) << "a card's boat drawn by a world camera";
}

TEST_F(CardModels, OwnedBoatsShowInColourLockedOnesInGreyAndThePageCoversThem) {
    std::string why;
    eng::Picture img;
    // The last argument, 0, keeps a video driver that the environment has already chosen.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!eng::RenderFrameOffscreen(*engine, eng::Screen::width, eng::Screen::height, img, &why))
        SKIP_OR_FAIL_WITHOUT_DEVICE("no GL: " << why);
    // The hidden window may change the screen's size: lay out and draw once more at it.
    const int w = eng::Screen::width, h = eng::Screen::height;
    // The later pictures are drawn at this same w and h, which lets them be compared pixel by
    // pixel and matched with boxes measured from the layout.
    ASSERT_TRUE(eng::RenderFrameOffscreen(*engine, w, h, img, &why));

    // Boat pixels: those of the holder's middle (clear of the title above it and the button
    // below) far from the card's own background, sampled at the holder's left edge.
    auto background = [](const eng::Picture& pic, const PixelBox& b) { return pic.Pixel(b.x0 + 8, (b.y0 + b.y1) / 2); };
    // Skips the top quarter, the bottom eighth and a tenth at either side of the box. For a box
    // 200 wide and 160 high at the origin it scans x 20 to 179 and y 40 to 139, against the
    // background colour at (8, 80).
    auto boatPixels = [&](const eng::Picture& pic, const PixelBox& b) {
        const eng::Color bg = background(pic, b);
        const int bw = b.x1 - b.x0, bh = b.y1 - b.y0;
        std::vector<eng::Color> out;
        for (int y = b.y0 + bh / 4; y < b.y1 - bh / 8; ++y)
            for (int x = b.x0 + bw / 10; x < b.x1 - bw / 10; ++x)
                if (Diff(pic.Pixel(x, y), bg) > 0.25f) out.push_back(pic.Pixel(x, y));
        return out;
    };
    const PixelBox owned = BoxOf(Card(0)->graphicsHolder.get());
    const PixelBox locked = BoxOf(Card(1)->graphicsHolder.get());
    // The locked holder's area serves as the measure for both cards: a boat must fill more than a
    // twentieth of it, so more than 1600 pixels of 32000.
    const int area = (locked.x1 - locked.x0) * (locked.y1 - locked.y0);
    const auto ownedBoat = boatPixels(img, owned);
    EXPECT_GT(static_cast<int>(ownedBoat.size()), area / 20) << "the owned card's boat";
    const eng::Color mid = img.Pixel((owned.x0 + owned.x1) / 2, (owned.y0 + owned.y1) / 2);
    EXPECT_GT(Diff(mid, background(img, owned)), 0.25f) << "the boat is centred on its card";
    const auto lockedBoat = boatPixels(img, locked);
    // Stops the test here if too few pixels are found, since the share of tinted ones would then
    // say nothing about the boat.
    ASSERT_GT(static_cast<int>(lockedBoat.size()), area / 20) << "the locked card's boat";
    // Grey has equal channels, so the gap between the largest and the smallest tells colour from
    // grey whatever the brightness: (0.50, 0.52, 0.51) has a gap of 0.02 and passes as grey. Fewer
    // than one pixel in fifty may exceed the limit.
    int tinted = 0;
    for (const eng::Color& c : lockedBoat)
        if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.06f) ++tinted;
    EXPECT_LT(tinted, static_cast<int>(lockedBoat.size()) / 50) << "a locked boat is grey";

    // The boat's page opens over the grid: the big card covers the small one and its boat.
    Card(1)->Click();
    ASSERT_TRUE(shop->infoPage->activeSelf());
    const PixelBox covered = Intersect(locked, BoxOf(shop->bigSkinCard->GetComponent<eng::RectTransform>()));
    // A tiny or empty overlap would let the zero-change check below pass without showing anything.
    ASSERT_GT(covered.x1 - covered.x0, 50);
    ASSERT_GT(covered.y1 - covered.y0, 50);
    auto changed = [&](const eng::Picture& a, const eng::Picture& b) {
        int n = 0;
        for (int y = covered.y0; y < covered.y1; ++y)
            for (int x = covered.x0; x < covered.x1; ++x)
                if (Diff(a.Pixel(x, y), b.Pixel(x, y)) > 0.05f) ++n;
        return n;
    };
    eng::Picture withBoat, withoutBoat;
    // No game time passes between the two pictures, so the boat's active state is what differs
    // between them.
    ASSERT_TRUE(eng::RenderFrameOffscreen(*engine, w, h, withBoat, &why));
    Card(1)->graphics()->gameObject()->SetActive(false);
    ASSERT_TRUE(eng::RenderFrameOffscreen(*engine, w, h, withoutBoat, &why));
    EXPECT_EQ(changed(withBoat, withoutBoat), 0) << "the small card's boat shows through the page";
    // ... whereas without the page the same boat does change those pixels.
    shop->CloseInfoPage();
    // The boat is still switched off from the step above, so the picture without it is taken first
    // this time. This control shows that the zero above came from the page covering the boat, not
    // from a boat that never reached those pixels.
    ASSERT_TRUE(eng::RenderFrameOffscreen(*engine, w, h, withoutBoat, &why));
    Card(1)->graphics()->gameObject()->SetActive(true);
    ASSERT_TRUE(eng::RenderFrameOffscreen(*engine, w, h, withBoat, &why));
    EXPECT_GT(changed(withBoat, withoutBoat), 100);
}

}  // namespace

namespace {

// The sparks copied under the grid by an unlock, if any are there.
eng::ParticleSystem* BurstUnder(eng::Transform* parent) {
    // Looks at direct children of the grid, the siblings of the cards, and passes over inactive
    // ones. Gives the first match, or null when there is none.
    for (eng::Transform* c : parent->children())
        if (auto* ps = c->gameObject()->GetComponent<eng::ParticleSystem>(); ps && c->gameObject()->activeSelf())
            return ps;
    return nullptr;
}

TEST_F(CardModels, BuyingABoatBurstsSparksOverItsCardThatThenGoAway) {
    ShopSmallCard* card = Card(1);
    eng::Transform* grid = card->transform()->parent();
    ASSERT_TRUE(card->buyEffect);
    EXPECT_FALSE(card->buyEffect->gameObject()->activeSelf()) << "the card keeps its own switched off";
    EXPECT_EQ(BurstUnder(grid), nullptr);
    // Exactly the price, so this also covers the edge where the purchase takes the whole balance.
    Var::totalScore = card->skin->price;
    eng::CanvasSystem::Get()->UpdateLayout();  // as every drawn frame does: the cards are in their places
    card->Click();
    // The card's click opens the boat's page; the purchase itself is made by the page's button.
    shop->useButton->Click();
    ASSERT_EQ(card->state, UIShipSkin::State::Normal) << "bought";
    eng::ParticleSystem* burst = BurstUnder(grid);
    ASSERT_TRUE(burst);
    Seconds(0.15f);
    EXPECT_GT(burst->particleCount(), 10);
    auto* sparks = burst->GetComponent<eng::UIParticles>();
    ASSERT_TRUE(sparks);
    eng::UIMesh mesh;
    // Built directly, without a renderer, so the count is checked on machines with no GL as well.
    // Twelve live sparks must give 48 vertices.
    sparks->BuildMesh(mesh);
    EXPECT_EQ(mesh.vertices.size(), static_cast<size_t>(burst->particleCount()) * 4) << "a quad a spark";

    std::string why;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    eng::Picture with, without;
    // A missing device does not end the test here: the result is kept, so the check that the burst
    // goes away still runs before the skip at the end.
    const bool gl = eng::RenderFrameOffscreen(*engine, eng::Screen::width, eng::Screen::height, with, &why);
    if (gl) {
        const int w = eng::Screen::width, h = eng::Screen::height;
        ASSERT_TRUE(eng::RenderFrameOffscreen(*engine, w, h, with, &why));
        // Switching off the component that draws the sparks, with no time passing, leaves them as
        // the difference between the pictures. It is switched on again before the test goes on.
        sparks->SetEnabled(false);
        ASSERT_TRUE(eng::RenderFrameOffscreen(*engine, w, h, without, &why));
        sparks->SetEnabled(true);
        const PixelBox b = BoxOf(card->GetComponent<eng::RectTransform>());
        int changed = 0;
        // Sums of the changed pixels' coordinates, for their mean position: x at 100, 104 and 108
        // gives 104. The whole picture is scanned, not just the card, so sparks drawn elsewhere
        // would pull the centre away.
        double sx = 0.0, sy = 0.0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (Diff(with.Pixel(x, y), without.Pixel(x, y)) > 0.2f) {
                    ++changed;
                    sx += x;
                    sy += y;
                }
        // Must stay ahead of the division below, which has no meaning when no pixel changed.
        ASSERT_GT(changed, 0);
        const double cx = sx / changed, cy = sy / changed;
        EXPECT_TRUE(cx > b.x0 && cx < b.x1 && cy > b.y0 && cy < b.y1)
            << "the sparks centre on the card: " << cx << "," << cy << " in " << b.x0 << "-" << b.x1 << " x " << b.y0
            << "-" << b.y1;
        EXPECT_GT(changed, 200) << "the sparks show over the boat's page";
    }
    // The burst is destroyed during this step, so neither burst nor sparks may be used after it.
    Seconds(1.0f);
    EXPECT_EQ(BurstUnder(grid), nullptr) << "done: the copy is gone";
    if (!gl) SKIP_OR_FAIL_WITHOUT_DEVICE("no GL for the picture: " << why);
}

}  // namespace

namespace {

TEST_F(CardModels, TappingAnOwnedCardLiftsItAndTappingAgainSettlesIt) {
    auto width = [](ShopSmallCard* c) {
        eng::Vector3 corners[4];
        c->cardBackgroundImage->rectTransform()->GetWorldCorners(corners);
        // Corners 0 and 2 are diagonally opposite, so their x distance is the width as shown, with
        // the card's scale included.
        return corners[2].x - corners[0].x;
    };
    ShopSmallCard* owned = Card(0);
    // Measured before the first tap, as the base for both limits: at 200 wide, lifted means more
    // than 208 and settled means within 2 of 200.
    const float rest = width(owned);
    owned->Click();
    Seconds(0.3f);
    EXPECT_TRUE(owned->highlighted);
    EXPECT_GT(width(owned), rest * 1.04f) << "lifted";
    // Measures again 0.8 seconds after the tap, so a lift that sprang back by itself would fail.
    Seconds(0.5f);
    EXPECT_GT(width(owned), rest * 1.04f) << "held while open";
    EXPECT_FLOAT_EQ(width(Card(1)), width(Card(2))) << "the others stay at rest";
    owned->Click();
    Seconds(0.3f);
    EXPECT_FALSE(owned->highlighted);
    EXPECT_NEAR(width(owned), rest, rest * 0.01f) << "settled";
}

}  // namespace
