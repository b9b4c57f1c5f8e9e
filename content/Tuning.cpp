/*
 * Turns the tuning file into a Tuning value that starts out with the built-in numbers and takes
 * over what the file gives correctly. Layers are read before the masks, because the masks are
 * lists of names resolved through those layers. ApplyLayerNames later carries the same table into
 * the engine.
 */
#include "content/Tuning.h"

#include "content/DataFiles.h"
#include "engine/math/LayerMask.h"

namespace content {
namespace {

// A list of layer names as a mask; an unknown name keeps the built-in mask.
void readMask(const nlohmann::json& j, const DataReader& read, const std::string& field, const Tuning& t, int& out) {
    std::vector<std::string> names;
    if (!read.Texts(j, "", field, names)) return;
    int mask = 0;
    for (const auto& n : names) {
        int layer = LayerOf(t, n);
        if (layer < 0) {
            read.Fault(field, "names unknown layer '" + n + "'", "the built-in mask");
            return;
        }
        // Each name sets one bit: layers 8 and 12 give 256 + 4096 = 4352. A name listed twice
        // changes nothing.
        mask |= 1 << layer;
    }
    out = mask;
}

}  // namespace

int LayerOf(const Tuning& t, const std::string& name) {
    // The tuning's own table comes first, so LoadTuning can resolve masks before ApplyLayerNames
    // has run.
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
    const DataReader read(fileName, true);

    read.Numbers(j, "", "placeBonuses", 1, 12, 0.0f, 1e6f, t.placeBonuses);
    read.Numbers(j, "", "perfectBoostValues", 1, 12, 0.0f, 2.0f, t.perfectBoostValues);
    read.Integer(j, "", "racerCount", 0, 12, t.racerCount);
    read.Integer(j, "", "lastSpawnFormFinish", 0, 50, t.lastSpawnFormFinish);
    if (const nlohmann::json* layers = read.Object(j, "", "layers", true)) {
        // Collected aside, because one bad entry rejects the whole table. A good table replaces
        // the built-in one instead of merging with it, so a name the file omits is no longer in
        // `t.layers`.
        std::map<std::string, int> named;
        bool ok = true;
        for (auto& [name, value] : layers->items()) {
            // The engine keeps layers below 8 for itself.
            if (!value.is_number_integer() || value.get<int64_t>() < 8 || value.get<int64_t>() > 31) {
                read.Fault("layers." + name, "must be a whole number from 8 to 31, not " + value.dump(),
                           "the built-in layers");
                ok = false;
                break;
            }
            named[name] = value.get<int>();
        }
        if (ok) t.layers = named;
    }
    readMask(j, read, "waterLayer", t, t.waterLayer);
    readMask(j, read, "groundLayers", t, t.groundLayers);
    readMask(j, read, "solidLayers", t, t.solidLayers);
    // Asks for each water bit, not just one of them: with water on bits 4 and 5 and ground on bit
    // 4 only, the test fails and ground gains bit 5.
    if ((t.groundLayers & t.waterLayer) != t.waterLayer) {
        // The boats find the water under bow and stern with the ground mask: without the water
        // layers in it they could never drive.
        read.Fault("groundLayers", "must include the layers of 'waterLayer'", "it with them added");
        t.groundLayers |= t.waterLayer;
    }
    return t;
}

}  // namespace content
