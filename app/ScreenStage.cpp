#include "app/ScreenStage.h"

#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/progression/Var.h"

bool IsStagedScreen(const std::string& name) {
    return name == "result-win" || name == "result-lose" || name == "result-crash" || name == "crash";
}

void EndRaceForScreen(const std::string& name) {
    GameLogic* logic = The::gameLogic.get();
    PlayerControl* player = The::player.get();
    if (!logic || !player || logic->gameState != GameState::Gameplay) return;
    if (name == "crash") {  // the boat really wrecks: debris, fire and smoke, the sound, the camera
        player->Crash(Pawn::CrashType::Generic);
        return;
    }
    Var::scoreInRun += 146;
    if (name == "result-win") {
        player->racePosition = 1;
        logic->GameOver(GameOverType::WinRace, 0.3f);
    } else if (name == "result-lose") {
        player->racePosition = 3;
        logic->GameOver(GameOverType::LoseRace, 0.3f);
    } else if (name == "result-crash") {
        logic->initialCrashType = Pawn::SpecificCrashType::SolidCrash;
        logic->GameOver(GameOverType::Crash, 0.3f);
    }
}
