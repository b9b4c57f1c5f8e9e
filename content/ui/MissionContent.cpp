/*
 * Builds the daily missions screen: three cards, a crown for a finished set, a countdown and two
 * buttons. Card makes one mission's panel and returns its MissionObjectUI with the fields filled,
 * and BuildMissionScreen stores the cards in the screen's list. Each card holds both an
 * in-progress and a completed group from the start, so changing state means switching objects on
 * and off, with nothing to rebuild.
 */
#include "content/ui/MissionContent.h"

#include <memory>

#include "content/ui/UiStyle.h"
#include "engine/anim/AnimatorPresets.h"
#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteFactory.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuilder.h"
#include "game/progression/MissionObjectUI.h"
#include "game/progression/MissionScreen.h"

namespace content {
namespace {
using eng::Color;
using eng::Vector2;
using SF = eng::SpriteFactory;

const Color kCardFace(0.08f, 0.24f, 0.5f, 0.92f);
const Color kBarBack(0.02f, 0.1f, 0.25f, 0.9f);
const Color kBarBefore(0.55f, 0.8f, 1.0f, 1.0f);
const Color kDone(0.45f, 0.9f, 0.4f, 1.0f);

// A bar that is revealed by fillAmount while its rect keeps its full size. It starts empty at 0;
// an amount of 0.5 on a 620 wide bar would show 310 units from the origin side.
eng::Image* Bar(eng::Transform* parent, const char* name, eng::SpritePtr sprite, Vector2 size, Color color) {
    eng::Image* img = ui::Picture(parent, name, std::move(sprite), size, Vector2(0.0f), color);
    img->type = eng::Image::Type::Filled;
    img->fillMethod = eng::Image::FillMethod::Horizontal;
    img->fillOrigin = 0;
    img->fillAmount = 0.0f;
    return img;
}

// The y value is the card's centre on the screen. Cards are 340 high and the callers place them
// 360 apart, which leaves a gap of 20.
MissionObjectUI* Card(eng::Transform* parent, const char* name, const char* level, Color levelColor, float y) {
    using namespace content::ui;
    eng::RectTransform* rt = eng::UIBuilder::CreateRect(name, parent, Vector2(960.0f, 340.0f), Vector2(0.0f, y));
    auto* card = rt->gameObject()->AddComponent<MissionObjectUI>();
    eng::Transform* c = rt->transform();
    eng::Image* face = Picture(c, "Face", SF::Panel(), Vector2(960.0f, 340.0f), Vector2(0.0f), kCardFace);
    face->type = eng::Image::Type::Sliced;
    Label(c, "Level", level, 46.0f, Vector2(400.0f, 60.0f), Vector2(-250.0f, 125.0f), Vector2(0.5f),
          eng::TextAnchor::MiddleLeft, levelColor);

    // Reward on the right: coin and amount; the coin burst starts at the coin.
    card->endButton =
        Picture(c, "EndButton", SF::Panel(), Vector2(220.0f, 300.0f), Vector2(355.0f, 0.0f), Color(1, 1, 1, 0.5f));
    card->endButton->type = eng::Image::Type::Sliced;
    card->gemIcon = Picture(c, "Coin", SF::Coin(), Vector2(110.0f, 110.0f), Vector2(355.0f, 50.0f));
    card->rewardText = Label(c, "Reward", "0", 70.0f, Vector2(210.0f, 90.0f), Vector2(355.0f, -70.0f), Vector2(0.5f),
                             eng::TextAnchor::MiddleCenter, kGold);

    // Holds only the description shown while the mission runs. It starts active and the Completed
    // group below starts inactive, so a new card shows one description, not two on top of each
    // other.
    eng::GameObject* progress = eng::UIBuilder::CreateStretched("InProgress", c)->gameObject();
    card->inProgressObjects = progress;
    card->missionDescription =
        Label(progress->transform(), "Description", "", 62.0f, Vector2(680.0f, 150.0f), Vector2(-120.0f, 35.0f),
              Vector2(0.5f), eng::TextAnchor::MiddleLeft, eng::color::white);

    // Parented to the card and not to the InProgress group, so switching that group off leaves the
    // bar visible; it has its own fillBar handle for that.
    eng::RectTransform* bar =
        eng::UIBuilder::CreateRect("FillBar", c, Vector2(640.0f, 64.0f), Vector2(-130.0f, -105.0f));
    card->fillBar = bar->gameObject();
    eng::Image* back =
        Picture(bar->transform(), "Back", SF::ProgressBarBack(), Vector2(640.0f, 64.0f), Vector2(0.0f), kBarBack);
    back->type = eng::Image::Type::Sliced;
    // Order matters here: Before is drawn over Now, so the gold shows only where there is new
    // progress. With Before at 0.4 and Now at 0.7, blue covers the first 248 units and gold the
    // stretch from 248 to 434. If both are equal, only blue is seen. Note that maximumSlider holds
    // Now and distanceSlider holds Before.
    card->maximumSlider = Bar(bar->transform(), "Now", SF::White(), Vector2(620.0f, 44.0f), kGold);
    card->distanceSlider = Bar(bar->transform(), "Before", SF::White(), Vector2(620.0f, 44.0f), kBarBefore);
    // Added after both bars so that the count stays readable on top of them.
    card->completionPercent =
        Label(bar->transform(), "Count", "0/0", 44.0f, Vector2(600.0f, 60.0f), Vector2(0.0f, 2.0f));

    eng::GameObject* done = eng::UIBuilder::CreateStretched("Completed", c)->gameObject();
    card->completedObjects = done;
    card->missionDescriptionComplete =
        Label(done->transform(), "Description", "", 54.0f, Vector2(680.0f, 110.0f), Vector2(-120.0f, 20.0f),
              Vector2(0.5f), eng::TextAnchor::MiddleLeft, Color(1, 1, 1, 0.75f));
    Label(done->transform(), "Done", "COMPLETED!", 70.0f, Vector2(680.0f, 90.0f), Vector2(-120.0f, -95.0f),
          Vector2(0.5f), eng::TextAnchor::MiddleLeft, kDone);
    done->SetActive(false);
    return card;
}

}  // namespace

void BuildMissionScreen(MissionScreen* screen, eng::Transform* canvas) {
    using namespace content::ui;
    // Without a screen there is nothing to fill, so the function returns before creating anything.
    if (!screen) return;
    eng::GameObject* root = screen->gameObject();
    FillCanvas(root, canvas);
    // Opening fades the screen in from nothing.
    eng::AttachAnimator(root, eng::AnimatorPresets::ScreenOpenClose(0.25f, 0.2f),
                        eng::Animator::UpdateMode::UnscaledTime);
    eng::Transform* s = screen->transform();
    eng::Image* backdrop =
        Picture(s, "Backdrop", SF::White(), Vector2(0.0f), Vector2(0.0f), Color(0.02f, 0.1f, 0.3f, 0.7f));
    backdrop->rectTransform()->Stretch();
    backdrop->raycastTarget = true;  // the race behind cannot be touched

    Label(s, "Title", "DAILY MISSIONS", 110.0f, Vector2(1000.0f, 160.0f), Vector2(0.0f, 640.0f), Vector2(0.5f),
          eng::TextAnchor::MiddleCenter, kGold);
    // The list order is easy, medium, hard, at indices 0 to 2, the same as from top to bottom.
    // Code that pairs missions with cards by index depends on it.
    screen->missions.push_back(Card(s, "EasyMission", "EASY", kDone, 360.0f));
    screen->missions.push_back(Card(s, "MediumMission", "MEDIUM", kGold, 0.0f));
    screen->missions.push_back(Card(s, "HardMission", "HARD", kCoral, -360.0f));

    // Every mission of the day done: a crown over the title.
    eng::RectTransform* done =
        eng::UIBuilder::CreateRect("AllComplete", s, Vector2(900.0f, 200.0f), Vector2(0.0f, 800.0f));
    Picture(done->transform(), "Crown", SF::Crown(), Vector2(150.0f, 150.0f), Vector2(0.0f, 0.0f));
    Label(done->transform(), "Left", "ALL", 70.0f, Vector2(260.0f, 100.0f), Vector2(-230.0f, 0.0f), Vector2(0.5f),
          eng::TextAnchor::MiddleCenter, kGold);
    Label(done->transform(), "Right", "DONE!", 70.0f, Vector2(260.0f, 100.0f), Vector2(230.0f, 0.0f), Vector2(0.5f),
          eng::TextAnchor::MiddleCenter, kGold);
    // Hidden until allCompleteEffect is switched on; the crown and both words are its children and
    // appear together.
    done->gameObject()->SetActive(false);
    screen->allCompleteEffect = done->gameObject();

    eng::RectTransform* timer =
        eng::UIBuilder::CreateRect("MissionTimer", s, Vector2(900.0f, 110.0f), Vector2(0.0f, -600.0f));
    // The holder carries the caption and the time, so moving or hiding it affects both.
    screen->missionTimerHolder = timer;
    Label(timer->transform(), "Caption", "NEW MISSIONS IN", 46.0f, Vector2(520.0f, 80.0f), Vector2(-170.0f, 0.0f),
          Vector2(0.5f), eng::TextAnchor::MiddleRight, kSky);
    screen->timerText = Label(timer->transform(), "Time", "00:00:00", 64.0f, Vector2(320.0f, 90.0f),
                              Vector2(260.0f, 0.0f), Vector2(0.5f), eng::TextAnchor::MiddleLeft, eng::color::white);

    eng::Ref<MissionScreen> self(screen);
    // Made with an empty caption and no handler, because the button has two captions of its own
    // and its listener is added below.
    eng::Button* close = BigButton(s, "CloseButton", SF::ButtonColor::Green, Vector2(600.0f, 180.0f),
                                   Vector2(0.0f, -780.0f), "", 88.0f, nullptr);
    screen->okCloseButtonText =
        Label(close->transform(), "Ok", "OK", 88.0f, Vector2(540.0f, 150.0f), Vector2(0.0f, 8.0f));
    // OK and NEXT lie at the same spot with the same size, so only one of them should be active at
    // a time.
    screen->nextCloseButtonText =
        Label(close->transform(), "Next", "NEXT", 88.0f, Vector2(540.0f, 150.0f), Vector2(0.0f, 8.0f));
    // The listener holds a reference that is tested on each press, not the bare screen pointer.
    close->onClick.AddListener([self] {
        if (self) self->CloseButton();
    });
    screen->closeButton = close;

    eng::Button* back = eng::UIBuilder::CreateButton("BackButton", s, SF::Button(SF::ButtonColor::Blue),
                                                     SF::Button(SF::ButtonColor::Blue, true), Vector2(150.0f, 150.0f));
    back->GetComponent<eng::RectTransform>()->SetAnchoredPosition(Vector2(-420.0f, 640.0f));
    Picture(back->transform(), "Arrow", SF::Arrow(SF::Direction::Left), Vector2(90.0f, 90.0f), Vector2(0.0f, 6.0f));
    back->onClick.AddListener([self] {
        if (self) self->BackButton();
    });
    screen->backButton = back;
}

}  // namespace content
