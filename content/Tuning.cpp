#include "content/Tuning.h"

#include "content/DataFiles.h"
#include "engine/log/Log.h"
#include "engine/math/LayerMask.h"

namespace content {
namespace {

bool readMask(const nlohmann::json& j, const std::string& file, const std::string& field, const Tuning& t, int& out) {
    std::vector<std::string> names;
    if (!ReadField(j, file, field, names)) return false;
    int mask = 0;
    for (const auto& n : names) {
        int layer = LayerOf(t, n);
        if (layer < 0) {
            eng::Log::Error("Data file " + file + ": field '" + field + "' names unknown layer '" + n +
                            "'; using the built-in value");
            return false;
        }
        mask |= 1 << layer;
    }
    out = mask;
    return true;
}

bool validBonusList(const std::vector<float>& v) {
    if (v.empty()) return false;
    for (float f : v)
        if (!(f >= 0.0f) || f > 1e6f) return false;
    return true;
}
}  // namespace

int LayerOf(const Tuning& t, const std::string& name) {
    if (auto it = t.layers.find(name); it != t.layers.end()) return it->second;
    return eng::LayerMask::NameToLayer(name);
}

void ApplyLayerNames(const Tuning& t) {
    eng::LayerMask::ResetLayerNames();
    for (const auto& [name, layer] : t.layers) eng::LayerMask::SetLayerName(layer, name);
}

Tuning LoadTuning(const std::string& fileName) {
    Tuning t;
    auto doc = LoadDataFile(fileName);
    if (!doc) return t;
    const auto& j = *doc;
    const std::string& f = fileName;

    std::vector<float> list;
    if (ReadField(j, f, "placeBonuses", list)) {
        if (validBonusList(list)) t.placeBonuses = list;
        else eng::Log::Error("Data file " + f + ": field 'placeBonuses' needs at least one entry, each 0 or more");
    }
    if (ReadField(j, f, "perfectBoostValues", list)) {
        if (validBonusList(list)) t.perfectBoostValues = list;
        else eng::Log::Error("Data file " + f + ": field 'perfectBoostValues' needs at least one entry, each 0 or more");
    }
    int n = 0;
    if (ReadField(j, f, "racerCount", n)) {
        if (n >= 0 && n <= 12) t.racerCount = n;
        else eng::Log::Error("Data file " + f + ": field 'racerCount' must be 0 to 12");
    }
    if (ReadField(j, f, "lastSpawnFormFinish", n)) {
        if (n >= 0 && n <= 50) t.lastSpawnFormFinish = n;
        else eng::Log::Error("Data file " + f + ": field 'lastSpawnFormFinish' must be 0 to 50");
    }
    nlohmann::json layers;
    if (ReadField(j, f, "layers", layers) && layers.is_object()) {
        std::map<std::string, int> named;
        bool ok = true;
        for (auto& [name, value] : layers.items()) {
            if (!value.is_number_integer() || value.get<int>() < 8 || value.get<int>() > 31) {
                eng::Log::Error("Data file " + f + ": layer '" + name + "' must be a number from 8 to 31");
                ok = false;
                break;
            }
            named[name] = value.get<int>();
        }
        if (ok) t.layers = named;
    }
    readMask(j, f, "waterLayer", t, t.waterLayer);
    readMask(j, f, "groundLayers", t, t.groundLayers);
    readMask(j, f, "solidLayers", t, t.solidLayers);
    return t;
}

}  // namespace content
