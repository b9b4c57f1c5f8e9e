/*
 * Runs the player's boat on top of Pawn, turning input into throttle and heading, flips into coins
 * and landings into boosts. FixedUpdate chooses the work by game state: a race step goes to
 * GameplayStep, the other states end in CommonTail. Flips counted in the air by GameplayStep are
 * read by Landing, which sets perfectBoost and a delayed call that ends it. A tutorial crash or a
 * stuck boat goes through ResetPlayer, whose routine keeps canMove false until the boat is back.
 * Coins gather in a streak that Update pays out once pickups pause.
 */
#include "game/boats/PlayerControl.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/sequence/Tween.h"
#include "engine/ui/CanvasSystem.h"
#include "game/boats/BoatFeedback.h"
#include "game/boats/RewardObject.h"
#include "game/core/Cheats.h"
#include "game/core/FinishLine.h"
#include "game/core/GameLogic.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/presentation/Audio.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/GameEffect.h"
#include "game/presentation/GameSound.h"
#include "game/progression/Var.h"
#include "game/shop/ShipSkin.h"
#include "game/shop/ShopMenu.h"
#include "game/ui/GuiControl.h"
#include "game/ui/InGameScreen.h"
#include "game/ui/Tutorial.h"
#include "game/world/World.h"

using eng::Vector3;
using eng::Mathf::Lerp;

