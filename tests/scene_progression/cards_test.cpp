/*
 * Builds shop cards and a power label by hand on a launched scene and checks what they show after
 * Setup, Refresh, Unlock and SetPower. Whether a boat counts as owned comes from the shared list
 * Var::boughtShips, so the card tests fill it before Setup reads it. The boat power test needs no
 * scene: it runs two tables through the description and the value arithmetic.
 */
#include "ProgressionFixture.h"
#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/ResourceManager.h"
#include "game/shop/BoatPower.h"
#include "game/shop/ShipSkin.h"
#include "game/shop/UIShipSkin.h"

namespace {

using Cards = ProgressionFixture;

// A bare card: no background, title, burst or overlay.
UIShipSkin* BareCard(eng::Engine& e, UIShipSkin::Type type) {
    eng::GameObject* go = e.CreateObject("Card");
    auto* card = go->AddComponent<UIShipSkin>();
    card->type = type;
    return card;
}

// Reads the first material that is set, in the order the renderers are found. A card without a
// model gives -1, which matches neither the 0 nor the 1 the tests expect, so a missing boat cannot
// pass for a coloured one.
float Grey(UIShipSkin* card) {
    for (eng::Renderer* r : card->gameObject()->GetComponentsInChildren<eng::Renderer>(true))
        for (const eng::MaterialPtr& m : r->materials())
            if (m) return m->GetFloat("_Grayscale");
    return -1.0f;
}

TEST_F(Cards, ABareCardShowsTheBoatAndKeepsItsModelWhenRefreshedWithoutOne) {
    Launch();
    ShipSkin* skin = logic->shipSkins.back().get();
    // Owning just the default ship leaves the last skin of the list unowned, which is what makes
    // both cards below come out Locked.
    Var::boughtShips = std::vector<std::string>{Var::defaultAndroidShip};
    UIShipSkin* card = BareCard(*engine, UIShipSkin::Type::Small);
    card->Setup(skin);
    ASSERT_TRUE(card->graphics());
    EXPECT_EQ(card->state, UIShipSkin::State::Locked);
    EXPECT_FLOAT_EQ(Grey(card), 1.0f) << "a locked small card shows the boat in grey";
    EXPECT_FLOAT_EQ(card->graphics()->localScale().x, skin->uiScale);
    for (eng::Renderer* r : card->gameObject()->GetComponentsInChildren<eng::Renderer>(true))
        for (const eng::MaterialPtr& m : r->materials())
            if (m) {
                EXPECT_EQ(m->GetFloat("_Curve"), 0.0f) << "no world bending on a card";
                EXPECT_EQ(m->renderQueue(), 3100);
            }
    // Kept as a pointer so that the check after Refresh tells the same model from a rebuilt one
    // that merely looks alike.
    eng::Transform* model = card->graphics();
    card->skin = nullptr;
    card->Refresh();
    EXPECT_EQ(card->graphics(), model);

    UIShipSkin* big = BareCard(*engine, UIShipSkin::Type::Big);
    big->Setup(skin);
    EXPECT_EQ(big->state, UIShipSkin::State::Locked);
    EXPECT_FLOAT_EQ(Grey(big), 0.0f) << "the big card always shows the colours";
}

TEST_F(Cards, UnlockingKeepsTheShadersOfParticlesAndShowsTheBoatOwned) {
    Launch();
    ShipSkin* skin = logic->shipSkins.back().get();
    Var::boughtShips = std::vector<std::string>{Var::defaultAndroidShip};
    UIShipSkin* card = BareCard(*engine, UIShipSkin::Type::Small);
    card->Setup(skin);
    // Added after Setup, so the particles' material is first met by Unlock.
    eng::GameObject* sparks = engine->CreateObject("Sparks", card->transform());
    auto* ps = sparks->AddComponent<eng::ParticleSystem>();
    const auto shader = ps->materials().front()->shader();
    // If the particles already used the standard opaque shader, the later comparison could not
    // tell a kept shader from a replaced one.
    ASSERT_NE(shader, The::resources->shaders.standardOpaque);
    Var::boughtShips->push_back(skin->name());
    card->Unlock();
    EXPECT_EQ(card->state, UIShipSkin::State::Normal);
    EXPECT_FLOAT_EQ(Grey(card), 0.0f);
    EXPECT_EQ(ps->materials().front()->shader(), shader) << "particles keep their own shader";
    EXPECT_EQ(ps->materials().front()->GetFloat("_Curve"), 0.0f);
}

TEST(BoatPowers, DescriptionsAndValueModifiers) {
    const std::pair<BoatPower::Type, const char*> names[] = {
        {BoatPower::Type::None, ""},
        {BoatPower::Type::Coins, "Coins"},
        {BoatPower::Type::SpinSpeed, "SpinSpeed"},
        {BoatPower::Type::Boost, "Mega Flip Boost"},
        {BoatPower::Type::CoinMagnet, "Coin Magnet"},
        {BoatPower::Type::Unsinkable, "Does Not Sink"},
        {BoatPower::Type::HeadStart, "Head Start"},
        {static_cast<BoatPower::Type>(9), ""},
    };
    for (auto [type, text] : names) {
        BoatPower p;
        p.type = type;
        EXPECT_EQ(p.GetDescription(), text) << static_cast<int>(type);
    }
    // Each row works on 4 with a power value of 2: 4 * 2 = 8, 4 + 2 = 6, 4 / 2 = 2, Set gives the
    // 2 itself, and an unknown modifier hands back the 4 unchanged.
    const std::pair<BoatPower::ValueModifier, float> mods[] = {
        {BoatPower::ValueModifier::Multiply, 8.0f},       {BoatPower::ValueModifier::Add, 6.0f},
        {BoatPower::ValueModifier::Divide, 2.0f},         {BoatPower::ValueModifier::Set, 2.0f},
        {static_cast<BoatPower::ValueModifier>(7), 4.0f},
    };
    for (auto [mod, want] : mods) {
        BoatPower p;
        p.value = 2.0f;
        p.valueModifier = mod;
        EXPECT_FLOAT_EQ(p.ModifyValue(4.0f), want) << static_cast<int>(mod);
    }
}

TEST_F(Cards, APowerLabelTakesItsIconAndAnUnknownPowerKeepsTheOldOne) {
    Launch();
    ASSERT_FALSE(The::resources->powers.empty());
    const auto& first = The::resources->powers.front();
    eng::GameObject* go = engine->CreateObject("Power");
    auto* d = go->AddComponent<PowerDescription>();
    d->descriptionText = engine->CreateObject("Text", go->transform())->AddComponent<eng::Text>();
    d->icon = engine->CreateObject("Icon", go->transform())->AddComponent<eng::Image>();
    d->Refresh();  // nothing set yet: nothing happens
    EXPECT_EQ(d->descriptionText->text, "");
    auto power = std::make_shared<BoatPower>();
    // Borrowing the type of the first configured power guarantees that there is an icon to find.
    power->type = static_cast<BoatPower::Type>(first.powerType);
    d->SetPower(power);
    EXPECT_EQ(d->icon->sprite, first.icon);
    EXPECT_EQ(d->descriptionText->text, power->GetDescription());
    auto none = std::make_shared<BoatPower>();
    // No power has this type, so the icon stays while the text goes empty. The empty text proves
    // that the label did refresh and that the old icon is not just the result of a skipped call.
    none->type = static_cast<BoatPower::Type>(99);
    d->SetPower(none);
    EXPECT_EQ(d->icon->sprite, first.icon);
    EXPECT_EQ(d->descriptionText->text, "");
}

}  // namespace
