#include "app/Runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/Autopilot.h"
#include "app/Replay.h"
#include "app/ScreenStage.h"
#include "content/ContentVersion.h"
#include "content/DataFiles.h"
#include "content/GameScene.h"
#include "content/progression/MissionPools.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/Backends.h"
#include "game/boats/PlayerControl.h"
#include "game/core/Cheats.h"
#include "game/core/GameLogic.h"
#include "game/core/RacingControl.h"
#include "game/core/The.h"
#include "game/nubo/Clock.h"
#include "game/platform/AdsBridgeSetup.h"
#include "game/platform/AdsManager.h"
#include "game/platform/DesktopAdsBridge.h"
#include "game/progression/MissionObjectUI.h"
#include "game/progression/MissionScreen.h"
#include "game/progression/Var.h"
#include "game/ui/DeveloperPanel.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/GuiControl.h"
#include "game/ui/MenuScreen.h"
#include "game/ui/Tutorial.h"

namespace {
// Headless runs without a frame count stop here, so a forgotten flag never hangs CI.
constexpr long kDefaultHeadlessFrames = 600;
// A screenshot without a frame count is taken after this many frames.
constexpr long kDefaultScreenshotFrames = 120;
// An autopilot race that has not ended after this much game time never will.
constexpr double kRaceTimeLimit = 600.0;
// Between races (result, collect, reload, menu) the autopilot needs a few seconds; far more
// means a button it waits for never became pressable.
constexpr double kBetweenRacesLimit = 120.0;

const char* TypeName(GameOverType t) {
    switch (t) {
        case GameOverType::Crash: return "Crash";
        case GameOverType::LoseRace: return "LoseRace";
        case GameOverType::WinRace: return "WinRace";
        default: return "None";
    }
}

GameState State() {
    GameLogic* logic = The::gameLogic.get();
    return logic ? logic->gameState : GameState::MainMenu;
}

// Back before a race: the main menu, or the first race's own start.
bool MainMenuShown() {
    GuiControl* ui = The::gameUI.get();
    if (State() != GameState::MainMenu || !ui) return false;
    return (ui->mainScreen && ui->mainScreen->open) || (ui->tutorialUI && ui->tutorialUI->activeInHierarchy());
}

// How this run goes, from the command line and the backends it got.
struct RunMode {
    bool screenshot = false;  // a picture at the end
    bool headless = false;
    bool realTime = false;  // a player at the window: frames take the time they take
    bool oneRace = false;   // stop when the (first) race ends
    int races = 0;          // play this many races through the whole loop
    long frames = -1;       // -1: no frame limit
};

RunMode ChooseMode(const LaunchOptions& options) {
    RunMode m;
    // A screenshot needs a picture: it renders in a hidden window (works with no display through
    // SDL_VIDEODRIVER=offscreen), even when --headless was given.
    m.screenshot = !options.screenshot.empty();
    m.headless = options.headless && !m.screenshot;
    m.races = options.races;
    // With the autopilot (or a report asked for) the run lasts one race unless --frames or
    // --races says otherwise.
    m.oneRace = (options.autopilot || !options.report.empty()) && m.races == 0 && options.screen.empty();
    m.frames = options.frames;
    return m;
}

// Watches one race from the press of play to its end and, in a loop of races, on to the next
// main menu; sums it up for the report.
struct RaceWatch {
    bool started = false, ended = false;
    double startTime = 0, endTime = 0;
    int startJumps = 0, startRampJumps = 0;
    RaceSummary summary;
    LoopFigures loop;

