#pragma once
#include "content/Tuning.h"
#include "engine/core/MeshData.h"
#include "engine/math/Vector.h"
#include "engine/render/Material.h"

namespace eng {
class Engine;
class GameObject;
class MeshRenderer;
namespace meshes {}
}  // namespace eng

// The few steps every content builder takes: templates under a parent, meshes on them, placing
// parts of a merged mesh, and layers by name.
namespace content {

// The names every builder writes all day.
using eng::GameObject;
using eng::MeshPtr;
using eng::Vector3;
using eng::Vector4;
namespace meshes = eng::meshes;

// A template object named `name` under `parent`, at `localPos`.
eng::GameObject* Child(eng::Engine& e, eng::GameObject* parent, const char* name,
                       const eng::Vector3& localPos = eng::Vector3(0.0f));

// Gives `g` a mesh drawn with `material`; the second form also marks it static (or not) for batching.
eng::MeshRenderer* Show(eng::GameObject* g, eng::MeshPtr mesh, eng::MaterialPtr material);
eng::MeshRenderer* Show(eng::GameObject* g, eng::MeshPtr mesh, eng::MaterialPtr material, bool isStatic);

// Placement of a part inside a merged mesh: moved to `pos`, turned by `yaw` degrees about y, scaled.
eng::Matrix4x4 At(const eng::Vector3& pos, const eng::Vector3& scale = eng::Vector3(1.0f), float yaw = 0.0f);

// The layer of that name, or `fallback` when the tuning does not know it.
int LayerOr(const Tuning& t, const char* name, int fallback);

// Puts `g` and everything below it on `layer`.
void SetLayerDeep(eng::GameObject* g, int layer);

// Whether the scene's looks are ever drawn. A run whose renderer never draws leaves the looks
// that only show (never a collider's shape or a ramp's size) unbuilt; a scene with no renderer at
// all builds them.
bool LooksDrawn(eng::Engine& e);

}  // namespace content
