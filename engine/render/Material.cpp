/*
 * Stores a material's values in two short lists searched by property id, and falls back to the
 * shader's defaults when a number or vector is not set. Setters raise the version, so a reader
 * that remembers it can tell that something changed. Methods use the shader unchecked, which is
 * why the constructor replaces a null one and SetShader refuses it.
 */
#include "engine/render/Material.h"

#include "engine/log/Log.h"

namespace eng {

uint64_t Material::NextUid() {
    static uint64_t n = 0;
    // Counting up before returning makes the first uid 1, so 0 is not given to a material.
    return ++n;
}

Material::Material(ShaderPtr shader, std::string n) : name(std::move(n)), shader_(std::move(shader)) {
    if (!shader_) shader_ = Shader::Find("Standard");
}

std::shared_ptr<Material> Material::Create(std::string_view shaderName, std::string name) {
    ShaderPtr s = Shader::Find(shaderName);
    return std::make_shared<Material>(s ? s : Shader::Find("Standard"), std::move(name));
}

void Material::SetShader(ShaderPtr shader) {
    if (!shader) {
        Log::Error("Material '" + name + "': no shader given; keeping " + shader_->name());
        return;
    }
    shader_ = std::move(shader);
    ++id_.version;
}

int Material::renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue(); }

void Material::SetRenderQueue(int queue) {
    // Negative input collapses to -1, while 0 is a real queue and overrides the shader's.
    renderQueue_ = queue < 0 ? -1 : queue;
    ++id_.version;
}

bool Material::isTransparent() const { return renderQueue() > RenderQueue::kLastOpaque; }

void Material::SetVector(std::string_view property, const Vector4& value) {
    PropertyId id = Shader::PropertyToID(property);
    // The version rises even when the same value is stored again.
    ++id_.version;
    for (auto& v : values_)
        if (v.first == id) {
            v.second = value;
            return;
        }
    values_.emplace_back(id, value);
}

void Material::SetFloat(std::string_view property, float value) {
    // A float lives in x, where GetFloat reads it back: 0.5 is stored as (0.5, 0, 0, 0).
    SetVector(property, Vector4(value, 0.0f, 0.0f, 0.0f));
}

void Material::SetTexture(std::string_view property, TexturePtr texture) {
    PropertyId id = Shader::PropertyToID(property);
    ++id_.version;
    for (auto& t : textures_)
        if (t.first == id) {
            // A null texture still occupies its entry, so HasProperty stays true until
            // ClearProperty removes it.
            t.second = std::move(texture);
            return;
        }
    textures_.emplace_back(id, std::move(texture));
}

// The pointer leads into the list, so adding or clearing a value can invalidate it.
const Vector4* Material::FindValue(PropertyId id) const {
    for (auto& v : values_)
        if (v.first == id) return &v.second;
    return nullptr;
}

const TexturePtr* Material::FindTexture(PropertyId id) const {
    for (auto& t : textures_)
        if (t.first == id) return &t.second;
    return nullptr;
}

Vector4 Material::GetVector(std::string_view property) const {
    PropertyId id = Shader::PropertyToID(property);
    if (const Vector4* v = FindValue(id)) return *v;
    if (const Vector4* d = shader_->FindDefault(id)) return *d;
    return Vector4(0.0f);
}

float Material::GetFloat(std::string_view property) const { return GetVector(property).x; }

TexturePtr Material::GetTexture(std::string_view property) const {
    const TexturePtr* t = FindTexture(Shader::PropertyToID(property));
    return t ? *t : nullptr;
}

bool Material::HasProperty(std::string_view property) const {
    PropertyId id = Shader::PropertyToID(property);
    return FindValue(id) || FindTexture(id);
}

void Material::ClearProperty(std::string_view property) {
    PropertyId id = Shader::PropertyToID(property);
    // The same name may sit in both lists, so both are cleared.
    std::erase_if(values_, [&](auto& v) { return v.first == id; });
    std::erase_if(textures_, [&](auto& t) { return t.first == id; });
    ++id_.version;
}

}  // namespace eng