    void Start() {
        started = true;
        startTime = eng::Time::time();
        startJumps = Var::jumps;
        startRampJumps = Var::rampJumps;
        loop.balanceBefore = Var::totalScore;
        loop.levelBefore = Var::startingLevel;
        summary.tutorial = !Var::tutorialCompleted;
        rewardsDoneAtStart = RewardsOfDoneMissions();
    }
    void End(uint32_t seed) {
        ended = true;
        endTime = eng::Time::time();
        RaceSummary& s = summary;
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
        eng::Log::Info(std::string("Race ended: ") + s.type + ", place " + std::to_string(s.place) + " of " +
                       std::to_string(s.racers) + ", " + std::to_string(s.flips) + " flips");
    }
    // After the race: what the result screen did, until the scene reloads.
    void WatchResult() {
        if (GameLogic* logic = The::gameLogic.get()) {
            loop.interstitial = loop.interstitial || logic->interstitialShown;
            loop.doubled = loop.doubled || logic->usedDoubleScore;
        }
    }
    void Finish(Autopilot* autopilot) {
        loop.balanceAfter = Var::totalScore;
        loop.levelAfter = Var::startingLevel;
        // The day's cards stay the same through the loop: what became done since play was paid.
        loop.missionRewards = RewardsOfDoneMissions() - rewardsDoneAtStart;
        if (MissionScreen* screen = The::missionScreen.get())
            for (auto& card : screen->missions)
                if (card)
                    loop.cards.push_back({content::ChallengeTypeName(card->challenge), card->ProgressNow(),
                                          card->challangeCompleteValue, static_cast<double>(card->reward),
                                          card->complete});
        if (autopilot) loop.bought = autopilot->TakePurchases();
    }
    static double RewardsOfDoneMissions() {
        double sum = 0;
        if (MissionScreen* screen = The::missionScreen.get())
            for (auto& card : screen->missions)
                if (card && card->complete) sum += card->reward;
        return sum;
    }
    double rewardsDoneAtStart = 0;
};

// The screens as they open, frame by frame.
class ScreenLog {
public:
    void Frame(std::vector<std::string>* out) {
        now_.clear();  // last frame's list, kept for its room
        for (auto& s : MenuScreen::screens)
            if (s && s->open) now_.push_back(s);
        for (auto& s : now_) {
            bool before = false;
            for (auto& o : open_) before = before || o.get() == s.get();
            if (!before && out) out->push_back(s->name());
        }
        std::swap(open_, now_);
    }

private:
    std::vector<eng::Ref<MenuScreen>> open_, now_;
};

// The picture of a named screen: it waits until the screen is shown, then N frames more.
class NamedShot {
public:
    NamedShot(std::string screen, long frames) : screen_(std::move(screen)), frames_(frames) {}

