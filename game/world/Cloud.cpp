/*
 * Gives a cloud one random mesh from its list at creation and records the pick; an empty list
 * leaves everything as it was.
 */
#include "game/world/Cloud.h"

#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/render/MeshRenderer.h"

void Cloud::Awake() {
    if (randomMeshes.empty()) return;
    chosenMesh = randomMeshes[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(randomMeshes.size())))];
    if (!filter) filter = GetComponent<eng::MeshFilter>();
    if (eng::MeshFilter* f = filter.get()) f->sharedMesh = chosenMesh;
}
