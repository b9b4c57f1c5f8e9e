#pragma once
#include <string>

#include "engine/core/MeshData.h"
#include "engine/render/Material.h"

namespace eng {

class Engine;
class GameObject;
class Transform;

// The soft dark disc under a flying boat: an ordinary MeshRenderer with a transparent material.
// The disc lies across the object's x and y and faces along its -z, so an object turned to look
// along -groundNormal (its +z into the ground) shows the disc to a camera above.
GameObject* CreateBlobShadow(Engine& engine, Transform* parent, float radius = 1.0f, float opacity = 0.35f,
                             const std::string& name = "Shadow");
MeshPtr BlobShadowMesh(float radius);
// Shared per opacity step, so many boats' shadows batch on one material.
MaterialPtr BlobShadowMaterial(float opacity);

}  // namespace eng
