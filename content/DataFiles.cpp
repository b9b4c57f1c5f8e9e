#include "content/DataFiles.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/log/Log.h"

namespace content {

std::string DataDir() {
    if (const char* d = std::getenv("FLIPTIDE_CONTENT_DIR"); d && *d) return d;
    return BOAT_CONTENT_DIR;
}

std::optional<nlohmann::json> LoadDataFile(const std::string& fileName) {
    std::string path = DataDir() + "/" + fileName;
    std::ifstream in(path);
    if (!in) {
        eng::Log::Error("Data file " + path + " is missing; using built-in values");
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        eng::Log::Error("Data file " + path + " is not valid JSON (" + e.what() + "); using built-in values");
        return std::nullopt;
    }
}

template <class T>
bool ReadField(const nlohmann::json& obj, const std::string& file, const std::string& field, T& out) {
    if (!obj.is_object() || !obj.contains(field)) {
        eng::Log::Error("Data file " + file + ": field '" + field + "' is missing; using the built-in value");
        return false;
    }
    try {
        out = obj.at(field).get<T>();
        return true;
    } catch (const nlohmann::json::exception&) {
        eng::Log::Error("Data file " + file + ": field '" + field + "' has the wrong type; using the built-in value");
        return false;
    }
}

template bool ReadField<int>(const nlohmann::json&, const std::string&, const std::string&, int&);
template bool ReadField<float>(const nlohmann::json&, const std::string&, const std::string&, float&);
template bool ReadField<double>(const nlohmann::json&, const std::string&, const std::string&, double&);
template bool ReadField<bool>(const nlohmann::json&, const std::string&, const std::string&, bool&);
template bool ReadField<std::string>(const nlohmann::json&, const std::string&, const std::string&, std::string&);
template bool ReadField<std::vector<float>>(const nlohmann::json&, const std::string&, const std::string&,
                                            std::vector<float>&);
template bool ReadField<std::vector<std::string>>(const nlohmann::json&, const std::string&, const std::string&,
                                                  std::vector<std::string>&);
template bool ReadField<nlohmann::json>(const nlohmann::json&, const std::string&, const std::string&,
                                        nlohmann::json&);

}  // namespace content
