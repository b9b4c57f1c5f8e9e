#pragma once
#include <string>

namespace eng {

// Process-wide facts: the persistent data folder, the target frame rate, quitting.
class Application {
public:
    // The folder for saves and preferences. Defaults to $XDG_DATA_HOME/fliptide
    // (or ~/.local/share/fliptide); the command line may override it.
    static const std::string& persistentDataPath();
    // Sets the folder and creates it. Returns false (and keeps the old one) when it cannot be created.
    static bool SetPersistentDataPath(const std::string& path, std::string* error = nullptr);

    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // Asks the main loop to end after the current frame.
    static void Quit();
    static bool quitRequested();
    static void ClearQuitRequest();

    // False while the process is shutting down (OnDestroy callbacks then skip game rules).
    static bool isPlaying();
    static void SetPlaying(bool playing);
};

}  // namespace eng
