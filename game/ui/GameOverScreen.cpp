/*
 * Runs the end of a race, from the optional interstitial to the coins leaving the screen.
 * ShowGameOver may show an ad first and call itself again through ShowAfterInterstitial; the pass
 * that gets through records the bests, opens the screen, picks the panel for the result and starts
 * the timed routines. Both collect buttons end in CollectScore, the double one after a rewarded
 * video has raised the score. The flag coinsCollected in GameLogic ties these paths together: it
 * stops a second collect, the label count and the late double offer.
 */
#include "game/ui/GameOverScreen.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/sequence/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/boats/PlayerControl.h"
#include "game/core/Cheats.h"
#include "game/core/GameLogic.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/nubo/Math.h"
#include "game/platform/AdsManager.h"
#include "game/presentation/CurrencyParticle.h"
#include "game/presentation/GameCamera.h"
#include "game/progression/Challenges.h"
#include "game/progression/Ledger.h"
#include "game/progression/Var.h"
#include "game/shop/ShipSkin.h"
#include "game/ui/GuiControl.h"

namespace {
using Nubo::Math::Math;
using Nubo::Math::RoundingType;

constexpr int kUiLayer = 5;

void Show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (eng::GameObject* g = o.get()) g->SetActive(on);
}
void Show(const eng::Ref<eng::Text>& t, bool on) {
    if (eng::Text* x = t.get()) x->gameObject()->SetActive(on);
}

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

void SetLayerDeep(eng::Transform* t, int layer) {
    t->gameObject()->layer = layer;
    for (eng::Transform* c : t->children()) SetLayerDeep(c, layer);
}
}  // namespace

// Maps the covered share of the level to how much this race adds towards the next interstitial.
// Each upper bound is exclusive: 150 of 500 gives 0.3 and the 20 to 40 gain. At full distance only
// a finished race earns the top gain; another ending there falls back to the lowest one.
int GameOverScreen::InterstitialGain(float b, GameOverType type) {
    if (b < 0.2f) return Var::interstitialGain0to20;
    if (b < 0.4f) return Var::intersitialGain20to40;
    if (b < 0.6f) return Var::interstitialGain40to60;
    if (b < 0.8f) return Var::interstitialGain60to80;
    if (b < 1.0f) return Var::interstitialGain80to100;
    return type == GameOverType::LoseRace || type == GameOverType::WinRace ? Var::interstitialGain100
                                                                           : Var::interstitialGain0to20;
}

bool GameOverScreen::InterstitialDue(GameOverType type) const {
    GameLogic* logic = The::gameLogic.get();
    if (!logic || Cheats::noAds || !Var::adsEnabled || logic->interstitialShown) return false;
    // A win without a doubled score needs no count at all, but it must still pass the distance and
    // time conditions below.
    bool counted = Var::interstitialCount >= Var::interstitialFrequency ||
                   (type == GameOverType::WinRace && !logic->usedDoubleScore);
    // bestDistance still holds the earlier races: this race is merged in after the rule.
    return counted && Var::bestDistance >= 35.0 &&
           eng::Time::time() >= lastInterstitialTime + Var::interstitialTimeFrequency;
}

