/*
 * Assembles the scene in two passes. The first creates the root objects switched off, adds their
 * components and fills in the fields; the second switches them on in a fixed order. Later builders
 * lean on earlier ones: the skins and missions go into the game logic, which the world builder
 * receives, and the resource holder is handed to the effect and boat builders. The tuning is read
 * once at the top and passed down to the builders that need it.
 */
#include "content/GameScene.h"

#include "content/DataFiles.h"
#include "content/Tuning.h"
#include "content/boats/BoatContent.h"
#include "content/boats/BotContent.h"
#include "content/effects/EffectContent.h"
#include "content/progression/MissionPools.h"
#include "content/sounds/ResourceSounds.h"
#include "content/sounds/SoundBank.h"
#include "content/ui/HudContent.h"
#include "content/ui/ResourceSprites.h"
#include "content/ui/TutorialContent.h"
#include "content/world/ItemContent.h"
#include "content/world/WorldContent.h"
#include "engine/core/Engine.h"
#include "engine/render/Shader.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/RacingControl.h"
#include "game/core/ResourceManager.h"
#include "game/platform/ExternalMessage.h"
#include "game/platform/NativeMessageQueue.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/GameEffect.h"
#include "game/presentation/ObjectPooling.h"
#include "game/progression/Challenges.h"
#include "game/progression/MissionScreen.h"
#include "game/shop/ShipSkin.h"
#include "game/shop/ShopMenu.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/GuiControl.h"
#include "game/ui/InGameScreen.h"
#include "game/world/Item.h"
#include "game/world/JumpRamp.h"
#include "game/world/Obstacle.h"

namespace content {
namespace {

// The object is switched off before it is returned, so a component the caller adds does not wake
// until its fields are filled. Whoever calls this must also switch the object on again, or it
// stays dead in the scene.
eng::GameObject* inactiveRoot(eng::Engine& e, const char* name) {
    eng::GameObject* go = e.CreateObject(name);
    go->SetActive(false);
    return go;
}

}  // namespace

using eng::GameObject;

void BuildGameScene(eng::Engine& e) {
    const Tuning tuning = LoadOnce("tuning.json", &LoadTuning);
    // Runs before any object is built, so a layer looked up by name in the engine's table already
    // finds the tuning file's names.
    ApplyLayerNames(tuning);

    GameObject* logicObject = inactiveRoot(e, "GameLogic");
    GameLogic* logic = logicObject->AddComponent<GameLogic>();
    logic->placeBonuses = tuning.placeBonuses;
    logic->perfectBoostValues = tuning.perfectBoostValues;
    logic->waterLayer = tuning.waterLayer;
    logic->groundLayers = tuning.groundLayers;
    logic->solidLayers = tuning.solidLayers;
    // The skins must be in the logic before BuildWorld runs, because the levels look them up by
    // name.
    BuildSkinCatalogue(e, logic, tuning);
    {
        content::MissionPools pools = content::LoadMissionPools();
        // Pairs each pool with its destination list. Each mission is copied into a shared object
        // of its own, so the logic's lists do not point into `pools`, which is gone at the end of
        // this block.
        for (auto [from, to] :
             {std::pair{&pools.easy, &logic->easyMissions}, std::pair{&pools.medium, &logic->mediumMissions},
              std::pair{&pools.hard, &logic->hardMissions}})
            for (const MissionData& m : *from) to->push_back(std::make_shared<MissionData>(m));
    }

    GameObject* resourcesObject = inactiveRoot(e, "Resources");
    ResourceManager* resources = resourcesObject->AddComponent<ResourceManager>();
    FillResourceSounds(SharedGameSounds(), resources->sounds);
    FillResourceSprites(*resources);
    resources->shaders.standardOpaque = eng::Shader::Find("Standard");
    resources->shaders.standardTransparent = eng::Shader::Find("Standard Transparent");
    {
        ItemTemplates items = BuildItemTemplates(e, tuning);
        resources->templates.smallRamp = items.smallRamp;
        resources->templates.bigRamp = items.bigRamp;
        resources->templates.barrel = items.throwableBarrel;
        resources->templates.bigBouy = items.bigBouy;
        resources->templates.pole = items.pole;
        resources->templates.net = items.net;
        resources->templates.smallTriangleBouy = items.smallTriangleBouy;
        resources->templates.coin = items.coin;
    }

    GameObject* pooling = inactiveRoot(e, "ObjectPooling");
    pooling->AddComponent<ObjectPooling>();
    // The celebration effects are held here until the world has been built, since the camera that
    // takes them does not exist yet.
    CelebrationEffects celebrations = BuildEffects(e, resources->effects);

    GameObject* racing = inactiveRoot(e, "RacingControl");
    RacingControl* rc = racing->AddComponent<RacingControl>();
    rc->racerCount = tuning.racerCount;
    rc->lastSpawnFormFinish = tuning.lastSpawnFormFinish;
    GameObject* racers = e.CreateObject("Racers", racing->transform());
    rc->racerParent = racers->transform();

    GameObject* challenges = inactiveRoot(e, "Challenges");
    challenges->AddComponent<Challenges>();

    // The ads plug-in sends its answers to this object by name.
    GameObject* nativeReceiver = inactiveRoot(e, kNativeReceiverName);
    nativeReceiver->AddComponent<ExternalMessage>();

    GameObject* ui = inactiveRoot(e, "UI");
    GuiControl* gui = ui->AddComponent<GuiControl>();
    BuildInterface(e, gui);

    // `resources` has to exist by now: the builder stores the player and crown templates in it.
    // The boat comes back switched off and is woken at the very end.
    GameObject* playerObject = BuildPlayerBoat(e, tuning, resources);
    BuildBotTemplate(e, tuning, resources);

    // The world: piece templates and levels first, then the World object with its fields filled.
    WorldScene world = BuildWorld(e, tuning, logic);
    BuildTutorialOverlay(world.tutorial, gui);
    // Either the camera object or its GameCamera may be absent; the scene is then still built,
    // only without handing over the three effects.
    if (GameCamera* gc = world.camera ? world.camera->GetComponent<GameCamera>() : nullptr) {
        gc->finishlineEffect = celebrations.finishline;
        gc->levelUpEffect = celebrations.levelUp;
        gc->challengeCompleteEffect = celebrations.challengeComplete;
    }

    // The game logic wakes first: it loads the save the others read.
    for (GameObject* root : {logicObject, resourcesObject, pooling, racing, challenges, nativeReceiver, ui})
        root->SetActive(true);
    // The world starts before the boats: they read the level it picks.
    for (GameObject* root : world.roots) root->SetActive(true);
    playerObject->SetActive(true);
}

// Hands over the build function rather than a finished scene, so the engine decides when the
// building is done.
void RegisterGameScenes(eng::Engine& engine) { engine.RegisterScene("GameScene", BuildGameScene); }

}  // namespace content
