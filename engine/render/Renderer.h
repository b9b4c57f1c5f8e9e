#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/NotCopied.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"

namespace eng {

class RenderSystem;

// Base of everything that draws (mesh renderers, particle systems). It holds the materials:
// `sharedMaterial` is the material as assigned (possibly used by many renderers); `material()`
// hands out this renderer's own copy, made on first use, so that changing it affects this
// renderer alone. Copies made by cloning share the original's materials until they write.
class Renderer : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& o) = default;

    // False keeps the renderer out of every camera, as if it were switched off.
    bool visibleInCulling = true;
    // Order among transparent renderers of one render queue (higher draws later).
    int sortingOrder = 0;

    // --- materials
    MaterialPtr sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void SetSharedMaterial(MaterialPtr m);
    const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<MaterialPtr> list);
    // This renderer's own copy of the first material (made now if it has none yet; a renderer
    // without material gets a fresh default one).
    Material* material();
    // Assigns a material; like sharedMaterial, a later material() call copies it first.
    void SetMaterial(MaterialPtr m) { SetSharedMaterial(std::move(m)); }
    // Own copies of every material.
    const std::vector<MaterialPtr>& materials();

    // World-space box around what is drawn.
    virtual Bounds bounds() const = 0;
    // Seen by at least one camera in the last drawn frame.
    bool isVisible() const;

protected:
    virtual MaterialPtr DefaultMaterial() const;

private:
    friend class RenderSystem;
    // owned[i]: materials_[i] is this renderer's own copy (as long as materials_, false when missing).
    std::vector<bool>& OwnedFlags();

    std::vector<MaterialPtr> materials_;
    // A copy shares the materials without owning them, and is in no render system yet.
    struct Local {
        std::vector<bool> owned;
        int registryIndex = -1;
        int renderKind = 0;  // set by the render system: 1 mesh, 2 particles, 3 ribbon trail
        long visibleFrame = -2;
    };
    NotCopied<Local> local_;
    static inline long lastRenderedFrame_ = -1;
};

}  // namespace eng
