#pragma once
#include <string>

#include "game/nubo/DateTime.h"

// Typed helpers over the engine's key-value preferences, and the game's settings kept there.
class Prefs {
public:
    static bool GetBool(const std::string& key, int defaultValue = 1);
    static bool GetBool(const std::string& key, bool defaultValue);
    static void SetBool(const std::string& key, bool b);

    // Doubles are kept as round-trip text, so no digit is lost.
    static double GetDouble(const std::string& key, double defaultValue = 0);
    static void SetDouble(const std::string& key, double d);

    // The current local date and time as the decimal text of its 64-bit binary form.
    static std::string CurrentBinaryTimeString();
    // The date stored as such a text under `sourceString` (now, when the key is missing or bad).
    static Nubo::DateTime TimeFromBinary(const std::string& sourceString);

    // The sound switch (Audio::enabled) under "AudioEnabled", on when the key is missing.
    static void LoadGameSettings();
    static void SaveGameSettings();
};
