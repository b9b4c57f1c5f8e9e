/*
 * Keeps a piece of the course in play until the camera is well past it, and raises its wave as the
 * player comes near. Start lists water pieces with the world and Kill takes them off again.
 * LateUpdate first works out how far the piece reaches, then either kills it or updates the wave.
 */
#include "game/world/TrackPiece.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/boats/PlayerControl.h"
#include "game/core/The.h"
#include "game/presentation/GameCamera.h"
#include "game/progression/Var.h"
#include "game/world/World.h"

void TrackPiece::Start() {
    World* world = The::world.get();
    if (isWater && world) world->waterPieces.push_back(this);
    if (batchMeshes && world) world->BatchChildren(gameObject());
    // The level's water material goes on every water surface but the finish line's own.
    if (rend && Type != pieceType::Finishline && world && world->currentlevel && world->currentlevel->waterMaterial)
        rend->SetSharedMaterial(world->currentlevel->waterMaterial);
    if (endPoint) endZ = endPoint->position().z;
}

void TrackPiece::LateUpdate() {
    // Starting afresh from the end point lets endZ shrink again when a pushed body comes back;
    // without an end point it can only grow.
    if (endPoint) endZ = endPoint->position().z;
    for (auto& t : endPoints)
        if (t) endZ = std::max(endZ, t->position().z);

    GameCamera* cam = The::gameCamera.get();
    // With endZ at 100 and destroyDist at 40, the piece goes once the camera is beyond 140.
    if (destroyWhenBehind && cam && Var::tutorialCompleted && cam->transform()->position().z > endZ + destroyDist) {
        Kill();
        return;
    }
    UpdateWave();
}

void TrackPiece::UpdateWave() {
    // The collider carries the jump; the renderer only shows it, so a headless run without one
    // still gets its waves.
    if (!raiseWave || !meshCollider || waveHeight >= 1.0f) return;
    if (PlayerControl* player = The::player.get()) {
        float p = player->transform()->position().z;
        float z = transform()->position().z;
        if (std::abs(z - p) < 50.0f) {
            // The height runs from 0 at 50 units ahead of the player to 1 at the player; a piece
            // 20 ahead gets 0.6.
            float h = eng::Mathf::InverseLerp(p + 50.0f, p, z);
            // During the tutorial the wave eases up instead: a frame of 0.02 s closes a tenth of
            // the gap.
            if (!Var::tutorialCompleted) h = eng::Mathf::Lerp(waveHeight, h, eng::Time::deltaTime() * 5.0f);
            if (h > waveHeight) waveHeight = h;
        }
    }
    if (lowerWave) waveHeight = 0.0f;
    heightParam = waveHeight;
    if (eng::MeshRenderer* r = rend.get()) r->material()->SetFloat("_Height", heightParam);
    meshCollider->transform()->SetLocalScale(eng::Vector3(1.0f, waveHeight, 1.0f));
}

void TrackPiece::Kill() {
    killed = true;
    gameObject()->SetActive(false);
    if (World* world = The::world.get()) {
        auto& w = world->waterPieces;
        w.erase(
            std::remove_if(w.begin(), w.end(), [this](const eng::Ref<TrackPiece>& r) { return r.get() == this || !r; }),
            w.end());
    }
}
