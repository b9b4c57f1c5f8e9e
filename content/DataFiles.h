#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace content {

// Folder of the designer data files: $FLIPTIDE_CONTENT_DIR, or the source tree's content/data.
std::string DataDir();

// Reads and parses one data file of that folder. On any fault logs one line naming the file
// (and why) and returns nullopt, so the caller keeps its built-in values.
std::optional<nlohmann::json> LoadDataFile(const std::string& fileName);

// Reads `field` of `obj` into `out` when present and of the right type; otherwise logs one
// line naming the file and the field and leaves `out` as it was. Returns whether it read.
template <class T>
bool ReadField(const nlohmann::json& obj, const std::string& file, const std::string& field, T& out);

}  // namespace content
