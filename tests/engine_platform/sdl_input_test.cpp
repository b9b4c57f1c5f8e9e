/*
 * Feeds made-up SDL events to the input source and checks what the game would read after polling.
 * Most events go straight to the window's listeners, while quitting and the virtual controller go
 * through SDL itself. What the tests read changes at a poll, so they send events, poll, then look,
 * and often poll again to see a short-lived state pass. The fixture's window and SDL are shared,
 * so tests undo what they leave behind.
 */
#include "tests/engine_platform/SdlInputFixture.h"

#include "engine/core/Application.h"

using namespace eng;

namespace {

TEST_F(SdlInputTest, KeysHoldAndATapShorterThanAFrameIsSeenOnce) {
    // The key is already up again when the poll comes, yet the press must show for that one poll
    // and be gone at the next.
    key(SDLK_UP, true);
    key(SDLK_UP, false);
    poll();
    EXPECT_TRUE(input->Key(KeyCode::UpArrow));
    poll();
    EXPECT_FALSE(input->Key(KeyCode::UpArrow));

    key(SDLK_ESCAPE, true);
    poll();
    // A second poll without new events: a held key must not run out as the tap did.
    poll();
    EXPECT_TRUE(input->Key(KeyCode::Escape));
    key(SDLK_ESCAPE, false);
    poll();
    EXPECT_FALSE(input->Key(KeyCode::Escape));

    // Keys held while the window loses the focus never send a key-up: they are let go.
    key(SDLK_SPACE, true);
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    send(lost);
    // Two polls, because the first may still report the press as a short tap.
    poll();
    poll();
    EXPECT_FALSE(input->Key(KeyCode::Space));
}

TEST_F(SdlInputTest, HorizontalAxisFromArrowsAndLetters) {
    struct Case {
        std::vector<SDL_Keycode> held;
        float horizontal, vertical;
    };
    // Opposite keys cancel to 0, and two keys for the same direction still give -1, not -2.
    const Case cases[] = {
        {{}, 0, 0},
        {{SDLK_a}, -1, 0},
        {{SDLK_RIGHT}, 1, 0},
        {{SDLK_LEFT, SDLK_d}, 0, 0},
        {{SDLK_LEFT, SDLK_a}, -1, 0},
        {{SDLK_UP, SDLK_d}, 1, 1},
        {{SDLK_s}, 0, -1},
    };
    for (const Case& c : cases) {
        for (SDL_Keycode k : c.held) key(k, true);
        poll();
        EXPECT_EQ(input->Axis("Horizontal"), c.horizontal);
        EXPECT_EQ(input->Axis("Vertical"), c.vertical);
        // Let go and polled again, so the next row starts with no keys held.
        for (SDL_Keycode k : c.held) key(k, false);
        poll();
    }
    EXPECT_EQ(input->Axis("Sideways"), 0.0f);
}

TEST_F(SdlInputTest, MouseIsThePrimaryPointerInScreenPixelsFromTheBottom) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    send(e);
    poll();
    EXPECT_TRUE(input->MouseButton(0));
    EXPECT_FALSE(input->MouseButton(1));
    // Events come in window units but the pointer is in drawable pixels, which differ on
    // high-density screens. With a window 600 high and a drawable of 1200, y = 200 from the top
    // becomes (600 - 200) * 2 = 800 from the bottom.
    float sx = static_cast<float>(window->drawableWidth()) / static_cast<float>(window->width());
    float sy = static_cast<float>(window->drawableHeight()) / static_cast<float>(window->height());
    Vector2 p = input->PointerPosition();
    EXPECT_FLOAT_EQ(p.x, 100 * sx);
    EXPECT_FLOAT_EQ(p.y, static_cast<float>(window->height() - 200) * sy);
    e.type = SDL_MOUSEBUTTONUP;
    send(e);
    poll();
    EXPECT_FALSE(input->MouseButton(0));
    EXPECT_EQ(input->TouchCount(), 0);
}

