#include "content/boats/BotContent.h"

#include "content/boats/BoatContent.h"
#include "content/boats/BoatData.h"
#include "content/sounds/SoundBank.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Font.h"
#include "game/boats/BotBoat.h"
#include "game/core/ResourceManager.h"
#include "game/presentation/GameSound.h"

namespace content {
namespace {

using eng::GameObject;
using eng::Vector3;

// Base fast speeds of the bots before the difficulty bonus.
constexpr float kLeaderSpeed = 41.5f;
constexpr float kRegularSpeedMin = 35.0f;
constexpr float kRegularSpeedMax = 41.0f;
// The drive force works on the mass: a heavier hull than the player's makes the bots' high
// base speeds race at the player's pace.
constexpr float kBotMassFactor = 5.0f;

GameObject* child(eng::Engine& e, GameObject* parent, const char* name, const Vector3& pos = Vector3(0.0f)) {
    GameObject* g = e.CreateTemplate(name, parent->transform());
    g->transform()->SetLocalPosition(pos);
    return g;
}

eng::WorldText* label(eng::Engine& e, GameObject* parent, const char* name, const Vector3& pos,
                      const eng::Vector4& color, bool drawn) {
    GameObject* g = child(e, parent, name, pos);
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
    const BoatSpec b = LoadBoatSpec();
    GameObject* root = e.CreateTemplate("Bot");
    int layer = LayerOf(t, "Boat");
    AddBoatHull(root, b, b.mass * kBotMassFactor);

    auto* bot = root->AddComponent<BotBoat>();
    bot->infoPointHeight = b.infoPointHeight;
    bot->particleAmount = b.particleAmount;
    bot->leaderSpeed = kLeaderSpeed;
    bot->regularSpeedMin = kRegularSpeedMin;
    bot->regularSpeedMax = kRegularSpeedMax;
    bot->front = child(e, root, "front", Vector3(0.0f, 0.0f, 1.1f))->transform();
    bot->back = child(e, root, "back", Vector3(0.0f, 0.0f, -1.1f))->transform();
    bot->infoPoint = child(e, root, "infoPoint", Vector3(0.0f, b.infoPointHeight, 0.0f))->transform();

    GameObject* contents = child(e, root, "contents");
    bot->contents = contents->transform();
    bot->graphicsHolder = child(e, contents, "graphicsHolder")->transform();
    bot->pivot = child(e, contents, "pivot")->transform();
    bot->localParticleSpace = child(e, contents, "localParticleSpace")->transform();

    GameObject* shadow = child(e, contents, "shadow");
    shadow->AddComponent<eng::MeshFilter>(eng::BlobShadowMesh(1.3f));
    auto* shadowRenderer = shadow->AddComponent<eng::MeshRenderer>();
    shadowRenderer->SetSharedMaterial(eng::BlobShadowMaterial(0.35f));
    bot->shadow = shadowRenderer;
    shadow->SetActive(false);

    GameObject* wakeObject = child(e, contents, "backWave", Vector3(0.0f, -b.capsuleRadius, -1.2f));
    auto* wake = wakeObject->AddComponent<eng::ParticleSystem>();
    wake->main.playOnAwake = false;
    wake->main.loop = true;
    wake->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    wake->main.startLifetime = eng::MinMaxFloat(0.6f, 0.9f);
    wake->main.startSpeed = eng::MinMaxFloat(0.5f, 1.5f);
    wake->main.startSize = eng::MinMaxFloat(0.4f, 0.8f);
    wake->emission.rateOverTime = 16.0f;
    wake->shape.angle = 30.0f;
    bot->backWaveParticles = wake;

    // The place label above the boat: bold white with a dark ring, and a soft shadow copy
    // behind it. The boat places it each frame; the second copy only carries the text.
    const eng::Vector4 white{1.0f, 1.0f, 1.0f, 1.0f};
    const eng::Vector4 shadowColour{0.0f, 0.05f, 0.15f, 0.45f};
    eng::WorldText* text = label(e, contents, "positionText", Vector3(0.0f, b.infoPointHeight + 0.9f, 0.0f), white, true);
    text->outlineWidth = 4.0f;
    text->outlineColor = eng::Vector4(0.04f, 0.08f, 0.2f, 1.0f);
    GameObject* textObject = text->gameObject();
    bot->positionText = text;
    bot->positionTextOutline = label(e, textObject, "outline", Vector3(0.05f, -0.07f, 0.02f), shadowColour, true);
    bot->positionTextOutline2 = label(e, textObject, "outline2", Vector3(0.0f), white, false);

    GameObject* water = child(e, root, "water");
    GameSound* waterSound = AddBoatLoop(water, SharedGameSounds().water, 0.25f);
    bot->waterSource = waterSound;

    if (layer >= 0)
        root->VisitHierarchy(true, [layer](GameObject* o) {
            o->layer = layer;
            return true;
        });
    if (resources) resources->templates.bot = bot;
    return bot;
}

}  // namespace content
