/*
 * Places the player behind the field at start and puts out one bot per call until the count is
 * reached. The tutorial has no bots.
 */
#include "game/core/RacingControl.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/boats/BotBoat.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/progression/Var.h"

void RacingControl::Awake() { The::racingControl = this; }

void RacingControl::Start() {
    // With 4 racers the player starts in place 5. This comes before the tutorial sets the count to
    // 0.
    if (PlayerControl* player = The::player.get()) player->SetPosition(racerCount + 1);
    if (!Var::tutorialCompleted) racerCount = 0;
}

void RacingControl::GenerateRacer(const eng::Vector3& spawnPosition) {
    if (!Var::tutorialCompleted || racersSpawned >= racerCount) return;
    ResourceManager* res = The::resources.get();
    BotBoat* botTemplate = res ? res->templates.bot.get() : nullptr;
    if (!botTemplate) return;  // no bot template in this scene: nobody to spawn

    float y = spawnPosition.y;
    eng::RaycastHit hit;
    GameLogic* logic = The::gameLogic.get();
    int waterMask = logic ? logic->waterLayer : 0;
    // The ray runs from 1000 above the point to 2000 below it; a miss keeps the given height.
    if (eng::Physics::Raycast(spawnPosition + eng::Vector3(0.0f, 1000.0f, 0.0f), eng::vec3::down, hit, 3000.0f,
                              waterMask))
        y = hit.point.y + 1.0f;

    BotBoat* bot = eng::Instantiate(botTemplate, eng::Vector3(spawnPosition.x, y, spawnPosition.z), eng::IdentityQuat(),
                                    racerParent.get());
    racersSpawned += 1;
    // Racers still to spawn rank as ahead of those on the water, so the last one leads.
    if (bot && racersSpawned == racerCount) bot->isLeader = true;
}