TEST_F(SdlInputTest, TouchesGoThroughTheirPhasesAndDriveThePointer) {
    finger(SDL_FINGERDOWN, 11, 0.5f, 0.25f);
    poll();
    ASSERT_EQ(input->TouchCount(), 1);
    Touch t = input->GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    // SDL's finger 11 is reported as 0 and finger 12 below as 1: ids are small numbers, not SDL's
    // own.
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_FLOAT_EQ(t.position.x, 0.5f * static_cast<float>(window->drawableWidth()));
    // SDL gives finger positions as fractions from the top, so 0.25 down is 0.75 up.
    EXPECT_FLOAT_EQ(t.position.y, 0.75f * static_cast<float>(window->drawableHeight()));
    EXPECT_TRUE(input->MouseButton(0));
    EXPECT_EQ(input->PointerPosition(), t.position);

    poll();
    EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Stationary);
    finger(SDL_FINGERDOWN, 12, 0.1f, 0.1f);
    finger(SDL_FINGERMOTION, 11, 0.6f, 0.25f);
    poll();
    ASSERT_EQ(input->TouchCount(), 2);
    EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_GT(input->GetTouch(0).deltaPosition.x, 0.0f);
    EXPECT_EQ(input->GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(input->GetTouch(1).fingerId, 1);

    finger(SDL_FINGERUP, 11, 0.6f, 0.25f);
    finger(SDL_FINGERUP, 12, 0.1f, 0.1f);
    poll();
    // A lifted finger is still listed for one poll as Ended, though the pointer's button is
    // already up.
    EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(input->MouseButton(0));
    poll();
    EXPECT_EQ(input->TouchCount(), 0);

    // A tap between two polls: seen as began (and held) once, then ended.
    finger(SDL_FINGERDOWN, 13, 0.2f, 0.2f);
    // The lift arrives before Began has been reported, so it has to wait a poll: Began, then
    // Ended, then no touch.
    finger(SDL_FINGERUP, 13, 0.2f, 0.2f);
    poll();
    ASSERT_EQ(input->TouchCount(), 1);
    EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(input->MouseButton(0));
    poll();
    ASSERT_EQ(input->TouchCount(), 1);
    EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(input->MouseButton(0));
    poll();
    EXPECT_EQ(input->TouchCount(), 0);
    EXPECT_EQ(input->GetTouch(5).phase, TouchPhase::Canceled) << "out of range: a default touch";
}

TEST_F(SdlInputTest, ClosingTheWindowAsksTheGameToQuit) {
    // The request is static state of Application, so it is cleared first to start from a known
    // value and again at the end for later tests.
    Application::ClearQuitRequest();
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    poll();
    EXPECT_TRUE(Application::quitRequested());
    Application::ClearQuitRequest();
}

TEST_F(SdlInputTest, FirstGameControllerButtonsAndStick) {
    // The hidden test window never has the focus; SDL drops pad input without it otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0 || !SDL_IsGameController(index)) {
        // A device that attached but is not seen as a controller must be detached before skipping,
        // or it would stay for later tests.
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        SKIP_OR_FAIL_WITHOUT_DEVICE("no virtual game controller here");
    }
    // The test needs its own handle to set the virtual buttons and axes.
    SDL_Joystick* joy = SDL_JoystickOpen(index);
    ASSERT_NE(joy, nullptr);
    poll();  // the controller arrives
    EXPECT_TRUE(input->hasController());
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    // Makes SDL take up the virtual values and queue their events before the poll.
    SDL_JoystickUpdate();
    poll();
    EXPECT_TRUE(input->Key(KeyCode::JoystickButton0));
    EXPECT_FLOAT_EQ(input->Axis("Horizontal"), -1.0f);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
    // 3000 of 32767 is about 0.09 of full tilt; it must read as exactly 0, not as a small drift.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
    SDL_JoystickUpdate();
    poll();
    EXPECT_FALSE(input->Key(KeyCode::JoystickButton0));
    EXPECT_EQ(input->Axis("Horizontal"), 0.0f);
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(index);
    // The removal also arrives as an event, so the controller is gone after this poll.
    poll();
    EXPECT_FALSE(input->hasController());
}

}  // namespace
