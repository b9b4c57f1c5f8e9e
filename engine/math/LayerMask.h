#pragma once
// Physics/render layers 0..31 with names, and masks of them.
//
// The names are one table for the whole run. Built in: 0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI"; the content names the others with SetLayerName at start.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

class LayerMask {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kUILayer = 5;  // the built-in "UI" layer

    // Layer number of a name, -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Name of a layer, "" when it has none or the number is not a layer.
    static std::string LayerToName(int layer);
    // Names (or with "" unnames) a layer. Refused with an error line, returning false, for a
    // number that is not a layer, a built-in layer, or a name another layer already has.
    static bool SetLayerName(int layer, std::string_view name);
    // Back to the built-in names only.
    static void ResetLayerNames();

    // Mask of the named layers. An unknown name adds nothing and logs an error line.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    template <class... Names>
    static LayerMask GetMask(const Names&... names) {
        return GetMask({std::string_view(names)...});
    }

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }

    // Whether the layer's bit is set; false for a number that is not a layer.
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && ((static_cast<uint32_t>(value) >> layer) & 1u) != 0;
    }

    constexpr LayerMask operator~() const { return LayerMask(~value); }
    constexpr LayerMask& operator|=(LayerMask o) {
        value |= o.value;
        return *this;
    }
    constexpr LayerMask& operator&=(LayerMask o) {
        value &= o.value;
        return *this;
    }

    int value = 0;
};

// Both LayerMask and int forms, so that mixing a mask with a plain int is not ambiguous.
constexpr LayerMask operator|(LayerMask a, LayerMask b) { return LayerMask(a.value | b.value); }
constexpr LayerMask operator|(LayerMask a, int b) { return LayerMask(a.value | b); }
constexpr LayerMask operator|(int a, LayerMask b) { return LayerMask(a | b.value); }
constexpr LayerMask operator&(LayerMask a, LayerMask b) { return LayerMask(a.value & b.value); }
constexpr LayerMask operator&(LayerMask a, int b) { return LayerMask(a.value & b); }
constexpr LayerMask operator&(int a, LayerMask b) { return LayerMask(a & b.value); }

}  // namespace eng
