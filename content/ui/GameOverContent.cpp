/*
 * Builds the whole result screen from code and hands the pieces to GameOverScreen through its
 * public fields, which that class then works with. Four holders, for a win, a lower place, a crash
 * and the tutorial, lie over the same area; none is switched off here, so choosing one is left to
 * the screen. The cup, the coin count and the collect buttons hang beside the holders and are
 * shared by all outcomes. Movement comes from small animator controllers made here, whose clips
 * address children by name, so object names and clip paths must change together.
 */
#include "content/ui/GameOverContent.h"

#include <cstdint>
#include <memory>
#include <string>

#include "content/ui/UiStyle.h"
#include "engine/anim/AnimatorPresets.h"
#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteFactory.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuilder.h"
#include "game/ui/GameOverScreen.h"

namespace content {
namespace {
using eng::AnimationCurve;
using eng::Color;
using eng::Keyframe;
using eng::Vector2;
using SF = eng::SpriteFactory;

// Layout-only scatter for the confetti: a small hash, never the game's random source.
float Scatter(uint32_t i, uint32_t salt) {
    // Unsigned arithmetic wraps by definition, so the same i and salt give the same result
    // everywhere. The salt separates the properties of one piece: period, x, phase and so on each
    // use their own. The modulo yields 0 to 9999, so the result runs from 0 to 0.9999 and never
    // reaches 1.
    uint32_t h = i * 2654435761u ^ (salt * 40503u + 0x9e3779b9u);
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h % 10000u) / 10000.0f;
}

// A stretched, empty parent that lets a whole group of widgets be shown or hidden with one
// SetActive.
eng::GameObject* Holder(eng::Transform* parent, const char* name) {
    eng::RectTransform* rt = eng::UIBuilder::CreateStretched(name, parent);
    return rt->gameObject();
}

// Falling, fluttering paper across the whole screen; each piece loops on its own phase.
void Confetti(eng::Transform* parent) {
    // Colours are dealt out in turn by i % 6, so a changed number of entries here needs the same
    // change in that modulo.
    const Color colours[] = {{1.0f, 0.84f, 0.18f, 1},  {1.0f, 0.45f, 0.35f, 1}, {0.45f, 0.85f, 1.0f, 1},
                             {0.55f, 0.95f, 0.45f, 1}, {0.95f, 0.5f, 0.95f, 1}, {1, 1, 1, 1}};
    eng::RectTransform* rain = eng::UIBuilder::CreateStretched("Confetti", parent);
    for (uint32_t i = 0; i < 46; ++i) {
        // Between 2.4 and 4 seconds per fall, so the pieces drift apart instead of falling in
        // step.
        const float period = 2.4f + 1.6f * Scatter(i, 1);
        const float x = -520.0f + 1040.0f * Scatter(i, 2);
        const float phase = Scatter(i, 3);
        // The phase decides how far down the 2100-unit fall the piece is at time zero. With phase
        // 0.25, yStart is 1050 - 525 = 525.
        const float yStart = 1050.0f - 2100.0f * phase;  // where the loop starts on its way down
        // Time left until the piece reaches the bottom. With a period of 3.2 and phase 0.25 it is
        // 2.4 seconds for the 1575 units from 525 to -1050, which is the same speed as 2100 units
        // in 3.2 seconds.
        const float tBottom = period * (1.0f - phase);
        Vector2 size(18.0f + 16.0f * Scatter(i, 4), 12.0f + 8.0f * Scatter(i, 5));
        eng::Image* piece =
            ui::Picture(rain->transform(), "Piece", SF::White(), size, Vector2(x, yStart), colours[i % 6]);
        eng::AnimationClip fall("Fall", true);
        const float sway = 30.0f + 40.0f * Scatter(i, 6);
        // Each track ends where it began, so the loop shows no jump. The height drops to -1050,
        // leaps to 1050 within a millisecond, out of sight, and uses the rest of the period to
        // come back to yStart. The sideways sway returns to x, and 720 degrees is two full turns,
        // clockwise or anticlockwise by the hash.
        fall.AnchoredPosition(
                AnimationCurve({{0, x}, {period * 0.25f, x + sway}, {period * 0.75f, x - sway}, {period, x}}),
                AnimationCurve({Keyframe(0, yStart), Keyframe(tBottom, -1050.0f), Keyframe(tBottom + 0.001f, 1050.0f),
                                Keyframe(period, yStart)}))
            .RotationZ(AnimationCurve::Linear(0, 0, period, (Scatter(i, 7) < 0.5f ? -1.0f : 1.0f) * 720.0f));
        // Every piece needs a controller of its own, because its clip has its own position, period
        // and phase baked in.
        auto ctl = std::make_shared<eng::AnimatorController>();
        ctl->name = "Confetti";
        ctl->AddState("Fall", std::move(fall));
        eng::AttachAnimator(piece->gameObject(), ctl);
    }
}

// Used both by the clips and by the cup that creates the coins, so each animated path has a
// matching object.
constexpr int kSpillCoins = 4;
constexpr float kSpillPeriod = 0.6f;

// The coin cup: tips over on "Pour" and keeps coins spilling over its lip until "StopPouring"
// rights it again.
eng::AnimatorControllerPtr CupController() {
    // Pour and StopPouring start on their triggers, and Pour runs on into the looping Pouring when
    // it ends. Pouring has no end of its own: coins keep coming until StopPouring is triggered.
    auto ctl = std::make_shared<eng::AnimatorController>();
    ctl->name = "Cup";
    // Tips to -24 degrees in a quarter of a second, the angle at which Pouring starts, so the
    // handover does not jerk.
    eng::AnimationClip pour("Pour");
    pour.RotationZ(AnimationCurve({{0, 0, 0, 0}, {0.25f, -24.0f, 0, 0}}))
        .Scale(AnimationCurve({{0, 1, 0, 0}, {0.12f, 1.08f, 0, 0}, {0.25f, 1.0f, 0, 0}}));
    eng::AnimationClip pouring("Pouring", true);
    pouring.RotationZ(AnimationCurve({{0, -24.0f}, {kSpillPeriod * 0.5f, -20.0f}, {kSpillPeriod, -24.0f}}));
    eng::AnimationClip stop("StopPouring");
    // Starts from -22, the middle of the -24 to -20 rocking, since the trigger may arrive at any
    // point of it. The cup swings past upright to 4 degrees and then settles at 0.
    stop.RotationZ(AnimationCurve({{0, -22.0f, 0, 0}, {0.2f, 4.0f, 0, 0}, {0.35f, 0, 0, 0}}));
    for (int i = 0; i < kSpillCoins; ++i) {
        const std::string path = "Spill/Coin" + std::to_string(i);
        // Spreads the coins over one period: 0, 0.15, 0.3 and 0.45 seconds for the four of them.
        const float shift = kSpillPeriod * static_cast<float>(i) / kSpillCoins;
        // One arc over the lip and down, started a quarter period after the last coin.
        auto along = [shift](float a, float b, float c) {
            // Holds a until the coin's turn, reaches b at 35% of its flight and c at the end, then
            // holds c to the end of the clip. Coin 2 leaves at 0.3, peaks at 0.51 and lands at
            // about 0.9 of 1.2 seconds.
            const float p = kSpillPeriod;
            const float t0 = shift, t1 = shift + p * 0.35f, t2 = shift + p * 0.999f;
            return AnimationCurve(
                {Keyframe(0, a), Keyframe(t0, a), Keyframe(t1, b), Keyframe(t2, c), Keyframe(p * 2, c)});
        };
        // The x track moves steadily outwards while y rises from 200 to 270 and then drops to
        // -260, which makes the arc. Alpha is zero before the launch and after the landing, so the
        // coin's return to its start when the clip loops is not seen.
        pouring.AnchoredPosition(along(40.0f, 190.0f, 300.0f), along(200.0f, 270.0f, -260.0f), path)
            .GraphicAlpha(
                AnimationCurve({Keyframe(0, 0), Keyframe(shift, 0), Keyframe(shift + 0.01f, 1),
                                Keyframe(shift + kSpillPeriod * 0.95f, 1), Keyframe(shift + kSpillPeriod, 0)}),
                path);
        // Hides coins that were still in the air when the pouring stopped; without this they would
        // hang where the last clip left them.
        stop.GraphicAlpha(AnimationCurve::Linear(0, 0, 0.01f, 0), path);
    }
    // Two periods, because the last coin starts at 0.45 and needs until 1.05 seconds; a length of
    // one period would cut the later coins off in flight.
    pouring.length = kSpillPeriod * 2.0f;
    ctl->AddState("Idle").AddState("Pour", std::move(pour)).AddState("Pouring", std::move(pouring));
    ctl->AddState("StopPouring", std::move(stop));
    ctl->AddTransition("", "Pour").OnTrigger("Pour");
    ctl->AddTransition("", "StopPouring").OnTrigger("StopPouring");
    ctl->AddTransition("Pour", "Pouring").AtEnd();
    return ctl;
}

// Wraps one clip as the only state. There is no transition, so the repeating comes from the clip,
// which the caller must create with its loop flag set.
eng::AnimatorControllerPtr Looping(const char* name, eng::AnimationClip clip) {
    auto ctl = std::make_shared<eng::AnimatorController>();
    ctl->name = name;
    ctl->AddState(clip.name, std::move(clip));
    return ctl;
}

// Everything is a child of the Cup rect, so tilting that one object carries the handles, coins,
// rim and spill point with it. The creation order is the layering, from the glow at the back to
// the spilling coins in front.
void Cup(GameOverScreen* screen, eng::Transform* parent) {
    using ui::Picture;
    const Color gold(0.99f, 0.74f, 0.14f, 1), rim(0.86f, 0.52f, 0.06f, 1);
    eng::RectTransform* cup = eng::UIBuilder::CreateRect("Cup", parent, Vector2(420.0f, 420.0f), Vector2(0.0f, -30.0f));
    eng::Transform* c = cup->transform();
    ui::Picture(c, "Glow", SF::SoftCircle(), Vector2(640.0f, 640.0f), Vector2(0.0f, 20.0f),
                Color(1, 0.9f, 0.4f, 0.55f));
    for (float side : {-1.0f, 1.0f}) {
        eng::Image* handle =
            ui::Picture(c, "Handle", SF::Panel(), Vector2(110.0f, 180.0f), Vector2(side * 175.0f, 40.0f), rim);
        handle->type = eng::Image::Type::Sliced;
    }
    eng::Image* stem = ui::Picture(c, "Stem", SF::Panel(), Vector2(90.0f, 90.0f), Vector2(0.0f, -150.0f), rim);
    stem->type = eng::Image::Type::Sliced;
    eng::Image* foot = ui::Picture(c, "Foot", SF::Panel(), Vector2(250.0f, 60.0f), Vector2(0.0f, -195.0f), rim);
    foot->type = eng::Image::Type::Sliced;
    eng::Image* body = ui::Picture(c, "Body", SF::Panel(), Vector2(300.0f, 280.0f), Vector2(0.0f, 20.0f), gold);
    body->type = eng::Image::Type::Sliced;
    ui::Picture(c, "Star", SF::Icon(SF::Symbol::Star), Vector2(120.0f, 120.0f), Vector2(0.0f, 10.0f),
                Color(1, 0.95f, 0.7f, 1));
    // The middle coin comes last and sits 20 units higher, so it overlaps the two beside it. The
    // rim is created after all three and covers their lower edges.
    for (float x : {-75.0f, 75.0f, 0.0f})
        ui::Picture(c, "Coin", SF::Coin(), Vector2(110.0f, 110.0f), Vector2(x, x == 0.0f ? 200.0f : 180.0f));
    eng::Image* lip = ui::Picture(c, "Rim", SF::Panel(), Vector2(360.0f, 60.0f), Vector2(0.0f, 160.0f), rim);
    lip->type = eng::Image::Type::Sliced;
    // The names Spill and Coin0 to Coin3 are the paths used by the cup's clips. The coins start at
    // (40, 200), the first point of the arc, with zero alpha, so none shows before Pouring runs.
    eng::RectTransform* spill = eng::UIBuilder::CreateRect("Spill", c, Vector2(10.0f, 10.0f));
    for (int i = 0; i < kSpillCoins; ++i)
        Picture(spill->transform(), ("Coin" + std::to_string(i)).c_str(), SF::Coin(), Vector2(90.0f, 90.0f),
                Vector2(40.0f, 200.0f), Color(1, 1, 1, 0));
    // An empty marker at the cup's opening, giving the screen a transform to aim at without
    // depending on any of the pictures.
    eng::RectTransform* mouth =
        eng::UIBuilder::CreateRect("CupCenter", c, Vector2(10.0f, 10.0f), Vector2(0.0f, 200.0f));
    screen->cupCenter = mouth->transform();
    // Attached to the cup's own object because the clip paths are relative to it.
    screen->cupAnimator = eng::AttachAnimator(cup->gameObject(), CupController());
}

// Stacks the double button above the collect button. Their heights and the spacing add up to 220 +
// 40 + 190 = 450, which fits the 470 of the holder. The layout group places them, so the zero
// positions passed in do not matter.
void CollectButtons(GameOverScreen* screen, eng::Transform* parent) {
    eng::RectTransform* holder =
        eng::UIBuilder::CreateRect("CollectButtons", parent, Vector2(820.0f, 470.0f), Vector2(0.0f, -650.0f));
    auto* column = holder->gameObject()->AddComponent<eng::VerticalLayoutGroup>();
    column->spacing = 40.0f;
    column->childAlignment = eng::TextAnchor::LowerCenter;  // the collect stays put when the double comes in
    screen->collectButtons = column;

    // Both click handlers capture this reference rather than the raw pointer, so a press after the
    // screen is destroyed is ignored.
    eng::Ref<GameOverScreen> self(screen);
    eng::Button* twice = ui::BigButton(holder->transform(), "DoubleButton", SF::ButtonColor::Orange,
                                       Vector2(780.0f, 220.0f), Vector2(0.0f), "GET 100", 96.0f, nullptr);
    // Relies on BigButton naming its text child "Label"; the result is used unchecked, so a
    // renamed child would crash here.
    screen->doubleText = twice->transform()->Find("Label")->GetComponent<eng::Text>();
    // Moves the text 40 units left to make room for the coin picture at x 270.
    eng::RectTransform* label = screen->doubleText->rectTransform();
    label->SetAnchoredPosition(Vector2(-40.0f, 8.0f));
    screen->doubleCoinIcon =
        ui::Picture(twice->transform(), "Coin", SF::Coin(), Vector2(120.0f, 120.0f), Vector2(270.0f, 8.0f));
    eng::Image* shine = ui::Picture(twice->transform(), "Shine", SF::SoftCircle(), Vector2(300.0f, 200.0f),
                                    Vector2(-250.0f, 30.0f), Color(1, 1, 1, 0.35f));
    // The highlight crosses from -300 to 300 in 1.2 seconds and waits there until 2.0, which
    // leaves a pause between sweeps. The height needs its own track, held at 30, because the clip
    // sets both coordinates.
    eng::AnimationClip sweep("Sweep", true);
    sweep.AnchoredPosition(AnimationCurve({{0, -300.0f}, {1.2f, 300.0f}, {2.0f, 300.0f}}),
                           AnimationCurve::Linear(0, 30, 1, 30));
    eng::AttachAnimator(shine->gameObject(), Looping("Shine", std::move(sweep)));
    // Both fields refer to the same object, so switching either one off hides the shine for both.
    screen->doubleShine = shine->gameObject();
    screen->doubleButtonShine = shine->gameObject();
    screen->doubleButton = twice;
    eng::AttachAnimator(twice->gameObject(), eng::AnimatorPresets::Pop(0.35f, 1.12f));
    twice->onClick.AddListener([self] {
        if (self) self->CollectDoubleScoreButton();
    });
    // The button's own transform serves as the starting point for the doubled coins, as the
    // collect button's does for the plain ones.
    screen->doubleCoinStart = twice->transform();

    eng::Button* collect = ui::BigButton(holder->transform(), "CollectButton", SF::ButtonColor::Green,
                                         Vector2(640.0f, 190.0f), Vector2(0.0f), "COLLECT", 92.0f, nullptr);
    collect->onClick.AddListener([self] {
        if (self) self->CollectScoreButton();
    });
    screen->pointsButton = collect;
    screen->coinStart = collect->transform();
}
}  // namespace

