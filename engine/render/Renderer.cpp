#include "engine/render/Renderer.h"

namespace eng {

Renderer::Renderer(const Renderer& o)
    : Component(o),
      visibleInCulling(o.visibleInCulling),
      sortingOrder(o.sortingOrder),
      materials_(o.materials_),
      owned_(o.materials_.size(), false) {}

void Renderer::SetSharedMaterial(MaterialPtr m) {
    if (materials_.empty()) {
        materials_.push_back(std::move(m));
        owned_.push_back(false);
        return;
    }
    materials_[0] = std::move(m);
    owned_[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> list) {
    materials_ = std::move(list);
    owned_.assign(materials_.size(), false);
}

Material* Renderer::material() {
    if (materials_.empty()) {
        materials_.push_back(nullptr);
        owned_.push_back(false);
    }
    if (!owned_[0]) {
        MaterialPtr base = materials_[0] ? materials_[0] : DefaultMaterial();
        materials_[0] = std::make_shared<Material>(*base);
        owned_[0] = true;
    }
    return materials_[0].get();
}

const std::vector<MaterialPtr>& Renderer::materials() {
    if (materials_.empty()) material();
    for (size_t i = 0; i < materials_.size(); ++i)
        if (!owned_[i]) {
            MaterialPtr base = materials_[i] ? materials_[i] : DefaultMaterial();
            materials_[i] = std::make_shared<Material>(*base);
            owned_[i] = true;
        }
    return materials_;
}

bool Renderer::isVisible() const { return visibleFrame_ >= 0 && visibleFrame_ == lastRenderedFrame_; }

MaterialPtr Renderer::DefaultMaterial() const {
    static MaterialPtr standard = Material::Create("Standard", "Default");
    return standard;
}

}  // namespace eng
