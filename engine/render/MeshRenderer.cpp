/*
 * Finds the mesh through the object's MeshFilter and caches its boxes in local and world space.
 * Each cache is keyed by version numbers, and a mesh change found by localBounds also invalidates
 * the world box that bounds returns.
 */
#include "engine/render/MeshRenderer.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/MeshTools.h"

namespace eng {

MeshPtr MeshFilter::mesh() {
    // The weak pointer recognises a copy made earlier; assigning another sharedMesh leads to a new
    // copy on the next call.
    if (sharedMesh && sharedMesh == ownCopy_.lock()) return sharedMesh;
    auto copy = sharedMesh ? std::make_shared<MeshData>(*sharedMesh) : std::make_shared<MeshData>();
    sharedMesh = copy;
    ownCopy_ = copy;
    return copy;
}

MeshFilter* MeshRenderer::filter() const {
    if (MeshFilter* f = filter_.get()) return f;
    filter_ = GetComponent<MeshFilter>();
    return filter_.get();
}

MeshPtr MeshRenderer::mesh() const {
    MeshFilter* f = filter();
    return f ? f->sharedMesh : nullptr;
}

Bounds MeshRenderer::localBounds() const {
    MeshFilter* f = filter();
    const MeshData* m = f ? f->sharedMesh.get() : nullptr;
    if (m != boundsMesh_ || (m && m->version != boundsMeshVersion_)) {
        boundsMesh_ = m;
        boundsMeshVersion_ = m ? m->version : 0;
        // Forces bounds to recompute even if the transform has not moved.
        boundsWorldVersion_ = ~0ull;
        Vector3 lo(0.0f), hi(0.0f);
        if (m) meshes::LocalBounds(*m, lo, hi);
        local_.SetMinMax(lo, hi);
    }
    return local_;
}

Bounds MeshRenderer::bounds() const {
    if (batch_) return world_;  // frozen when combined
    // Must run before the version test below, because it may reset the world version.
    Bounds local = localBounds();
    Transform* t = transform();
    uint64_t v = t->worldVersion();
    if (v == boundsWorldVersion_) return world_;
    boundsWorldVersion_ = v;
    const Matrix4x4& m = t->localToWorldMatrix();
    // The box around the transformed box: centre moves, extents go through |M|.
    Vector3 c = Vector3(m * Vector4(local.center, 1.0f));
    // A quarter turn about z takes extents (2, 1, 1) to (1, 2, 1).
    Vector3 e(0.0f);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) e[row] += std::fabs(m[col][row]) * local.extents[col];
    world_.center = c;
    world_.extents = e;
    return world_;
}

}  // namespace eng