void GameOverScreen::ShowGameOver(GameOverType type, bool showInt) {
    GameLogic* logic = The::gameLogic.get();
    GuiControl* ui = The::gameUI.get();
    PlayerControl* player = The::player.get();

    if (showInt) {
        if (ui) Show(ui->tutorialUI, false);
        if (Var::tutorialCompleted) {
            float z = player ? player->transform()->position().z : 0.0f;
            float b = z / static_cast<float>(Var::levelCompleteDistance);
            // Raised before the check, so this race's own gain can be what brings the interstitial
            // up.
            Var::Raise(Var::interstitialCount, InterstitialGain(b, type));
        }
        if (logic && InterstitialDue(type)) {
            lastInterstitialTime = eng::Time::time();
            Var::interstitialCount = 0;
            // Set before the routine starts, since this flag is what makes InterstitialDue refuse
            // on the repeat call and so ends the loop.
            logic->interstitialShown = true;
            AdsManager::Instance().ShowInterstitial();
            // The screen follows after a fixed pause whatever the plug-in does; the repeat
            // scores the race once more and finds the interstitial shown.
            eng::StartRoutine(logic, ShowAfterInterstitial());
            // Nothing below has run yet, so bests, level progress and the save are left to the
            // repeat call.
            return;
        }
    }

    // Place 0 stands for a missing player; the text lookup further down simply leaves the label
    // alone if it has no entry for the place.
    const int place = player ? player->racePosition : 0;
    if (player && place == 1) player->ToggleRewardObject(false);

    if (ui) ui->UnhideCurrency();
    if (player) {
        Var::bestFlipsInRun = std::max(Var::bestFlipsInRun, player->totalFlipCount);
        Var::bestDistance = std::max(Var::bestDistance, player->distance);
        // A lower place is better, hence min here where the other records use max.
        Var::bestRacePosition = std::min(Var::bestRacePosition, place);
        // The fade lasts a second and the boat may be gone before it ends, so the callback holds a
        // Ref and tests it at every step.
        eng::Ref<PlayerControl> boat(player);
        eng::Tween::Value(player->gameObject(), player->engineVolume, 0.0f, 1.0f)
            .SetEase(eng::Ease::EaseInQuad)
            .SetOnUpdate([boat](float v) {
                if (boat) boat->engineVolume = v;
            });
    }
    Var::bestEndOfRunScore = std::max(Var::bestEndOfRunScore, Var::scoreInRun);

    if (ui && distanceText) {
        auto it = ui->placeTexts.find(place);
        if (it != ui->placeTexts.end()) distanceText->text = it->second;
    }

    MenuScreen::Open(this, true);
    if (ui) ui->EnableInteractivity();

    if (eng::Animator* a = GetComponent<eng::Animator>()) {
        float z = player ? player->transform()->position().z : 0.0f;
        // Unlike the share used for the interstitial, this one is measured from
        // levelDistanceStart. With a start of 20 and a length of 200, z 50 gives 30 / 200 = 0.15,
        // which is under 0.2 and opens the screen instantly.
        float progress =
            std::clamp((z - Var::levelDistanceStart) / static_cast<float>(Var::levelCompleteDistance), 0.0f, 1.0f);
        bool instant = !Var::tutorialCompleted || !Var::adsEnabled || Var::startingLevel < 3 || progress < 0.2f;
        a->SetBool("Instant", instant);
        a->SetBool("FirstPlace", type == GameOverType::WinRace);
        // The trigger comes last so that the animator already has both flags when it picks the
        // opening transition.
        a->SetTrigger("Open");
    }

    if (ui) ui->UnhideProgressBar();
    SetTotalScoreText(Var::scoreInRun);

    // All four panels go off first, so one left on by an earlier opening cannot show beside the
    // one chosen below.
    Show(crashedHolder, false);
    Show(placeHolder, false);
    Show(firstPlaceHolder, false);
    Show(tutorialHolder, false);
    const bool won = type == GameOverType::WinRace;
    if (won) {
        eng::Tween::DelayedCall(gameObject(), 0.5f, [] {
            if (GameCamera* cam = The::gameCamera.get()) cam->FinishlineEffects();
        });
        // The tutorial race is won by everybody who reaches its end: the first real level is
        // still ahead, so it does not count as one.
        if (!levelAdvanced_ && Var::tutorialCompleted) {
            // Remembered on the screen, so showing the same win again cannot advance the level
            // twice.
            levelAdvanced_ = true;
            Var::Raise(Var::startingLevel);
            // The record is kept with min, so a new level starts from a value far behind normal
            // places and the first result replaces it.
            Var::bestRacePosition = 1000;
            Var::bestTravelDistance = 0;
            Var::timesUpgradedInLevel = 0;
        }
        Show(firstPlaceHolder, true);
    } else if (type == GameOverType::LoseRace) {
        Show(placeHolder, true);
        // The race end has counted this loss: the first one of a launch says "win to advance".
        const bool even = Var::lostRaceCount % 2 == 0;
        // A loss count of 1 is odd and shows the advice to win; 2 shows the one about more flips,
        // and they keep alternating.
        Show(simplePlaceDescMoreFlips, even);
        Show(simplePlaceDescWinToAdvance, !even);
    } else if (type == GameOverType::Crash) {
        Show(crashedHolder, true);
        // With no GameLogic or no recorded cause, the three descriptions stay as they were and
        // only the crash panel itself comes on.
        switch (logic ? logic->initialCrashType : Pawn::SpecificCrashType::None) {
            case Pawn::SpecificCrashType::SolidCrash:
                Show(dragCrashDesc, true);
                Show(releaseCrashDesc, false);
                Show(avoidCrashDesc, false);
                break;
            case Pawn::SpecificCrashType::ObstacleCrash:
            case Pawn::SpecificCrashType::Sinking:
                Show(releaseCrashDesc, true);
                Show(dragCrashDesc, false);
                Show(avoidCrashDesc, false);
                break;
            case Pawn::SpecificCrashType::None: break;
        }
    }

    // A crash has no count-up: its label keeps the full score set above.
    if (won || type == GameOverType::LoseRace) eng::StartRoutine(this, CoinCount(won));

    if (doubleText)
        doubleText->text =
            Upper("GET " + Math::GetNumberWithSuffix(static_cast<double>(GetDoubleScoreAmount()), 2, false,
                                                     Var::suffixSize, false, RoundingType::Default));

    // Hidden for now in every case; RevealDouble brings it back after its delay.
    if (eng::Button* b = doubleButton.get()) b->gameObject()->SetActive(false);

    if (!Var::tutorialCompleted) {
        // The result branches above may have switched one of these on, so the tutorial panel has
        // to replace them here.
        Show(placeHolder, false);
        Show(firstPlaceHolder, false);
        Show(tutorialHolder, true);
        if (eng::Button* b = doubleButton.get()) b->gameObject()->SetActive(false);
        if (eng::RectTransform* rt = contents.get()) rt->SetAnchoredPosition(eng::Vector2(0.0f, tutorialOffset));
        if (eng::VerticalLayoutGroup* g = collectButtons.get()) g->childAlignment = eng::TextAnchor::UpperCenter;
        // Changed only at this point because the interstitial count, the instant opening and the
        // level advance above all depend on the tutorial still being open. Moving it up would make
        // the tutorial race count as a normal one.
        Var::tutorialCompleted = true;
        Challenges::ResetChallenges();
    } else {
        // Only this branch starts the reveal, so the tutorial race never offers the double.
        eng::StartRoutine(this, RevealDouble());
    }

    // Saved last, so the records, the level advance and the finished tutorial are stored together.
    Var::SaveData();
}