    // Before a frame: true when this frame is the one to picture.
    bool BeforeFrame(Autopilot& pilot) {
        if (readyFrame_ < 0 && Ready(pilot)) readyFrame_ = frame_;
        bool shoot = readyFrame_ >= 0 && frame_ - readyFrame_ == frames_;
        ++frame_;
        return shoot;
    }
    bool timedOut() const { return readyFrame_ < 0 && eng::Time::time() > kBetweenRacesLimit; }

private:
    bool Ready(Autopilot& pilot) {
        // The day's missions open over the menu on a session's first launch: the autopilot's
        // finger presses their OK (it runs after this, within the frame), and only that.
        GuiControl* gui = The::gameUI.get();
        bool missionsInTheWay =
            screen_ != "missions" && !IsStagedScreen(screen_) && gui && gui->missionScreen && gui->missionScreen->open;
        if (missionsInTheWay && !closingMissions_) pressedButtons_ = pilot.pressesButtons;
        if (missionsInTheWay != closingMissions_) pilot.pressesButtons = missionsInTheWay || pressedButtons_;
        closingMissions_ = missionsInTheWay;
        if (missionsInTheWay) return false;
        bool menu = Autopilot::ButtonPosition(kPlayButtonName).has_value();
        if (IsStagedScreen(screen_)) {
            // 2.5 s into the race the boat is under way: end it, then wait for the result.
            if (!staged_ && State() == GameState::Gameplay) {
                if (raceStart_ < 0) raceStart_ = eng::Time::time();
                else if (eng::Time::time() - raceStart_ >= 2.5) {
                    EndRaceForScreen(screen_);
                    staged_ = true;
                }
            }
            if (screen_ == "crash") return staged_;
            GuiControl* ui = The::gameUI.get();
            if (screen_ == "missions") {
                bool open = staged_ && ui && ui->missionScreen && ui->missionScreen->open;
                // Pictured as the player first sees it, before the autopilot closes it.
                if (open) pilot.pressesButtons = false;
                return open;
            }
            return staged_ && ui && ui->gameOverScreen && ui->gameOverScreen->open;
        }
        if (IsShopScreen(screen_)) {
            if (menu && !staged_) {
                StageShop(screen_);
                staged_ = true;
                return true;
            }
            return false;
        }
        if (screen_ == "ad_card" || screen_ == "quit_dialog") {
            // The desktop stand-ins of the plug-in's interstitial and exit pop-up.
            if (menu && !askedAd_) {
                if (screen_ == "ad_card") AdsManager::Instance().ShowInterstitial();
                else AdsManager::Instance().showExitPopUp();
                askedAd_ = true;
            }
            eng::Engine* e = eng::Engine::Current();
            return askedAd_ && e &&
                   (screen_ == "ad_card" ? e->FindObjectOfType<AdPlaceholderCard>() != nullptr
                                         : e->FindObjectOfType<QuitDialog>() != nullptr);
        }
        if (screen_ == "options") {
            // A finger on the button in one frame, off it in the next: the click.
            if (pressStage_ == 1) {
                pilot.input()->ReleasePointer();
                pressStage_ = 2;
            }
            std::optional<eng::Vector2> at = Autopilot::ButtonPosition("OptionsButton");
            if (menu && pressStage_ == 0 && at) {
                pilot.input()->HoldPointer(at->x, at->y);
                pressStage_ = 1;
            }
            return pressStage_ == 2 && MenuScreen::IsOpen("OptionsMenu");
        }
        if (Tutorial* tutorial = The::tutorial.get(); tutorial && screen_.rfind("tutorial_", 0) == 0) {
            if (State() != GameState::Gameplay) return false;
            if (screen_ == "tutorial_hold") {
                pilot.drivesRace = false;  // nobody holds yet: the text and the hand wait
                return true;
            }
            eng::Animator* line = tutorial->TutorialLine.get();
            if (screen_ == "tutorial_line") return line && line->isActiveAndEnabled() && line->GetBool("Visible");
            return tutorial->lessonRunning() && eng::Time::timeScale() < 0.1f;
        }
        if (screen_ == "main_menu") return menu;
        if (screen_ == "in_race") return State() == GameState::Gameplay;
        if (screen_ == "dev_panel") {
            GuiControl* ui = The::gameUI.get();
            DeveloperPanel* panel = ui ? ui->GetComponent<DeveloperPanel>() : nullptr;
            if (panel && panel->shown()) return true;
            bool loaded = ui && !ui->loadingScreenEnabled && eng::Time::time() > 0.5;
            if (loaded && !askedPanel_) {
                pilot.input()->TapKey(eng::KeyCode::F1);
                askedPanel_ = true;
            }
            return false;
        }
        return false;
    }
    std::string screen_;
    long frames_;
    long frame_ = 0, readyFrame_ = -1;
    bool askedPanel_ = false;
    bool staged_ = false;
    bool askedAd_ = false;
    int pressStage_ = 0;
    double raceStart_ = -1.0;
    bool closingMissions_ = false, pressedButtons_ = false;
};

bool PrepareDataFolder(const LaunchOptions& options) {
    if (!options.dataDir.empty()) {
        std::string error;
        if (!eng::Application::SetPersistentDataPath(options.dataDir, &error)) {
            std::fprintf(stderr, "fliptide: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

uint32_t ChooseSeed(const LaunchOptions& options) {
    return options.seedGiven ? options.seed
                             : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// This launch's overrides win over the save: they are applied right after it is loaded.
void ApplyLaunchOverrides(const LaunchOptions& options) {
    std::optional<int> level = options.level;
    // The main menu is only there once the first race has been run.
    bool tutorialDone = options.tutorialDone || options.screen == "main_menu" || options.screen == "ad_card" ||
                        options.screen == "quit_dialog" || options.screen == "options" || IsShopScreen(options.screen);
    GameLogic::afterLoad = [level, tutorialDone] {
        if (level) Var::startingLevel = *level;
        if (tutorialDone) Var::tutorialCompleted = true;
    };
}

void PrintRace(const LaunchOptions& options, const RaceWatch& race, bool withLoop) {
    if (options.report != "json") return;
    std::printf("%s\n", RaceEndJson(race.summary, withLoop ? &race.loop : nullptr).c_str());
    std::fflush(stdout);
}

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What a race's frames cost, from its first frame to its last: the renderer's counts and the
// CPU of the main thread and of the whole process (the GL driver's threads included).
struct FrameCost {
    long frames = 0;
    double drawCalls = 0, triangles = 0;
    int mostDrawCalls = 0;
    double threadStart = 0, processStart = 0;
    std::chrono::steady_clock::time_point wallStart;

    void Start() {
        *this = FrameCost();
        threadStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        wallStart = std::chrono::steady_clock::now();
    }
    void Add(const eng::RenderStats& s) {
        ++frames;
        drawCalls += s.drawCalls;
        triangles += s.triangles;
        mostDrawCalls = std::max(mostDrawCalls, s.drawCalls);
    }
    void Print() const {
        if (frames == 0) return;
        double n = static_cast<double>(frames);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        std::printf(
            "frame cost: %ld frames, %.1f draw calls (most %d), %.0f triangles, %.2f ms CPU main thread, "
            "%.2f ms CPU all threads, %.2f ms wall a frame\n",
            frames, drawCalls / n, mostDrawCalls, triangles / n,
            (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart) * 1000.0 / n,
            (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) * 1000.0 / n, wall * 1000.0 / n);
        std::fflush(stdout);
    }
};

// Runs frames until the mode says stop; returns the exit code.
int MainLoop(eng::Engine& engine, const eng::Backends& backends, const LaunchOptions& options, const RunMode& mode,
             Autopilot* autopilot, uint32_t seed, RecordSession* record, ReplaySession* replay) {
    bool windowed = backends.windowed();
    // A named screen counts its frames from the moment it is shown.
    long frames = options.screen.empty() ? mode.frames : -1;
    if (frames < 0 && options.screen.empty()) {
        if (mode.screenshot) frames = kDefaultScreenshotFrames;
        else if (!(mode.oneRace || mode.races > 0 || (windowed && !mode.headless))) frames = kDefaultHeadlessFrames;
    }
    if (replay) frames = -1;  // the record says how long the run is
    std::optional<NamedShot> shot;
    if (!options.screen.empty()) shot.emplace(options.screen, mode.frames < 0 ? kDefaultScreenshotFrames : mode.frames);

    auto lastFrame = std::chrono::steady_clock::now();
    // The limits count frames too, so that a frame time that adds nothing to the clock cannot hang a run.
    const double guardStep =
        std::isfinite(options.frameSeconds) && options.frameSeconds > 0 ? options.frameSeconds : 1.0 / 60.0;
    RaceWatch race;
    FrameCost cost;
    ScreenLog screens;
    int racesDone = 0;
    double lastEvent = eng::Time::time();
    long lastEventFrame = 0, raceStartFrame = 0;
    for (long i = 0; (frames < 0 || i < frames) && !eng::Application::quitRequested(); ++i) {
        bool shootNow = false;
        if (shot) shootNow = autopilot && shot->BeforeFrame(*autopilot);
        else shootNow = mode.screenshot && i == frames - 1;
        if (shootNow && backends.renderer) backends.renderer->RequestScreenshot(options.screenshot);
        if (autopilot) autopilot->Drive();
        float dt = options.frameSeconds;
        if (replay) {
            const auto& frames = replay->record.frames;
            if (static_cast<size_t>(i) >= frames.size()) {
                if (!options.report.empty() && !race.ended) {
                    eng::Log::Error("The record ends before its race does");
                    return 1;
                }
                break;
            }
            replay->source->Next(frames[static_cast<size_t>(i)].input);
            dt = frames[static_cast<size_t>(i)].deltaTime;
        } else if (mode.realTime) {
            // No vsync to pace the loop (a virtual display, some drivers): wait out the rest
            // of the frame the game asks for instead of drawing as fast as the CPU allows.
            if (int fps = eng::Application::targetFrameRate(); fps > 0 && backends.window && !backends.window->vsync())
                std::this_thread::sleep_until(lastFrame + std::chrono::duration<double>(1.0 / fps));
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - lastFrame).count();
            lastFrame = now;
        }
        engine.Frame(dt);
        if (record) record->writer.Frame(dt, record->source->frame());
        if (race.started && !race.ended && backends.renderer) cost.Add(backends.renderer->stats());
        if (shootNow) break;
        if (shot && shot->timedOut()) {
            eng::Log::Error("The screen '" + options.screen + "' was not shown; no picture taken");
            return 1;
        }

        if (!race.started && State() == GameState::Gameplay) {
            race.Start();
            raceStartFrame = i;
            if (options.frameStats) cost.Start();
        }
        screens.Frame(race.started ? &race.loop.screens : nullptr);
        if (race.started && !race.ended && State() == GameState::GameOver) {
            race.End(seed);
            if (options.frameStats) cost.Print();
            lastEvent = eng::Time::time();
            lastEventFrame = i;
            if (mode.races == 0) PrintRace(options, race, false);
            if (mode.oneRace && mode.frames < 0 && !race.summary.tutorial) break;
        }
        // The first race is only over once its result has marked the tutorial done and saved.
        if (mode.oneRace && mode.frames < 0 && race.ended && race.summary.tutorial && Var::tutorialCompleted) break;
        if (race.ended) race.WatchResult();
        // A player at the window plays race after race: each one gets its own line.
        if (mode.realTime && race.ended && (State() == GameState::MainMenu || State() == GameState::Gameplay))
            race = RaceWatch();
        // The line waits for the autopilot's purchases after the race: they are part of it.
        if (mode.races > 0 && race.ended && MainMenuShown() && !(autopilot && autopilot->shopping())) {
            race.Finish(autopilot);
            PrintRace(options, race, true);
            race = RaceWatch();
            lastEvent = eng::Time::time();
            lastEventFrame = i;
            if (++racesDone >= mode.races) break;
        }
        if (mode.races > 0 || (mode.oneRace && mode.frames < 0)) {
            bool racing = race.started && !race.ended;
            double limit = racing ? kRaceTimeLimit : kBetweenRacesLimit;
            double since = racing ? race.startTime : lastEvent;
            long framesSince = i - (racing ? raceStartFrame : lastEventFrame);
            if (eng::Time::time() - since > limit || framesSince > static_cast<long>(limit / guardStep)) {
                eng::Log::Error(racing ? "The race did not end within " + std::to_string(static_cast<int>(limit)) +
                                             " s of game time; stopping"
                                       : "No race started or came back to the main menu within " +
                                             std::to_string(static_cast<int>(limit)) + " s of game time; stopping");
                return 1;
            }
        }
    }
    return 0;
}

// A replay given no data folder plays in a temporary one, removed at the end of the run.
struct ScratchFolder {
    std::string path;
    bool Make(std::string& error) {
        std::error_code ec;
        std::string tmpl = (std::filesystem::temp_directory_path(ec) / "fliptide-replay-XXXXXX").string();
        if (ec || !::mkdtemp(tmpl.data())) {
            error = "cannot make a temporary data folder";
            return false;
        }
        path = tmpl;
        return true;
    }
    void Remove() {
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        path.clear();
    }
    ~ScratchFolder() { Remove(); }
};

}  // namespace

int RunGame(const LaunchOptions& launch, bool exitWhenDone) {
    LaunchOptions options = launch;
    std::optional<ReplaySession> replay;
    ScratchFolder scratch;
    std::string contentVersion;
    if (!options.record.empty() || !options.replay.empty()) contentVersion = content::ContentVersion();
    if (!options.replay.empty()) {
        replay.emplace();
        std::string error;
        bool ok = LoadReplay(options.replay, contentVersion, *replay, options, error);
        if (ok && options.dataDir.empty()) {
            ok = scratch.Make(error);
            options.dataDir = scratch.path;
        }
        if (!ok) {
            std::fprintf(stderr, "fliptide: cannot replay %s: %s\n", options.replay.c_str(), error.c_str());
            return 2;
        }
    }
    if (!PrepareDataFolder(options)) return 2;
    // One game per data folder: two would write over each other's progress.
    eng::FolderLock folderLock;  // held until the run ends
    std::string lockMessage;
    switch (folderLock.Acquire(eng::Application::persistentDataPath(), &lockMessage)) {
        case eng::FolderLock::Result::Busy:
            std::fprintf(stderr, "fliptide: %s; not starting a second one on it\n", lockMessage.c_str());
            return kExitDataFolderInUse;
        case eng::FolderLock::Result::Failed:
            eng::Log::Error("Data folder not locked (" + lockMessage + "); going on");
            break;
        case eng::FolderLock::Result::Locked:
            if (int n = eng::RemoveStaleTempFiles(eng::Application::persistentDataPath()))
                eng::Log::Info("Removed " + std::to_string(n) + " unfinished temporary file(s) from the data folder");
            break;
    }
    if (replay) {
        std::string error;
        if (!RestoreDataFiles(*replay, eng::Application::persistentDataPath(), error)) {
            std::fprintf(stderr, "fliptide: cannot replay %s: %s\n", options.replay.c_str(), error.c_str());
            return 2;
        }
    }
    eng::PlayerPrefs::Reload();
    uint32_t seed = ChooseSeed(options);
    eng::Random::InitState(seed);
    ApplyLaunchOverrides(options);
    RunMode mode = ChooseMode(options);

    // A data file that is there but cannot be read (a folder in its place, no read access) is a
    // broken install, not designer data to fall back from.
    if (!content::DataFilesReadable()) return 2;

    eng::Engine engine;
    // A recorded run keeps its start time, so that its replay has the same day (and missions).
    if (!options.record.empty() && !options.date) options.date = Nubo::Clock::Current().Now();
    // A launch on a given day: the clock starts there and runs on with the engine's time.
    if (options.date) Nubo::Clock::Use(std::make_shared<Nubo::StartedClock>(*options.date));
    eng::BackendOptions backendOptions;
    backendOptions.headless = mode.headless;
    backendOptions.window.hidden = mode.screenshot;
    backendOptions.window.samples = options.msaa;
    // A named screen is reached with the autopilot's hands, not the window's.
    bool scripted = options.autopilot || !options.screen.empty();
    backendOptions.sdlInput = !scripted && !replay;
    eng::Backends backends = eng::CreateBackends(engine, backendOptions);
    bool windowed = backends.windowed();
    if (options.noAds) Cheats::noAds = true;
    const AdsBridgeKind ads = replay ? replay->ads : ChooseAdsBridgeKind(windowed);
    InstallAdsBridge(engine, ads);
    if (windowed && !mode.screenshot)
        if (auto* audio = engine.GetSystem<eng::AudioSystem>()) audio->OpenDevice();
    // A player at the window plays in real time; every other run steps the fixed frame time.
    mode.realTime = windowed && !mode.screenshot && !scripted && !replay;
    // A player at the window plays on; --report then prints a line per race.
    if (mode.realTime) mode.oneRace = false;

    std::unique_ptr<Autopilot> autopilot;
    if (scripted) {
        autopilot = std::make_unique<Autopilot>();
        autopilot->pressesButtons =
            options.autopilot || options.screen == "in_race" || options.screen.rfind("tutorial_", 0) == 0;
        // A loop of races spends what it wins; a single race leaves the shop alone.
        autopilot->shops = options.autopilot && options.races > 0;
        eng::Input::SetSource(autopilot->input());
    }
    if (replay) {
        eng::Screen::SetSize(replay->screenWidth, replay->screenHeight);
        eng::Input::SetSource(replay->source);
    }
    std::optional<RecordSession> record;
    if (!options.record.empty()) {
        record.emplace();
        std::shared_ptr<eng::InputSource> inner =
            autopilot ? std::shared_ptr<eng::InputSource>(autopilot->input()) : backends.input;
        std::string error;
        if (!StartRecord(*record, options, seed, *options.date, ads, eng::Application::persistentDataPath(),
                         contentVersion, std::move(inner), error)) {
            std::fprintf(stderr, "fliptide: %s\n", error.c_str());
            GameLogic::afterLoad = nullptr;
            return 2;
        }
        eng::Input::SetSource(record->source);
    }
    content::RegisterGameScenes(engine);
    int code = 1;
    if (engine.LoadSceneNow("GameScene"))
        code = MainLoop(engine, backends, options, mode, autopilot.get(), seed, record ? &*record : nullptr,
                        replay ? &*replay : nullptr);
    GameLogic::afterLoad = nullptr;
    if (record) {
        std::string error;
        if (!record->writer.Close(error)) {
            std::fprintf(stderr, "fliptide: %s: %s\n", options.record.c_str(), error.c_str());
            if (code == 0) code = 1;
        }
    }
    if (mode.screenshot && code == 0 && !(backends.renderer && backends.renderer->screenshotsWritten() > 0)) code = 1;
    if (exitWhenDone && mode.headless) {
        scratch.Remove();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
