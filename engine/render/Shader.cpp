/*
 * Keeps the shader objects and the process-wide tables they share. Property names become small ids
 * through PropertyToID, and those ids index global values, global textures and each shader's
 * defaults. Find serves built-in shaders from a map made on its first call, while Create makes a
 * new shader each time. Each change to the globals raises one version number, so a reader can
 * compare versions instead of values.
 */
#include "engine/render/Shader.h"

#include <map>
#include <optional>
#include <unordered_map>

#include "engine/log/Log.h"
#include "engine/render/BuiltinShaders.h"

namespace eng {

namespace {

// is_transparent, together with std::equal_to<>, lets the map be searched with a string_view
// without building a std::string. Both types hash alike for equal text.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// The two members are inverses: names[id] is the text whose entry in ids is id. Nothing is
// removed, so an id stays valid for the whole run.
struct PropertyTable {
    std::unordered_map<std::string, PropertyId, NameHash, std::equal_to<>> ids;
    std::vector<std::string> names;
};
// A function-local static is built on first use, so static initialisers elsewhere can already
// register names.
PropertyTable& properties() {
    static PropertyTable t;
    return t;
}

struct Globals {
    // Indexed by PropertyId. An empty optional means not set, which differs from a value set to
    // zero.
    std::vector<std::optional<Vector4>> values;
    std::map<PropertyId, TexturePtr> textures;
    uint64_t version = 1;
};
Globals& globals() {
    static Globals g;
    return g;
}

uint64_t nextUid() {
    static uint64_t n = 0;
    // Numbers start at 1, so none equals the initial 0 of uid_.
    return ++n;
}

ShaderPtr makeBuiltin(const char* name, const char* vs, const char* fs, Shader::Options o) {
    ShaderPtr s = Shader::Create(name, vs, fs, o);
    // Neutral values: the multipliers are 1 and the grey effect is 0, so a material that sets none
    // of them is drawn unchanged.
    s->SetDefault("_Color", Vector4(1.0f));
    s->SetDefault("_ColorMult", Vector4(1.0f));
    s->SetDefault("_Curve", Vector4(1.0f));
    s->SetDefault("_Visibility", Vector4(1.0f));
    s->SetDefault("_Grayscale", Vector4(0.0f));
    return s;
}

// std::less<> allows Find to search with a string_view.
std::map<std::string, ShaderPtr, std::less<>> makeBuiltins() {
    using namespace shaders;
    std::map<std::string, ShaderPtr, std::less<>> m;
    Shader::Options opaque;
    Shader::Options transparent;
    transparent.renderQueue = RenderQueue::Transparent;
    transparent.blend = BlendMode::Alpha;
    transparent.zWrite = false;

    m["Standard"] = makeBuiltin("Standard", kStandardVertex, kStandardFragment, opaque);
    m["Standard Transparent"] = makeBuiltin("Standard Transparent", kStandardVertex, kStandardFragment, transparent);
    m["Unlit"] = makeBuiltin("Unlit", kStandardVertex, kUnlitFragment, opaque);
    m["Unlit Transparent"] = makeBuiltin("Unlit Transparent", kStandardVertex, kUnlitFragment, transparent);

    ShaderPtr water = makeBuiltin("Water", kWaterVertex, kWaterFragment, opaque);
    water->SetDefault("_Height", Vector4(1.0f));
    water->SetDefault("_WaterColor", Vector4(0.16f, 0.55f, 0.86f, 1.0f));
    water->SetDefault("_FoamColor", Vector4(0.82f, 0.95f, 1.0f, 1.0f));
    water->SetDefault("_ShoreFoamColor", Vector4(1.0f));
    water->SetDefault("_ShoreFoamWidth", Vector4(0.05f));
    water->SetDefault("_FoamHeight", Vector4(1.0f));
    m["Water"] = water;

    Shader::Options sky;
    sky.renderQueue = RenderQueue::Background;
    // The sky is drawn first, by its low queue; without depth writes it cannot hide what is drawn
    // after it.
    sky.zWrite = false;
    sky.cull = CullMode::Off;
    sky.worldVertexCommon = false;
    ShaderPtr skyShader = makeBuiltin("Sky", kSkyVertex, kSkyFragment, sky);
    skyShader->SetDefault("_backgroundTopColor", Vector4(0.25f, 0.55f, 0.95f, 1.0f));
    skyShader->SetDefault("_backgroundBottomColor", Vector4(0.86f, 0.94f, 1.0f, 1.0f));
    m["Sky"] = skyShader;

    Shader::Options particles = transparent;
    particles.cull = CullMode::Off;
    m["Particles"] = makeBuiltin("Particles", kParticleVertex, kParticleFragment, particles);

    Shader::Options ui = transparent;
    ui.renderQueue = RenderQueue::Overlay;
    // Without a depth test the interface is not hidden by the world already drawn.
    ui.zTest = false;
    ui.cull = CullMode::Off;
    ui.worldVertexCommon = false;
    m["UI"] = makeBuiltin("UI", kUIVertex, kUIFragment, ui);
    return m;
}

}  // namespace

// Each call for a name returns the same object, so a SetDefault on it reaches all its users.
ShaderPtr Shader::Find(std::string_view name) {
    static const auto builtins = makeBuiltins();
    auto it = builtins.find(name);
    if (it != builtins.end()) return it->second;
    Log::Error("Shader '" + std::string(name) + "' not found");
    return nullptr;
}

ShaderPtr Shader::Create(std::string name, std::string vertexBody, std::string fragmentBody, const Options& options) {
    // The constructor is private, so std::make_shared could not call it.
    ShaderPtr s(new Shader());
    s->name_ = std::move(name);
    s->options_ = options;
    // The shared code goes in front so that the body can use its declarations.
    s->vertex_ =
        options.worldVertexCommon ? std::string(shaders::kWorldVertexCommon) + vertexBody : std::move(vertexBody);
    s->fragment_ = std::move(fragmentBody);
    s->uid_ = nextUid();
    return s;
}

void Shader::SetDefault(std::string_view property, const Vector4& value) {
    PropertyId id = PropertyToID(property);
    // Replacing an existing entry keeps each id in the list once, so FindDefault can stop at its
    // first match.
    for (auto& d : defaults_)
        if (d.first == id) {
            d.second = value;
            return;
        }
    defaults_.emplace_back(id, value);
}

const Vector4* Shader::FindDefault(PropertyId id) const {
    for (auto& d : defaults_)
        if (d.first == id) return &d.second;
    return nullptr;
}

// An unknown name is registered rather than refused, even when the caller only reads. Ids follow
// the order of first use: 0, 1, 2 and so on.
PropertyId Shader::PropertyToID(std::string_view name) {
    PropertyTable& t = properties();
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return it->second;
    PropertyId id = static_cast<PropertyId>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

// An id out of range gives an empty string. The reference points into a growing vector, so copy
// the text if new names may be registered while it is held.
const std::string& Shader::PropertyName(PropertyId id) {
    static const std::string none;
    PropertyTable& t = properties();
    if (id < 0 || static_cast<size_t>(id) >= t.names.size()) return none;
    return t.names[static_cast<size_t>(id)];
}

void Shader::SetGlobalVector(std::string_view name, const Vector4& value) {
    Globals& g = globals();
    size_t id = static_cast<size_t>(PropertyToID(name));
    // Setting id 7 in a list of 3 grows it to 8 and leaves ids 3 to 6 unset.
    if (g.values.size() <= id) g.values.resize(id + 1);
    g.values[id] = value;
    // The version rises even if the same value is set again.
    ++g.version;
}

void Shader::SetGlobalFloat(std::string_view name, float value) {
    SetGlobalVector(name, Vector4(value, 0.0f, 0.0f, 0.0f));
}
void Shader::SetGlobalColor(std::string_view name, const Color& color) { SetGlobalVector(name, color); }

void Shader::SetGlobalTexture(std::string_view name, TexturePtr texture) {
    Globals& g = globals();
    // A null texture is stored too: HasGlobal then reports true, and FindGlobalTexture returns a
    // pointer to a null TexturePtr.
    g.textures[PropertyToID(name)] = std::move(texture);
    ++g.version;
}

// The pointer refers into the value list, so it lasts only until that list grows or is cleared.
const Vector4* Shader::FindGlobal(PropertyId id) {
    Globals& g = globals();
    if (id < 0 || static_cast<size_t>(id) >= g.values.size()) return nullptr;
    auto& v = g.values[static_cast<size_t>(id)];
    return v ? &*v : nullptr;
}

const TexturePtr* Shader::FindGlobalTexture(PropertyId id) {
    Globals& g = globals();
    auto it = g.textures.find(id);
    return it == g.textures.end() ? nullptr : &it->second;
}

// Reads the x component, where SetGlobalFloat puts its number; an unset name reads as 0.
float Shader::GetGlobalFloat(std::string_view name) {
    const Vector4* v = FindGlobal(PropertyToID(name));
    return v ? v->x : 0.0f;
}

Vector4 Shader::GetGlobalVector(std::string_view name) {
    const Vector4* v = FindGlobal(PropertyToID(name));
    return v ? *v : Vector4(0.0f);
}

bool Shader::HasGlobal(std::string_view name) {
    PropertyId id = PropertyToID(name);
    // Vectors and textures live in separate tables, so one name may have either or both.
    return FindGlobal(id) || FindGlobalTexture(id);
}

void Shader::ClearGlobals() {
    Globals& g = globals();
    g.values.clear();
    g.textures.clear();
    // The version goes on rising instead of restarting, so a reader with an older number notices
    // the clearing. Property ids are kept.
    ++g.version;
}

uint64_t Shader::globalsVersion() { return globals().version; }

}  // namespace eng
