/*
 * Turns SDL keyboard, mouse, touch and game controller events into input state that holds still
 * between polls. The window passes its events to OnEvent, which updates live state: a Level for
 * each key, mouse button and joystick button, plus a list of fingers. Poll then copies that state
 * into a snapshot, and Key, MouseButton and GetTouch answer from the snapshot, so Poll has to run
 * before new input shows up there. Stick axes and the pointer position bypass the snapshot and are
 * read live. Screen positions are in drawable pixels with y growing upwards.
 */
#include "engine/platform/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"

namespace eng {

namespace {

// Letters, digits and function keys are mapped by offset, so each of these runs must stay
// consecutive in KeyCode: SDLK_c is two past SDLK_a and becomes KeyCode::A + 2. Keys with no
// mapping give None, which OnEvent drops.
KeyCode fromSdlKey(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
    switch (sym) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;  // the phone's back button arrives as AC_BACK
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        default: return KeyCode::None;
    }
}

// Controller buttons in the usual joystick numbering: A 0, B 1, X 2, Y 3, shoulders 4 and 5,
// back 6, start 7, stick clicks 8 and 9, then guide, the d-pad, misc and the paddles.
int joystickNumber(int sdlButton) {
    // These numbers are also relied on elsewhere: Axis reads the d-pad as 11 to 14, and controller
    // removal releases 0 to 19. Buttons outside the table give -1, which OnEvent ignores.
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return 0;
        case SDL_CONTROLLER_BUTTON_B: return 1;
        case SDL_CONTROLLER_BUTTON_X: return 2;
        case SDL_CONTROLLER_BUTTON_Y: return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
        case SDL_CONTROLLER_BUTTON_BACK: return 6;
        case SDL_CONTROLLER_BUTTON_START: return 7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 9;
        case SDL_CONTROLLER_BUTTON_GUIDE: return 10;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return 11;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 12;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 13;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 14;
        case SDL_CONTROLLER_BUTTON_MISC1: return 15;
        case SDL_CONTROLLER_BUTTON_PADDLE1: return 16;
        case SDL_CONTROLLER_BUTTON_PADDLE2: return 17;
        case SDL_CONTROLLER_BUTTON_PADDLE3: return 18;
        case SDL_CONTROLLER_BUTTON_PADDLE4: return 19;
        default: return -1;
    }
}

size_t idx(KeyCode k) { return static_cast<size_t>(k); }

}  // namespace

SdlInput::SdlInput(std::shared_ptr<SdlWindow> window) : window_(std::move(window)) {
    // SDL returns 0 on success. A failure is only logged, and keyboard, mouse and touch go on
    // working without controllers.
    controllerSubsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!controllerSubsystem_) Log::Info(std::string("Input: no game controller support: ") + SDL_GetError());
    if (window_) listenerId_ = window_->AddListener([this](const SDL_Event& e) { OnEvent(e); });
    OpenFirstController();
}

