#pragma once
#include <array>
#include <memory>
#include <vector>

#include "engine/input/InputSource.h"
#include "engine/platform/SdlWindow.h"

struct _SDL_GameController;

namespace eng {

// The real input source over SDL2: the mouse as the primary pointer, touches (also driving the
// primary pointer), keys, the first game controller's buttons and the horizontal and vertical
// axes (arrows, A/D and W/S, the d-pad and the left stick). It listens to one window's events;
// Poll pumps that window, so the source works whether or not the main loop pumps it too.
class SdlInput final : public InputSource {
public:
    explicit SdlInput(std::shared_ptr<SdlWindow> window);
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void Poll(const InputPollContext& context) override;
    bool MouseButton(int button) const override;
    Vector2 PointerPosition() const override;
    int TouchCount() const override { return static_cast<int>(touches_.size()); }
    Touch GetTouch(int index) const override;
    bool Key(KeyCode key) const override;
    float Axis(std::string_view name) const override;

    bool hasController() const { return controller_ != nullptr; }
    static constexpr float kStickDeadZone = 0.2f;

    // Applies one event as the window would hand it over (tests feed synthetic events here).
    void OnEvent(const SDL_Event& event);

private:
    struct Level {
        bool down = false;
        bool pressedSincePoll = false;  // a press that must be seen even if released before the poll
        bool reported = false;          // what the last poll reports
    };
    struct Finger {
        long long id = 0;
        int fingerId = 0;
        Vector2 position{0.0f};
        Vector2 positionAtPoll{0.0f};
        bool began = true;  // not reported yet
        bool ended = false;
        bool endReported = false;
    };
    void Press(Level& level, bool down);
    static void Latch(Level& level);
    Vector2 ToScreen(float windowX, float windowY) const;
    Vector2 FingerToScreen(float nx, float ny) const;
    void OpenFirstController();
    float StickAxis(int sdlAxis) const;

    std::shared_ptr<SdlWindow> window_;
    int listenerId_ = 0;
    bool controllerSubsystem_ = false;
    _SDL_GameController* controller_ = nullptr;
    int controllerInstance_ = -1;

    std::array<Level, kKeyCodeCount> keys_{};
    std::array<Level, 3> mouse_{};
    Vector2 mousePosition_{0.0f};
    std::vector<Finger> fingers_;  // live fingers in touch order
    std::vector<Touch> touches_;   // as of the last poll
    Level primaryTouch_;
    Vector2 pointer_{0.0f};
    int nextFingerId_ = 0;
};

}  // namespace eng
