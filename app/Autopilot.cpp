#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/progression/Ledger.h"
#include "game/progression/MissionScreen.h"
#include "game/progression/UpgradeButton.h"
#include "game/progression/Var.h"
#include "game/shop/ShipSkin.h"
#include "game/shop/ShopMenu.h"
#include "game/ui/GameOverScreen.h"
#include "game/ui/GuiControl.h"
#include "game/ui/Tutorial.h"
#include "game/world/TrackPiece.h"
#include "game/world/World.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kGravity = 9.81f;

float WrapPi(float a) {
    while (a > kPi) a -= kTwoPi;
    while (a <= -kPi) a += kTwoPi;
    return a;
}

// Nose-up angle of the boat in radians (backward rolls make it grow).
float NoseUp(const eng::Transform* t) {
    eng::Vector3 f = t->forward();
    return eng::Mathf::Atan2(f.y, f.z);
}

}  // namespace

// Seconds until a flying boat comes down on the surface below its path: water (waves included)
// or solid ground, seen by looking down along the way. The vertical speed is damped as the
// boat's own drive damps it in the air, whether the throttle is held or not. One flight serves
// two clearances (the hull's radius and its half length): the path is the same, only where it
// counts as landed differs, so each look down is made once. The path does not depend on what is
// seen, so the looks down are cast several at a time: first all those down to where the flight
// would end over `likelySurface`, then a few more at a time while it goes on. How the looks are
// grouped changes only what they cost, never what they see.
Autopilot::Landing Autopilot::PredictLanding(eng::Vector3 p, eng::Vector3 v, float radius, float halfLength,
                                             float damping, float dt, int surfaceMask, float likelySurface,
                                             Looks& looks) {
    constexpr int kSteps = Looks::kSteps;
    constexpr int kStepsPerLook = Looks::kStepsPerLook;
    constexpr int kLooksAtOnce = 4;
    auto advance = [&](eng::Vector3& pos, eng::Vector3& vel) {
        vel.y -= kGravity * dt;
        vel.y -= vel.y * damping * dt;
        pos += vel * dt;
    };
    const float ends = likelySurface + std::min(radius, halfLength);
    Landing out;
    bool landed = false, touched = false;
    float t = 0.0f;
    float surface = 0.0f;
    size_t ready = 0, used = 0;      // looks up to `ready` have their surfaces; the next to use
    eng::Physics::QueryBatch batch;  // the world stands still while the flight is traced
    // The same flight over the same world sees what it saw: the looks cast for it stand. The
    // waves' heights are read again, as they may have moved on with no step.
    static_assert(sizeof(Looks::Flight) == 12 * sizeof(float), "compared byte for byte: no padding");
    const Looks::Flight flight{p, v, radius, halfLength, damping, dt, likelySurface, surfaceMask};
    const uint64_t world = eng::Physics::WorldChanges();
    if (world != looks.world || std::memcmp(&flight, &looks.flight, sizeof flight) != 0) looks.cast = 0;
    looks.flight = flight;
    looks.world = world;
    for (int i = 0; i < kSteps; ++i) {
        if (i % kStepsPerLook == 0) {
            if (used == ready) {
                // The first cast goes on while the step before a look is still above where the
                // flight likely ends; later ones take a few looks each.
                const bool first = i == 0;
                size_t n = 0;
                eng::Vector3 q = p, w = v;
                float yBefore = q.y;  // at the step before q's
                for (int j = i; j < kSteps; ++j) {
                    if (j % kStepsPerLook == 0) {
                        if (first ? n > 0 && yBefore <= ends : n == kLooksAtOnce) break;
                        looks.rays[ready + n++] = {{q.x, q.y + 60.0f, q.z}, eng::vec3::down, 200.0f};
                    }
                    yBefore = q.y;
                    advance(q, w);
                }
                if (ready + n > looks.cast) {
                    eng::Physics::RaycastEach(std::span(looks.rays).subspan(ready, n),
                                              std::span(looks.hits).subspan(ready, n),
                                              std::span(looks.found).subspan(ready, n), surfaceMask);
                    looks.cast = ready + n;
                }
                for (size_t k = ready; k < ready + n; ++k) {
                    float& s = looks.surfaces[k];
                    s = looks.found[k] ? looks.hits[k].point.y : 0.0f;
                    // A wave still rising will stand at its full height by the time the boat gets there.
                    if (eng::Collider* c = looks.found[k] ? looks.hits[k].collider.get() : nullptr)
                        if (TrackPiece* piece = Pawn::GetTrackPiece(c->gameObject());
                            piece && piece->raiseWave && !piece->lowerWave && piece->waveHeight > 0.05f &&
                            piece->waveHeight < 1.0f)
                            s /= piece->waveHeight;
                }
                ready += n;
            }
            surface = looks.surfaces[used++];
        }
        if (!landed && p.y <= surface + radius) {
            landed = true;
            out.time = t;
            out.landingZ = p.z;
        }
        if (!touched && p.y <= surface + halfLength) {
            touched = true;
            out.surelyAirborne = t;
        }
        if (landed && touched) return out;
        advance(p, v);
        t += dt;
    }
    if (!landed) {
        out.time = t;
        out.landingZ = p.z;
    }
    if (!touched) out.surelyAirborne = t;
    return out;
}