SdlInput::~SdlInput() {
    // The listener captures this, so it is removed before anything else is torn down. The
    // controller is closed while its subsystem is still up, and the subsystem is only quit if the
    // constructor managed to start it.
    if (window_) window_->RemoveListener(listenerId_);
    if (controller_) SDL_GameControllerClose(controller_);
    if (controllerSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::OpenFirstController() {
    // Does nothing while a controller is held, so it can be called for every added device; extra
    // controllers are ignored until the current one is removed.
    if (!controllerSubsystem_ || controller_) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        controller_ = SDL_GameControllerOpen(i);
        if (controller_) {
            // The loop index is only a position in the current device list. Button and removal
            // events carry the instance id instead, so that is what gets stored for comparison.
            controllerInstance_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
            const char* name = SDL_GameControllerName(controller_);
            Log::Info(std::string("Input: game controller ") + (name ? name : "(unnamed)"));
            return;
        }
    }
}

void SdlInput::Press(Level& level, bool down) {
    // Only a change from up to down counts as a press, so the repeated key-downs SDL sends for a
    // held key do not set the flag again.
    if (down && !level.down) level.pressedSincePoll = true;
    level.down = down;
}

void SdlInput::Latch(Level& level) {
    // A key tapped and released between two polls has down false but pressedSincePoll true, so it
    // is reported as held for exactly one poll instead of being lost.
    level.reported = level.down || level.pressedSincePoll;
    level.pressedSincePoll = false;
}

Vector2 SdlInput::ToScreen(float x, float y) const {
    if (!window_) return Vector2(x, y);
    // Mouse events come in window units, which can differ from drawable pixels on high-density
    // displays. In an 800x600 window with a 1600x1200 drawable, (100, 50) becomes (200, 1100). The
    // lower bound of 1 avoids dividing by zero.
    float ww = static_cast<float>(std::max(1, window_->width()));
    float wh = static_cast<float>(std::max(1, window_->height()));
    float sx = static_cast<float>(window_->drawableWidth()) / ww;
    float sy = static_cast<float>(window_->drawableHeight()) / wh;
    return Vector2(x * sx, (wh - y) * sy);
}

Vector2 SdlInput::FingerToScreen(float nx, float ny) const {
    float dw = window_ ? static_cast<float>(window_->drawableWidth()) : 1.0f;
    float dh = window_ ? static_cast<float>(window_->drawableHeight()) : 1.0f;
    // SDL gives touch positions as fractions of the window from the top left, so on a 1600x1200
    // drawable (0.25, 0.25) becomes (400, 900).
    return Vector2(std::clamp(nx, 0.0f, 1.0f) * dw, (1.0f - std::clamp(ny, 0.0f, 1.0f)) * dh);
}

void SdlInput::OnEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyCode k = fromSdlKey(e.key.keysym.sym);
            if (k != KeyCode::None) Press(keys_[idx(k)], e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events out of touches. They are skipped because the finger
            // events below already cover them.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mousePosition_ = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // While any finger is in the list, the first one drives the pointer and the mouse only
            // updates its own position.
            if (fingers_.empty()) pointer_ = mousePosition_;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // SDL numbers the middle button before the right one; here left is 0, right 1 and
            // middle 2. Other buttons give -1 and still move the pointer but press nothing.
            int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
            mousePosition_ = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (fingers_.empty()) pointer_ = mousePosition_;
            if (b >= 0) Press(mouse_[static_cast<size_t>(b)], e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_FINGERDOWN: {
            // The lowest finger number not in use, like a phone's touch ids.
            int n = 0;
            while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.fingerId == n; })) ++n;
            Finger f;
            // SDL's id serves to match later motion and up events, while the small number is the
            // one reported in Touch.
            f.id = static_cast<long long>(e.tfinger.fingerId);
            f.fingerId = n;
            f.position = f.positionAtPoll = FingerToScreen(e.tfinger.x, e.tfinger.y);
            fingers_.push_back(f);
            if (fingers_.size() == 1) pointer_ = f.position;
            Press(primaryTouch_, true);
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) {
                // A lifted finger stays in the list until Poll has reported its end. Skipping it
                // here lets a new touch with the same SDL id find its own entry.
                return f.id == static_cast<long long>(e.tfinger.fingerId) && !f.ended;
            });
            if (it == fingers_.end()) break;
            it->position = FingerToScreen(e.tfinger.x, e.tfinger.y);
            if (it == fingers_.begin()) pointer_ = it->position;
            if (e.type == SDL_FINGERUP) {
                it->ended = true;
                // The primary touch stays pressed until the last finger lifts, whichever finger
                // started it.
                bool anyDown = std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.ended; });
                if (!anyDown) Press(primaryTouch_, false);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: OpenFirstController(); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (controller_ && e.cdevice.which == controllerInstance_) {
                SDL_GameControllerClose(controller_);
                controller_ = nullptr;
                controllerInstance_ = -1;
                // No button-up will arrive from a removed controller, so all 20 joystick buttons
                // are released here; otherwise a held one would stay down.
                for (int n = 0; n < 20; ++n) Press(keys_[idx(JoystickButton(n))], false);
                OpenFirstController();
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (!controller_ || e.cbutton.which != controllerInstance_) break;
            int n = joystickNumber(e.cbutton.button);
            if (n >= 0) Press(keys_[idx(JoystickButton(n))], e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            // Keys released while another window has the focus never send their key-up.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Only down is cleared, so a press made since the last poll is still reported
                // once. The keys include the joystick buttons, which are released too.
                for (auto& k : keys_) k.down = false;
                for (auto& m : mouse_) m.down = false;
            }
            break;
        default: break;
    }
}

