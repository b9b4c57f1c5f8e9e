#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/MeshData.h"
#include "engine/render/Renderer.h"

namespace eng {

struct StaticBatch;

// Holds the mesh an object shows (meshes are shared; `mesh()` gives this filter its own copy).
class MeshFilter : public Component {
    ENG_COMPONENT(MeshFilter)
public:
    MeshFilter() = default;
    explicit MeshFilter(MeshPtr mesh) : sharedMesh(std::move(mesh)) {}
    MeshFilter(const MeshFilter& o) : Component(o), sharedMesh(o.sharedMesh) {}

    MeshPtr sharedMesh;
    // This filter's own copy of the mesh, made on first use (edit it, then bump its version).
    MeshPtr mesh();

private:
    std::weak_ptr<MeshData> ownCopy_;
};

// Draws the mesh of the MeshFilter on the same object with its materials (one material is the
// usual case; each further material draws the mesh again, on top).
class MeshRenderer : public Renderer {
    ENG_COMPONENT(MeshRenderer)
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& o) : Renderer(o) {}

    Bounds bounds() const override;
    // Bounds of the mesh in its own space.
    Bounds localBounds() const;
    MeshFilter* filter() const;
    MeshPtr mesh() const;

    // Combined into a static batch: its geometry is frozen where it was when combined.
    bool isPartOfStaticBatch() const { return batch_ != nullptr; }

private:
    friend class RenderSystem;
    friend struct StaticBatching;
    mutable Ref<MeshFilter> filter_;
    mutable const MeshData* boundsMesh_ = nullptr;
    mutable uint64_t boundsMeshVersion_ = 0;
    mutable uint64_t boundsWorldVersion_ = ~0ull;
    mutable Bounds local_, world_;
    std::shared_ptr<StaticBatch> batch_;
    int batchMember_ = -1;
};

}  // namespace eng
