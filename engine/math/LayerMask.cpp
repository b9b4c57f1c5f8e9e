/*
 * Holds the table of layer names, looks names up in both directions and turns lists of names into
 * bit masks. SetLayerName and ResetLayerNames change the one table behind names(), so later
 * lookups and GetMask calls see the result. Masks built earlier hold only bits and do not follow a
 * rename. An empty string marks a layer without a name.
 */
#include "engine/math/LayerMask.h"

#include <array>

#include "engine/log/Log.h"

namespace eng {
namespace {

using NameTable = std::array<std::string, LayerMask::kLayerCount>;

NameTable builtInNames() {
    NameTable t;
    t[0] = "Default";
    t[1] = "TransparentFX";
    t[2] = "Ignore Raycast";
    t[4] = "Water";
    t[5] = "UI";
    return t;
}

NameTable& names() {
    static NameTable t = builtInNames();
    return t;
}

// Compares against its own unchanged copy of the built-in table. The caller must have
// range-checked the layer.
bool isBuiltIn(int layer) {
    static const NameTable builtIn = builtInNames();
    return !builtIn[static_cast<size_t>(layer)].empty();
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Without this, an empty name would match the first unnamed slot, such as layer 3.
    if (name.empty()) return -1;
    const NameTable& t = names();
    for (int i = 0; i < kLayerCount; ++i)
        if (t[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return names()[static_cast<size_t>(layer)];
}

bool LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Error("Layer " + std::to_string(layer) + " does not exist; cannot name it \"" + std::string(name) + "\"");
        return false;
    }
    NameTable& t = names();
    auto& slot = t[static_cast<size_t>(layer)];
    // Tested before the built-in check, so giving layer 5 the name "UI" again succeeds.
    if (slot == name) return true;
    if (isBuiltIn(layer)) {
        Log::Error("Layer " + std::to_string(layer) + " is the built-in layer \"" + slot + "\"; cannot rename it \"" +
                   std::string(name) + "\"");
        return false;
    }
    // An empty name yields -1 here, which lets any number of layers be unnamed.
    int other = NameToLayer(name);
    if (other >= 0) {
        Log::Error("Layer name \"" + std::string(name) + "\" is already layer " + std::to_string(other) +
                   "; cannot give it to layer " + std::to_string(layer));
        return false;
    }
    slot = std::string(name);
    return true;
}

void LayerMask::ResetLayerNames() { names() = builtInNames(); }

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    uint32_t mask = 0;
    for (std::string_view n : layerNames) {
        int layer = NameToLayer(n);
        if (layer < 0) {
            Log::Error("Unknown layer name \"" + std::string(n) + "\" in a layer mask");
            continue;
        }
        // The unsigned 1 keeps the shift defined for layer 31. "Default" and "Water" give 1 | 16 =
        // 17.
        mask |= 1u << layer;
    }
    return LayerMask(static_cast<int>(mask));
}

}  // namespace eng
