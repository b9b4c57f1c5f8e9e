#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/NotCopied.h"
#include "engine/gfx/Texture.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Shader.h"

namespace eng {

// A shader with named values (colours, floats, vectors, textures). Materials are shared between
// renderers (shared_ptr); a renderer's `material()` gives it a copy of its own on first use, so
// changing it leaves other users alone. A copy is a new material with the same values.
class Material {
public:
    explicit Material(ShaderPtr shader, std::string name = "");
    Material(const Material& other) = default;
    Material& operator=(const Material&) = delete;

    // A material of the built-in shader `shaderName` (Standard when the name is unknown).
    static std::shared_ptr<Material> Create(std::string_view shaderName, std::string name = "");

    std::string name;

    const ShaderPtr& shader() const { return shader_; }
    // Null keeps the current shader (and logs).
    void SetShader(ShaderPtr shader);

    // -1 (the default) takes the shader's queue.
    int renderQueue() const;
    void SetRenderQueue(int queue);
    bool isTransparent() const;

    void SetFloat(std::string_view property, float value);
    void SetInt(std::string_view property, int value) { SetFloat(property, static_cast<float>(value)); }
    void SetVector(std::string_view property, const Vector4& value);
    void SetColor(std::string_view property, const Color& color) { SetVector(property, color); }
    void SetTexture(std::string_view property, TexturePtr texture);
    // The material's own value, else the shader's default, else zero / null.
    float GetFloat(std::string_view property) const;
    Vector4 GetVector(std::string_view property) const;
    Color GetColor(std::string_view property) const { return Color(GetVector(property)); }
    TexturePtr GetTexture(std::string_view property) const;
    // Set on this material (not counting shader defaults).
    bool HasProperty(std::string_view property) const;
    void ClearProperty(std::string_view property);

    // "_Color" and "_MainTex".
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& c) { SetVector("_Color", c); }
    TexturePtr mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(TexturePtr t) { SetTexture("_MainTex", std::move(t)); }

    // Fast paths for the renderer.
    const Vector4* FindValue(PropertyId id) const;
    const TexturePtr* FindTexture(PropertyId id) const;
    uint64_t version() const { return id_.version; }
    uint64_t uid() const { return id_.uid; }

private:
    ShaderPtr shader_;
    int renderQueue_ = -1;
    std::vector<std::pair<PropertyId, Vector4>> values_;
    std::vector<std::pair<PropertyId, TexturePtr>> textures_;
    static uint64_t NextUid();
    // A copy is a new material: a number of its own, and its values not yet seen by anyone.
    struct Identity {
        uint64_t uid = NextUid();
        uint64_t version = 1;
    };
    NotCopied<Identity> id_;
};
using MaterialPtr = std::shared_ptr<Material>;

}  // namespace eng
