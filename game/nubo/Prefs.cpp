/*
 * Stores flags, doubles and dates in PlayerPrefs, which is used here through ints and strings:
 * flags become 0 or 1, doubles and dates become decimal text. Reads parse that text through
 * NumberFormat, and unusable content is logged and replaced by a fallback instead of reaching the
 * caller. The sound setting passes through the same flag helpers.
 */
#include "game/nubo/Prefs.h"

#include "engine/core/Prefs.h"
#include "engine/log/Log.h"
#include "game/nubo/NumberFormat.h"
#include "game/presentation/Audio.h"

using eng::PlayerPrefs;

bool Prefs::GetBool(const std::string& key, int defaultValue) { return PlayerPrefs::GetInt(key, defaultValue) > 0; }

bool Prefs::GetBool(const std::string& key, bool defaultValue) {
    return PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) > 0;
}

void Prefs::SetBool(const std::string& key, bool b) { PlayerPrefs::SetInt(key, b ? 1 : 0); }

double Prefs::GetDouble(const std::string& key, double defaultValue) {
    // The default travels as text too, so a missing key parses back to it without logging an
    // error.
    std::string text = PlayerPrefs::GetString(key, Nubo::NumberFormat::RoundTrip(defaultValue));
    if (auto v = Nubo::NumberFormat::ParseDouble(text)) return *v;
    eng::Log::Error("Preference '" + key + "' is not a number ('" + text + "'), using " +
                    Nubo::NumberFormat::RoundTrip(defaultValue));
    return defaultValue;
}

void Prefs::SetDouble(const std::string& key, double d) {
    PlayerPrefs::SetString(key, Nubo::NumberFormat::RoundTrip(d));
}

std::string Prefs::CurrentBinaryTimeString() { return std::to_string(Nubo::DateTime::Now().ToBinary()); }

Nubo::DateTime Prefs::TimeFromBinary(const std::string& sourceString) {
    std::string text = PlayerPrefs::GetString(sourceString, CurrentBinaryTimeString());
    Nubo::DateTime out;
    // The order matters: bin may be dereferenced only once the parse has succeeded, and out is
    // returned only if FromBinary accepts the number.
    if (auto bin = Nubo::NumberFormat::ParseInt64(text); bin && Nubo::DateTime::FromBinary(*bin, out)) return out;
    eng::Log::Error("Preference '" + sourceString + "' holds no date ('" + text + "'), using now");
    return Nubo::DateTime::Now();
}

void Prefs::LoadGameSettings() { Audio::SetEnabled(GetBool("AudioEnabled", 1)); }

void Prefs::SaveGameSettings() { SetBool("AudioEnabled", Audio::enabled); }