eng::Routine GameOverScreen::ShowAfterInterstitial() {
    // Real time, so a paused or slowed game does not hold the screen back. The result type is read
    // from GameLogic again after the wait.
    co_await eng::wait_real_seconds(1.5f);
    GameLogic* logic = The::gameLogic.get();
    if (logic) ShowGameOver(logic->gameOverType, true);
}

// Restarts the label at zero and counts it up to the score. The waits add up to 0.65 seconds
// before the count begins, and the count takes about half a second more.
eng::Routine GameOverScreen::CoinCount(bool won) {
    co_await eng::wait_real_seconds(0.25f);
    if (eng::Animator* cup = cupAnimator.get()) cup->SetTrigger("Pour");
    SetTotalScoreText(0);
    co_await eng::wait_real_seconds(0.2f);
    // For a normal win ShowGameOver has already advanced startingLevel, so this test sees the new
    // level. CoinPouring runs alongside the count and is not waited for.
    if (won && Var::startingLevel > 1) eng::StartRoutine(this, CoinPouring());
    co_await eng::wait_real_seconds(0.2f);
    float t = 0.0f;
    while (t < 1.0f) {
        t += 2.0f * eng::Time::unscaledDeltaTime();
        // The min makes the last step land exactly on the score: t may end at 1.03, but the factor
        // stays 1.
        double shown = Var::scoreInRun * static_cast<double>(std::min(t, 1.0f));
        // Once collected the collect tween owns the label.
        GameLogic* logic = The::gameLogic.get();
        if (!logic || !logic->coinsCollected) SetTotalScoreText(shown);
        co_await eng::next_frame();
    }
    if (eng::Animator* cup = cupAnimator.get()) cup->SetTrigger("StopPouring");
}

