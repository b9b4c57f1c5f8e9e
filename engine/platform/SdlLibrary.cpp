// SDL2 is mapped on the first call of any of its functions, which only a window, a GL context
// or an input device makes: a headless run never loads it nor the ~50 libraries it pulls in.
// Each function here has the header's own prototype and forwards to the library's.
#ifdef BOAT_LOAD_MEDIA_ON_NEED
#include <SDL.h>

#include "engine/core/LazyLibrary.h"

// Every SDL function the engine, the game and the tests call, with its return type, parameters
// and arguments. SDL_InitSubSystem and SDL_GetError, the two whose answers tell of a missing
// library, are written out at the end.
#define BOAT_SDL_FUNCTIONS(X)                                                                                      \
    X(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),                \
      (title, x, y, w, h, flags))                                                                                  \
    X(void, SDL_DestroyWindow, (SDL_Window * window), (window))                                                    \
    X(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))                                        \
    X(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))                                              \
    X(int, SDL_GL_GetAttribute, (SDL_GLattr attr, int* value), (attr, value))                                      \
    X(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))                         \
    X(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context))                    \
    X(void, SDL_GL_ResetAttributes, (void), ())                                                                    \
    X(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))                                       \
    X(int, SDL_GL_SetSwapInterval, (int interval), (interval))                                                     \
    X(void, SDL_GL_SwapWindow, (SDL_Window * window), (window))                                                    \
    X(void, SDL_GameControllerClose, (SDL_GameController * c), (c))                                                \
    X(Sint16, SDL_GameControllerGetAxis, (SDL_GameController * c, SDL_GameControllerAxis axis), (c, axis))         \
    X(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * c), (c))                                 \
    X(const char*, SDL_GameControllerGetStringForButton, (SDL_GameControllerButton button), (button))              \
    X(const char*, SDL_GameControllerName, (SDL_GameController * c), (c))                                          \
    X(SDL_GameController*, SDL_GameControllerOpen, (int index), (index))                                           \
    X(int, SDL_GetDisplayBounds, (int display, SDL_Rect* rect), (display, rect))                                   \
    X(const char*, SDL_GetKeyName, (SDL_Keycode key), (key))                                                       \
    X(SDL_Scancode, SDL_GetScancodeFromKey, (SDL_Keycode key), (key))                                              \
    X(int, SDL_GetWindowBordersSize, (SDL_Window * window, int* top, int* left, int* bottom, int* right),          \
      (window, top, left, bottom, right))                                                                          \
    X(int, SDL_GetWindowDisplayIndex, (SDL_Window * window), (window))                                             \
    X(Uint32, SDL_GetWindowID, (SDL_Window * window), (window))                                                    \
    X(void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y))                          \
    X(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))                              \
    X(SDL_bool, SDL_IsGameController, (int index), (index))                                                        \
    X(int, SDL_JoystickAttachVirtual, (SDL_JoystickType type, int axes, int buttons, int hats),                    \
      (type, axes, buttons, hats))                                                                                 \
    X(void, SDL_JoystickClose, (SDL_Joystick * joystick), (joystick))                                              \
    X(int, SDL_JoystickDetachVirtual, (int index), (index))                                                        \
    X(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick))                               \
    X(SDL_Joystick*, SDL_JoystickOpen, (int index), (index))                                                       \
    X(int, SDL_JoystickSetVirtualAxis, (SDL_Joystick * joystick, int axis, Sint16 value), (joystick, axis, value)) \
    X(int, SDL_JoystickSetVirtualButton, (SDL_Joystick * joystick, int button, Uint8 value),                       \
      (joystick, button, value))                                                                                   \
    X(void, SDL_JoystickUpdate, (void), ())                                                                        \
    X(int, SDL_NumJoysticks, (void), ())                                                                           \
    X(int, SDL_PollEvent, (SDL_Event * event), (event))                                                            \
    X(int, SDL_PushEvent, (SDL_Event * event), (event))                                                            \
    X(void, SDL_QuitSubSystem, (Uint32 flags), (flags))                                                            \
    X(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))                                 \
    X(void, SDL_SetWindowBordered, (SDL_Window * window, SDL_bool bordered), (window, bordered))                   \
    X(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))                          \
    X(void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y))                            \
    X(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))

