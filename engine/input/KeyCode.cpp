/*
 * Maps key codes to names and back through one table generated from the header's key list, so
 * index i holds the name of code i.
 */
#include "engine/input/KeyCode.h"

#include <cstddef>

namespace eng {

namespace {
constexpr const char* kKeyNames[] = {
#define ENG_KEY_NAME(name) #name,
    ENG_KEY_CODES(ENG_KEY_NAME)
#undef ENG_KEY_NAME
};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(kKeyCodeCount));
}  // namespace

KeyCode JoystickButton(int n) {
    // The list keeps the twenty joystick buttons consecutive, so n = 3 lands on JoystickButton3.
    if (n < 0 || n > 19) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + n);
}

const char* KeyCodeName(KeyCode key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCodeCount ? kKeyNames[i] : "None";
}

KeyCode KeyCodeFromName(std::string_view name) {
    for (int i = 0; i < kKeyCodeCount; ++i)
        if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

}  // namespace eng