// Sends coins from the cup towards the total label, at most one per pass. The number of passes
// follows the frame time: 0.04 seconds adds 0.4 to t, so the loop ends after three.
eng::Routine GameOverScreen::CoinPouring() {
    float t = 0.0f;
    GuiControl* ui = The::gameUI.get();
    while (t < 1.0f) {
        if (ui && cupCenter) {
            eng::Transform* target = totalScoreText ? totalScoreText->transform() : nullptr;
            if (CurrencyParticle* p =
                    ui->CreateCurrencyParticle(cupCenter->position(), target, CurrencyType::Primary)) {
                p->pauseBeforeMovement = false;
                p->targetSpeed = 3.0f;
                const int n = eng::Random::Range(1, 6);
                p->velocity = eng::Vector3(static_cast<float>(n), -3.0f, 0.0f);
            }
        }
        t += eng::Time::unscaledDeltaTime() / 0.1f;
        co_await eng::wait_real_seconds(0.05f);
    }
}

// The double offer comes in once the count is over, unless the coins went already.
eng::Routine GameOverScreen::RevealDouble() {
    co_await eng::wait_real_seconds(1.1f);
    GameLogic* logic = The::gameLogic.get();
    eng::Button* b = doubleButton.get();
    // Checked after the wait, because the player can collect while it runs; the button then stays
    // hidden.
    if (!b || (logic && logic->coinsCollected)) co_return;
    b->gameObject()->SetActive(true);
    if (eng::Animator* a = b->GetComponent<eng::Animator>()) a->SetTrigger("Appear");
}

void GameOverScreen::SetTotalScoreText(double value) {
    if (totalScoreText)
        totalScoreText->text =
            Math::GetNumberWithSuffix(value, 2, false, Var::suffixSize, false, RoundingType::Default);
}

// Gives the whole amount after doubling, not the extra, with a floor that grows with the earning
// level. At a multiplier of 1, a score of 40 gives 80, while a score of 10 gives 50 instead of 20.
// The score is rounded before doubling, and under the default rounding mode halves go to the even
// number: 12.5 becomes 12 and then 24.
float GameOverScreen::GetDoubleScoreAmount() const {
    const float r = std::nearbyint(static_cast<float>(Var::scoreInRun));
    return std::max(Var::GetEarningsMultiplier(Var::earningLevel) * 50.0f, 2.0f * r);
}

void GameOverScreen::CollectScoreButton() {
    if (GuiControl* ui = The::gameUI.get()) ui->ClickFeedback();
    GameLogic* logic = The::gameLogic.get();
    if (logic && !logic->coinsCollected) CollectScore(false);
}

void GameOverScreen::CollectScore(bool isDouble) {
    GameLogic* logic = The::gameLogic.get();
    GuiControl* ui = The::gameUI.get();
    if (!logic || logic->coinsCollected) return;
    if (ui) eng::StartRoutine(this, ui->TempDisableInteractivity(0.25f));
    if (Var::scoreInRun < 1 && ui) ui->ResetGame();  // nothing to fly: straight to the reload

    if (ui) ui->ClickFeedback();
    // Set before the effects start: from here CoinCount stops writing the label, leaving it to the
    // tween below, and further collect calls return early.
    logic->coinsCollected = true;

    if (eng::Button* b = doubleButton.get()) {
        // The disabled sprite is dropped before the button is switched off, so that a usable
        // button does not change its picture on being pressed. One already disabled keeps it.
        if (b->interactable) b->spriteState.disabledSprite = nullptr;
        b->interactable = false;
    }
    if (eng::Button* b = pointsButton.get()) b->interactable = false;
    Show(doubleShine, false);

    eng::Transform* start = isDouble ? doubleCoinStart.get() : coinStart.get();
    // The tween captures the label by Ref and tests it, so it does no harm if the label goes away
    // during the 1.2 seconds.
    eng::Ref<eng::Text> label = totalScoreText;
    eng::Tween::Value(gameObject(), static_cast<float>(Var::scoreInRun), 0.0f, 1.2f)
        .SetEase(eng::Ease::EaseOutQuad)
        .SetOnUpdate([label](float v) {
            if (label)
                label->text = Math::GetNumberWithSuffix(static_cast<double>(v), 2, false, Var::suffixSize, false,
                                                        RoundingType::Down);
        });

    // After a double this is the raised score, since CollectDoubleScore adds the extra before
    // calling here.
    logic->scoreGained = Var::scoreInRun;
    if (ui) {
        eng::Vector3 from = start ? start->position() : transform()->position();
        eng::Transform* target = ui->primaryCurencyImage ? ui->primaryCurencyImage->transform() : nullptr;
        // This is the number of flying coins, not their worth: a score of 12.7 sends 12 and a
        // score of 250 sends 30.
        const int coins = static_cast<int>(std::min(30.0, Var::scoreInRun));
        eng::StartRoutine(this, ui->CoinFlyEffect(from, target, true, coins, CurrencyType::Primary, true));
        ui->DisableInteractivity();
    }
}

