/*
 * Dresses obstacles in the current level's look, lets them be thrown onto the water, and clones or
 * toggles variants from lists. Obstacle::Awake applies the look through SetGraphics, then hands a
 * free body's transform to the nearest track piece, which counts it when working out how far it
 * reaches. ThrowableObstacle::Throw sets a flag that makes FixedUpdate look for water in each step
 * until the obstacle lands. The spawner's Awake, Start and Spawn calls all end in SpawnTransform.
 */
#include "game/world/Obstacle.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/boats/BoatFeedback.h"
#include "game/core/GameLogic.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/GameEffect.h"
#include "game/world/TrackPiece.h"
#include "game/world/TrackPieceCollider.h"
#include "game/world/World.h"

const LevelData::ObstacleData& Obstacle::EntryFor(const LevelData::ObstacleDataList& list, Type type) {
    switch (type) {
        case Type::Barrel: return list.barrel;
        case Type::BigBouy: return list.bigBouy;
        case Type::Pole: return list.pole;
        case Type::Net: return list.net;
        case Type::SmallTriangleBouy: return list.smallBouy1;
        case Type::SmallRoundBouy: return list.smallBouy2;
    }
    return list.barrel;  // an out-of-range kind from data
}

void Obstacle::SetGraphics(const LevelData& level) {
    // KeepOriginal, or a replacement whose template or mesh is not set, leaves the obstacle as it
    // is.
    obstacleData = EntryFor(level.obstacles, type);
    using RT = LevelData::ObstacleData::ReplaceType;
    if (obstacleData.replaceType == RT::Template && obstacleData.template_) {
        Obstacle* tmpl = obstacleData.template_.get();
        // A clone with autoSetGraphics on would run SetGraphics itself and, if it is of the same
        // kind, clone again without end.
        if (tmpl->autoSetGraphics) {
            eng::Log::Error(gameObject()->name + " can't spawn " + tmpl->gameObject()->name +
                            ", because autoSetGraphics is set to True on it. Please disable it");
            return;
        }
        eng::Transform* t = transform();
        eng::GameObject* clone = eng::Instantiate(tmpl->gameObject(), t->parent(), false);
        if (clone) {
            clone->transform()->SetLocalPosition(t->localPosition());
            clone->transform()->SetLocalRotation(t->localRotation());
            clone->transform()->SetLocalScale(t->localScale());
        }
        // The original is switched off, not destroyed, and Awake still goes on to its body step.
        gameObject()->SetActive(false);
    } else if (obstacleData.replaceType == RT::Mesh && obstacleData.mesh) {
        if (filter) filter->sharedMesh = obstacleData.mesh;
        if (rend) rend->SetSharedMaterial(level.obstacleMaterial);
    }
}

void Obstacle::Awake() {
    if (autoSetGraphics) {
        World* world = The::world.get();
        if (world && world->currentlevel) SetGraphics(*world->currentlevel);
    }
    eng::Rigidbody* b = body.get();
    // Physics does not push a kinematic body, so only a free one needs to be registered with the
    // piece.
    if (b && b->isKinematic) b = nullptr;
    if (!b) return;
    for (eng::Transform* t = transform(); t; t = t->parent())
        if (auto* piece = t->gameObject()->GetComponent<TrackPiece>()) {
            parentTrack = piece;
            // If the piece ends at z 100 and this body is pushed on to 130, the piece counts as
            // reaching 130.
            piece->endPoints.push_back(b->transform());
            return;
        }
}

void ThrowableObstacle::Throw(const eng::Vector3& vel, const eng::Vector3& angVel) {
    eng::Rigidbody* b = body.get();
    if (!b) return;
    thrown = true;
    // Landing locks height and tilt, so the locks of an earlier throw must go before the new
    // velocities can act.
    b->constraints = eng::RigidbodyConstraints::None;
    b->SetVelocity(vel);
    b->maxAngularVelocity = 20.0f;
    b->SetAngularVelocity(angVel);
    boatfx::PlayGroupAt(throwSounds, transform()->position(), 5.0f, 40.0f);
}

