#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"

namespace eng {

class GameObject;
class MeshRenderer;

// Static meshes with the same materials and layer, combined into one mesh in world space. Each
// member keeps its own index range and bounds, so members are still culled and switched off
// one by one; at draw time the visible members that lie next to each other in the combined mesh
// go out as one draw call.
struct StaticBatch {
    struct Member {
        Ref<MeshRenderer> renderer;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };
    MeshPtr mesh;
    std::vector<MaterialPtr> materials;
    int layer = 0;
    std::vector<Member> members;
};

struct StaticBatching {
    // Largest combined mesh; bigger groups are split into several batches.
    static constexpr size_t kMaxVertices = 65000;

    // Combines the mesh renderers under `root` (and on it) whose objects are flagged static,
    // inactive ones included, that have a mesh and are not in a batch yet. Their geometry is
    // frozen where it is now. Returns how many batches were made; none when the engine's
    // renderer can never draw a picture (no frames, no GL).
    static int Combine(GameObject* root);
    static int Combine(const std::vector<MeshRenderer*>& renderers);
};

}  // namespace eng
