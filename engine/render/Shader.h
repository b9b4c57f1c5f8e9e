#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/Texture.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace eng {

enum class BlendMode { Opaque, Alpha, Additive };
enum class CullMode { Back, Front, Off };

// Render queues: lower draws first. Opaque geometry up to 2500, transparent from 2501
// (drawn back to front, without depth writes).
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
inline constexpr int kLastOpaque = 2500;
}  // namespace RenderQueue

// A named shader property ("_Color", "_Curvature") as a small number, for fast lookups.
using PropertyId = int;

// A GLSL program and its fixed render state. Sources are kept as text; the GL backend compiles
// each shader once, on first use, and caches the program. Shaders are shared (held by
// shared_ptr) and never change after creation.
//
// Values a shader reads come, in this order, from the material, from the global values set by
// SetGlobal*, then from the shader's own defaults.
struct Shader {
    struct Options {
        int renderQueue = RenderQueue::Geometry;
        BlendMode blend = BlendMode::Opaque;
        bool zWrite = true;
        bool zTest = true;
        CullMode cull = CullMode::Back;
        // Prepend the shared world-vertex code (attributes, bending horizon, fog helpers).
        bool worldVertexCommon = true;
    };

    // Built-in shaders by name; null (with a log line) for any other name.
    //  "Standard", "Standard Transparent": vertex colour x "_Color" x "_ColorMult" x "_MainTex",
    //      lit by the sun and the ambient light, fogged; "_Grayscale" 0..1, "_Visibility" (alpha).
    //  "Unlit", "Unlit Transparent": the same without light.
    //  "Water": "_WaterColor", foam "_FoamColor" (crests and drifting streaks; alpha 0 = none),
    //      "_ShoreFoamColor" along the strip's edges (uv.x within "_ShoreFoamWidth" of 0 or 1),
    //      "_Height" scales the vertices above y = 0 (the rising wave), "_FoamHeight" = crest height.
    //  "Sky": gradient over the quad's uv.y from "_backgroundBottomColor" to "_backgroundTopColor".
    //  "Particles": vertex colour x "_Color" x "_MainTex", blended, fogged.
    //  "UI": the interface's triangles.
    // Every world shader bends with the global "_Curvature" (vertices sink by
    // _Curvature x _Curve x 0.0001 x d^2, d = distance ahead of the camera); "_Curve" 0 on a
    // material keeps it straight.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // A shader of our own: GLSL bodies without the #version line.
    static std::shared_ptr<Shader> Create(std::string name, std::string vertexBody, std::string fragmentBody,
                                          const Options& options);

    const std::string& name() const { return name_; }
    const Options& options() const { return options_; }
    int renderQueue() const { return options_.renderQueue; }
    // Sources as compiled, without the #version line.
    const std::string& vertexSource() const { return vertex_; }
    const std::string& fragmentSource() const { return fragment_; }
    uint64_t uid() const { return uid_; }

    // Value used when neither the material nor a global sets the property.
    void SetDefault(std::string_view property, const Vector4& value);
    const Vector4* FindDefault(PropertyId id) const;

    // --- global values, shared by every shader ("_Curvature", "_WaterColor", ...)
    static PropertyId PropertyToID(std::string_view name);
    static const std::string& PropertyName(PropertyId id);
    static void SetGlobalFloat(std::string_view name, float value);
    static void SetGlobalVector(std::string_view name, const Vector4& value);
    static void SetGlobalColor(std::string_view name, const Color& color);
    static void SetGlobalTexture(std::string_view name, TexturePtr texture);
    static float GetGlobalFloat(std::string_view name);
    static Vector4 GetGlobalVector(std::string_view name);
    static Color GetGlobalColor(std::string_view name) { return Color(GetGlobalVector(name)); }
    static bool HasGlobal(std::string_view name);
    // Null when not set.
    static const Vector4* FindGlobal(PropertyId id);
    static const TexturePtr* FindGlobalTexture(PropertyId id);
    static void ClearGlobals();
    // Grows whenever a global value changes.
    static uint64_t globalsVersion();

private:
    Shader() = default;
    std::string name_;
    std::string vertex_, fragment_;
    Options options_;
    uint64_t uid_ = 0;
    std::vector<std::pair<PropertyId, Vector4>> defaults_;
};
using ShaderPtr = std::shared_ptr<Shader>;

}  // namespace eng