void ThrowableObstacle::FixedUpdate() {
    if (!thrown) return;
    GameLogic* logic = The::gameLogic.get();
    const int mask = logic ? logic->waterLayer : 0;
    const eng::Vector3 p = transform()->position();
    eng::RaycastHit hit;
    // The ray starts 100 above the obstacle and is 100 long, so it ends at the obstacle itself and
    // hits only once the water surface is level with it or higher. At height 2 it covers 102 down
    // to 2 and misses water at 0.
    if (!eng::Physics::Raycast(p + eng::Vector3(0.0f, 100.0f, 0.0f), eng::Vector3(0.0f, -1.0f, 0.0f), hit, 100.0f,
                               mask))
        return;
    thrown = false;
    if (eng::Rigidbody* b = body.get()) {
        b->SetAngularVelocity(eng::Vector3(0.0f));
        b->SetVelocity(eng::Vector3(0.0f));
        // Sideways movement and turning about the y axis stay free, so the obstacle can still
        // drift.
        b->constraints = eng::RigidbodyConstraints::FreezePositionY | eng::RigidbodyConstraints::FreezeRotationX |
                         eng::RigidbodyConstraints::FreezeRotationZ;
        ResourceManager* res = The::resources.get();
        boatfx::CreateEffect(res ? res->effects.waterSplashBig.get() : nullptr, hit.point, eng::IdentityQuat());
        eng::Transform* parent = nullptr;
        if (eng::Collider* c = hit.collider.get()) {
            auto* tpc = c->gameObject()->GetComponent<TrackPieceCollider>();
            // The piece that owns the water is preferred as parent; a collider without a known
            // owner becomes the parent itself.
            parent = tpc && tpc->owner ? tpc->owner->transform() : c->transform();
        }
        transform()->SetParent(parent, true);
        GameCamera* cam = The::gameCamera.get();
        // A landing behind the camera makes no sound, though its splash effect is still created.
        if (cam && transform()->position().z > cam->transform()->position().z)
            boatfx::PlayGroupAt(splashSounds, transform()->position(), 5.0f, 40.0f);
    }
}

void SpawnRandomObjects::Start() {
    for (auto& g : templateList)
        if (g) g->SetActive(false);
    const int count = static_cast<int>(templateList.size());
    if (count == 0) return;
    // With half the slots empty, all ten draws miss about once in 1024 starts.
    for (int i = 0; i < 10; ++i) {
        int idx = eng::Random::Range(0, count);
        if (templateList[idx]) {
            templateList[idx]->SetActive(true);
            return;
        }
    }
}

void SpawnRandomObjectsButOne::Start() {
    for (auto& g : templateList)
        if (g) g->SetActive(true);
    const int count = static_cast<int>(templateList.size());
    if (count == 0) return;
    int idx = eng::Random::Range(0, count);
    // There is a single draw, so hitting an empty slot leaves all variants shown.
    if (templateList[idx]) templateList[idx]->SetActive(false);
}

void TemplateSpawner::Awake() {
    if (spawn == SpawnType::OnAwake) Spawn();
}

void TemplateSpawner::Start() {
    if (spawn == SpawnType::OnStart) Spawn();
}

eng::Transform* TemplateSpawner::Spawn() { return template_ ? SpawnTransform(template_.get()) : nullptr; }

eng::Transform* TemplateSpawner::Spawn(int id) {
    if (id < 0 || id >= static_cast<int>(templateList.size()) || !templateList[id]) return nullptr;
    return SpawnTransform(templateList[id].get());
}

eng::Transform* TemplateSpawner::SpawnTransform(eng::Transform* t) {
    if (!t) return nullptr;
    eng::Transform* self = transform();
    // Replacing takes over the spawner's pose, parent and local scale; the position, rotation and
    // scale modes and setSparent are not read on this path.
    if (replace) {
        eng::GameObject* clone = eng::Instantiate(t->gameObject(), self->position(), self->rotation());
        if (!clone) return nullptr;
        clone->transform()->SetParent(self->parent(), true);
        clone->transform()->SetLocalScale(self->localScale());
        eng::Destroy(gameObject());
        return clone->transform();
    }
    eng::Transform* ref = spawnTransform ? spawnTransform.get() : self;
    // These starting values are what Reset keeps: the origin, no rotation and a scale of 1.
    eng::Vector3 pos(0.0f);
    eng::Quaternion rot = eng::IdentityQuat();
    eng::Vector3 scl(1.0f);
    if (position == TransformType::Spawner) pos = ref->position();
    else if (position == TransformType::Original) pos = t->position();
    if (rotation == TransformType::Spawner) rot = ref->rotation();
    else if (rotation == TransformType::Original) rot = t->rotation();
    if (scale == TransformType::Spawner) scl = ref->lossyScale();
    else if (scale == TransformType::Original) scl = t->localScale();
    eng::GameObject* clone = eng::Instantiate(t->gameObject(), pos, rot);
    if (!clone) return nullptr;
    if (setSparent) clone->transform()->SetParent(ref, true);
    // Set after parenting, so the final local scale is scl whatever the parent change did to it.
    clone->transform()->SetLocalScale(scl);
    return clone->transform();
}
