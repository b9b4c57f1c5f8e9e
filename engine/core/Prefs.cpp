/*
 * Serves preferences from one in-memory map, filled from a JSON file on first access and written
 * back whole by store(). Every read or change calls load() first, which returns at once while the
 * map still belongs to the current path. Each value is saved with a type tag, so an int and a
 * float stay apart in the file. The map is shared without a lock, so calls must not overlap across
 * threads.
 */
#include "engine/core/Prefs.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/log/Log.h"

namespace eng {
namespace {
using Value = std::variant<int, float, std::string>;
struct PrefsState {
    bool loaded = false;
    std::string path;
    std::map<std::string, Value> values;
};
PrefsState& prefs() {
    static PrefsState s;
    return s;
}
// Preferences are a few keys; a file this big is not ours.
constexpr std::size_t kMaxPrefsBytes = 4u << 20;
std::string prefsPath() { return Application::persistentDataPath() + "/prefs.json"; }

void load() {
    auto& s = prefs();
    std::string path = prefsPath();
    // Comparing the path as well makes a change of data folder load the new folder's file.
    if (s.loaded && s.path == path) return;
    // Set before reading, so a missing or unreadable file leaves an empty map and is not tried
    // again on each access.
    s.loaded = true;
    s.path = path;
    s.values.clear();
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present and is moved
    // aside when the read fails.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;
    std::string why;
    auto keepAside = [&](const std::string& reason) {
        std::string aside = KeepAside(path, ".bad");
        Log::Error("Preferences file unreadable (" + reason + "), " +
                   (aside.empty() ? std::string("could not be moved aside") : "kept as " + aside));
        // An exception can come after some keys were taken in; the map starts empty rather than
        // half filled.
        s.values.clear();
    };
    auto bytes = ReadWholeFile(path, kMaxPrefsBytes, &why);
    if (!bytes) {
        keepAside("it " + why);
        return;
    }
    try {
        nlohmann::json j = nlohmann::json::parse(bytes->begin(), bytes->end());
        for (auto& [k, v] : j.items()) {
            // Entries of another shape are skipped, and the next store() leaves them out of the
            // file.
            if (!v.is_object() || !v.contains("t") || !v.contains("v")) continue;
            // A "t" that is not a string throws, which sets the whole file aside instead of
            // skipping one entry.
            std::string t = v["t"].get<std::string>();
            // An "i" entry holding 2.5 is skipped, while an "f" entry holding 2 loads as 2.0f.
            if (t == "i" && v["v"].is_number_integer()) s.values[k] = v["v"].get<int>();
            else if (t == "f" && v["v"].is_number()) s.values[k] = v["v"].get<float>();
            else if (t == "s" && v["v"].is_string()) s.values[k] = v["v"].get<std::string>();
        }
    } catch (const std::exception& e) {
        keepAside(e.what());
    }
}

// Needs load() to have run, since that sets s.path. SetInt("lives", 3) is saved under "lives" as
// {"t": "i", "v": 3}.
void store() {
    auto& s = prefs();
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : s.values) {
        if (auto* i = std::get_if<int>(&v)) j[k] = {{"t", "i"}, {"v", *i}};
        else if (auto* f = std::get_if<float>(&v)) j[k] = {{"t", "f"}, {"v", *f}};
        else j[k] = {{"t", "s"}, {"v", std::get<std::string>(v)}};
    }
    // Invalid UTF-8 in a value is written as U+FFFD rather than failing the whole write.
    std::string text = j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string error;
    // After a failed write the map keeps its values, so the next store() tries them all again.
    if (!WriteFileAtomically(s.path, text.data(), text.size(), &error)) Log::Error("Preferences not saved: " + error);
}

template <class T>
T get(const std::string& key, const T& def) {
    load();
    auto& vals = prefs().values;
    auto it = vals.find(key);
    if (it == vals.end()) return def;
    // The stored type must match exactly: an int 3 read as a float gives the default, not 3.0f.
    if (auto* p = std::get_if<T>(&it->second)) return *p;
    return def;
}
template <class T>
void set(const std::string& key, const T& value) {
    // Without this, the first load() would clear the new value, and store() would have no path.
    load();
    prefs().values[key] = value;
    store();
}
}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int d) { return get<int>(key, d); }
float PlayerPrefs::GetFloat(const std::string& key, float d) { return get<float>(key, d); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& d) { return get<std::string>(key, d); }
void PlayerPrefs::SetInt(const std::string& key, int v) { set<int>(key, v); }
void PlayerPrefs::SetFloat(const std::string& key, float v) { set<float>(key, v); }
void PlayerPrefs::SetString(const std::string& key, const std::string& v) { set<std::string>(key, v); }
bool PlayerPrefs::HasKey(const std::string& key) {
    load();
    return prefs().values.count(key) != 0;
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    load();
    // Deleting an absent key writes nothing.
    if (prefs().values.erase(key)) store();
}
void PlayerPrefs::DeleteAll() {
    // Needed although the values are thrown away: it sets the path store() writes to, and marks
    // the map loaded so the old file is not read later.
    load();
    prefs().values.clear();
    store();
}
void PlayerPrefs::Save() {
    load();
    store();
}
// The old values stay in memory until the next access, whose load() clears them.
void PlayerPrefs::Reload() { prefs().loaded = false; }

}  // namespace eng
