#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace content {

// Folder of the designer data files: $FLIPTIDE_CONTENT_DIR, or the source tree's content/data.
std::string DataDir();

// Reads and parses one data file of that folder. On any fault logs one line naming the file
// (and why) and returns null, so the caller keeps its built-in values.
std::shared_ptr<const nlohmann::json> LoadDataFile(const std::string& fileName);

// Whether every data file that is there can be read (a folder or a file without read access in
// its place cannot). Logs one line per file that cannot; the game does not start without them.
bool DataFilesReadable();

// The data files the game reads.
const std::vector<std::string>& DataFileNames();

// `load(fileName)` once per data folder: the scene is rebuilt for every race, the files are read
// and checked (and their faults reported) once.
template <class T>
const T& LoadOnce(const std::string& fileName, T (*load)(const std::string&)) {
    static std::map<std::string, T> loaded;
    const std::string key = DataDir() + "/" + fileName;
    auto it = loaded.find(key);
    if (it == loaded.end()) it = loaded.emplace(key, load(fileName)).first;
    return it->second;
}

// How a value reads in a message.
std::string Describe(float v);
std::string Describe(int v);
std::string Describe(bool v);
std::string Describe(const std::string& v);
std::string Describe(const eng::Color& v);
std::string Describe(const eng::Vector3& v);
std::string Describe(const std::vector<float>& v);
std::string Describe(const std::vector<std::string>& v);

// Reads the fields of one data file. Each read takes `obj[key]` into `out` when it is there, of
// the right type and in range, and returns whether it did; otherwise it logs one line naming the
// file and the field (`path` + `key`, e.g. "hull." + "mass") and the value kept, and leaves `out`
// as it was. A missing field is quiet, unless the reader was made with `fieldsRequired`.
class DataReader {
public:
    explicit DataReader(std::string file, bool fieldsRequired = false)
        : file_(std::move(file)), fieldsRequired_(fieldsRequired) {}

    const std::string& file() const { return file_; }

    // "Data file F: field 'FIELD' WHY; using USED".
    void Fault(const std::string& field, const std::string& why, const std::string& used) const;

    bool Number(const nlohmann::json& obj, const std::string& path, const std::string& key, float lo, float hi,
                float& out) const;
    // Whole numbers only; never wrapped: anything outside [lo, hi] is refused.
    bool Integer(const nlohmann::json& obj, const std::string& path, const std::string& key, int lo, int hi,
                 int& out) const;
    bool Flag(const nlohmann::json& obj, const std::string& path, const std::string& key, bool& out) const;
    bool Text(const nlohmann::json& obj, const std::string& path, const std::string& key, std::string& out) const;
    // One of `allowed`.
    bool Choice(const nlohmann::json& obj, const std::string& path, const std::string& key,
                const std::set<std::string>& allowed, std::string& out) const;
    // "#RRGGBB".
    bool Colour(const nlohmann::json& obj, const std::string& path, const std::string& key, eng::Color& out) const;
    // Three numbers, each within +-limit.
    bool Vector(const nlohmann::json& obj, const std::string& path, const std::string& key, float limit,
                eng::Vector3& out) const;
    // From minCount to maxCount numbers, each in [lo, hi].
    bool Numbers(const nlohmann::json& obj, const std::string& path, const std::string& key, std::size_t minCount,
                 std::size_t maxCount, float lo, float hi, std::vector<float>& out) const;
    bool Texts(const nlohmann::json& obj, const std::string& path, const std::string& key,
               std::vector<std::string>& out) const;

    // A section: the object (or list) at `key`, or null when it is missing or of another kind;
    // a wrong one is reported (a missing one too when `required`), its fields keep their values.
    const nlohmann::json* Object(const nlohmann::json& obj, const std::string& path, const std::string& key,
                                 bool required) const;
    const nlohmann::json* List(const nlohmann::json& obj, const std::string& path, const std::string& key,
                               bool required) const;

    // The objects of `list` (found at `path`), each with its index and its path for messages
    // ("levels[2]."); an entry of another kind is reported and left out, `leftOut` saying what
    // the game has in its place.
    struct Entry {
        std::size_t index;
        std::string path;
        const nlohmann::json* value;
    };
    std::vector<Entry> Entries(const nlohmann::json& list, const std::string& path, const std::string& leftOut) const;

private:
    const nlohmann::json* section(const nlohmann::json& obj, const std::string& path, const std::string& key,
                                  bool required, bool list) const;
    // The value at `key`, or null when it is missing (reported, with the value `kept`, when fields
    // are required). The value is only described for a message that is written.
    template <class T>
    const nlohmann::json* find(const nlohmann::json& obj, const std::string& field, const std::string& key,
                               const T& kept) const;

    std::string file_;
    bool fieldsRequired_ = false;
};

}  // namespace content
