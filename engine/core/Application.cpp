/*
 * Keeps the process-wide settings in one AppState, built on first use, that the static methods
 * reach through app(). The data folder is settled late: the first read picks a default and creates
 * it, unless SetPersistentDataPath has stored one before. The quit and playing flags are only
 * stored here, for other code to read and act on. The state has no lock of its own.
 */
#include "engine/core/Application.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace eng {
namespace {
struct AppState {
    std::string dataPath;
    bool dataPathSet = false;
    int targetFps = -1;
    bool quit = false;
    bool playing = true;
};
AppState& app() {
    static AppState s;
    return s;
}
std::string defaultDataPath() {
    namespace fs = std::filesystem;
    fs::path base;
    // A variable that is set but empty counts as unset, so the choice falls through to HOME and
    // then to the system's temporary folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = fs::path(home) / ".local" / "share";
    else base = fs::temp_directory_path();
    return (base / "fliptide").string();
}
}  // namespace

const std::string& Application::persistentDataPath() {
    auto& s = app();
    if (!s.dataPathSet) {
        s.dataPath = defaultDataPath();
        std::error_code ec;
        std::filesystem::create_directories(s.dataPath, ec);
        s.dataPathSet = true;
    }
    return s.dataPath;
}

bool Application::SetPersistentDataPath(const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty()) {
        if (error) *error = "the data folder name is empty";
        return false;
    }
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec)) {
        if (error) *error = "cannot create data folder '" + path + "'" + (ec ? ": " + ec.message() : "");
        return false;
    }
    auto& s = app();
    // Trailing slashes go, so "/data//" is kept as "/data", while the root "/" stays whole.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    s.dataPath = p;
    s.dataPathSet = true;
    return true;
}

int Application::targetFrameRate() { return app().targetFps; }
void Application::SetTargetFrameRate(int fps) { app().targetFps = fps; }
void Application::Quit() { app().quit = true; }
bool Application::quitRequested() { return app().quit; }
void Application::ClearQuitRequest() { app().quit = false; }
bool Application::isPlaying() { return app().playing; }
void Application::SetPlaying(bool playing) { app().playing = playing; }

}  // namespace eng