namespace {

// The enumerators are positions in kSdlNames. Both come from the same list, so an entry added to
// BOAT_SDL_FUNCTIONS gets its index, its name and its forwarder together. SDL_CreateWindow stands
// first in the list, so k_SDL_CreateWindow is 0 and kSdlNames[0] is "SDL_CreateWindow". The enum
// is unscoped over size_t, so a value serves as an index or a count without a cast.
enum SdlFunction : size_t {
// Uses the name alone and drops the rest of the entry. The parentheses that the list puts around
// parameters and arguments keep their commas from splitting them into further macro arguments.
#define BOAT_SDL_INDEX(ret, name, params, args) k_##name,
    BOAT_SDL_FUNCTIONS(BOAT_SDL_INDEX)
#undef BOAT_SDL_INDEX
        k_SDL_InitSubSystem,
    // The two functions written by hand follow the list in the same order here and in kSdlNames,
    // because nothing generates their pairing.
    k_SDL_GetError,
    // Stays last: its value is then the number of functions above it, and an enumerator placed
    // after it would lie outside the table.
    kSdlFunctionCount
};

// The array has no written size, so its length comes from the names alone. With kSdlFunctionCount
// as its size, a forgotten name would become a null pointer at the end and the check below could
// not notice it.
constexpr const char* kSdlNames[] = {
#define BOAT_SDL_NAME(ret, name, params, args) #name,
    BOAT_SDL_FUNCTIONS(BOAT_SDL_NAME)
#undef BOAT_SDL_NAME
        "SDL_InitSubSystem",
    "SDL_GetError",
};
// Compares lengths, not order. Swapping the last two names in the table alone would still compile,
// and SDL_InitSubSystem would then call SDL_GetError through the wrong function type.
static_assert(sizeof(kSdlNames) / sizeof(kSdlNames[0]) == kSdlFunctionCount);

// The static is built when a forwarder first asks for a symbol, and the language has this happen
// once even if two threads arrive together. Later calls share the same object.
const eng::LazyLibrary& Sdl() {
    static const eng::LazyLibrary library("SDL2", "libSDL2-2.0.so.0", kSdlNames, kSdlFunctionCount);
    return library;
}

}  // namespace

// Apart from SDL_SetHint (a hint for a library that is missing is simply dropped), these are
// only called once SDL_InitSubSystem has succeeded; without the library they do nothing and
// answer zero.
#define BOAT_SDL_FORWARD(ret, name, params, args)                              \
    extern "C" ret SDLCALL name params {                                       \
        auto real = reinterpret_cast<decltype(&name)>(Sdl().symbol(k_##name)); \
        return real ? real args : eng::NothingFrom(&name);                     \
    }
// Defines one function per entry. For SDL_GetWindowID it looks up k_SDL_GetWindowID, casts the
// address to the type SDL.h declares and calls it with (window); the arguments keep their
// parentheses in the list, so "real args" is already a complete call. Both arms of the ?: must
// agree in type, also for void functions, which is why NothingFrom is given the function's
// address. SDL.h declares the same C functions, so an entry with a wrong return type or parameter
// does not compile.
BOAT_SDL_FUNCTIONS(BOAT_SDL_FORWARD)
#undef BOAT_SDL_FORWARD

extern "C" int SDLCALL SDL_InitSubSystem(Uint32 flags) {
    // Kept out of the list because the answer without a symbol must differ: zero means success
    // here, and SdlWindow::Create would go on to open a window. With -1 its "!= 0" test takes the
    // failure path.
    auto real = reinterpret_cast<decltype(&SDL_InitSubSystem)>(Sdl().symbol(k_SDL_InitSubSystem));
    return real ? real(flags) : -1;
}

// Also kept out of the list, since a zero answer would be a null pointer, and SdlWindow::Create
// appends the result to a std::string, which must not be given null.
extern "C" const char* SDLCALL SDL_GetError(void) {
    auto real = reinterpret_cast<decltype(&SDL_GetError)>(Sdl().symbol(k_SDL_GetError));
    // Without the symbol the loader's own failure text takes the place of SDL's, so a message such
    // as "cannot start SDL video: ..." still ends with a reason.
    return real ? real() : Sdl().failure().c_str();
}

#endif  // BOAT_LOAD_MEDIA_ON_NEED
