#pragma once
#include <string>

namespace eng {

// Key-value preferences kept in "prefs.json" under the persistent data folder.
// Every change is written through at once (atomically), so nothing is lost on a crash.
// A key holds one type; reading it as another type gives the default.
class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();

    // Drops the in-memory copy so the next access reads the file of the current data folder.
    static void Reload();
};

}  // namespace eng
