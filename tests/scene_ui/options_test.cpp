/*
 * Works the options menu and the paired sound buttons through their handlers and checks that a
 * change reaches the live value, the stored one and the picture on screen. A helper goes from the
 * launch screens to the open menu by invoking the named buttons' click events. Sensitivity is kept
 * in the save data, while the sound state is kept in the player preferences and read again when
 * the scene loads.
 */
#include "ScreenFixture.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Prefs.h"
#include "game/nubo/Prefs.h"
#include "game/presentation/Audio.h"
#include "game/progression/MissionScreen.h"
#include "game/ui/MenuScreen.h"
#include "game/ui/OptionsMenu.h"
#include "game/ui/Settings.h"

namespace {

class OptionsTest : public ScreenFixture {
protected:
    void TearDown() override {
        // The sound flag outlives a test, so it is switched on again to keep the next test from
        // starting muted.
        Audio::SetEnabled(true);
        ScreenFixture::TearDown();
    }
    // Opened as a player opens it: the main menu's options button.
    OptionsMenu* OpenOptions() {
        // A launch with missions pending shows them first: OK them away as a player would.
        if (MissionScreen* missions = The::missionScreen.get(); missions && missions->open) {
            if (eng::GameObject* ok = Named("CloseButton")) ok->GetComponent<eng::Button>()->onClick.Invoke();
            // Gives the missions screen time to close before the options button is required to be
            // active.
            Seconds(1.0f);
        }
        eng::GameObject* button = Named("OptionsButton");
        // Fatal assertions need a void function, so this one records a failure and goes on.
        // Callers must check the result for null before they use it.
        EXPECT_TRUE(button && button->activeInHierarchy());
        if (!button) return nullptr;
        button->GetComponent<eng::Button>()->onClick.Invoke();
        Frames(2);
        auto* menu = dynamic_cast<OptionsMenu*>(MenuScreen::GetByName("OptionsMenu"));
        EXPECT_TRUE(menu && menu->open);
        return menu;
    }
};

TEST_F(OptionsTest, TheSensitivityOpensAtItsValueAndIsSavedOnClose) {
    // A stored 0 is replaced by 3300 when the menu opens, while 4200 is shown as stored.
    const std::pair<float, float> cases[] = {{0.0f, 3300.0f}, {4200.0f, 4200.0f}};
    for (auto [stored, shown] : cases) {
        Var::controlSensitivity = stored;
        OptionsMenu* menu = OpenOptions();
        ASSERT_NE(menu, nullptr);
        EXPECT_FLOAT_EQ(menu->sensitivitySlider->value(), shown) << stored;
        menu->sensitivitySlider->SetValue(5100.0f);
        EXPECT_FLOAT_EQ(Var::controlSensitivity, 5100.0f);
        menu->BackButton();
        Frames(30);
        EXPECT_TRUE(ui->mainScreen->open);
        // Overwrites the live value so that only the save can bring 5100 back; otherwise the check
        // would pass with nothing written.
        Var::controlSensitivity = 1.0f;
        Var::LoadData();
        EXPECT_FLOAT_EQ(Var::controlSensitivity, 5100.0f) << "the save file";
    }
}

TEST_F(OptionsTest, TheToggleOpensInItsStateAndAnimatesWhenPressed) {
    for (bool on : {true, false}) {
        Audio::SetEnabled(on);
        OptionsMenu* menu = OpenOptions();
        ASSERT_NE(menu, nullptr);
        eng::Animator* toggle = menu->soundToggleAnimator.get();
        // Shown as it stands, with no animation to play.
        EXPECT_TRUE(toggle->IsInState(on ? "On" : "Off"));
        eng::Vector2 knob = Named("Knob")->GetComponent<eng::RectTransform>()->anchoredPosition();
        // The knob's side shows the state: x is above zero for on, and zero or below for off.
        EXPECT_EQ(knob.x > 0.0f, on);
        menu->SoundButton();
        EXPECT_EQ(Audio::enabled, !on);
        // The default of 9 is neither state, so a missing key fails the check.
        EXPECT_EQ(eng::PlayerPrefs::GetInt("AudioEnabled", 9), on ? 0 : 1);
        Frames(3);
        EXPECT_TRUE(toggle->IsInState(on ? "Off" : "On"));
        // Three frames into the animation the knob must be nearer the centre than at the start.
        // One that jumped to the mirrored place would be just as far out and fail.
        float mid = Named("Knob")->GetComponent<eng::RectTransform>()->anchoredPosition().x;
        EXPECT_LT(std::abs(mid), std::abs(knob.x)) << "half-way across";
        menu->SoundButton();  // twice: as it was, written again
        EXPECT_EQ(Audio::enabled, on);
        EXPECT_EQ(eng::PlayerPrefs::GetInt("AudioEnabled", 9), on ? 1 : 0);
        menu->BackButton();
        Frames(30);
    }
}

TEST_F(OptionsTest, SoundOffSilencesTheWholeMixAndStaysOffAcrossAReload) {
    Seconds(3.0f);  // past the loading screen's fade-in of the sound
    OptionsMenu* menu = OpenOptions();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(Audio::enabled);
    EXPECT_GT(eng::AudioListener::volume(), 0.0f);
    menu->SoundButton();
    EXPECT_EQ(eng::AudioListener::volume(), 0.0f) << "at once, running loops too";
    // Only the flag in memory is turned on while the stored preference stays off, so sound can be
    // off after the reload only if the preference was read.
    Audio::enabled = true;  // what the preferences say decides the next launch
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    Seconds(3.0f);
    EXPECT_FALSE(Audio::enabled);
    EXPECT_EQ(eng::AudioListener::volume(), 0.0f);
}

TEST_F(OptionsTest, TheSoundPairShowsTheButtonOfTheCurrentState) {
    eng::GameObject* holder = engine->CreateObject("SoundPair");
    // Stays inactive until both buttons are assigned, so the component starts with its references
    // in place.
    holder->SetActive(false);
    auto* pair = holder->AddComponent<Settings>();
    eng::GameObject* on = engine->CreateObject("On", holder->transform());
    eng::GameObject* off = engine->CreateObject("Off", holder->transform());
    pair->soundButtonOn = on->AddComponent<eng::Button>();
    pair->soundButtonOff = off->AddComponent<eng::Button>();
    holder->SetActive(true);
    Frames(1);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    // One press has to flip the flag, store it and swap the two buttons, with no frame run in
    // between.
    pair->SoundButton();
    EXPECT_FALSE(Audio::enabled);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("AudioEnabled", 9), 0);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
}

}  // namespace