void SdlInput::Poll(const InputPollContext&) {
    // Pumping comes before latching so that events delivered now count in this poll.
    if (window_) window_->PumpEvents();
    for (auto& k : keys_) Latch(k);
    for (auto& m : mouse_) Latch(m);
    Latch(primaryTouch_);

    touches_.clear();
    for (Finger& f : fingers_) {
        Touch t;
        t.fingerId = f.fingerId;
        t.position = f.position;
        // Began is tested before ended, so a finger that touched and lifted between two polls
        // reports Began now and Ended on the next poll.
        if (f.began) {
            t.phase = TouchPhase::Began;
            f.began = false;
        } else if (f.ended) {
            t.phase = TouchPhase::Ended;
            t.deltaPosition = f.position - f.positionAtPoll;
            f.endReported = true;
        } else {
            t.deltaPosition = f.position - f.positionAtPoll;
            t.phase =
                (t.deltaPosition.x != 0.0f || t.deltaPosition.y != 0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        f.positionAtPoll = f.position;
        touches_.push_back(t);
    }
    // Fingers are dropped only after their Ended touch is in the snapshot, which also frees their
    // number for the next finger.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.endReported; }),
                   fingers_.end());
}

bool SdlInput::MouseButton(int button) const {
    if (button < 0 || button > 2) return false;
    bool held = mouse_[static_cast<size_t>(button)].reported;
    // Touch counts as the left button, so code that only asks for button 0 also works with
    // fingers.
    if (button == 0) held = held || primaryTouch_.reported;
    return held;
}

Vector2 SdlInput::PointerPosition() const { return pointer_; }

Touch SdlInput::GetTouch(int index) const {
    if (index < 0 || index >= static_cast<int>(touches_.size())) return Touch{};
    return touches_[static_cast<size_t>(index)];
}

bool SdlInput::Key(KeyCode key) const {
    int k = static_cast<int>(key);
    if (k <= 0 || k >= kKeyCodeCount) return false;
    return keys_[static_cast<size_t>(k)].reported;
}

float SdlInput::StickAxis(int sdlAxis) const {
    if (!controller_) return 0.0f;
    float v = static_cast<float>(SDL_GameControllerGetAxis(controller_, static_cast<SDL_GameControllerAxis>(sdlAxis))) /
              32767.0f;
    // The raw range reaches -32768, which divided by 32767 falls just below -1.
    v = std::clamp(v, -1.0f, 1.0f);
    float a = std::fabs(v);
    if (a < kStickDeadZone) return 0.0f;
    // Rescaling makes the value start from 0 at the edge of the dead zone instead of jumping. With
    // a dead zone of 0.2, a reading of 0.6 would give 0.5, and full tilt still gives 1.
    return std::copysign((a - kStickDeadZone) / (1.0f - kStickDeadZone), v);
}

float SdlInput::Axis(std::string_view name) const {
    auto held = [&](KeyCode k) { return Key(k) ? 1.0f : 0.0f; };
    float keys = 0.0f, stick = 0.0f;
    if (name == "Horizontal") {
        // Each direction is capped at 1 before subtracting, so holding D and the right arrow gives
        // 1, and adding A brings it to 0.
        keys = std::clamp(held(KeyCode::RightArrow) + held(KeyCode::D) + held(JoystickButton(14)), 0.0f, 1.0f) -
               std::clamp(held(KeyCode::LeftArrow) + held(KeyCode::A) + held(JoystickButton(13)), 0.0f, 1.0f);
        stick = StickAxis(SDL_CONTROLLER_AXIS_LEFTX);
    } else if (name == "Vertical") {
        keys = std::clamp(held(KeyCode::UpArrow) + held(KeyCode::W) + held(JoystickButton(11)), 0.0f, 1.0f) -
               std::clamp(held(KeyCode::DownArrow) + held(KeyCode::S) + held(JoystickButton(12)), 0.0f, 1.0f);
        stick = -StickAxis(SDL_CONTROLLER_AXIS_LEFTY);  // SDL's stick y grows downwards
    } else {
        return 0.0f;
    }
    // The larger deflection wins and a tie goes to the keys: a held key at 1 beats a stick at
    // -0.6, and with no key held the stick value passes through.
    return std::fabs(stick) > std::fabs(keys) ? stick : keys;
}

}  // namespace eng
