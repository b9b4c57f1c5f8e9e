/*
 * Drives the main interface object in the real game scene: starting and refusing a race, the first
 * screen after a launch, the balance label, reloads, the back key and the developer tools. Tests
 * call Launch, which builds a new engine and scene with a scripted input, and then act through
 * gui, logic and input. Launch can first run a whole earlier session through SaveMissions, so that
 * the scene finds saved missions on disk. Reloads are noticed with an eng::Ref that turns false
 * when the old object is destroyed, because gui and logic still point at the old scene afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/RacingControl.h"
#include "game/core/The.h"
#include "game/platform/AdsManager.h"
#include "game/progression/MissionObjectUI.h"
#include "game/progression/MissionScreen.h"
#include "game/progression/Var.h"
#include "game/shop/ShopMenu.h"
#include "game/ui/DeveloperPanel.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/GuiControl.h"
#include "game/ui/InGameScreen.h"
#include "game/ui/MenuScreen.h"
#include "platform/RecordingAdsBridge.h"
#include "support/GameSceneFixture.h"

namespace {

// Keeps the pointers of the latest Launch. A test may launch several times; each launch replaces
// the scene, so pointers copied from an earlier one must not be used.
class GuiControlTest : public testsupport::GameSceneFixture {
protected:
    // The time scale, the load hook and the ads manager live outside the scene. Tests here stop
    // time or install a bridge, and the next test would inherit that, even after a failed check.
    void TearDown() override {
        eng::Time::SetTimeScale(1.0f);
        GameLogic::afterLoad = nullptr;
        AdsManager::DestroyInstance();
        testsupport::GameSceneFixture::TearDown();
    }
    // The scene as a launch finds it; `firstRun` is the first start since the game was opened.
    // The missions only decide the first screen of a session's first launch.
    void Launch(bool tutorialDone = true, bool firstRun = false, bool missionsDone = true) {
        // Has to come before the hook below is set, because SaveMissions installs its own hook and
        // builds and loads an engine of its own.
        if (tutorialDone && firstRun) SaveMissions(missionsDone);
        // Captured by value: the hook runs later, inside LoadScene, and stays installed until
        // TearDown, long after this call has returned.
        GameLogic::afterLoad = [tutorialDone, firstRun] {
            Var::tutorialCompleted = tutorialDone;
            Var::firstRunInSession = firstRun;
        };
        engine.reset();  // one engine at a time
        LoadScene();
        // A new input for the new engine, so no key or pointer held in an earlier launch carries
        // over.
        input = std::make_shared<eng::ScriptedInput>();
        eng::Input::SetSource(input);
        Frames(2);
        gui = The::gameUI.get();
        logic = The::gameLogic.get();
        ASSERT_NE(gui, nullptr);
        ASSERT_NE(logic, nullptr);
    }
    // An earlier launch that leaves today's missions saved, all done or none.
    void SaveMissions(bool done) {
        GameLogic::afterLoad = [] { Var::tutorialCompleted = true; };
        engine.reset();
        LoadScene();
        Frames(2);
        MissionScreen* screen = The::missionScreen.get();
        ASSERT_NE(screen, nullptr);
        // Done: three cards of one flip each, the flip made and paid for.
        for (auto& card : screen->missions)
            if (card) {
                if (done) {
                    card->challenge = ChallengeType::TotalFlips;
                    card->challangeCompleteValue = 1;
                }
                // The flag has to agree with the numbers. Done means 1 flip of 1 needed, so
                // working it out again gives the same answer; not done goes with a flip count of
                // 0.
                card->complete = done;
            }
        Var::flipCount = done ? 1 : 0;
        ASSERT_TRUE(Var::SaveData());
        ASSERT_TRUE(Var::SaveMissionData());
    }
    std::string Balance() const { return gui->primaryCurrencyText->text; }

    std::shared_ptr<eng::ScriptedInput> input;
    GuiControl* gui = nullptr;
    GameLogic* logic = nullptr;
};

// The coins are set to 77 first, so the zero afterwards comes from StartGame and not from the
// launch.
TEST_F(GuiControlTest, PlayStartsTheRaceAndClearsTheLastRacesCoins) {
    Launch();
    Seconds(0.3f);         // the start-up input block is over
    Var::scoreInRun = 77;  // what the last race left
    gui->StartGame();
    EXPECT_EQ(logic->gameState, GameState::Gameplay);
    EXPECT_EQ(Var::scoreInRun, 0);
    EXPECT_FALSE(Var::firstRunInSession);
    EXPECT_TRUE(gui->inGameScreen->open);
    EXPECT_FALSE(gui->playButton->activeSelf());
    EXPECT_FALSE(gui->interactivityBlocker->activeSelf());
    int bots = 0;
    for (auto& p : logic->pawns)
        if (p.get() != The::player.get()) {
            ++bots;
            EXPECT_EQ(p->normalSpeed, Pawn::baseNormalSpeed) << p->name() << " set off";
        }
    // Guards the loop: with no other boats in the race its speed check would never have run.
    EXPECT_GT(bots, 0);
}

// Each case puts one single obstacle in the way. A refusal must leave no trace: same state, same
// coins, no race screen.
TEST_F(GuiControlTest, PlayIsRefusedWhileSomethingElseIsGoingOn) {
    struct Case {
        const char* what;
        bool firstRun;
        std::function<void(GuiControl*, GameLogic*)> prepare;
    };
    const std::vector<Case> cases{
        {"the loading screen runs", true, [](GuiControl*, GameLogic*) {}},
        {"the shop is open", false, [](GuiControl* ui, GameLogic*) { MenuScreen::Open(ui->shopMenu.get()); }},
        {"the race is over", false, [](GuiControl*, GameLogic* l) { l->gameState = GameState::GameOver; }},
        {"the boat is in the air", false, [](GuiControl*, GameLogic*) { The::player->inAir = true; }},
        {"input is blocked", false, [](GuiControl* ui, GameLogic*) { ui->DisableInteractivity(); }},
    };
    for (const Case& c : cases) {
        Launch(true, c.firstRun);
        // Long enough for the start-up input block to end, so the refusal comes from the case's
        // own obstacle, yet short enough for the loading screen of a first run to be still up.
        Seconds(0.5f);
        c.prepare(gui, logic);
        // Compared with the state after prepare, since the case of the finished race starts from
        // GameOver and not from the main menu.
        GameState before = logic->gameState;
        Var::scoreInRun = 77;
        gui->StartGame();
        EXPECT_EQ(logic->gameState, before) << c.what;
        EXPECT_EQ(Var::scoreInRun, 77) << c.what;
        EXPECT_FALSE(gui->inGameScreen->open) << c.what;
    }
}

TEST_F(GuiControlTest, TheFirstScreenDependsOnTheTutorialAndTheLaunch) {
    struct Case {
        bool tutorialDone, firstRun, missionsDone;
        const char* open;  // "" for none
        bool tutorialStart, backgroundShown;
    };
    // An unfinished tutorial wins over everything and opens no screen. With it done, the mission
    // screen needs both a first run and open missions; a later run goes to the main screen
    // whatever the missions are.
    for (Case c :
         {Case{false, true, false, "", true, false}, Case{false, false, true, "", true, false},
          Case{true, true, true, "MainScreen", false, false}, Case{true, false, false, "MainScreen", false, false},
          Case{true, true, false, "MissionScreen", false, true}}) {
        Launch(c.tutorialDone, c.firstRun, c.missionsDone);
        // The names are joined, so two screens open at once give a text that matches no row, and
        // none open gives the empty one.
        std::string open;
        for (auto& s : MenuScreen::screens)
            if (s->open) open += s->name();
        // Names the failing row by its three switches, such as 110 for tutorial done, first run,
        // missions open.
        std::string row = std::to_string(c.tutorialDone) + std::to_string(c.firstRun) + std::to_string(c.missionsDone);
        EXPECT_EQ(open, c.open) << row;
        EXPECT_EQ(gui->tutorialUI->activeSelf(), c.tutorialStart) << row;
        EXPECT_EQ(gui->backgroundFadeShown(), c.backgroundShown) << row;
        EXPECT_EQ(gui->loadingScreenEnabled, c.firstRun) << row;
        EXPECT_EQ(logic->gameState, GameState::MainMenu);
    }
}

TEST_F(GuiControlTest, TheScreensAreFoundByNameAndTheShopAndMissionsPublished) {
    Launch();
    EXPECT_EQ(gui->mainScreen->name(), "MainScreen");
    EXPECT_EQ(gui->inGameScreen->name(), "InGame");
    EXPECT_EQ(gui->gameOverScreen->name(), "GameOver");
    EXPECT_EQ(The::shopMenu.get(), gui->shopMenu.get());
    EXPECT_EQ(The::missionScreen.get(), gui->missionScreen.get());
    ASSERT_NE(The::shopMenu.get(), nullptr);
    ASSERT_TRUE(Var::boughtShips.has_value()) << "the shop file is read (or made) at start";
}

TEST_F(GuiControlTest, PlaceTextsCarryTheirEnglishEndings) {
    // 22 racers give places 0 to 23. The endings follow the last digit, as in 21st and 22nd,
    // except for 11 to 13, which all take th.
    std::map<int, std::string> texts = GuiControl::BuildPlaceTexts(22);
    const std::vector<std::pair<int, std::string>> want{
        {0, "0th"},   {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {5, "5th"},  {6, "6th"},
        {11, "11th"}, {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}};
    for (const auto& [place, text] : want) EXPECT_EQ(texts[place], text) << place;
    EXPECT_EQ(texts.size(), 24u) << "0 to racers + 1";

    Launch();
    EXPECT_EQ(gui->placeTexts.size(), static_cast<size_t>(The::racingControl->racerCount + 2));
}

TEST_F(GuiControlTest, TheBalanceShowsTheCoinsThePlayerHasSeenArrive) {
    Launch();
    Var::totalScore = 1299;
    Var::scoreInRun = 300;
    struct Case {
        GameState state;
        const char* shown;
    };
    // With 1299 booked and 300 in the run, a race shows 1299 + 300 = 1599, and the result 1299 -
    // 300 = 999, because those coins are booked but have not arrived yet. The menu and the
    // finished collect show 1299 itself. Thousands are cut, not rounded: 1.29, not 1.30.
    for (Case c :
         {Case{GameState::MainMenu, "1.29<size=50>K</size>"}, Case{GameState::Gameplay, "1.59<size=50>K</size>"},
          Case{GameState::GameOver, "999"}, Case{GameState::GameOverCoinsCollected, "1.29<size=50>K</size>"}}) {
        logic->gameState = c.state;
        gui->RefreshCurrency();
        EXPECT_EQ(Balance(), c.shown) << static_cast<int>(c.state);
    }
}

TEST_F(GuiControlTest, ResetFadesAndReloadsTheSceneAfterAFifthOfARealSecond) {
    Launch();
    int games = Var::gameCount;
    Var::scoreInRun = 40;
    eng::Ref<GuiControl> old(gui);
    // With game time stopped, a delay counted in game time would not end and the reload would not
    // come.
    eng::Time::SetTimeScale(0.0f);  // real time, not game time
    gui->ResetGame();
    EXPECT_EQ(logic->gameState, GameState::GameOverCoinsCollected);
    EXPECT_EQ(Var::gameCount, games + 1);
    EXPECT_EQ(Var::scoreInRun, 0);
    EXPECT_TRUE(gui->fading);
    EXPECT_TRUE(gui->fadeAnimator->GetTrigger("FadeToBlack"));
    // Three frames make 0.15 s, short of the 0.2 s; the two after them bring it to 0.25 s.
    Frames(3, 0.05f);
    EXPECT_TRUE(old) << "not yet";
    Frames(2, 0.05f);
    EXPECT_FALSE(old) << "the scene was reloaded";
    ASSERT_NE(The::gameUI.get(), nullptr);
}

// Runs the counter once to its end and once with the game closed halfway. The balance must be 500
// in both, because the flying coins change the label and not the total.
TEST_F(GuiControlTest, TheCoinCounterRunsUpToTheBookedBalanceAndAddsNothing) {
    for (bool quitMidway : {false, true}) {
        Launch();
        // As a race leaves it: 120 coins earned, booked into the balance and saved.
        logic->gameState = GameState::GameOver;
        Var::scoreInRun = 120;
        Var::totalScore = 500;
        ASSERT_TRUE(Var::SaveData());
        // 500 booked less 120 still to arrive gives 380, where the climb starts.
        gui->RefreshCurrency();
        EXPECT_EQ(Balance(), "380") << "before the coins arrive";

        eng::Ref<eng::Transform> target(gui->primaryCurencyImage->transform());
        eng::StartRoutine(gui, gui->CoinFlyEffect(eng::Vector3(540.0f, 900.0f, 0.0f), target, true, 12));
        eng::Ref<GuiControl> old(gui);
        int last = 380;
        bool climbed = false;
        for (int i = 0; i < 180 && old; ++i) {
            Frames(1);
            EXPECT_EQ(Var::totalScore, 500) << i;
            // The frame may have reloaded the scene, and Balance() would then read through a dead
            // gui.
            if (!old) break;
            // Plain digits, since the amounts stay below 1000 and carry no K ending.
            int shown = std::stoi(Balance());
            EXPECT_GE(shown, last) << i;
            EXPECT_LE(shown, 500) << i;
            // Strictly between the ends, so a label that jumps from 380 to 500 does not count as
            // climbing.
            climbed = climbed || (shown > 380 && shown < 500);
            last = shown;
            if (quitMidway && climbed) break;
        }
        EXPECT_TRUE(climbed);
        if (!quitMidway) {
            EXPECT_EQ(last, 500);
            EXPECT_FALSE(old) << "the collect ends in a scene reload";
        }
        engine.reset();  // the process ends here
        // Clears the memory first, so the 500 checked below can come just from the save file.
        Var::ResetToInitialValues();
        Var::LoadData();
        EXPECT_EQ(Var::totalScore, 500) << quitMidway;
    }
}

TEST_F(GuiControlTest, TheBackKeyGoesBackOrAsksToQuitButNeverDuringARace) {
    auto recording = std::make_unique<RecordingBridge>();
    // The reference stays good after the move: ownership of the bridge passes to the ads manager,
    // but the object stays where it is.
    const std::vector<std::string>& calls = recording->calls;
    AdsManager::Instance().SetBridge(std::move(recording));
    auto asked = [&calls] { return std::count(calls.begin(), calls.end(), "showExitPopUp"); };
    Launch();
    // Waits out the start-up input block, under which the key might be ignored.
    Seconds(0.3f);
    input->TapKey(eng::KeyCode::Escape);
    Frames(2);
    EXPECT_EQ(asked(), 1) << "on the main menu: the exit pop-up";

    gui->mainScreen->OpenShopButton();
    Seconds(0.5f);
    ASSERT_TRUE(gui->shopMenu->open);
    input->TapKey(eng::KeyCode::Escape);
    Frames(2);
    EXPECT_FALSE(gui->shopMenu->open);
    EXPECT_TRUE(gui->mainScreen->open) << "back from the shop to the menu";
    EXPECT_EQ(asked(), 1);

    Seconds(0.5f);
    gui->StartGame();
    Seconds(0.5f);
    input->TapKey(eng::KeyCode::Escape);
    Frames(2);
    EXPECT_EQ(asked(), 1) << "nothing during a race";
    EXPECT_EQ(logic->gameState, GameState::Gameplay);
}

TEST_F(GuiControlTest, DeveloperSwitchesWriteTheirSettings) {
    Launch();
    gui->SetMaxAngle(47.9f);
    EXPECT_EQ(Pawn::maxAngle, 47) << "truncated";
    gui->SetMinSpeed(4.5f);
    EXPECT_FLOAT_EQ(PlayerControl::playerStartingSpeed, 4.5f);
    EXPECT_FLOAT_EQ(The::player->normalSpeed, 4.5f);
    // Both are static fields that outlive the scene, so 47 and 4.5 would otherwise stay in force
    // after this test.
    gui->SetMaxAngle(60.0f);
    gui->SetMinSpeed(3.0f);

    gui->AddAllShips();
    EXPECT_EQ(Var::boughtShips->size(), logic->shipSkins.size());
    gui->ClearAllShips();
    // One ship is left, and it has to be the selected one, or the player would hold a ship that is
    // not owned.
    ASSERT_EQ(Var::boughtShips->size(), 1u);
    EXPECT_EQ(Var::selectedShipName, Var::boughtShips->front());
}

TEST_F(GuiControlTest, TheDeveloperPanelOpensWithF1OrALongPressInTheTopLeftCorner) {
    Launch();
    DeveloperPanel* panel = gui->GetComponent<DeveloperPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->shown());
    input->TapKey(eng::KeyCode::F1);
    Frames(2);
    EXPECT_TRUE(panel->shown());
    input->TapKey(eng::KeyCode::F1);
    Frames(2);
    EXPECT_FALSE(panel->shown());

    // Pointer heights count from the bottom, so this lies 10 below the top edge.
    const float top = static_cast<float>(eng::Screen::height) - 10.0f;
    input->HoldPointer(10.0f, top);
    Seconds(1.0f);
    EXPECT_FALSE(panel->shown()) << "a short press is nothing";
    // Makes 1.4 s of the same press, past the long-press limit that 1.0 s did not reach.
    Seconds(0.4f);
    EXPECT_TRUE(panel->shown());
    // Holding on for 2 s more would switch the panel off again if a press could count twice.
    Seconds(2.0f);
    EXPECT_TRUE(panel->shown()) << "once per press";
    input->ReleasePointer();
    // A new press, long enough but away from the corner; it would hide the panel if it counted.
    input->HoldPointer(540.0f, top);
    Seconds(2.0f);
    EXPECT_TRUE(panel->shown()) << "only the corner counts";
    input->ReleasePointer();
}

TEST_F(GuiControlTest, TheBackgroundDarkensBehindTheResultOnly) {
    Launch();
    MissionsAllDone();  // the result follows the race at once
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(gui->backgroundFadeCanvas->alpha, 0.0f) << "the main menu lies over the course";
    gui->StartGame();
    logic->GameOver(GameOverType::Crash, 0.1f);
    Seconds(0.15f);
    ASSERT_TRUE(gui->gameOverScreen->open);
    // Stopped once the result is open; a fade on game time would now stay short of 1.
    eng::Time::SetTimeScale(0.0f);  // the fade runs on real time
    Seconds(0.6f);
    EXPECT_TRUE(gui->backgroundFadeShown());
    EXPECT_FLOAT_EQ(gui->backgroundFadeCanvas->alpha, 1.0f);
}

TEST_F(GuiControlTest, ResetProgressWipesTheSavesAndTheOldChallengesAndReloads) {
    Launch();
    Var::totalScore = 900;
    ASSERT_TRUE(Var::SaveData());
    const std::string old = data->file("challenges.bin");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // reset looks for it.
    std::ofstream(old) << "old";
    eng::Ref<GuiControl> before(gui);
    gui->ResetProgress();
    EXPECT_FALSE(std::filesystem::exists(old));
    Frames(1);
    EXPECT_FALSE(before) << "a fresh scene";
    // Back to initial values before loading, so a save that survived the wipe would show up as
    // 900.
    Var::ResetToInitialValues();
    Var::LoadData();
    EXPECT_EQ(Var::totalScore, 0);
}

}  // namespace
