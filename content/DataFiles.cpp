/*
 * Turns the JSON data files into checked values, with a log line and the kept default wherever the
 * data is at fault. LoadDataFile reads and parses a file into a shared read-only document, or
 * returns null. A DataReader then looks up one field at a time, checks its kind and range, and
 * writes the caller's variable only after the checks pass, so callers must set their defaults
 * before reading. The Describe overloads put those defaults into the messages. DataFilesReadable
 * uses the same file reading but does no parsing.
 */
#include "content/DataFiles.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "engine/log/Log.h"

namespace content {
namespace {

// Missing and Unreadable are kept apart because LoadDataFile falls back to built-in values for
// both, while DataFilesReadable fails only on Unreadable.
enum class ReadResult { Read, Missing, Unreadable };

// Plain C reads: a folder opens like a file and only fails on reading, which the stream
// classes turn into an exception; here it is an error code.
ReadResult readWhole(const std::string& path, std::string& text, std::string& why) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // ENOTDIR means a part of the path before the last is not a folder, so no file can be
        // there either. Other errors, such as a folder that may not be searched, count as
        // unreadable.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        why = std::strerror(errno);
        return ReadResult::Unreadable;
    }
    if (S_ISDIR(st.st_mode)) {
        why = "it is a folder, not a file";
        return ReadResult::Unreadable;
    }
    // The pointer closes the file on every return below, and does not call fclose when the open
    // failed.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        why = std::strerror(errno);
        return ReadResult::Unreadable;
    }
    char buffer[4096];
    text.clear();
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get())) text.append(buffer, n);
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
    // After an error `text` may hold the part read so far, so callers use it only on Read.
    if (std::ferror(f.get())) {
        why = "reading failed";
        return ReadResult::Unreadable;
    }
    return ReadResult::Read;
}

std::string unreadableLine(const std::string& path, const std::string& why) {
    return "Data file " + path + " cannot be read (" + why + ")";
}

}  // namespace

std::string DataDir() {
    // A variable that is set but empty counts as not set.
    if (const char* d = std::getenv("FLIPTIDE_CONTENT_DIR"); d && *d) return d;
    return BOAT_CONTENT_DIR;
}

const std::vector<std::string>& DataFileNames() {
    // ContentVersion hashes the files in this order, so moving a name changes the fingerprint even
    // when no file changed.
    static const std::vector<std::string> names{"tuning.json", "skins.json", "boats.json", "levels.json"};
    return names;
}

std::shared_ptr<const nlohmann::json> LoadDataFile(const std::string& fileName) {
    const std::string path = DataDir() + "/" + fileName;
    std::string text, why;
    switch (readWhole(path, text, why)) {
        case ReadResult::Missing:
            eng::Log::Error("Data file " + path + " is missing; using built-in values");
            return nullptr;
        case ReadResult::Unreadable:
            eng::Log::Error(unreadableLine(path, why) + "; using built-in values");
            return nullptr;
        case ReadResult::Read: break;
    }
    // The course and its items are read from one file, one after the other: the same text is
    // parsed once. The file is read every time, so an edited one is never answered from before.
    static std::string lastPath, lastText;
    // These statics hold only the last document that parsed, and no lock guards them, so calls
    // must not overlap. Reading another file in between replaces it, and the next read of the
    // first parses again.
    static std::shared_ptr<const nlohmann::json> lastDoc;
    if (lastDoc && path == lastPath && text == lastText) return lastDoc;
    // With `false` the parser throws nothing: bad JSON comes back as a discarded value, tested
    // next.
    auto doc = std::make_shared<const nlohmann::json>(nlohmann::json::parse(text, nullptr, false));
    if (doc->is_discarded()) {
        eng::Log::Error("Data file " + path + " is not valid JSON; using built-in values");
        return nullptr;
    }
    // Stored only after a good parse, so a broken file is parsed and reported again on each load.
    // Callers still holding the former document keep it alive through their own pointer.
    lastPath = path;
    lastText = std::move(text);
    lastDoc = doc;
    return doc;
}

