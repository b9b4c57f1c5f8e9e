#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/physics/Physics.h"

namespace eng {
class ScriptedInput;
class Collider;
class GameObject;
}  // namespace eng
class GameLogic;
class ShipSkin;
class TrackPiece;
class World;

// Plays a race through the scripted input source, as a player would with the keys: holds the
// throttle (Up), steers with the horizontal axis clear of obstacles, solid ground and the
// track sides, holds in the air to roll the boat over when the jump is long enough and lets
// go in time to land upright. It looks only at what a player sees: the boat (where it is, how
// it moves and turns, how far it is steered) and the pieces of course that are shown, with
// their obstacles.
class Autopilot {
public:
    Autopilot();

    // The input source to install (eng::Input::SetSource) before the race.
    const std::shared_ptr<eng::ScriptedInput>& input() const { return input_; }

    // Looks at the scene and sets the input for the coming frame. Call before every frame.
    // Around the race it goes through the screens as a player would: play on the main menu
    // (or the first race's start), collect on the result screen.
    void Drive();
    // Off: it leaves the screens alone and only drives races someone else started.
    bool pressesButtons = true;
    // Off: in a race it keeps its hands off the controls.
    bool drivesRace = true;
    // On: back on the main menu after a race, it buys the cheapest upgrade or boat the balance
    // covers, again until nothing is affordable, and races the boat it bought last. All through
    // the pointer: the upgrade buttons, then SHOP, the boat's card and its buy button.
    bool shops = false;

    // One purchase as the autopilot saw it go through: the coins went and the level rose or the
    // boat became owned.
    struct Purchase {
        std::string item;  // "upgrade:boost", "upgrade:earnings" or "boat:NAME"
        int level = 0;     // an upgrade's level after the purchase; 0 for a boat
        double price = 0;
    };
    // Still busy between two races: a purchase under way or more to look at.
    bool shopping() const { return shopDue_ || shopStep_ != ShopStep::Menu; }
    // What it bought since the last call.
    std::vector<Purchase> TakePurchases();

    // Where the on-screen button of that object name is (screen pixels, origin bottom-left),
    // when it is shown, can be pressed, and a finger there would reach it.
    static std::optional<eng::Vector2> ButtonPosition(const std::string& objectName);
    static std::optional<eng::Vector2> ButtonPosition(eng::GameObject* go);
    // Presses the named button with the pointer: down at its position in the coming frame, up
    // in the next. False when the button cannot be pressed now.
    bool Tap(const std::string& objectName);
    bool Tap(eng::GameObject* go);
    bool tapping() const { return tapStage_ != 0; }

    // The x the boat is heading for, for the picture of the last Drive (tests, debugging).
    float targetX() const { return targetX_; }
    bool holding() const { return holding_; }
    // The last look at a roll: seconds to landing (and the least it may be), where the roll
    // ends if let go now, the aim.
    struct RollView {
        float timeToLanding = 0, surelyAirborne = 0, landingZ = 0, ifReleased = 0, goal = 0;
    };
    const RollView& rollView() const { return rollView_; }

    // Tuning of the driver (the boat's own numbers are read from the boat).
    struct Settings {
        float laneLimit = 5.4f;               // keep |x| below this: clear of the track sides
        float boatHalfWidth = 0.55f;          // half the hull's width, for clearances
        float clearance = 0.55f;              // extra room kept from an obstacle
        float lookAhead = 60.0f;              // world units ahead that are planned for (at least)
        float lookAheadTime = 3.0f;           // or this many seconds at the current speed
        float steerGain = 1.8f;               // lateral speed wanted per unit of x error
        float maxHeading = 42.0f;             // degrees
        float maxAirHeading = 12.0f;          // degrees, in the air
        float waterLevel = 0.0f;              // the flat water's height
        float earlyRelease = 0.18f;           // radians short of upright at which the roll is let go
        float lateRelease = 0.35f;            // radians past upright a landing may still be
        float spareRoll = 0.35f;              // radians of roll kept in hand when choosing how many rolls fit
        int predictionFrames = 3;             // a flight is traced again at least this often (frames)
        float predictEveryFrameBelow = 1.0f;  // seconds to landing below which it is traced every frame
    };
    Settings settings;

