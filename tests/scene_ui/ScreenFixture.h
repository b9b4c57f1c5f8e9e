#pragma once
#include <algorithm>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/boats/PlayerControl.h"
#include "game/core/Cheats.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/platform/AdsManager.h"
#include "game/progression/Var.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/GuiControl.h"
#include "game/ui/InGameScreen.h"
#include "platform/RecordingAdsBridge.h"
#include "support/GameSceneFixture.h"

// The real game scene with the tutorial done, settled on the main menu.
class ScreenFixture : public testsupport::GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        GameOverScreen::lastInterstitialTime = -1000.0f;
        Cheats::noAds = false;
        // No video is ready unless a test says so; every call the screens make is recorded.
        AdsManager::DestroyInstance();
        auto recording = std::make_unique<RecordingBridge>();
        recording->videoReady = false;
        ads = recording.get();
        AdsManager::Instance().SetBridge(std::move(recording));
        GameLogic::afterLoad = [] { Var::tutorialCompleted = true; };
        LoadScene();
        GameLogic::afterLoad = nullptr;
        Frames(2);
        MissionsAllDone();
        Bind();
    }
    void TearDown() override {
        Cheats::noAds = false;
        AdsManager::DestroyInstance();
        GameSceneFixture::TearDown();
    }
    // The scene's objects (again after a reload).
    void Bind() {
        logic = The::gameLogic.get();
        player = The::player.get();
        ui = The::gameUI.get();
        ASSERT_TRUE(logic && player && ui);
        display = dynamic_cast<InGameScreen*>(ui->inGameScreen.get());
        result = ui->gameOverScreen.get();
        ASSERT_TRUE(display && result);
    }
    // The boat held still at forward position z (kinematic: nothing pushes it away).
    void SetZ(float z) {
        eng::Vector3 p = player->transform()->position();
        if (eng::Rigidbody* rb = player->body.get()) {
            rb->isKinematic = true;
            rb->SetVelocity(eng::Vector3(0.0f));
            rb->SetPosition({p.x, p.y, z});
        }
        player->transform()->SetPosition({p.x, p.y, z});
    }
    // The race ends the way the finish line or a crash ends it, and the result opens.
    void EndRace(GameOverType type, int place, double coins) {
        logic->gameState = GameState::Gameplay;
        Var::scoreInRun = coins;
        player->racePosition = place;
        logic->GameOver(type, 0.3f);
        Seconds(0.35f);
    }
    static bool Shown(const eng::Ref<eng::GameObject>& o) { return o && o->activeSelf(); }
    static bool Shown(const eng::Ref<eng::Text>& t) { return t && t->gameObject()->activeSelf(); }
    bool Interstitial() const {
        return std::find(ads->calls.begin(), ads->calls.end(), "ShowAdInt") != ads->calls.end();
    }

    RecordingBridge* ads = nullptr;
    GameLogic* logic = nullptr;
    PlayerControl* player = nullptr;
    GuiControl* ui = nullptr;
    InGameScreen* display = nullptr;
    GameOverScreen* result = nullptr;
};
