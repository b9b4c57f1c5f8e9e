#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The engine's log: single lines at information or error level. Lines go to stderr
// (unless muted) and to an optional listener, which tests use to check exact texts.
class Log {
public:
    enum class Level { Info, Error };
    struct Line {
        Level level;
        std::string text;
    };
    using Listener = std::function<void(const Line&)>;

    static void Info(std::string_view text);
    static void Error(std::string_view text);

    static void SetListener(Listener listener);
    static void SetEcho(bool echoToStderr);

    // Keeps every line in memory from now on (tests); Captured() returns them.
    static void StartCapture();
    static void StopCapture();
    static const std::vector<Line>& Captured();
    static bool Contains(std::string_view text);  // any captured line holds text
};

}  // namespace eng
