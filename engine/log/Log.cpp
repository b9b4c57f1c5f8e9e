#include "engine/log/Log.h"

#include <cstdio>

namespace eng {
namespace {
struct LogState {
    Log::Listener listener;
    bool echo = true;
    bool capturing = false;
    std::vector<Log::Line> captured;
};
LogState& state() {
    static LogState s;
    return s;
}
// A line is one line of plain text: a NUL (which would cut it short on stderr) and other control
// bytes from file names or file contents are written as \xNN.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}
void emit(Log::Level level, std::string_view text) {
    auto& s = state();
    Log::Line line{level, printable(text)};
    if (s.echo) std::fprintf(stderr, "%s%s\n", level == Log::Level::Error ? "error: " : "", line.text.c_str());
    if (s.listener) s.listener(line);
    if (s.capturing) s.captured.push_back(std::move(line));
}
}  // namespace

void Log::Info(std::string_view text) { emit(Level::Info, text); }
void Log::Error(std::string_view text) { emit(Level::Error, text); }
void Log::SetListener(Listener listener) { state().listener = std::move(listener); }
void Log::SetEcho(bool echoToStderr) { state().echo = echoToStderr; }
void Log::StartCapture() {
    state().capturing = true;
    state().captured.clear();
}
void Log::StopCapture() { state().capturing = false; }
const std::vector<Log::Line>& Log::Captured() { return state().captured; }
bool Log::Contains(std::string_view text) {
    for (const auto& l : state().captured)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace eng
