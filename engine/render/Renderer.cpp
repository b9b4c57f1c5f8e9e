/*
 * Hands out materials copy-on-write: a flag for each slot tells whether its material is this
 * renderer's own copy, and assigning a material clears the flag so that the next material() or
 * materials() call copies again.
 */
#include "engine/render/Renderer.h"

namespace eng {

std::vector<bool>& Renderer::OwnedFlags() {
    // A cloned renderer has materials but no flags yet; the ones added here are false, so its
    // slots count as shared.
    local_.owned.resize(materials_.size(), false);
    return local_.owned;
}

void Renderer::SetSharedMaterial(MaterialPtr m) {
    if (materials_.empty()) materials_.push_back(nullptr);
    materials_[0] = std::move(m);
    OwnedFlags()[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> list) {
    materials_ = std::move(list);
    local_.owned.assign(materials_.size(), false);
}

Material* Renderer::material() {
    if (materials_.empty()) materials_.push_back(nullptr);
    std::vector<bool>& owned = OwnedFlags();
    if (!owned[0]) {
        // DefaultMaterial() returns one shared instance, so it is copied just like an assigned
        // material.
        MaterialPtr base = materials_[0] ? materials_[0] : DefaultMaterial();
        materials_[0] = std::make_shared<Material>(*base);
        owned[0] = true;
    }
    return materials_[0].get();
}

const std::vector<MaterialPtr>& Renderer::materials() {
    // An empty list first gets one slot, so the result has at least one entry.
    if (materials_.empty()) material();
    std::vector<bool>& owned = OwnedFlags();
    for (size_t i = 0; i < materials_.size(); ++i)
        if (!owned[i]) {
            MaterialPtr base = materials_[i] ? materials_[i] : DefaultMaterial();
            materials_[i] = std::make_shared<Material>(*base);
            owned[i] = true;
        }
    return materials_;
}

bool Renderer::isVisible() const { return local_.visibleFrame >= 0 && local_.visibleFrame == lastRenderedFrame_; }

MaterialPtr Renderer::DefaultMaterial() const {
    static MaterialPtr standard = Material::Create("Standard", "Default");
    return standard;
}

}  // namespace eng
