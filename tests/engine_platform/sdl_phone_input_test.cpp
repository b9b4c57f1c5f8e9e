// What a phone or a pad sends reaches the game as the desktop's pointer and keys: touches act
// as the mouse, the back key as Escape, the first pad's buttons and stick as the joystick.
// Events go through SDL's own queue, as the device's would.
#include "tests/engine_platform/SdlInputFixture.h"

#include <vector>

using namespace eng;

namespace {

// Each key code goes through the same press, release and short tap, so both must leave
// KeyCode::Escape in the same state after each poll.
TEST_F(SdlInputTest, PhoneBackKeyIsEscape) {
    for (SDL_Keycode sym : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        SCOPED_TRACE(SDL_GetKeyName(sym));
        push(keyEvent(sym, true));
        poll();
        EXPECT_TRUE(input->Key(KeyCode::Escape));
        push(keyEvent(sym, false));
        poll();
        EXPECT_FALSE(input->Key(KeyCode::Escape));

        // A press and release between two frames is still one press.
        push(keyEvent(sym, true));
        push(keyEvent(sym, false));
        poll();
        EXPECT_TRUE(input->Key(KeyCode::Escape));
        // Nothing is queued for this poll: it ends the one frame in which the short tap was
        // reported, and without that end the key would seem stuck.
        poll();
        EXPECT_FALSE(input->Key(KeyCode::Escape));
    }
}

TEST_F(SdlInputTest, ATouchPutsThePointerWhereTheMouseWouldBe) {
    const float w = static_cast<float>(window->width());
    const float h = static_cast<float>(window->height());
    struct Spot {
        int x, y;  // window points, origin top-left as SDL gives them
    };
    // The last spot is the full width and height, so the finger's normalised position becomes
    // exactly 1 on both axes, the far edge of the range.
    for (Spot s : {Spot{0, 0}, Spot{27, 48}, Spot{270, 480}, Spot{static_cast<int>(w), static_cast<int>(h)}}) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        SDL_Event m{};
        m.type = SDL_MOUSEBUTTONDOWN;
        m.button.button = SDL_BUTTON_LEFT;
        m.button.x = s.x;
        m.button.y = s.y;
        push(m);
        poll();
        ASSERT_TRUE(input->MouseButton(0));
        // The mouse's answer serves as the expected value for the finger, so the test needs no
        // conversion formula of its own.
        Vector2 byMouse = input->PointerPosition();
        m.type = SDL_MOUSEBUTTONUP;
        push(m);
        poll();
        // The mouse button has to be up again here, or the finger's press below could pass on the
        // strength of the mouse alone.
        ASSERT_FALSE(input->MouseButton(0));

        push(fingerEvent(SDL_FINGERDOWN, 7, static_cast<float>(s.x) / w, static_cast<float>(s.y) / h));
        poll();
        EXPECT_TRUE(input->MouseButton(0)) << "a finger holds the primary button";
        EXPECT_NEAR(input->PointerPosition().x, byMouse.x, 1e-3f);
        EXPECT_NEAR(input->PointerPosition().y, byMouse.y, 1e-3f);
        push(fingerEvent(SDL_FINGERUP, 7, static_cast<float>(s.x) / w, static_cast<float>(s.y) / h));
        poll();
        EXPECT_FALSE(input->MouseButton(0));
        poll();
        EXPECT_EQ(input->TouchCount(), 0);
    }
}

TEST_F(SdlInputTest, WithSeveralFingersTheFirstSteersAndAnyHolds) {
    // The pointer is measured in drawable pixels from the bottom, while fingers count from the
    // top: 0.25 down the window reads as 0.75 of this height.
    const float dh = static_cast<float>(window->drawableHeight());
    push(fingerEvent(SDL_FINGERDOWN, 100, 0.5f, 0.5f));
    poll();
    push(fingerEvent(SDL_FINGERDOWN, 200, 0.9f, 0.1f));
    push(fingerEvent(SDL_FINGERMOTION, 200, 0.8f, 0.1f));
    poll();
    ASSERT_EQ(input->TouchCount(), 2);
    EXPECT_FLOAT_EQ(input->PointerPosition().y, 0.5f * dh) << "a second finger does not move the pointer";
    push(fingerEvent(SDL_FINGERMOTION, 100, 0.5f, 0.25f));
    poll();
    EXPECT_FLOAT_EQ(input->PointerPosition().y, 0.75f * dh) << "the first finger drags it";

    // Lifting the first finger keeps the throttle held while another finger is down.
    push(fingerEvent(SDL_FINGERUP, 100, 0.5f, 0.25f));
    poll();
    EXPECT_TRUE(input->MouseButton(0));
    poll();
    ASSERT_EQ(input->TouchCount(), 1);
    // Finger 200 came second and got number 1, and it keeps that number after finger 100 leaves.
    // The argument of GetTouch is a place in the list, not this number.
    EXPECT_EQ(input->GetTouch(0).fingerId, 1);
    push(fingerEvent(SDL_FINGERDOWN, 300, 0.2f, 0.2f));
    poll();
    ASSERT_EQ(input->TouchCount(), 2);
    EXPECT_EQ(input->GetTouch(1).fingerId, 0) << "a new finger takes the lowest free number";
    push(fingerEvent(SDL_FINGERUP, 200, 0.8f, 0.1f));
    push(fingerEvent(SDL_FINGERUP, 300, 0.2f, 0.2f));
    poll();
    EXPECT_FALSE(input->MouseButton(0));
    poll();
    EXPECT_EQ(input->TouchCount(), 0);
}

