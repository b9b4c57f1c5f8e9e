/*
 * Merges the geometry of static renderers into world-space meshes, one or more per combination of
 * material list and layer. The overload taking a root gathers the flagged renderers and hands them
 * to the list overload, which first groups them and then fills batches group by group. Every
 * renderer placed in a batch is given the batch, its position in the member list and its world
 * bounds, so renderer and member entry refer to each other by index and must stay in step.
 */
#include "engine/render/StaticBatching.h"

#include <map>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshTools.h"
#include "engine/render/RenderSystem.h"

namespace eng {

int StaticBatching::Combine(GameObject* root) {
    if (!root) return 0;
    // A run that can never draw a picture (headless) has no use for combined meshes.
    if (Engine* engine = root->engine())
        if (RenderSystem* rs = engine->GetSystem<RenderSystem>(); rs && !rs->canDraw())
            return 0;
    std::vector<MeshRenderer*> found;
    root->VisitHierarchy(true, [&](GameObject* g) {
        if (g->isStatic)
            for (MeshRenderer* r : g->GetComponents<MeshRenderer>()) found.push_back(r);
        return true;
    });
    return Combine(found);
}

int StaticBatching::Combine(const std::vector<MeshRenderer*>& renderers) {
    // Materials compare by pointer and slot order, so the same two materials in swapped slots make
    // two groups.
    struct Key {
        std::vector<const Material*> materials;
        int layer;
        bool operator<(const Key& o) const {
            if (layer != o.layer) return layer < o.layer;
            return materials < o.materials;
        }
    };
    // Groups keep the order the renderers came in (the hierarchy's), so neighbours in the scene
    // are neighbours in the combined mesh.
    std::map<Key, std::vector<MeshRenderer*>> groups;
    // The map sorts by material address, which can differ from run to run. This list keeps
    // first-seen order, so batches are built in the order of the input.
    std::vector<Key> order;
    for (MeshRenderer* r : renderers) {
        if (!r || !r->alive() || r->isPartOfStaticBatch()) continue;
        MeshPtr mesh = r->mesh();
        if (!mesh || mesh->indices.empty() || mesh->positions.empty()) continue;
        Key key;
        for (auto& m : r->sharedMaterials()) key.materials.push_back(m.get());
        key.layer = r->gameObject()->layer;
        auto [it, added] = groups.try_emplace(key);
        if (added) order.push_back(key);
        it->second.push_back(r);
    }

    int made = 0;
    for (const Key& key : order) {
        std::shared_ptr<StaticBatch> batch;
        auto flush = [&]() {
            if (batch && !batch->members.empty()) {
                ++made;
                batch->mesh->version++;
            }
            batch.reset();
        };
        for (MeshRenderer* r : groups[key]) {
            MeshPtr src = r->mesh();
            // With 40000 vertices in the batch, a mesh of 30000 would make 70000, so the batch is
            // closed and the mesh opens a new one. A mesh that alone exceeds the limit still goes
            // in whole, as the first of its batch.
            if (batch && batch->mesh->positions.size() + src->positions.size() > kMaxVertices) flush();
            if (!batch) {
                batch = std::make_shared<StaticBatch>();
                batch->mesh = std::make_shared<MeshData>();
                batch->mesh->name = "Combined Mesh";
                batch->materials = r->sharedMaterials();
                batch->layer = key.layer;
            }
            // Read before batch_ is set below, so these are the bounds the renderer had on its
            // own.
            Bounds world = r->bounds();
            StaticBatch::Member m;
            m.renderer = r;
            // The range is measured around Append: with 300 indices before and 336 after, the
            // member gets firstIndex 300 and indexCount 36.
            m.firstIndex = static_cast<uint32_t>(batch->mesh->indices.size());
            meshes::Append(*batch->mesh, *src, r->transform()->localToWorldMatrix());
            m.indexCount = static_cast<uint32_t>(batch->mesh->indices.size()) - m.firstIndex;
            r->world_ = world;
            r->batch_ = batch;
            r->batchMember_ = static_cast<int>(batch->members.size());
            batch->members.push_back(m);
        }
        flush();
    }
    return made;
}

}  // namespace eng