bool DataFilesReadable() {
    bool ok = true;
    for (const std::string& name : DataFileNames()) {
        const std::string path = DataDir() + "/" + name;
        std::string text, why;
        // A missing file passes, since the game has built-in values for it. The loop goes on after
        // a fault so that one run reports every unreadable file.
        if (readWhole(path, text, why) == ReadResult::Unreadable) {
            eng::Log::Error(unreadableLine(path, why));
            ok = false;
        }
    }
    return ok;
}

// ------------------------------------------------------------------ messages

std::string Describe(float v) {
    char buffer[32];
    // Gives the shortest text that reads back as the same float, so 0.1f shows as 0.1. It writes
    // no terminating zero, hence the string is built up to r.ptr.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

std::string Describe(int v) { return std::to_string(v); }

std::string Describe(bool v) { return v ? "true" : "false"; }

std::string Describe(const std::string& v) {
    std::string s = "\"";
    s += v;
    s += '"';
    return s;
}

std::string Describe(const eng::Color& v) { return Describe(v.ToHex()); }

std::string Describe(const eng::Vector3& v) {
    return "[" + Describe(v.x) + ", " + Describe(v.y) + ", " + Describe(v.z) + "]";
}

std::string Describe(const std::vector<float>& v) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + Describe(v[i]);
    return s + "]";
}

std::string Describe(const std::vector<std::string>& v) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + Describe(v[i]);
    return s + "]";
}