Autopilot::Autopilot() : input_(std::make_shared<eng::ScriptedInput>(eng::ScriptedInput::Clock::Scaled)) {}

std::optional<eng::Vector2> Autopilot::ButtonPosition(const std::string& objectName) {
    eng::Engine* engine = eng::Engine::Current();
    return ButtonPosition(engine ? engine->Find(objectName) : nullptr);
}

std::optional<eng::Vector2> Autopilot::ButtonPosition(eng::GameObject* go) {
    if (!go || !go->activeInHierarchy()) return std::nullopt;
    eng::Button* button = go->GetComponent<eng::Button>();
    auto* rect = go->GetComponent<eng::RectTransform>();
    if (!button || !rect || !button->isActiveAndEnabled() || !button->IsInteractable()) return std::nullopt;
    eng::CanvasSystem* ui = eng::CanvasSystem::Get();
    if (!ui) return std::nullopt;
    eng::Vector2 centre(0.0f);
    // Only where the press would land on this button: not under a blocker or another screen.
    // One walk lays the interface out and answers what is under the button's centre.
    std::vector<eng::UIRaycastHit> hits = ui->RaycastAllAfterLayout([&] {
        eng::Vector3 corners[4];
        rect->GetWorldCorners(corners);
        centre = eng::Vector2((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
        return centre;
    });
    if (hits.empty()) return std::nullopt;
    for (eng::GameObject* g = hits.front().gameObject; g; g = g->parentObject())
        if (g == go) return centre;
    return std::nullopt;
}

bool Autopilot::Tap(const std::string& objectName) {
    eng::Engine* engine = eng::Engine::Current();
    return Tap(engine ? engine->Find(objectName) : nullptr);
}

bool Autopilot::Tap(eng::GameObject* go) {
    std::optional<eng::Vector2> at = ButtonPosition(go);
    if (!at) return false;
    TapAt(*at);
    return true;
}

void Autopilot::TapAt(eng::Vector2 at) {
    input_->ReleaseKey(eng::KeyCode::UpArrow);
    input_->HoldPointer(at.x, at.y);
    tapStage_ = 1;
}

namespace {

// The main menu's upgrade buttons that sell a level, by object name, with the item's name.
constexpr std::pair<const char*, const char*> kUpgradeButtons[] = {{"BoostUpgrade", "upgrade:boost"},
                                                                   {"EarningsUpgrade", "upgrade:earnings"}};

UpgradeButton* FindUpgradeButton(const std::string& objectName) {
    eng::Engine* engine = eng::Engine::Current();
    eng::GameObject* go = engine ? engine->Find(objectName) : nullptr;
    return go ? go->GetComponent<UpgradeButton>() : nullptr;
}

ShopSmallCard* CardOf(ShopMenu* shop, const ShipSkin* boat) {
    if (!shop || !boat) return nullptr;
    for (auto& card : shop->cards())
        if (card && card->skin.get() == boat) return card.get();
    return nullptr;
}

}  // namespace

std::vector<Autopilot::Purchase> Autopilot::TakePurchases() {
    std::vector<Purchase> out;
    out.swap(purchases_);
    return out;
}

void Autopilot::StopShopping(const std::string& why) {
    eng::Log::Error("Autopilot: " + why + "; no more shopping before this race");
    shopDue_ = false;
    wantedUpgrade_.clear();
    wantedBoat_ = nullptr;
    shopStep_ = ShopStep::Leaving;
    stepSince_ = eng::Time::time();
}

bool Autopilot::DriveShopping(GameLogic* logic) {
    GuiControl* ui = The::gameUI.get();
    ShopMenu* shop = ui ? ui->shopMenu.get() : nullptr;
    const double now = eng::Time::time();
    // A moment on every screen before the finger moves, as a player would look first.
    auto settled = [&](double seconds) { return now - stepSince_ >= seconds; };
    auto next = [&](ShopStep step) {
        shopStep_ = step;
        stepSince_ = now;
    };
    // Any step that waits this long for its button waits for nothing.
    constexpr double kGiveUp = 10.0;
    switch (shopStep_) {
        case ShopStep::Menu: {
            if (!wantedUpgrade_.empty()) {  // the tap of last time: did the level rise?
                UpgradeButton* b = FindUpgradeButton(wantedUpgrade_);
                if (b && b->GetLevel() > upgradeLevelBefore_) {
                    std::string item;
                    for (auto [button, name] : kUpgradeButtons)
                        if (wantedUpgrade_ == button) item = name;
                    // The price paid is the one shown before the tap; the label has moved on.
                    purchases_.push_back({item, b->GetLevel(), upgradePrice_});
                    wantedUpgrade_.clear();
                } else if (settled(kGiveUp)) {
                    StopShopping("the upgrade " + wantedUpgrade_ + " did not go up");
                    return false;
                } else {
                    return true;
                }
            }
            if (!shopDue_ || !logic) return false;
            if (!ButtonPosition(kPlayButtonName)) {  // the menu is still opening
                stepSince_ = now;
                return true;
            }
            if (!settled(0.5)) return true;
            // The cheapest thing the balance covers; an upgrade before a boat of the same price.
            std::string upgrade;
            ShipSkin* boat = nullptr;
            double best = 0;
            for (auto [button, item] : kUpgradeButtons) {
                UpgradeButton* b = FindUpgradeButton(button);
                if (!b || !ButtonPosition(button) || !Ledger::CanAfford(b->price())) continue;
                if (upgrade.empty() || b->price() < best) upgrade = button, best = b->price();
            }
            for (auto& ref : logic->shipSkins) {
                ShipSkin* s = ref.get();
                // A video boat's page offers the video, not its price: it is left out.
                if (!s || s->IsUnlockFromVideo || Ledger::Owns(s->name()) || !Ledger::CanAfford(s->price)) continue;
                if ((upgrade.empty() && !boat) || s->price < best) boat = s, upgrade.clear(), best = s->price;
            }
            if (!upgrade.empty()) {
                UpgradeButton* b = FindUpgradeButton(upgrade);
                upgradeLevelBefore_ = b->GetLevel();
                upgradePrice_ = b->price();
                if (Tap(upgrade)) wantedUpgrade_ = upgrade;
                stepSince_ = now;
                return true;
            }
            if (boat) {
                wantedBoat_ = boat;
                if (Tap("ShopButton")) next(ShopStep::ToCard);
                return true;
            }
            shopDue_ = false;  // nothing more it can afford
            return false;
        }
        case ShopStep::ToCard: {
            ShopSmallCard* card = CardOf(shop, wantedBoat_.get());
            if (shop && shop->open && card && settled(0.6) && Tap(card->gameObject())) next(ShopStep::ToBuy);
            break;
        }
        case ShopStep::ToBuy: {
            UseSkinButton* buy = shop ? shop->useButton.get() : nullptr;
            bool onPage = shop && shop->infoPage && shop->infoPage->activeInHierarchy() &&
                          shop->currentSkin.get() == wantedBoat_.get();
            if (onPage && buy && buy->type == UseSkinButtonType::Buy && settled(0.6) && Tap(buy->gameObject()))
                next(ShopStep::ToSelect);
            break;
        }
        case ShopStep::ToSelect: {
            // Bought: the button now says PLAY, and racing the new boat is why it was bought.
            UseSkinButton* play = shop ? shop->useButton.get() : nullptr;
            ShipSkin* boat = wantedBoat_.get();
            if (boat && Ledger::Owns(boat->name()) && play && play->type == UseSkinButtonType::Play && settled(1.0) &&
                Tap(play->gameObject())) {
                purchases_.push_back({"boat:" + boat->name(), 0, static_cast<double>(boat->price)});
                wantedBoat_ = nullptr;
                next(ShopStep::Menu);
                return true;
            }
            break;
        }
        case ShopStep::Leaving: {
            // Given up inside the shop: back out to the menu, the page first.
            if (!shop || !shop->open) {
                next(ShopStep::Menu);
                return false;
            }
            if (settled(0.6)) {
                if (Tap("InfoBackButton") || Tap("BackButton")) stepSince_ = now;
                else if (settled(kGiveUp)) next(ShopStep::Menu);
            }
            return true;
        }
    }
    if (settled(kGiveUp)) StopShopping("a shop button never became pressable");
    return true;
}

void Autopilot::DriveScreens() {
    GameLogic* logic = The::gameLogic.get();
    GuiControl* ui = The::gameUI.get();
    if (!logic || !ui) return;
    const char* wanted = nullptr;
    std::optional<eng::Vector2> at;  // where the wanted button is, once looked at
    float dwell = 0.5f;              // a moment to look at the screen before pressing
    if (ui->missionScreen && ui->missionScreen->open) {
        // Over the menu or the result: read, then OK (or NEXT while more cards fill).
        wanted = kMissionsCloseName;
        dwell = 1.0f;
    } else if (logic->gameState == GameState::MainMenu) {
        if (shops && DriveShopping(logic)) {
            readySince_ = -1.0;
            return;
        }
        at = ButtonPosition(kPlayButtonName);
        wanted = at ? kPlayButtonName : kTutorialStartName;
    } else if (logic->gameState == GameState::GameOver && ui->gameOverScreen && ui->gameOverScreen->open) {
        if (resultOf_.get() != logic) {
            resultOf_ = logic;
            ++results_;
            shopDue_ = shops;  // back on the menu, the coins of this race may buy something
            resultSince_ = eng::Time::time();
            doubleTried_ = false;
        }
        // The double comes in once the coins are counted; a result that offers none within a
        // few seconds is collected as it is.
        bool waitForDouble = results_ % 2 == 0 && !doubleTried_ && eng::Time::time() - resultSince_ < 5.0;
        wanted = waitForDouble ? kDoubleButtonName : kCollectButtonName;
        dwell = 1.0f;
    }
    // Nothing changes between the looks of one call: where the button was found is where it is tapped.
    if (wanted && !at) at = ButtonPosition(wanted);
    if (!at) {
        readySince_ = -1.0;
        return;
    }
    if (readySince_ < 0.0) readySince_ = eng::Time::time();
    if (eng::Time::time() - readySince_ >= dwell) {
        TapAt(*at);
        readySince_ = -1.0;
        if (wanted == kDoubleButtonName) doubleTried_ = true;
    }
}

void Autopilot::GatherBlocks(float z, float ahead) {
    blocks_.clear();
    World* world = The::world.get();
    if (!world) return;
    // A new course (the scene reloads between races) may put a piece where a gone one was: the
    // colliders looked up for the old one must not stand for it.
    if (worldSeen_.get() != world) {
        pieceColliders_.clear();
        worldSeen_ = world;
        trackFront_ = 0;
    }
    bool inCourseOrder = false;
    const std::vector<uint32_t>& order = world->PieceOrder(TrackPiece::UsageType::Track, inCourseOrder);
    // Gone and killed are for good: the walk starts past such pieces at the front. Laid in
    // course order, the pieces past the first one beyond the look ahead are all beyond it.
    if (order.size() != trackOrderSize_) trackFront_ = 0, trackOrderSize_ = order.size();
    auto gone = [&](size_t k) {
        TrackPiece* piece = world->generatedPieces[order[k]].get();
        return !piece || piece->killed;
    };
    while (trackFront_ < order.size() && gone(trackFront_)) ++trackFront_;
    for (size_t k = trackFront_; k < order.size(); ++k) {
        TrackPiece* piece = world->generatedPieces[order[k]].get();
        if (!piece || piece->killed) continue;
        float pz = piece->transform()->position().z;
        if (pz > z + ahead && inCourseOrder) break;
        if (!piece->shown || pz > z + ahead || pz + 60.0f < z) continue;
        const size_t at = order[k];
        if (pieceColliders_.size() <= at) pieceColliders_.resize(world->generatedPieces.size());
        PieceColliders& colliders = pieceColliders_[at];
        if (colliders.piece != piece) {
            colliders.piece = piece;
            colliders.list.clear();
            for (eng::Collider* c : piece->gameObject()->GetComponentsInChildren<eng::Collider>(true)) {
                const std::string& tag = c->gameObject()->tag;
                if (tag == "Obstacle" || tag == "trackTop") colliders.list.emplace_back(c);
            }
        }
        for (auto& cref : colliders.list) {
            eng::Collider* c = cref.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            eng::Bounds b = c->bounds();
            if (b.extents == eng::Vector3(0.0f)) continue;
            eng::Vector3 lo = b.min(), hi = b.max();
            if (hi.z < z - 1.0f || lo.z > z + ahead) continue;
            if (lo.x > 8.0f || hi.x < -8.0f) continue;  // the shores
            if (hi.y < settings.waterLevel - 0.5f) continue;
            blocks_.push_back({lo.x, hi.x, lo.z, hi.z, c->gameObject()->tag == "trackTop"});
        }
    }
}

float Autopilot::ChooseLane(float x, float z, float ahead) {
    const LaneQuestion question{x, z, ahead, settings.laneLimit, settings.boatHalfWidth, settings.clearance};
    static_assert(sizeof(LaneQuestion) == 6 * sizeof(float), "compared byte for byte: no padding");
    auto sameBits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto sameBlock = [&](const Block& a, const Block& b) {
        return sameBits(a.x0, b.x0) && sameBits(a.x1, b.x1) && sameBits(a.z0, b.z0) && sameBits(a.z1, b.z1) &&
               a.solid == b.solid;
    };
    if (laneKnown_ && std::memcmp(&question, &laneAsked_, sizeof question) == 0 &&
        std::equal(blocks_.begin(), blocks_.end(), laneBlocks_.begin(), laneBlocks_.end(), sameBlock))
        return laneChosen_;
    laneAsked_ = question;
    laneBlocks_ = blocks_;
    laneKnown_ = true;
    laneChosen_ = PickLane(x, z, ahead);
    return laneChosen_;
}

float Autopilot::PickLane(float x, float z, float ahead) {
    const float room = settings.boatHalfWidth + settings.clearance;
    // A block's weight and the edges of the room kept from it are the same for every lane tried.
    weighed_.clear();
    for (const Block& b : blocks_) {
        float dz = std::max(0.0f, b.z0 - z);
        // the nearer the obstacle, the more it matters
        float w = dz < 18.0f ? 1.0f : std::max(0.15f, 1.0f - (dz - 18.0f) / (ahead - 18.0f + 1.0f));
        if (b.solid) w *= 2.0f;
        weighed_.push_back({b.x0 - room, b.x1 + room, w});
    }
    float best = x, bestCost = 1e30f;
    // Right of both x and 0 a lane's cost before any block only grows, and the best only falls.
    const float rising = std::max(x, 0.0f);
    for (float cx = -settings.laneLimit; cx <= settings.laneLimit + 1e-3f; cx += 0.2f) {
        float cost = 0.03f * std::fabs(cx - x) + 0.01f * std::fabs(cx);
        // Blocks only ever add to a lane's cost: a lane that starts out dearer than the best so
        // far by more than the margin of a tie cannot be chosen, nor can any right of it once
        // costs only rise.
        if (cost > bestCost + 1e-3f) {
            if (cx >= rising) break;
            continue;
        }
        for (const WeighedBlock& b : weighed_) {
            float inside = std::min(cx - b.lo, b.hi - cx);
            if (inside > 0.0f) cost += b.w * (10.0f + inside);
            else if (inside > -0.6f) cost += b.w * (0.6f + inside);  // close by: a little room is better
        }
        if (cost < bestCost - 1e-4f ||
            (std::fabs(cost - bestCost) <= 1e-4f && std::fabs(cx - x) < std::fabs(best - x))) {
            bestCost = cost;
            best = cx;
        }
    }
    return best;
}

bool Autopilot::FlipDecision(float timeToLanding) {
    PlayerControl* p = The::player.get();
    eng::Rigidbody* rb = p->body.get();
    const eng::Transform* t = p->transform();
    float pitch = NoseUp(t);
    if (!wasInAir_) {
        roll_ = 0.0f;
        pitchPrev_ = pitch;
        takeOffPitch_ = pitch;
    }
    roll_ += WrapPi(pitch - pitchPrev_);
    pitchPrev_ = pitch;

    const float T = timeToLanding;
    float w = -rb->angularVelocity().x;         // backward spin, radians per second
    float k = std::max(0.1f, rb->angularDrag);  // how fast a spin dies down once let go
    float wMax = std::max(0.1f, rb->maxAngularVelocity);
    float absolute = takeOffPitch_ + roll_;  // nose-up angle, counted on through every roll
    // Where the nose ends up if let go now, and (at least) if held to the end.
    float ifReleased = absolute + (w / k) * (1.0f - std::exp(-k * T));
    float ifHeld = absolute + wMax * rollView_.surelyAirborne;
    // The next upright position that letting go now would not overshoot by much; and one more
    // roll on as long as it surely fits.
    float goal = kTwoPi * std::ceil((ifReleased - settings.lateRelease) / kTwoPi);
    if (goal > 0.0f)
        while (ifHeld - settings.spareRoll >= goal + kTwoPi) goal += kTwoPi;
    rollView_.ifReleased = ifReleased;
    rollView_.goal = goal;
    if (goal <= 0.0f) return false;  // nearly level already: no roll to finish
    return ifReleased < goal - settings.earlyRelease;
}

int Autopilot::TutorialLineSide() const {
    Tutorial* tutorial = The::tutorial.get();
    eng::Animator* line = tutorial ? tutorial->TutorialLine.get() : nullptr;
    if (!line || !line->isActiveAndEnabled() || !line->GetBool("Visible")) return 0;
    if (line->IsInState("Left")) return -1;
    if (line->IsInState("Right")) return 1;
    return 0;
}

bool Autopilot::TutorialAsksRelease() const {
    Tutorial* tutorial = The::tutorial.get();
    eng::Animator* flip = tutorial ? tutorial->flipTutorialAnimator.get() : nullptr;
    // The lesson's overlay is up and the water has stopped moving.
    return flip && flip->gameObject()->activeInHierarchy() && flip->IsInState("Shown") &&
           eng::Time::timeScale() <= 0.0f;
}

void Autopilot::Drive() {
    eng::ScriptedInput& in = *input_;
    if (tapStage_ == 1) {  // the finger comes up over the button: that is the click
        in.ReleasePointer();
        tapStage_ = 2;
        return;
    }
    if (tapStage_ == 2) {  // and leaves the screen, where no button is
        in.MovePointer(static_cast<float>(eng::Screen::width) * 0.5f, static_cast<float>(eng::Screen::height) * 0.5f);
        tapStage_ = 0;
    }
    PlayerControl* p = The::player.get();
    GameLogic* logic = The::gameLogic.get();
    if (!p || !logic || !p->body || logic->gameState != GameState::Gameplay || !drivesRace) {
        in.ReleaseKey(eng::KeyCode::UpArrow);
        in.SetAxis("Horizontal", 0.0f);
        holding_ = false;
        wasInAir_ = false;
        lineSide_ = 0;  // a hint of one race means nothing in the next
        if (pressesButtons) DriveScreens();
        return;
    }
    eng::Vector3 pos = p->transform()->position();
    eng::Vector3 vel = p->body->velocity();

    // Where a flight comes down: the rolls are timed by it, and the lane is planned past it.
    float landingZ = pos.z;
    if (p->inAir) {
        // A long flight is traced once in a while and counted down in between; near the end,
        // where the release is decided and the trace is short, it is traced every frame.
        double now = eng::Time::time();
        float since = static_cast<float>(now - predictedAt_);
        bool fresh = !wasInAir_ || ++framesSincePrediction_ >= settings.predictionFrames ||
                     predicted_.time - since < settings.predictEveryFrameBelow;
        if (fresh) {
            int surfaces = logic->waterLayer | logic->groundLayers;
            float dt = eng::Time::fixedDeltaTime();
            // A tilted hull reaches lower than its radius: counted that way, the flight is never
            // longer than it looks, which is what the choice of how many rolls fit wants.
            predicted_ = PredictLanding(pos, vel, p->capsuleRadius(), p->capsuleHeight() * 0.5f, Pawn::drag, dt,
                                        surfaces, settings.waterLevel, looks_);
            predictedAt_ = now;
            framesSincePrediction_ = 0;
            since = 0.0f;
        }
        rollView_.timeToLanding = std::max(0.0f, predicted_.time - since);
        rollView_.surelyAirborne = std::max(0.0f, predicted_.surelyAirborne - since);
        landingZ = predicted_.landingZ;
        rollView_.landingZ = landingZ;
    }

    // Throttle and rolls.
    bool hold = p->inAir ? FlipDecision(rollView_.timeToLanding) : true;
    if (TutorialAsksRelease()) hold = false;
    wasInAir_ = p->inAir;
    holding_ = hold;
    if (hold) in.PressKey(eng::KeyCode::UpArrow);
    else in.ReleaseKey(eng::KeyCode::UpArrow);

    // Steering: a lane clear of what lies ahead, then a heading that gets there.
    float ahead = std::max({settings.lookAhead, std::fabs(vel.z) * settings.lookAheadTime, landingZ - pos.z + 30.0f});
    GatherBlocks(pos.z, ahead);
    targetX_ = ChooseLane(pos.x, pos.z, ahead);
    // In the first race the steering line shows the way round the next obstacle: keep to that
    // side of it until the obstacle is passed.
    if (int side = TutorialLineSide(); side != 0) {
        lineSide_ = side;
        lineSeenZ_ = pos.z;
    }
    if (lineSide_ != 0 && pos.z - lineSeenZ_ < 40.0f) {
        constexpr float kBeyondLine = 3.0f;
        targetX_ = lineSide_ > 0 ? std::max(targetX_, kBeyondLine) : std::min(targetX_, -kBeyondLine);
    }
    float speed = std::max(6.0f, std::sqrt(vel.x * vel.x + vel.z * vel.z));
    float heading = 0.0f;
    if (p->inAir) {
        // In the air the heading only changes while the throttle is held, and a boat let go
        // keeps drifting sideways undamped: fly nearly straight and aim where it comes down.
        float landX = pos.x + vel.x * rollView_.timeToLanding;
        heading = eng::Mathf::Asin(eng::Mathf::Clamp(0.6f * (targetX_ - landX) / speed, -0.25f, 0.25f)) * 57.2957795f;
        heading = eng::Mathf::Clamp(heading, -settings.maxAirHeading, settings.maxAirHeading);
    } else {
        float wantVx = eng::Mathf::Clamp(settings.steerGain * (targetX_ - pos.x), -0.7f * speed, 0.7f * speed);
        heading = eng::Mathf::Asin(eng::Mathf::Clamp(wantVx / speed, -0.7f, 0.7f)) * 57.2957795f;
        // a little lead against the drift the boat already has
        heading -= 0.35f * (vel.x - wantVx) / speed * 57.2957795f;
        heading = eng::Mathf::Clamp(heading, -settings.maxHeading, settings.maxHeading);
    }
    float perStep = 256.0f * eng::Time::fixedDeltaTime();
    in.SetAxis("Horizontal", eng::Mathf::Clamp((heading - p->direction) / perStep, -1.0f, 1.0f));
}

std::string RaceEndJson(const RaceSummary& s, const LoopFigures* loop) {
    auto num = [](double v, int decimals) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        std::string out = buf;
        if (out.find('.') != std::string::npos) {
            while (!out.empty() && out.back() == '0') out.pop_back();
            if (!out.empty() && out.back() == '.') out.pop_back();
        }
        if (out == "-0") out = "0";
        return out;
    };
    std::string j = "{\"event\":\"race_end\"";
    j += ",\"seed\":" + std::to_string(s.seed);
    j += ",\"level\":" + std::to_string(s.level);
    j += ",\"type\":\"" + s.type + "\"";
    j += ",\"place\":" + std::to_string(s.place);
    j += ",\"racers\":" + std::to_string(s.racers);
    j += ",\"bots_spawned\":" + std::to_string(s.botsSpawned);
    j += ",\"game_time\":" + num(s.gameTime, 2);
    j += ",\"flips\":" + std::to_string(s.flips);
    j += ",\"jumps\":" + std::to_string(s.jumps);
    j += ",\"ramp_jumps\":" + std::to_string(s.rampJumps);
    j += ",\"coins_in_run\":" + num(s.coinsInRun, 2);
    j += ",\"distance\":" + num(s.distance, 1);
    if (s.tutorial) j += ",\"tutorial\":true";
    if (loop) {
        j += ",\"balance_before\":" + num(loop->balanceBefore, 2);
        j += ",\"balance_after\":" + num(loop->balanceAfter, 2);
        double spent = 0;
        for (const auto& b : loop->bought) spent += b.price;
        j += ",\"coins_credited\":" + num(loop->balanceAfter - loop->balanceBefore - loop->missionRewards + spent, 2);
        j += ",\"missions\":{\"rewards\":" + num(loop->missionRewards, 2) + ",\"cards\":[";
        for (size_t i = 0; i < loop->cards.size(); ++i) {
            const LoopFigures::Card& c = loop->cards[i];
            j += i ? ",{" : "{";
            j += "\"type\":\"" + c.type + "\",\"progress\":" + num(c.progress, 2) + ",\"target\":" + num(c.target, 2);
            j += ",\"reward\":" + num(c.reward, 2);
            j += std::string(",\"done\":") + (c.done ? "true" : "false") + "}";
        }
        j += "]}";
        j += ",\"bought\":[";
        for (size_t i = 0; i < loop->bought.size(); ++i) {
            const Autopilot::Purchase& b = loop->bought[i];
            j += i ? ",{" : "{";
            j += "\"item\":\"" + b.item + "\"";
            if (b.level > 0) j += ",\"level\":" + std::to_string(b.level);
            j += ",\"price\":" + num(b.price, 2) + "}";
        }
        j += "]";
        j += ",\"level_before\":" + std::to_string(loop->levelBefore);
        j += ",\"level_after\":" + std::to_string(loop->levelAfter);
        j += std::string(",\"interstitial\":") + (loop->interstitial ? "true" : "false");
        j += std::string(",\"doubled\":") + (loop->doubled ? "true" : "false");
        j += ",\"screens\":[";
        for (size_t i = 0; i < loop->screens.size(); ++i) j += (i ? ",\"" : "\"") + loop->screens[i] + "\"";
        j += "]";
    }
    j += "}";
    return j;
}
