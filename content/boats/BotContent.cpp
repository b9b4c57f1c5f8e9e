#include "content/boats/BotContent.h"

#include "content/BuildKit.h"
#include "content/DataFiles.h"
#include "content/boats/BoatContent.h"
#include "content/boats/BoatData.h"
#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Font.h"
#include "game/boats/BotBoat.h"
#include "game/core/ResourceManager.h"

namespace content {
namespace {

// Base fast speeds of the bots before the difficulty bonus.
constexpr float kLeaderSpeed = 41.5f;
constexpr float kRegularSpeedMin = 35.0f;
constexpr float kRegularSpeedMax = 41.0f;
// The drive force works on the mass: a heavier hull than the player's makes the bots' high
// base speeds race at the player's pace.
constexpr float kBotMassFactor = 5.0f;

eng::WorldText* label(eng::Engine& e, GameObject* parent, const char* name, const Vector3& pos,
                      const eng::Vector4& color, bool drawn) {
    GameObject* g = Child(e, parent, name, pos);
    if (drawn) {
        g->AddComponent<eng::MeshFilter>();
        auto* r = g->AddComponent<eng::MeshRenderer>();
        r->SetSharedMaterial(eng::Material::Create("Unlit Transparent", "BotPlaceLabel"));
    }
    auto* t = g->AddComponent<eng::WorldText>();
    t->font = eng::Fonts::Get(eng::Fonts::Face::LeagueSpartanBlack);
    t->fontSize = 64.0f;
    t->pixelsPerUnit = 45.0f;
    t->color = color;
    // the copies turn with the label they belong to
    t->billboard = parent->GetComponent<eng::WorldText>() == nullptr;
    return t;
}

}  // namespace

BotBoat* BuildBotTemplate(eng::Engine& e, const Tuning& t, ResourceManager* resources) {
    const BoatSpec& b = LoadOnce("boats.json", &LoadBoatSpec);
    GameObject* root = e.CreateTemplate("Bot");
    AddBoatHull(root, b, b.mass * kBotMassFactor);

    auto* bot = root->AddComponent<BotBoat>();
    bot->leaderSpeed = kLeaderSpeed;
    bot->regularSpeedMin = kRegularSpeedMin;
    bot->regularSpeedMax = kRegularSpeedMax;
    GameObject* contents = AddBoatSkeleton(e, bot, b, 16.0f);

    // The place label above the boat: bold white with a dark ring, and a soft shadow copy
    // behind it. The boat places it each frame; the second copy only carries the text.
    const eng::Vector4 white{1.0f, 1.0f, 1.0f, 1.0f};
    const eng::Vector4 shadowColour{0.0f, 0.05f, 0.15f, 0.45f};
    eng::WorldText* text =
        label(e, contents, "positionText", Vector3(0.0f, b.infoPointHeight + 0.9f, 0.0f), white, true);
    text->outlineWidth = 4.0f;
    text->outlineColor = eng::Vector4(0.04f, 0.08f, 0.2f, 1.0f);
    GameObject* textObject = text->gameObject();
    bot->positionText = text;
    bot->positionTextOutline = label(e, textObject, "outline", Vector3(0.05f, -0.07f, 0.02f), shadowColour, true);
    bot->positionTextOutline2 = label(e, textObject, "outline2", Vector3(0.0f), white, false);

    FinishBoatSkeleton(e, bot, 0.25f, LayerOr(t, "Boat", 0));
    if (resources) resources->templates.bot = bot;
    return bot;
}

}  // namespace content
