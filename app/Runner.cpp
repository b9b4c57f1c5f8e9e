#include "app/Runner.h"

#include <chrono>
#include <memory>
#include <optional>
#include <cstdio>
#include <string>

#include "app/Autopilot.h"
#include "app/ScreenStage.h"
#include "content/GameScene.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/math/Random.h"
#include "engine/runtime/Backends.h"
#include "engine/render/RenderSystem.h"
#include "game/boats/PlayerControl.h"
#include "game/core/Cheats.h"
#include "game/core/GameLogic.h"
#include "game/core/RacingControl.h"
#include "game/core/The.h"
#include "game/nubo/Clock.h"
#include "game/platform/AdsBridgeSetup.h"
#include "game/progression/Var.h"

namespace {
// Headless runs without a frame count stop here, so a forgotten flag never hangs CI.
constexpr long kDefaultHeadlessFrames = 600;
// A screenshot without a frame count is taken after this many frames.
constexpr long kDefaultScreenshotFrames = 120;
// An autopilot race that has not ended after this much game time never will.
constexpr double kRaceTimeLimit = 600.0;
// The autopilot waits this long on the main screen before it starts the race.
constexpr double kMenuWait = 0.5;

const char* TypeName(GameOverType t) {
    switch (t) {
        case GameOverType::Crash: return "Crash";
        case GameOverType::LoseRace: return "LoseRace";
        case GameOverType::WinRace: return "WinRace";
        default: return "None";
    }
}

// Watches one race from its start to its end and sums it up.
struct RaceWatch {
    bool started = false, ended = false;
    double startTime = 0;
    int startJumps = 0, startRampJumps = 0;

    void Start() {
        started = true;
        startTime = eng::Time::time();
        startJumps = Var::jumps;
        startRampJumps = Var::rampJumps;
    }
    RaceSummary Summary(uint32_t seed) const {
        RaceSummary s;
        s.seed = seed;
        s.level = Var::startingLevel;
        GameLogic* logic = The::gameLogic.get();
        if (logic) s.type = TypeName(logic->gameOverType);
        RacingControl* rc = The::racingControl.get();
        s.racers = rc ? rc->racerCount + 1 : 1;
        s.botsSpawned = rc ? rc->racersSpawned : 0;
        s.gameTime = eng::Time::time() - startTime;
        s.jumps = Var::jumps - startJumps;
        s.rampJumps = Var::rampJumps - startRampJumps;
        s.coinsInRun = Var::scoreInRun;
        if (PlayerControl* p = The::player.get()) {
            s.place = p->racePosition;
            s.flips = p->totalFlipCount;
            s.distance = p->transform()->position().z;
        }
        return s;
    }
};
}

// Until the menus arrive, a player at the window starts a race with a tap (or the Up arrow)
// and, once it is over, taps again for the next one.
static void TapToPlay() {
    static bool pressed = false;
    bool now = eng::Input::GetMouseButton(0) || eng::Input::GetKey(eng::KeyCode::UpArrow);
    bool tap = now && !pressed;
    pressed = now;
    GameLogic* logic = The::gameLogic.get();
    if (!tap || !logic) return;
    if (logic->gameState == GameState::MainMenu) StartRace();
    else if (logic->gameState == GameState::GameOver) eng::SceneManager::LoadScene("GameScene");
}