    // Where a flight traced from the boat's state comes down.
    struct Landing {
        float time = 0.0f;  // seconds, with the hull's radius as clearance
        float landingZ = 0.0f;
        float surelyAirborne = 0.0f;  // seconds, with half the hull's length as clearance
    };

    // The looks down of one flight's trace, in the order of the path; kept, so that a trace sets
    // none of them up, and so that the same flight traced again over a world that has not changed
    // since (no physics step in between) takes the looks already cast.
    struct Looks {
        static constexpr int kSteps = 300;       // fixed steps a flight is traced for, at most
        static constexpr int kStepsPerLook = 3;  // one look down serves this many steps
        static constexpr size_t kLooks = (kSteps + kStepsPerLook - 1) / kStepsPerLook;
        std::array<eng::Physics::Ray, kLooks> rays;
        std::array<eng::RaycastHit, kLooks> hits;
        std::array<bool, kLooks> found{};
        std::array<float, kLooks> surfaces{};
        // What the looks cast so far were cast for: the flight's inputs, bit for bit, and the
        // physics world's changes then.
        struct Flight {
            eng::Vector3 p{0.0f}, v{0.0f};
            float radius = 0, halfLength = 0, damping = 0, dt = 0, likelySurface = 0;
            int surfaceMask = 0;
        };
        Flight flight;
        uint64_t world = 0;
        size_t cast = 0;  // looks cast for that flight, from the first
    };

    // Where a flight from p with velocity v comes down on what `surfaceMask` sees below its path
    // (traced in steps of dt, the vertical speed damped by `damping`). `likelySurface` is where
    // it most often ends: it groups the looks down, and changes only what the trace costs.
    static Landing PredictLanding(eng::Vector3 p, eng::Vector3 v, float radius, float halfLength, float damping,
                                  float dt, int surfaceMask, float likelySurface, Looks& looks);

private:
    struct Block {
        float x0, x1, z0, z1;
        bool solid;  // ground: touching it wrecks the boat
    };
    void DriveScreens();
    // Puts the finger down there in the coming frame and lifts it in the next.
    void TapAt(eng::Vector2 at);
    // One step of the visit to the upgrades and the shop; false when there is nothing to do.
    bool DriveShopping(GameLogic* logic);
    void StopShopping(const std::string& why);
    void GatherBlocks(float z, float ahead);
    // PickLane's answer, or the last one when asked the same again.
    float ChooseLane(float x, float z, float ahead);
    float PickLane(float x, float z, float ahead);
    bool FlipDecision(float timeToLanding);
    // The first race's coaching as a player reads it: which way the steering line bends (or 0),
    // and whether the flip lesson holds the game still and asks to let go.
    int TutorialLineSide() const;
    bool TutorialAsksRelease() const;