// Owns one virtual SDL game controller. After a failed attach or open, joy stays null, which is
// what the test checks; the destructor undoes just the steps that succeeded. Copies are forbidden
// because two of them would close and detach the same device.
struct VirtualPad {
    int index = -1;
    SDL_Joystick* joy = nullptr;
    VirtualPad() {
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index >= 0 && SDL_IsGameController(index)) joy = SDL_JoystickOpen(index);
    }
    ~VirtualPad() {
        if (joy) SDL_JoystickClose(joy);
        // The index is a place among the attached devices and may shift when an earlier one goes.
        // The pad test destroys its second pad before the first, so neither index has moved by
        // now.
        if (index >= 0) SDL_JoystickDetachVirtual(index);
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
};

TEST_F(SdlInputTest, FirstPadButtonsAndHorizontalAxis) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // the hidden window never has the focus
    auto first = std::make_unique<VirtualPad>();
    if (!first->joy) SKIP_OR_FAIL_WITHOUT_DEVICE("no virtual game controller: " << SDL_GetError());
    poll();
    ASSERT_TRUE(input->hasController());

    struct Button {
        SDL_GameControllerButton pad;
        KeyCode key;
        float horizontal;
    };
    const Button buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, KeyCode::JoystickButton0, 0},
        {SDL_CONTROLLER_BUTTON_B, KeyCode::JoystickButton1, 0},
        {SDL_CONTROLLER_BUTTON_Y, KeyCode::JoystickButton3, 0},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KeyCode::JoystickButton5, 0},
        {SDL_CONTROLLER_BUTTON_START, KeyCode::JoystickButton7, 0},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::JoystickButton13, -1},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyCode::JoystickButton14, 1},
    };
    // Setting a virtual button changes just the device; SDL_JoystickUpdate turns that into an
    // event and poll hands it to the input, so the three calls must stay in this order.
    for (const Button& b : buttons) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(b.pad));
        SDL_JoystickSetVirtualButton(first->joy, b.pad, 1);
        SDL_JoystickUpdate();
        poll();
        EXPECT_TRUE(input->Key(b.key));
        EXPECT_EQ(input->Axis("Horizontal"), b.horizontal);
        SDL_JoystickSetVirtualButton(first->joy, b.pad, 0);
        SDL_JoystickUpdate();
        poll();
        EXPECT_FALSE(input->Key(b.key));
        EXPECT_EQ(input->Axis("Horizontal"), 0.0f);
    }

    // The values below fit a dead zone of 0.2: 6000 / 32768 is 0.18 and reads 0, while 16384 /
    // 32768 is 0.5 and reads (0.5 - 0.2) / (1 - 0.2) = 0.375.
    struct Stick {
        Sint16 raw;
        float horizontal;
    };
    // Outside the dead zone the stick's travel is rescaled to start at 0.
    const Stick sticks[] = {{-32768, -1}, {32767, 1},      {0, 0},           {6000, 0},
                            {-6000, 0},   {16384, 0.375f}, {-16384, -0.375f}};
    for (const Stick& s : sticks) {
        SCOPED_TRACE(s.raw);
        SDL_JoystickSetVirtualAxis(first->joy, SDL_CONTROLLER_AXIS_LEFTX, s.raw);
        SDL_JoystickUpdate();
        poll();
        EXPECT_NEAR(input->Axis("Horizontal"), s.horizontal, 1e-3f);
    }
    // Takes effect with the next SDL_JoystickUpdate. Without it the last value, -16384, would
    // still hold the axis at -0.375 and spoil the check of the second pad.
    SDL_JoystickSetVirtualAxis(first->joy, SDL_CONTROLLER_AXIS_LEFTX, 0);

    // A second pad is not the game's: only the first one drives it.
    VirtualPad second;
    ASSERT_NE(second.joy, nullptr);
    SDL_JoystickSetVirtualButton(second.joy, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(second.joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickUpdate();
    poll();
    EXPECT_FALSE(input->Key(KeyCode::JoystickButton0));
    EXPECT_EQ(input->Axis("Horizontal"), 0.0f);
}

}  // namespace