void GameOverScreen::CollectDoubleScoreButton() {
    GuiControl* ui = The::gameUI.get();
    GameLogic* logic = The::gameLogic.get();
    if (ui) ui->ClickFeedback();
    if (!logic || logic->coinsCollected || !logic->canCollectCoins) return;
    // Blocks repeated presses for one second. The delayed call belongs to GameLogic's object
    // rather than this screen and ignores the time scale, so a paused game still lifts the block.
    logic->canCollectCoins = false;
    eng::Ref<GameLogic> keep(logic);
    eng::Tween::DelayedCall(logic->gameObject(), 1.0f, [keep] {
        if (keep) keep->canCollectCoins = true;
    }).SetIgnoreTimeScale();

    // With ads switched off the double is granted at once, without a video.
    if (Cheats::noAds) {
        CollectDoubleScore();
        if (ui) ui->DisableInteractivity();
        return;
    }
    // The double is the reward of a video; without one the normal collect stays offered, and
    // input blocked for the video is always released when the answer (or its timeout) comes.
    if (ui) ui->DisableInteractivity();
    // The answer can arrive after this screen is gone, so the callback works through a Ref and
    // gives up when it is empty.
    eng::Ref<GameOverScreen> self(this);
    bool shown = AdsManager::Instance().RequestRewardedVideo([self](bool success) {
        GameOverScreen* screen = self.get();
        if (!screen) return;
        GameLogic* lg = The::gameLogic.get();
        // The coins are checked again because the state may have changed during the video. A
        // failed video, or coins already collected, just gives input back.
        if (success && lg && !lg->coinsCollected) {
            screen->CollectDoubleScore();
        } else if (GuiControl* gui = The::gameUI.get()) {
            gui->EnableInteractivity();
        }
    });
    if (!shown) eng::Log::Info("Rewarded video not ready");
}

void GameOverScreen::CollectDoubleScore() {
    GameLogic* logic = The::gameLogic.get();
    if (!logic || logic->coinsCollected) return;
    // The race's coins are booked already: only the extra of the double goes in, once.
    const double amount = GetDoubleScoreAmount();
    // With a multiplier of 1 and a score of 10, the amount is 50, so 40 is credited and the score
    // becomes 50. The max keeps rounding from producing a negative credit.
    const double extra = std::max(0.0, amount - Var::scoreInRun);
    Var::scoreInRun += extra;
    Ledger::Credit(extra);
    // Called after the score is raised, so the label, the coin count and scoreGained all use the
    // doubled value.
    CollectScore(true);
    // Turns off the rule in InterstitialDue that lets a win through without the full count.
    logic->usedDoubleScore = true;
}

// Replaces whatever the button holds with a flat copy of the skin's model and returns its
// transform, or null if the skin, the parent or the copy is missing. A missing skin or parent
// leaves the old content in place.
eng::Transform* GameOverScreen::InstantiateBoatOnButton(ShipSkin* skin, eng::Transform* parent) {
    if (!skin || !parent) return nullptr;
    // The loop walks a copy of the child list, so destroying children cannot disturb the
    // iteration.
    for (eng::Transform* child : std::vector<eng::Transform*>(parent->children())) eng::Destroy(child->gameObject());
    eng::GameObject* copy = eng::Instantiate(skin->gameObject(), parent, false);
    if (!copy) return nullptr;
    eng::Transform* t = copy->transform();
    t->SetLocalPosition(skin->uiOffset);
    t->SetLocalRotation(eng::IdentityQuat());
    t->SetLocalScale(eng::Vector3(skin->uiScale));
    SetLayerDeep(t, kUiLayer);
    ResourceManager* res = The::resources.get();
    for (eng::MeshRenderer* r : copy->GetComponentsInChildren<eng::MeshRenderer>(true))
        for (const eng::MaterialPtr& m : r->materials()) {
            if (!m) continue;
            // Only mesh renderers are visited, so particle effects keep their shaders. Without the
            // shared shader a mesh keeps its own, and the curve is still set to zero.
            if (res && res->shaders.standardOpaque) m->SetShader(res->shaders.standardOpaque);
            m->SetFloat("_Curve", 0.0f);
        }
    return t;
}