int RunGame(const LaunchOptions& options) {
    if (!options.dataDir.empty()) {
        std::string error;
        if (!eng::Application::SetPersistentDataPath(options.dataDir, &error)) {
            std::fprintf(stderr, "fliptide: %s\n", error.c_str());
            return 2;
        }
    }
    eng::PlayerPrefs::Reload();

    uint32_t seed = options.seedGiven
                        ? options.seed
                        : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    eng::Random::InitState(seed);

    // A screenshot needs a picture: it renders in a hidden window (works with no display through
    // SDL_VIDEODRIVER=offscreen), even when --headless was given.
    bool screenshot = !options.screenshot.empty();
    bool headless = options.headless && !screenshot;

    // This launch's overrides win over the save: they are applied right after it is loaded.
    std::optional<int> level = options.level;
    bool tutorialDone = options.tutorialDone;
    GameLogic::afterLoad = [level, tutorialDone] {
        if (level) Var::startingLevel = *level;
        if (tutorialDone) Var::tutorialCompleted = true;
    };

    eng::Engine engine;
    // A launch on a given day: the clock starts there and runs on with the engine's time.
    if (options.date) Nubo::Clock::Use(std::make_shared<Nubo::StartedClock>(*options.date));
    eng::BackendOptions backendOptions;
    backendOptions.headless = headless;
    backendOptions.window.hidden = screenshot;
    backendOptions.sdlInput = !options.autopilot;
    eng::Backends backends = eng::CreateBackends(engine, backendOptions);
    bool windowed = backends.windowed();
    if (options.noAds) Cheats::noAds = true;
    InstallAdsBridge(engine, ChooseAdsBridgeKind(windowed));
    if (windowed && !screenshot)
        if (auto* audio = engine.GetSystem<eng::AudioSystem>()) audio->OpenDevice();
    std::unique_ptr<Autopilot> autopilot;
    if (options.autopilot) {
        autopilot = std::make_unique<Autopilot>();
        eng::Input::SetSource(autopilot->input());
    }
    content::RegisterGameScenes(engine);
    if (!engine.LoadSceneNow("GameScene")) return 1;

    // With the autopilot (or a report asked for) the run lasts one race unless --frames says otherwise.
    bool oneRace = options.autopilot || !options.report.empty();
    long frames = options.frames;
    if (frames < 0) {
        if (screenshot) frames = kDefaultScreenshotFrames;
        else if (oneRace || (windowed && !headless)) frames = -1;  // a player's window runs until closed
        else frames = kDefaultHeadlessFrames;
    }
    // A player at the window plays in real time; every other run steps the fixed frame time.
    bool realTime = windowed && !screenshot && !options.autopilot;
    auto lastFrame = std::chrono::steady_clock::now();
    RaceWatch race;
    int code = 0;
    for (long i = 0; (frames < 0 || i < frames) && !eng::Application::quitRequested(); ++i) {
        GameLogic* logic = The::gameLogic.get();
        if (autopilot && logic && logic->gameState == GameState::MainMenu && eng::Time::time() >= kMenuWait &&
            !race.started)
            StartRace();
        if (!autopilot && realTime) TapToPlay();
        if (screenshot && i == frames - 1 && backends.renderer) backends.renderer->RequestScreenshot(options.screenshot);
        if (!race.started && logic && logic->gameState == GameState::Gameplay) race.Start();
        if (autopilot) autopilot->Drive();
        if (!options.screen.empty()) StageScreen(options.screen, i);
        float dt = options.frameSeconds;
        if (realTime) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - lastFrame).count();
            lastFrame = now;
        }
        engine.Frame(dt);
        logic = The::gameLogic.get();
        if (race.started && !race.ended && logic && logic->gameState == GameState::GameOver) {
            race.ended = true;
            RaceSummary s = race.Summary(seed);
            eng::Log::Info(std::string("Race ended: ") + s.type + ", place " + std::to_string(s.place) + " of " +
                           std::to_string(s.racers) + ", " + std::to_string(s.flips) + " flips");
            if (options.report == "json") {
                std::printf("%s\n", RaceEndJson(s).c_str());
                std::fflush(stdout);
            }
            if (oneRace && options.frames < 0 && !screenshot) break;
        }
        if (oneRace && frames < 0 && eng::Time::time() > kRaceTimeLimit) {
            eng::Log::Error("The race did not end within " + std::to_string(static_cast<int>(kRaceTimeLimit)) +
                            " s of game time; stopping");
            code = 1;
            break;
        }
    }
    GameLogic::afterLoad = nullptr;
    return code;
}