    std::shared_ptr<eng::ScriptedInput> input_;
    // The obstacles and banks of each piece of worldSeen_, by the piece's place in its
    // generatedPieces, with the piece they were found for.
    struct PieceColliders {
        const TrackPiece* piece = nullptr;
        std::vector<eng::Ref<eng::Collider>> list;
    };
    std::vector<PieceColliders> pieceColliders_;
    eng::Ref<World> worldSeen_;
    size_t trackFront_ = 0;      // of worldSeen_'s track pieces in list order, the first not gone or killed
    size_t trackOrderSize_ = 0;  // how many there were when it was found
    std::vector<Block> blocks_;
    // A block as ChooseLane weighs it: the lane edges with room kept, and its weight.
    struct WeighedBlock {
        float lo, hi, w;
    };
    std::vector<WeighedBlock> weighed_;
    // The last lane choice's question, bit for bit, and its answer: a frame with no physics step
    // leaves the boat where it was, and the same blocks ahead of the same place give the same lane.
    struct LaneQuestion {
        float x = 0, z = 0, ahead = 0, laneLimit = 0, boatHalfWidth = 0, clearance = 0;
    };
    LaneQuestion laneAsked_;
    std::vector<Block> laneBlocks_;
    bool laneKnown_ = false;
    float laneChosen_ = 0.0f;
    float targetX_ = 0.0f;
    bool holding_ = false;
    bool wasInAir_ = false;
    float pitchPrev_ = 0.0f;  // nose-up angle at the last look, radians
    float roll_ = 0.0f;       // rotation backwards since the start of the jump, unwrapped
    float takeOffPitch_ = 0.0f;
    RollView rollView_;
    int tapStage_ = 0;          // 1: held this frame, 2: released
    double readySince_ = -1.0;  // game time the button to press next became pressable
    // The result screen: every other one takes the double's video when it is offered.
    eng::Ref<GameLogic> resultOf_;
    int results_ = 0;
    double resultSince_ = 0.0;
    bool doubleTried_ = false;
    Landing predicted_;
    Looks looks_;
    double predictedAt_ = 0.0;
    int framesSincePrediction_ = 0;
    int lineSide_ = 0;  // the last way the steering line bent
    // The visit between races: on the menu, in the shop on the way to a boat's card, on its
    // page to buy it, then to race it.
    enum class ShopStep { Menu, ToCard, ToBuy, ToSelect, Leaving };
    ShopStep shopStep_ = ShopStep::Menu;
    bool shopDue_ = false;  // a race ended: look at the prices once back on the menu
    double stepSince_ = 0.0;
    eng::Ref<ShipSkin> wantedBoat_;
    std::string wantedUpgrade_;  // the button tapped, until its level rises
    int upgradeLevelBefore_ = 0;
    double upgradePrice_ = 0.0;
    std::vector<Purchase> purchases_;
    float lineSeenZ_ = -1e9f;  // where the boat was when it last showed
};

// The buttons the autopilot presses, by object name.
inline constexpr const char* kPlayButtonName = "PlayButton";
inline constexpr const char* kTutorialStartName = "TutorialStart";
inline constexpr const char* kCollectButtonName = "CollectButton";
inline constexpr const char* kDoubleButtonName = "DoubleButton";
// The missions screen's OK / NEXT button.
inline constexpr const char* kMissionsCloseName = "CloseButton";

// What one race came to, for the report line.
struct RaceSummary {
    uint32_t seed = 0;
    int level = 0;
    std::string type = "None";
    int place = 0;
    int racers = 0;
    int botsSpawned = 0;
    double gameTime = 0;
    int flips = 0;
    int jumps = 0;
    int rampJumps = 0;
    double coinsInRun = 0;
    double distance = 0;
    bool tutorial = false;  // the first race, coached; only then the line says so
};
// What the loop around one race did with the balance and the level (--races).
struct LoopFigures {
    double balanceBefore = 0, balanceAfter = 0;
    double missionRewards = 0;  // paid by the missions screen after the race, part of the balance's rise
    // The day's three cards when the line is written: kind, progress (capped at the target), its
    // reward and whether that was paid.
    struct Card {
        std::string type;
        double progress = 0, target = 0, reward = 0;
        bool done = false;
    };
    std::vector<Card> cards;
    std::vector<Autopilot::Purchase> bought;  // on the menu after the race, before the line
    int levelBefore = 0, levelAfter = 0;
    bool interstitial = false, doubled = false;
    std::vector<std::string> screens;  // opened from the press of play to the next main menu
};
// {"event":"race_end",...}: the same summary always gives the same characters. With `loop`,
// the loop's fields follow the race's.
std::string RaceEndJson(const RaceSummary& s, const LoopFigures* loop = nullptr);