// Fills in a GameOverScreen that already exists, and does nothing when given null. Call it once
// per screen, since each call would add another full set of children.
void BuildGameOverScreen(GameOverScreen* screen, eng::Transform* canvas) {
    using namespace content::ui;
    if (!screen) return;
    eng::GameObject* root = screen->gameObject();
    FillCanvas(root, canvas);
    // Works on a copy of the preset, so the name and the two extra flags added below stay with
    // this screen. "Contents" must match the rect created further down, which is the part the open
    // and close clips move.
    auto ctl =
        std::make_shared<eng::AnimatorController>(*eng::AnimatorPresets::ScreenOpenClose(0.3f, 0.2f, "Contents"));
    ctl->name = "GameOver";
    ctl->AddBool("Instant").AddBool("FirstPlace");
    eng::AttachAnimator(root, ctl);

    eng::Transform* s = screen->transform();
    // A sibling of Contents, not a child, so the dimming does not move with it. The zero size is
    // replaced by Stretch.
    eng::Image* backdrop =
        Picture(s, "Backdrop", SF::White(), Vector2(0.0f), Vector2(0.0f), Color(0.02f, 0.1f, 0.3f, 0.6f));
    backdrop->rectTransform()->Stretch();

    eng::RectTransform* contents = eng::UIBuilder::CreateRect("Contents", s, Vector2(1080.0f, 1920.0f));
    screen->contents = contents;
    eng::Transform* c = contents->transform();

    // A win: confetti, the crown and the title.
    eng::GameObject* win = Holder(c, "FirstPlaceHolder");
    Confetti(win->transform());
    eng::Image* crown = Picture(win->transform(), "Crown", SF::Crown(), Vector2(300.0f, 300.0f), Vector2(0.0f, 640.0f));
    // Lifts the crown from 640 to 670 and back while it rocks 4 degrees each way. The track starts
    // at the height the picture was placed at, so a new position has to be changed in both.
    eng::AnimationClip bob("Bob", true);
    bob.AnchoredPosition(AnimationCurve::Linear(0, 0, 1, 0),
                         AnimationCurve({{0, 640.0f}, {0.8f, 670.0f}, {1.6f, 640.0f}}))
        .RotationZ(AnimationCurve({{0, -4.0f}, {0.8f, 4.0f}, {1.6f, -4.0f}}));
    eng::AttachAnimator(crown->gameObject(), Looping("Crown", std::move(bob)));
    Label(win->transform(), "Title", "YOU WON!", 190.0f, Vector2(1040.0f, 230.0f), Vector2(0.0f, 420.0f), Vector2(0.5f),
          eng::TextAnchor::MiddleCenter, kGold);
    Label(win->transform(), "Subtitle", "NEXT STAGE UNLOCKED", 66.0f, Vector2(1000.0f, 100.0f), Vector2(0.0f, 290.0f));
    screen->firstPlaceHolder = win;

    // Finished, not first: the place and one line of advice.
    eng::GameObject* lost = Holder(c, "PlaceHolder");
    screen->distanceText = Label(lost->transform(), "Place", "2nd", 240.0f, Vector2(700.0f, 280.0f),
                                 Vector2(0.0f, 580.0f), Vector2(0.5f), eng::TextAnchor::MiddleCenter, kGold);
    Label(lost->transform(), "PlaceCaption", "PLACE", 90.0f, Vector2(700.0f, 120.0f), Vector2(0.0f, 420.0f));
    // This line and the next share one spot, so only one of them can be read at a time.
    screen->simplePlaceDescWinToAdvance =
        Label(lost->transform(), "WinToAdvance", "WIN THE RACE TO REACH THE NEXT STAGE", 52.0f, Vector2(1040.0f, 90.0f),
              Vector2(0.0f, 300.0f), Vector2(0.5f), eng::TextAnchor::MiddleCenter, kSky);
    screen->simplePlaceDescMoreFlips =
        Label(lost->transform(), "MoreFlips", "FLIP MORE IN THE AIR FOR BOOSTS AND COINS", 52.0f,
              Vector2(1040.0f, 90.0f), Vector2(0.0f, 300.0f), Vector2(0.5f), eng::TextAnchor::MiddleCenter, kSky);
    screen->placeHolder = lost;

    // A crash: what happened and how to avoid it.
    eng::GameObject* crashed = Holder(c, "CrashedHolder");
    Label(crashed->transform(), "Title", "CRASHED!", 200.0f, Vector2(1040.0f, 240.0f), Vector2(0.0f, 520.0f),
          Vector2(0.5f), eng::TextAnchor::MiddleCenter, kCoral);
    // The three crash explanations lie on the same spot. This one stays on as the default, and the
    // other two are switched off below until the screen picks them.
    screen->dragCrashDesc =
        Label(crashed->transform(), "DragCrash", "STEER AROUND ROCKS AND SHORES", 52.0f, Vector2(1040.0f, 90.0f),
              Vector2(0.0f, 360.0f), Vector2(0.5f), eng::TextAnchor::MiddleCenter, kSky);
    screen->releaseCrashDesc =
        Label(crashed->transform(), "ReleaseCrash", "LET GO IN THE AIR TO LAND UPRIGHT", 52.0f, Vector2(1040.0f, 90.0f),
              Vector2(0.0f, 360.0f), Vector2(0.5f), eng::TextAnchor::MiddleCenter, kSky);
    screen->avoidCrashDesc =
        Label(crashed->transform(), "AvoidCrash", "DODGE THE BUOYS AND BARRELS", 52.0f, Vector2(1040.0f, 90.0f),
              Vector2(0.0f, 360.0f), Vector2(0.5f), eng::TextAnchor::MiddleCenter, kSky);
    screen->releaseCrashDesc->gameObject()->SetActive(false);
    screen->avoidCrashDesc->gameObject()->SetActive(false);
    screen->crashedHolder = crashed;

    eng::GameObject* tutorial = Holder(c, "TutorialHolder");
    Label(tutorial->transform(), "Title", "WELL DONE!", 180.0f, Vector2(1040.0f, 230.0f), Vector2(0.0f, 520.0f),
          Vector2(0.5f), eng::TextAnchor::MiddleCenter, kGold);
    Label(tutorial->transform(), "Subtitle", "YOU ARE READY TO RACE", 66.0f, Vector2(1000.0f, 100.0f),
          Vector2(0.0f, 390.0f));
    screen->tutorialHolder = tutorial;

    // Added to Contents after the holders, so the cup is drawn over them and stays when a holder
    // is hidden.
    Cup(screen, c);
    Picture(c, "ScoreCoin", SF::Coin(), Vector2(130.0f, 130.0f), Vector2(-190.0f, -330.0f));
    screen->totalScoreText = Label(c, "TotalScore", "0", 140.0f, Vector2(520.0f, 170.0f), Vector2(140.0f, -330.0f),
                                   Vector2(0.5f), eng::TextAnchor::MiddleLeft, eng::color::white);
    CollectButtons(screen, c);

    // Refers to the count label alone, so hiding it does not affect the coin picture beside it.
    screen->earningsHolder = screen->totalScoreText->gameObject();
}

}  // namespace content
