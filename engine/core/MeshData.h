#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace eng {

// Triangle mesh data shared by renderers and mesh colliders (our meshes are made by code).
struct MeshData {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   // optional; one per position
    std::vector<Vector4> colors;    // optional; linear RGBA per position
    std::vector<Vector2> uv;        // optional
    std::vector<uint32_t> indices;  // three per triangle
    uint64_t version = 0;           // bump after editing so users can refresh

    size_t triangleCount() const { return indices.size() / 3; }
};
using MeshPtr = std::shared_ptr<MeshData>;

}  // namespace eng