namespace {

// Null without a UI or when the current screen is of another type, so callers test the result
// before showing anything.
InGameScreen* InRaceDisplay() {
    GuiControl* ui = The::gameUI.get();
    return ui ? dynamic_cast<InGameScreen*>(ui->inGameScreen.get()) : nullptr;
}

eng::AudioSource* SourceOf(const eng::Ref<GameSound>& sound) {
    GameSound* s = sound.get();
    return s ? s->source() : nullptr;
}

// A loop's loudness goes through its sound component, which also applies the sound switch.
void DriveVolume(const eng::Ref<GameSound>& sound, float volume) {
    if (GameSound* s = sound.get()) {
        s->volume = volume;
        s->SetVolume();
    }
}

// Straight down from a point, against everything; a miss reads as 0.
float DistanceBelow(const eng::Transform* from) {
    // A missing probe reads as 0 just like a miss, so Landing checks separately that both probes
    // exist.
    if (!from) return 0.0f;
    eng::RaycastHit hit;
    if (eng::Physics::Raycast(from->position(), eng::vec3::down, hit, eng::Physics::Infinity, eng::Physics::AllLayers))
        return hit.distance;
    return 0.0f;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void PlayerControl::Awake() {
    Pawn::Awake();
    engineGameSound = GetComponent<GameSound>();
    The::player = this;
}

void PlayerControl::Start() {
    Pawn::Start();
    maxJumpSpeed = 60.0f;
    // A speed multiplier of 1 leaves the drag as it is, and 2 scales it by 1.4, so faster boats
    // have their spin damped more.
    if (eng::Rigidbody* rb = body.get()) rb->angularDrag *= 0.6f + 0.4f * Var::GetSpeedMultiplier(Var::speedLevel);

    GameLogic* logic = The::gameLogic.get();
    if (logic) {
        ShipSkin* chosen = nullptr;
        for (auto& ref : logic->shipSkins) {
            ShipSkin* s = ref.get();
            if (!s) continue;
            // The temporary choice wins; the saved name counts only while no temporary one is set.
            if (s->name() == Var::tempSelectedShip ||
                (Var::tempSelectedShip.empty() && s->name() == Var::selectedShipName)) {
                chosen = s;
                break;
            }
        }
        if (!chosen && !logic->shipSkins.empty()) {
            // A saved boat name that the catalogue no longer knows would leave the boat without a
            // model and without its probe points: race the default boat instead.
            chosen = logic->GetSkinByName(Var::defaultAndroidShip);
            if (!chosen) chosen = logic->shipSkins.front().get();
            eng::Log::Error("Selected boat '" +
                            (Var::tempSelectedShip.empty() ? Var::selectedShipName : Var::tempSelectedShip) +
                            "' is not in the catalogue; racing '" + (chosen ? chosen->name() : std::string()) + "'");
        }
        if (chosen) logic->SwitchSkin(chosen);
    }
    // Set after the skin switch, and set again by the revive routine.
    if (eng::Rigidbody* rb = body.get()) rb->maxAngularVelocity = maxAngularVelocity;
}

void PlayerControl::StartMoving() {
    Pawn::StartMoving();
    ShipSkin* skin = currentSkin.get();
    if (skin && skin->customEngineSound)
        if (eng::AudioSource* src = SourceOf(engineGameSound)) {
            // The new clip needs its own Play call, because changing the clip does not start it.
            src->clip = skin->customEngineSound;
            src->Play();
        }
    // Read once per start and kept in a static; Landing multiplies each boost by it.
    boostMultiplier = Var::GetBoostVal(Var::boostLevel);
    normalSpeed = playerStartingSpeed;
    if (eng::AudioSource* src = SourceOf(midAirSource)) {
        // Silent until FixedUpdate finds the boat in the air and switches the source on.
        src->SetEnabled(false);
        if (ResourceManager* res = The::resources.get(); res && res->sounds.midAir) src->clip = res->sounds.midAir;
    }
}

// ---------------------------------------------------------------- input

bool PlayerControl::ActionInput() const {
    // Throttle is refused while a revive holds canMove false, after a crash, and behind the
    // loading screen or the open shop. Jump asks here too, so the same rules decide whether a
    // takeoff gets its spin.
    if (!canMove || crashed) return false;
    GuiControl* ui = The::gameUI.get();
    if (ui && ui->loadingScreenEnabled) return false;
    if (ui && ui->shopMenu && ui->shopMenu->open) return false;
    bool pressed = eng::Input::GetMouseButton(0) || eng::Input::GetKey(eng::KeyCode::UpArrow);
    for (int i = 0; i < 20 && !pressed; ++i) pressed = eng::Input::GetKey(eng::JoystickButton(i));
    // Only a press can be taken by the interface: the UI ray cast is asked last.
    return pressed && !eng::EventSystem::IsPointerOverUI();
}

// ---------------------------------------------------------------- physics step

void PlayerControl::FixedUpdate() {
    Pawn::FixedUpdate();
    const float dt = eng::Time::fixedDeltaTime();
    GameState state = State();

    if (eng::AudioSource* src = SourceOf(midAirSource)) {
        // The wind loop belongs to flight only and is cut once the race has ended, even if the
        // boat is still in the air.
        bool on = inAir && state != GameState::GameOver && state != GameState::GameOverCoinsCollected;
        if (src->enabled() != on) src->SetEnabled(on);
        eng::Rigidbody* rb = body.get();
        float vy = rb ? rb->velocity().y : 0.0f;
        // Loudness follows vertical speed in either direction: 20 units per second gives 0.2 + 0.1
        // = 0.3, and from 40 upwards it stays at 0.5. Time scale is applied afterwards, so slow
        // motion quietens it.
        midAirVolume = eng::Mathf::Clamp(std::fabs(vy) * 0.01f, 0.0f, 0.4f) + 0.1f;
        if (src->enabled()) DriveVolume(midAirSource, midAirVolume * eng::Time::timeScale());
    }

    if (!body) return;
    switch (state) {
        // Returns before CommonTail, which would otherwise overwrite the engine volume and pitch
        // that GameplayStep has just set.
        case GameState::Gameplay: GameplayStep(dt); return;
        case GameState::GameOver: {
            accelerating = false;
            autoAlignDirection = true;
            World* world = The::world.get();
            // Without a world the finish lies at infinity, so the straightening below never
            // starts.
            float finish = world ? world->finishPosition : eng::Mathf::Infinity;
            if (!inAir && transform()->position().z > finish) {
                body->SetRotation(eng::Mathf::Lerp(body->rotation(), eng::IdentityQuat(), 10.0f * dt));
                // Over the line the boat coasts straight on: the heading and the sideways
                // drift fade quickly, so it never runs on into the bank.
                const float fade = std::min(1.0f, 10.0f * dt);
                // With a step of 0.02 s the fade is 0.2, so a heading of 10 becomes 8 and then
                // 6.4. The cap at 1 keeps a long step from swinging it to the other side.
                direction -= direction * fade;
                Vector3 v = body->velocity();
                // Only the sideways part is reduced; forward and vertical speed stay untouched.
                body->SetVelocity(v - Vector3(v.x, 0.0f, 0.0f) * fade);
            }
            // The result shows the place; the crown would hang in front of the close finish view.
            if (RewardObject* crown = rewardObject.get();
                crown && crown->gameObject()->activeSelf() && !rewardDisableSequence)
                if (GameLogic* logic = The::gameLogic.get(); logic && (logic->gameOverType == GameOverType::WinRace ||
                                                                       logic->gameOverType == GameOverType::LoseRace))
                    ToggleRewardObject(false);
            break;
        }
        case GameState::GameOverCoinsCollected:
            accelerating = false;
            autoAlignDirection = true;
            StopEngineSound();
            break;
        case GameState::MainMenu: break;
    }
    CommonTail(dt);
}

// A 540-wide screen gives 2 and a 2160-wide one 0.5. A width of zero gives 1 instead of a division
// by zero.
float PlayerControl::PointerScale() {
    // The same finger movement steers the same on every screen: pixels count as they would
    // on the 1080-wide reference screen.
    return eng::Screen::width > 0 ? kReferenceWidth / static_cast<float>(eng::Screen::width) : 1.0f;
}

void PlayerControl::GameplayStep(float dt) {
    eng::Rigidbody* rb = body.get();
    const bool action = ActionInput();
    if (action) {
        Vector3 v = rb->velocity();
        // Throttle held with almost no forward speed means the boat is stuck. More than 2.5
        // seconds of this puts it back 15 units behind its position, while a single moving step
        // clears the timer.
        if (std::fabs(v.z) < 0.5f || rb->IsSleeping()) {
            stuckTimer += dt;
            if (stuckTimer > 2.5f) {
                stuckTimer = 0.0f;
                ResetPlayer(transform()->position().z - 15.0f);
            }
        } else {
            stuckTimer = 0.0f;
        }
        if (!inAir) PlayEngineSound();

        touchPos = eng::Input::mousePosition();
        const bool pointerHeld = eng::Input::GetMouseButton(0);
        // Keys and joystick buttons mark the throttle as held but leave oldTouchPos alone, which
        // is why the branch below also looks at pointerWasHeld_.
        if (!pointerHeld) {
            touching = true;
        } else if (!touching || !pointerWasHeld_) {
            // A finger put down starts its drag where it lands, also after steering by keys.
            oldTouchPos = touchPos;
            touching = true;
        }
        pointerWasHeld_ = pointerHeld;

        // Frozen time must not steer or accelerate, though touchPos is still read above.
        if (dt > 0.0f && eng::Time::timeScale() > 0.0f) {
            accelerating = true;
            if (inAir) {
                autoAlignDirection = true;
                if (canFlip) {
                    float span = fastSpeed - normalSpeed;
                    // Spin torque grows with speed: none at normalSpeed, 37.5 halfway to fastSpeed
                    // and 75 at fastSpeed, each times dt. If the two speeds are equal there is no
                    // range to divide by, and the full value is used.
                    float t = span > 0.0f ? (speed - normalSpeed) / span : 1.0f;
                    rb->AddTorque(Vector3(-Lerp(0.0f, 75.0f, t) * dt, 0.0f, 0.0f), eng::ForceMode::Force);
                }
            } else {
                // On the water a held finger keeps the heading it has steered, while key steering
                // leaves the automatic straightening on.
                autoAlignDirection = !pointerHeld;
            }
            if (pointerHeld) {
                float aspect =
                    static_cast<float>(eng::Screen::width) / static_cast<float>(std::max(1, eng::Screen::height));
                // On a 1080 by 1920 screen the scale is 1 and the aspect 0.5625, so a 100-pixel
                // drag in a 0.02 s step gives 1.125. The heading below multiplies by dt again, so
                // a change of the fixed step also changes how strongly a drag steers.
                eng::Vector2 d = (touchPos - oldTouchPos) * PointerScale() * aspect * dt;
                touchDelta = d;
                float sensitivity = inAir ? Var::airControlSensitivity : Var::controlSensitivity;
                direction += d.x * dt * sensitivity;
                // Moving the reference along makes each step count only new movement; a finger
                // held still does not keep turning the boat.
                oldTouchPos = touchPos;
            } else {
                // A full axis turns the heading by 5.12 in a 0.02 s step.
                direction += eng::Input::GetAxis("Horizontal") * 256.0f * dt;
            }
        }
    } else {
        // Letting go drains the timer at the rate it filled instead of clearing it, so short taps
        // in a stuck boat still add up if the presses outlast the pauses.
        if (stuckTimer > 0.0f) stuckTimer -= dt;
        StopEngineSound();
        touching = false;
        pointerWasHeld_ = false;
        accelerating = false;
        autoAlignDirection = true;
    }

    if (canFlip && inAir) CountFlips();
    if (canFlip && inAir) {
        // A flip has two halves: it is armed here once the bow points above the horizon, and
        // CountFlips pays when the bow has dropped to 30 degrees below it. The gap between the two
        // stops a boat wobbling around level from earning flips.
        if (transform()->forward().y > 0.0f && !completingFlip) {
            completingFlip = true;
            Tutorial* tutorial = The::tutorial.get();
            if (!Var::tutorialCompleted && tutorial && tutorial->jumpsFailed > 2 && action)
                tutorial->EnableJumpTutorial();
        }
    }

    // One unit of distance stands for 10 world units. At z = 35 the counter climbs to 4, one per
    // step, and stretches driven again after a revive are not counted twice.
    if (distance < transform()->position().z / 10.0f) {
        distance += 1;
        Var::totalDistance += 10;
    }

    if (inAir) StopEngineSound();

    // During the race the engine is heard from the throttle ramps, its pitch rising with speed.
    if (eng::AudioSource* src = SourceOf(engineGameSound)) {
        Vector3 v = rb->velocity();
        // Vertical speed is left out, so a fall does not raise the pitch; 17.5 units per second
        // gives a pace of 0.5.
        float pace = eng::Mathf::Clamp01(std::sqrt(v.x * v.x + v.z * v.z) / 35.0f);
        float scale = eng::Time::timeScale();
        // The ramp runs up to 1.5 but is cut at 1 here, so after a full ramp the engine holds its
        // loudness for about a quarter of a second once the throttle is released.
        DriveVolume(engineGameSound, std::min(engineVolume, 1.0f) * 0.6f * scale);
        // At standstill the pitch climbs from half the minimum to the minimum as the ramp fills,
        // and pace adds the rest. The lower bound is needed because StopEngineSound can step
        // slightly below zero.
        src->pitch =
            (enginePitchMinimum * (0.5f + 0.5f * std::max(enginePitch, 0.0f)) + enginePitchIncrease * pace) * scale;
    }
    DetectCeiling();
}

// Called on each airborne step, but pays only on the first one after an armed flip has its bow far
// enough down.
void PlayerControl::CountFlips() {
    if (!(transform()->forward().y <= -0.5f && completingFlip)) return;
    flipCount += 1;
    Var::Raise(Var::flipCount);
    Var::Raise(Var::totalFlips);
    totalFlipCount += 1;
    // Fractions of a coin are dropped: a product of 22.5 pays 22.
    int c = static_cast<int>(Var::coinsPerFlip * Var::GetEarningsMultiplier(Var::earningLevel));
    Var::scoreInRun += c;
    Var::Raise(Var::coinsFromFlips, c);
    Var::Raise(Var::coinsFromFlipsTotal, c);
    if (InGameScreen* display = InRaceDisplay())
        display->ShowActionMessage(InGameScreen::ActionMessageType::FlipCount, c * flipCount);
    if (ResourceManager* res = The::resources.get()) {
        int n = boatfx::ClipCount(res->sounds.flipping);
        if (n > 0)
            Audio::PlayClip(res->sounds.flipping->clipList[static_cast<size_t>(std::min(flipCount, n - 1))], 1.0f,
                            false);
    }
    // Disarmed, so the next flip needs the bow above the horizon again; otherwise every step spent
    // nose-down would pay.
    completingFlip = false;
}

void PlayerControl::CommonTail(float dt) {
    // Takes off 6 percent of the heading in a 0.02 s step, so it eases towards straight ahead.
    if (!crashed && autoAlignDirection) direction += direction * (-3.0f) * dt;
    GameLogic* logic = The::gameLogic.get();
    GameState state = logic ? logic->gameState : GameState::MainMenu;
    if (crashed || state == GameState::GameOver || state == GameState::GameOverCoinsCollected) {
        bool finishedByLine =
            logic && (logic->gameOverType == GameOverType::LoseRace || logic->gameOverType == GameOverType::WinRace);
        FinishLine* line = The::finishline.get();
        // A boat that ended the race at the line keeps its speed and engine until 20 units past
        // it, so it does not brake in view of the finish.
        bool coastingOverLine =
            finishedByLine && line && transform()->position().z < line->transform()->position().z + 20.0f;
        if (!coastingOverLine) {
            StopEngineSound();
            // Generic crashes are left to the physics. Otherwise the velocity loses 4 percent in a
            // 0.02 s step, including for a boat that has finished and left the coasting stretch.
            if (crashType != CrashType::Generic) {
                speed = eng::Mathf::MoveTowards(speed, 0.0f, dt * acceleration);
                if (eng::Rigidbody* rb = body.get()) rb->SetVelocity(rb->velocity() - rb->velocity() * dt * 2.0f);
            }
        }
    }
    if (eng::AudioSource* src = SourceOf(engineGameSound)) {
        DriveVolume(engineGameSound, engineVolume * eng::Time::timeScale());
        src->pitch = enginePitch * eng::Time::timeScale();
    }
}

// Moves the ramps by one fixed step per call, so it belongs in the physics step. From zero, pitch
// takes half a second to reach 1 and volume three quarters of a second to reach 1.5.
void PlayerControl::PlayEngineSound() {
    float dt = eng::Time::fixedDeltaTime();
    if (engineVolume < 1.5f) engineVolume += 2.0f * dt;
    if (enginePitch < 1.0f) enginePitch += 2.0f * dt;
}

void PlayerControl::StopEngineSound() {
    float dt = eng::Time::fixedDeltaTime();
    if (engineVolume > 0.0f) engineVolume -= 2.0f * dt;
    if (enginePitch > 0.0f) enginePitch -= 2.0f * dt;
}

// ---------------------------------------------------------------- jumps and landings

void PlayerControl::Jump() {
    // A new jump ends the running boost at once, so its pending end call is no longer needed.
    eng::Tween::Cancel(boostID);
    perfectBoost = 0.0f;
    Pawn::Jump();
    Var::Raise(Var::jumps);
    Var::Raise(Var::jumpsTotal);
    if (canFlip && canStartRot && ActionInput()) {
        // The takeoff kick is -30 at a speed multiplier of 1 and about -64 at 2. canStartRot
        // allows it once, until a landing in the race sets it again.
        if (eng::Rigidbody* rb = body.get())
            rb->AddTorque(Vector3(-30.0f * std::pow(Var::GetSpeedMultiplier(Var::speedLevel), 1.1f), 0.0f, 0.0f),
                          eng::ForceMode::Impulse);
        canStartRot = false;
    }
}

void PlayerControl::Landing() {
    Pawn::Landing();
    // Outside the race, or for a wreck, no reward is worked out.
    if (State() != GameState::Gameplay || crashed) return;
    canStartRot = true;
    eng::Rigidbody* rb = body.get();
    if (rb) {
        Vector3 v = rb->velocity();
        // Falling speed is dropped while forward and sideways speed are kept, and the spin left
        // from the flip is overwritten rather than slowed.
        rb->SetVelocity({v.x, 0.0f, v.z});
        rb->SetAngularVelocity({1.0f, 1.0f, 1.0f});
    }
    if (canFlip) {
        float db = DistanceBelow(back.get());
        float df = DistanceBelow(front.get());
        bool bowAhead = front && back && front->position().z > back->position().z;
        // Both ends must be about equally high above what lies below: 1.2 and 0.8 pass, 1.5 and
        // 0.8 do not. The bow must also be ahead, which rules out a level landing upside down.
        // This result feeds only the streak; the boost below asks for flips and an upright hull.
        bool perfect = (std::fabs(db - df) < 0.65f && bowAhead) || Cheats::alwaysPerfect;
        if (perfect) {
            perfectCount += 1;
            Var::perfectLandingStreak = std::max(Var::perfectLandingStreak, perfectCount);
        } else {
            perfectCount = 0;
        }

        GameLogic* logic = The::gameLogic.get();
        if (flipCount >= 1 && transform()->up().y > 0.1f && logic && !logic->perfectBoostValues.empty()) {
            eng::Tween::Cancel(boostID);
            const auto& values = logic->perfectBoostValues;
            // Flips beyond the table use its last entry: with four values, six flips read index 3.
            // A value of 0.5 with a multiplier of 5 then gives a boost of 25.
            int index = std::clamp(flipCount, 0, static_cast<int>(values.size()) - 1);
            perfectBoost = values[static_cast<size_t>(index)] * boostMultiplier * 10.0f;
            PlayBoostParticles(false);
            eng::Ref<PlayerControl> self(this);
            // The id is kept so that the next jump or boost can cancel this call; left running, it
            // would cut a newer boost short. The reference is tested because the boat may be gone
            // by then.
            boostID = eng::Tween::DelayedCall(gameObject(), Var::boostTime, [self] {
                          if (self) self->perfectBoost = 0.0f;
                      }).id();
            // Exact counts: a landing with four flips adds to neither statistic.
            if (flipCount == 2) {
                Var::Raise(Var::doubleFlips);
                Var::Raise(Var::doubleFlipsTotal);
            } else if (flipCount == 3) {
                Var::Raise(Var::tripleFlips);
                Var::Raise(Var::tripleFlipsTotal);
            }
            ResourceManager* res = The::resources.get();
            int clips = res ? boatfx::ClipCount(res->sounds.boostStart) : 0;
            // The level is limited by the shared clip list even when the skin brings its own
            // sounds. With four shared clips, five flips give level 3 and play the third sound;
            // with none the level is 0 and no sound plays.
            int level = std::max(0, std::min(flipCount, clips - 1));
            if (GameCamera* cam = The::gameCamera.get()) cam->BoostParticles(level);
            ShipSkin* skin = currentSkin.get();
            const std::vector<eng::AudioClipPtr>* list = nullptr;
            if (skin && !skin->boostSounds.empty()) list = &skin->boostSounds;
            else if (res && res->sounds.boostStart) list = &res->sounds.boostStart->clipList;
            if (list && level >= 1 && level <= 3 && static_cast<int>(list->size()) >= level)
                Audio::PlayClip((*list)[static_cast<size_t>(level - 1)], 1.0f, false);
            if (res)
                boatfx::CreateEffect(res->effects.waterSplashPerfect.get(), transform()->position(),
                                     eng::Euler(0.0f, direction, 0.0f), transform(), true);
            if (InGameScreen* display = InRaceDisplay())
                display->ShowActionMessage(flipCount > 9 ? InGameScreen::ActionMessageType::LandingPerfect
                                                         : InGameScreen::ActionMessageType::Landing,
                                           flipCount);
            if (!Var::tutorialCompleted)
                if (Tutorial* tutorial = The::tutorial.get()) {
                    tutorial->jumpsCleared += 1;
                    if (tutorial->jumpsCleared == 3) tutorial->HideHoldHand(false);
                }
            ResetFlipCount();
        }
    }
    // Landings without a boost end here too, and the count must stay intact until the boost above
    // has read it.
    ResetFlipCount();
}

void PlayerControl::PlayBoostParticles(bool isSpecial) {
    ShipSkin* skin = currentSkin.get();
    const auto* list = skin ? (isSpecial ? &skin->specialBoostParticles : &skin->boostParticles) : nullptr;
    // A skin without particles of the wanted kind falls back to the boat's own list.
    if (!list || list->empty()) list = isSpecial ? &specialBoostParticles : &boostParticles;
    for (auto& ref : *list)
        if (eng::ParticleSystem* ps = ref.get()) ps->Play();
}

// ---------------------------------------------------------------- crown, crashes, revive

void PlayerControl::GenerateRewardObject(RewardObject* rewardTemplate) {
    // The base call goes first, so whatever it adds below infoPoint gets the layer as well.
    Pawn::GenerateRewardObject(rewardTemplate);
    if (!infoPoint) return;
    infoPoint->gameObject()->VisitHierarchy(true, [](eng::GameObject* g) {
        g->layer = 10;
        return true;
    });
}

// Gaining the crown counts in the statistics, losing it only plays a sound. FixedUpdate also takes
// it away through here after a win or a loss.
void PlayerControl::ToggleRewardObject(bool toggle) {
    Pawn::ToggleRewardObject(toggle);
    RewardObject* crown = rewardObject.get();
    if (toggle) {
        Var::Raise(Var::crownRecievedTimes);
        Var::Raise(Var::crownRecievedTotal);
        if (crown) Audio::PlayClip(crown->getSound, 1.0f, false);
    } else if (crown) {
        Audio::PlayClip(crown->loseSound, 1.0f, false);
    }
}

void PlayerControl::ObstacleCollision(const eng::Collision& collision, Obstacle* obstacle) {
    Pawn::ObstacleCollision(collision, obstacle);
}

void PlayerControl::Crash(CrashType targetType, bool modifyCrashType) {
    if (!canCrash) return;
    const float delay = targetType == CrashType::Generic ? 2.5f : 2.0f;
    Tutorial* tutorial = The::tutorial.get();
    // During the tutorial a crash schedules a revive instead of ending the run. The test reads
    // crashed before Pawn::Crash runs, so further hits on a wreck do not schedule more.
    if (!crashed && !Var::tutorialCompleted && !reviving) {
        eng::Ref<PlayerControl> self(this);
        eng::Tween::DelayedCall(gameObject(), delay, [self] {
            if (!self) return;
            Tutorial* t = The::tutorial.get();
            // Without a tutorial object the boat comes back at the distance where it then lies.
            self->ResetPlayer(t ? t->GetResetPoint() : self->transform()->position().z);
        });
        if (tutorial) {
            tutorial->HideHoldHand(false);
            tutorial->jumpsFailed += 1;
        }
    }

    GameLogic* logic = The::gameLogic.get();
    // A wreck that goes on to sink does not count as another sinking: the row is broken and the
    // first recorded cause stays.
    if (crashed) {
        Var::sinkInARow = 0;
    } else if (targetType == CrashType::Sinking) {
        if (logic)
            logic->initialCrashType =
                preCrashFlipCount > 0 ? SpecificCrashType::Sinking : SpecificCrashType::ObstacleCrash;
        Var::Raise(Var::sinkInARow);
    } else {
        if (logic)
            logic->initialCrashType =
                targetType == CrashType::Generic ? SpecificCrashType::SolidCrash : SpecificCrashType::None;
        Var::sinkInARow = 0;
    }

    Pawn::Crash(targetType, modifyCrashType);

    // The run ends once only, and not at all while the tutorial is unfinished.
    if (!logic || logic->gameState == GameState::GameOver || !Var::tutorialCompleted) return;
    if (targetType == CrashType::Generic) {
        Var::Raise(Var::timesCrashed);
        Var::Raise(Var::timesCrashedTotal);
    }
    logic->GameOver(GameOverType::Crash, delay);
}

void PlayerControl::ResetPlayer(float posZ) {
    // One revive at a time, and only in a running race. canMove drops at once, so ActionInput
    // already fails during the routine's first wait.
    if (reviving || State() != GameState::Gameplay) return;
    reviving = true;
    canMove = false;
    eng::StartRoutine(this, ReviveSequence(posZ));
}

eng::Routine PlayerControl::ReviveSequence(float posZ) {
    co_await eng::wait_seconds(0.2f);
    if (eng::ParticleSystem* ps = sinkingParticles.get()) ps->Stop();
    crashed = false;
    crashType = CrashType::None;
    grounded = false;
    canMove = false;
    direction = 0.0f;
    flipCount = 0;
    preCrashFlipCount = 0;
    // The boat is dropped from a height of 5, so it starts as airborne. Clearing the flip counts
    // above keeps flips from before the crash out of the reward for this landing.
    inAir = true;
    if (eng::Rigidbody* rb = body.get()) {
        rb->SetVelocity(eng::vec3::zero);
        rb->SetAngularVelocity(eng::vec3::zero);
        rb->drag = 0.0f;
        rb->angularDrag = 2.0f;
        rb->maxAngularVelocity = maxAngularVelocity;
        // Replaces the whole constraint set, leaving pitch as the only free rotation, which flips
        // need.
        rb->constraints = eng::RigidbodyConstraints::FreezeRotationY | eng::RigidbodyConstraints::FreezeRotationZ;
        rb->SetRotation(eng::IdentityQuat());
        rb->SetPosition({0.0f, 5.0f, posZ});
        rb->isKinematic = false;
        rb->useGravity = true;
    }
    ShipSkin* skin = currentSkin.get();
    if (skin) skin->SetAnimatorBool("Crashed", false);
    if (shadow) shadow->gameObject()->SetActive(true);
    if (capsuleCollider) capsuleCollider->SetEnabled(true);
    if (skin && skin->colliderHolder) {
        skin->colliderHolder->SetActive(false);
        if (eng::Rigidbody* rb = body.get()) {
            // Recomputed after the capsule is back and the skin's colliders are off, so the order
            // of these blocks matters.
            rb->ResetCenterOfMass();
            rb->ResetInertiaTensor();
        }
    }
    SetWaterCollisions(false);
    if (GameCamera* cam = The::gameCamera.get()) cam->ResetCamPosition();
    if (!Var::tutorialCompleted)
        if (Tutorial* tutorial = The::tutorial.get()) {
            tutorial->tutorialHandEnabled = true;
            if (tutorial->jumpsFailed > 2) tutorial->ShowTutorialText();
        }
    // Half a second of falling without control; only then may input and another revive begin.
    co_await eng::wait_seconds(0.5f);
    reviving = false;
    canMove = true;
}

// ---------------------------------------------------------------- coins

void PlayerControl::CollectCurrency(double amount, CurrencyType currencyType) {
    // Each pickup restarts the window, so coins less than 0.3 seconds apart merge into one streak.
    // Five coins of 1 at a multiplier of 1.5 show as a single 7.5.
    currencyStreakTimer = 0.3f;
    currencyStreakType = currencyType;
    if (currencyType == CurrencyType::Primary) {
        double m = Var::GetEarningsMultiplier(Var::earningLevel);
        currencyStreak += m * amount;
        // The run's score grows at once, while the track statistics wait for the end of the
        // streak. Other currency types only restart the window and set the type shown.
        Var::scoreInRun += m * amount;
    }
    if (GuiControl* ui = The::gameUI.get()) ui->Refresh();
}

void PlayerControl::Update() {
    // A timer at zero means no streak is open; the payout below runs once, on the frame that uses
    // up the window.
    if (currencyStreakTimer <= 0.0f) return;
    currencyStreakTimer -= eng::Time::deltaTime();
    if (currencyStreakTimer > 0.0f) return;
    currencyStreakTimer = 0.0f;
    if (currencyStreak > 0) {
        if (InGameScreen* display = InRaceDisplay())
            display->CreateCurrencyAddEffect(currencyStreak, currencyStreakType);
        Var::Raise(Var::coinsCollectedOnTrack, currencyStreak);
        Var::Raise(Var::coinsCollectedOnTrackTotal, currencyStreak);
    }
    currencyStreak = 0;
}

void PlayerControl::LateUpdate() {
    Pawn::LateUpdate();
    // Done after the frame's movement and in world space, so the particles under this node do not
    // turn with the boat.
    if (localParticleSpace) localParticleSpace->SetRotation(eng::IdentityQuat());
}
