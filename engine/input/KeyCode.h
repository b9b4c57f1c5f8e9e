/*
 * Defines the key codes from a single macro list, which the enum here expands into enumerators and
 * KeyCode.cpp expands into the name table. A key's place in the list is its value, counting up
 * from None at 0, and input sources use that value as a bit position in their key sets. A key
 * added to the list therefore reaches the enum, the count and the names together, but shifts the
 * value of those after it. The joystick buttons must stay in one ascending run, because
 * JoystickButton adds its argument to the first.
 */
#pragma once
#include <string_view>

namespace eng {

// Keys and the first joystick's buttons, by position-independent name.
#define ENG_KEY_CODES(X)                                                                                               \
    X(None)                                                                                                            \
    X(Backspace)                                                                                                       \
    X(Tab) X(Return) X(Escape) X(Space) X(Delete) X(UpArrow) X(DownArrow) X(LeftArrow) X(RightArrow) X(Alpha0)         \
        X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8) X(Alpha9) X(A) X(B) X(C) X(D)  \
            X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R) X(S) X(T) X(U) X(V) X(W) X(X) X(Y)   \
                X(Z) X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12) X(LeftShift)           \
                    X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt) X(JoystickButton0)             \
                        X(JoystickButton1) X(JoystickButton2) X(JoystickButton3) X(JoystickButton4) X(JoystickButton5) \
                            X(JoystickButton6) X(JoystickButton7) X(JoystickButton8) X(JoystickButton9)                \
                                X(JoystickButton10) X(JoystickButton11) X(JoystickButton12) X(JoystickButton13)        \
                                    X(JoystickButton14) X(JoystickButton15) X(JoystickButton16) X(JoystickButton17)    \
                                        X(JoystickButton18) X(JoystickButton19)

enum class KeyCode : int {
#define ENG_KEY_ENUM(name) name,
    ENG_KEY_CODES(ENG_KEY_ENUM)
#undef ENG_KEY_ENUM
        Count
};

// Counts None as well, so usable keys run from 1 to kKeyCodeCount - 1.
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// JoystickButton0 + n for n in 0..19; None outside that range.
KeyCode JoystickButton(int n);
// "UpArrow", "JoystickButton3", ...; "None" for an unknown value.
const char* KeyCodeName(KeyCode key);
// Exact, case-sensitive name as written by KeyCodeName; None when unknown.
KeyCode KeyCodeFromName(std::string_view name);

}  // namespace eng
