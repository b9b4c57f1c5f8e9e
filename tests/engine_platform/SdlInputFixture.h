#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/SdlInput.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Offscreen.h"
#include "support/NeedsDevice.h"

// A hidden SDL window (offscreen video driver) with the real input source listening to it.
struct SdlInputTest : ::testing::Test {
    std::shared_ptr<eng::SdlWindow> window;
    std::unique_ptr<eng::SdlInput> input;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string why;
        window = std::dynamic_pointer_cast<eng::SdlWindow>(eng::SharedOffscreenWindow(&why));
        if (!window) SKIP_OR_FAIL_WITHOUT_DEVICE("no SDL window: " << why);
        input = std::make_unique<eng::SdlInput>(window);
        poll();
    }
    void poll() { input->Poll(eng::InputPollContext{}); }
    // Straight to the window's listeners, as if SDL had just handed the event over.
    void send(const SDL_Event& e) { window->HandleEvent(e); }
    // Through SDL's own event queue, which the input source pumps when polled.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event keyEvent(SDL_Keycode sym, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        return e;
    }
    static SDL_Event fingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = 1.0f;
        return e;
    }
    void key(SDL_Keycode sym, bool down) { send(keyEvent(sym, down)); }
    void finger(Uint32 type, SDL_FingerID id, float x, float y) { send(fingerEvent(type, id, x, y)); }
};