namespace {

// What the file holds there, shortened, for a message.
std::string shown(const nlohmann::json& v) {
    std::string s = v.dump();
    // Forty characters stay whole; a longer text keeps 37 and gains three dots, which makes 40
    // again.
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// A JSON number as a double, when it is one (integers too, however large).
bool asDouble(const nlohmann::json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return true;
}

}  // namespace

// ------------------------------------------------------------------ the reader

void DataReader::Fault(const std::string& field, const std::string& why, const std::string& used) const {
    eng::Log::Error("Data file " + file_ + ": field '" + field + "' " + why + "; using " + used);
}

// The returned pointer leads into `obj`, so it is good only while the document lives. An `obj`
// that is not an object is treated as one lacking the field.
template <class T>
const nlohmann::json* DataReader::find(const nlohmann::json& obj, const std::string& field, const std::string& key,
                                       const T& kept) const {
    if (obj.is_object())
        if (auto it = obj.find(key); it != obj.end()) return &*it;
    if (fieldsRequired_) Fault(field, "is missing", Describe(kept));
    return nullptr;
}

bool DataReader::Number(const nlohmann::json& obj, const std::string& path, const std::string& key, float lo, float hi,
                        float& out) const {
    const std::string field = path + key;
    const nlohmann::json* v = find(obj, field, key, out);
    if (!v) return false;
    double d = 0.0;
    if (!asDouble(*v, d)) {
        Fault(field, "must be a number, not " + shown(*v), Describe(out));
        return false;
    }
    // The range is checked on the double, before it is narrowed to float, and both ends are
    // allowed.
    if (!std::isfinite(d) || d < lo || d > hi) {
        Fault(field, "must be from " + Describe(lo) + " to " + Describe(hi) + ", not " + shown(*v), Describe(out));
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool DataReader::Integer(const nlohmann::json& obj, const std::string& path, const std::string& key, int lo, int hi,
                         int& out) const {
    const std::string field = path + key;
    const nlohmann::json* v = find(obj, field, key, out);
    if (!v) return false;
    double d = 0.0;
    // The value decides, not the spelling: 3.0 passes as a whole number, 3.5 does not.
    if (!asDouble(*v, d) || d != std::floor(d)) {
        Fault(field, "must be a whole number, not " + shown(*v), Describe(out));
        return false;
    }
    // Compared as the file's own number: a huge one is refused, never wrapped into range.
    bool inRange = false;
    int value = 0;
    // Unsigned must be tested first, because is_number_integer is true for unsigned numbers as
    // well.
    if (v->is_number_unsigned()) {
        const uint64_t u = v->get<uint64_t>();
        // A negative `hi` is ruled out before its cast, which would turn -1 into the largest
        // uint64_t and let everything through. In the same way a `lo` of -5 is not cast: no
        // unsigned number lies below it.
        inRange = hi >= 0 && u <= static_cast<uint64_t>(hi) && (lo <= 0 || u >= static_cast<uint64_t>(lo));
        if (inRange) value = static_cast<int>(u);
    } else if (v->is_number_integer()) {
        // The parser stores whole numbers without a minus sign as unsigned, so parsed negative
        // ones arrive here.
        const int64_t i = v->get<int64_t>();
        inRange = i >= lo && i <= hi;
        if (inRange) value = static_cast<int>(i);
    } else {
        // Numbers written with a point or an exponent, such as 3.0 or 1e3, come this way. The
        // range is checked before the cast, as converting a double that does not fit an int is
        // undefined.
        inRange = d >= lo && d <= hi;
        if (inRange) value = static_cast<int>(d);
    }
    if (!inRange) {
        Fault(field, "must be from " + Describe(lo) + " to " + Describe(hi) + ", not " + shown(*v), Describe(out));
        return false;
    }
    out = value;
    return true;
}

bool DataReader::Flag(const nlohmann::json& obj, const std::string& path, const std::string& key, bool& out) const {
    const std::string field = path + key;
    const nlohmann::json* v = find(obj, field, key, out);
    if (!v) return false;
    if (!v->is_boolean()) {
        Fault(field, "must be true or false, not " + shown(*v), Describe(out));
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool DataReader::Text(const nlohmann::json& obj, const std::string& path, const std::string& key,
                      std::string& out) const {
    const std::string field = path + key;
    const nlohmann::json* v = find(obj, field, key, out);
    if (!v) return false;
    if (!v->is_string()) {
        Fault(field, "must be a text, not " + shown(*v), Describe(out));
        return false;
    }
    out = v->get<std::string>();
    return true;
}

bool DataReader::Choice(const nlohmann::json& obj, const std::string& path, const std::string& key,
                        const std::set<std::string>& allowed, std::string& out) const {
    // The copy starts as the kept value so that a fault reported by Text names it, and `out` stays
    // untouched until the name is found in `allowed`.
    std::string text = out;
    if (!Text(obj, path, key, text)) return false;
    if (!allowed.count(text)) {
        std::string list;
        for (const auto& a : allowed) list += (list.empty() ? "" : ", ") + a;
        Fault(path + key, "names unknown '" + text + "' (known: " + list + ")", Describe(out));
        return false;
    }
    out = text;
    return true;
}

bool DataReader::Colour(const nlohmann::json& obj, const std::string& path, const std::string& key,
                        eng::Color& out) const {
    const std::string field = path + key;
    const nlohmann::json* v = find(obj, field, key, out);
    if (!v) return false;
    eng::Color c;
    // The kind is tested first because get<std::string> throws on anything but a string. The
    // colour is parsed into `c`, so a failed parse cannot disturb `out`.
    if (!v->is_string() || !eng::Color::TryParseHex(v->get<std::string>(), c)) {
        Fault(field, "must be a colour like \"#RRGGBB\", not " + shown(*v), Describe(out));
        return false;
    }
    out = c;
    return true;
}

bool DataReader::Vector(const nlohmann::json& obj, const std::string& path, const std::string& key, float limit,
                        eng::Vector3& out) const {
    // Filled from `out` so that Numbers can name the kept vector in its message.
    std::vector<float> v{out.x, out.y, out.z};
    if (!Numbers(obj, path, key, 3, 3, -limit, limit, v)) return false;
    out = eng::Vector3(v[0], v[1], v[2]);
    return true;
}

bool DataReader::Numbers(const nlohmann::json& obj, const std::string& path, const std::string& key,
                         std::size_t minCount, std::size_t maxCount, float lo, float hi,
                         std::vector<float>& out) const {
    const std::string field = path + key;
    const nlohmann::json* v = find(obj, field, key, out);
    if (!v) return false;
    const std::string count =
        minCount == maxCount ? std::to_string(minCount) : std::to_string(minCount) + " to " + std::to_string(maxCount);
    // is_array comes first since size() also answers for other kinds: an object gives its member
    // count and a single number gives 1.
    bool ok = v->is_array() && v->size() >= minCount && v->size() <= maxCount;
    // Collected apart from `out`, so a bad item late in the list changes nothing: [1, 2, "x"]
    // leaves all the old numbers, not two new ones.
    std::vector<float> read;
    if (ok)
        for (const auto& item : *v) {
            double d = 0.0;
            if (!asDouble(item, d) || !std::isfinite(d) || d < lo || d > hi) {
                ok = false;
                break;
            }
            read.push_back(static_cast<float>(d));
        }
    if (!ok) {
        Fault(field,
              "must be a list of " + count + " numbers from " + Describe(lo) + " to " + Describe(hi) + ", not " +
                  shown(*v),
              Describe(out));
        return false;
    }
    out = std::move(read);
    return true;
}

bool DataReader::Texts(const nlohmann::json& obj, const std::string& path, const std::string& key,
                       std::vector<std::string>& out) const {
    const std::string field = path + key;
    const nlohmann::json* v = find(obj, field, key, out);
    if (!v) return false;
    bool ok = v->is_array();
    // Every item has to be a string before the conversion below, which would throw on another
    // kind. An empty list passes and empties `out`.
    if (ok)
        for (const auto& item : *v) ok = ok && item.is_string();
    if (!ok) {
        Fault(field, "must be a list of texts, not " + shown(*v), Describe(out));
        return false;
    }
    out = v->get<std::vector<std::string>>();
    return true;
}

const nlohmann::json* DataReader::section(const nlohmann::json& obj, const std::string& path, const std::string& key,
                                          bool required, bool list) const {
    const std::string field = path + key;
    const nlohmann::json* v = obj.is_object() && obj.contains(key) ? &obj.at(key) : nullptr;
    if (!v) {
        // Missing is quiet only when neither this section nor the reader's fields are required;
        // null is returned either way, so callers must test for it.
        if (required || fieldsRequired_) Fault(field, "is missing", "the built-in values");
        return nullptr;
    }
    if (list ? !v->is_array() : !v->is_object()) {
        Fault(field, std::string(list ? "must be a list" : "must be an object") + ", not " + shown(*v),
              "the built-in values");
        return nullptr;
    }
    return v;
}

const nlohmann::json* DataReader::Object(const nlohmann::json& obj, const std::string& path, const std::string& key,
                                         bool required) const {
    return section(obj, path, key, required, false);
}

const nlohmann::json* DataReader::List(const nlohmann::json& obj, const std::string& path, const std::string& key,
                                       bool required) const {
    return section(obj, path, key, required, true);
}

std::vector<DataReader::Entry> DataReader::Entries(const nlohmann::json& list, const std::string& path,
                                                   const std::string& leftOut) const {
    std::vector<Entry> out;
    // `index` is the place in the file's list, not in the result: for "levels" holding {}, 5, {}
    // the entries have indexes 0 and 2, and the 5 is reported as levels[1]. The value pointers
    // lead into `list`, so its document must outlive the entries.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = path + "[" + std::to_string(i) + "]";
        if (list[i].is_object()) out.push_back({i, at + ".", &list[i]});
        else Fault(at, "must be an object, not " + shown(list[i]), leftOut);
    }
    return out;
}

}  // namespace content
