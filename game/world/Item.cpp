#include "game/world/Item.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"
#include "game/boats/BoatFeedback.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/presentation/Audio.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/GameEffect.h"
#include "game/progression/Var.h"

void Item::FixedUpdate() {
    const eng::Vector3 p = transform()->position();
    if (PlayerControl* player = The::player.get()) {
        // The distance is never below the gap along the course (the square root of a rounded
        // square gives the number back), so a coin that far ahead or behind skips it.
        const eng::Vector3 q = player->transform()->position();
        if ((!(std::fabs(q.z - p.z) >= radius) || !(radius > 1e-10f)) && glm::distance(p, q) < radius) Collect();
    }
    GameCamera* cam = The::gameCamera.get();
    if (!cam) return;
    const float camZ = cam->transform()->position().z;
    if (filter && lowDetailMesh && highDetailMesh)
        // Every item asks every step; the mesh changes only when the item crosses the distance.
        if (DetailMode wanted = p.z > camZ + kLowDetailDistance ? DetailMode::Low : DetailMode::High;
            wanted != detailMode)
            SwitchDetailMode(wanted);
    if (p.z < camZ) eng::Destroy(gameObject());
}

void Item::SwitchDetailMode(DetailMode targetMode) {
    if (!filter || !lowDetailMesh || !highDetailMesh || targetMode == detailMode) return;
    detailMode = targetMode;
    filter->sharedMesh = targetMode == DetailMode::Low ? lowDetailMesh : highDetailMesh;
}

void Item::Collect() {
    eng::Transform* pose = graphicsHolder ? graphicsHolder.get() : transform();
    if (collectEffect) boatfx::CreateEffect(collectEffect.get(), pose->position(), pose->rotation());
    eng::Destroy(gameObject());
}

void CurrencyItem::Start() {
    if (GameLogic* logic = The::gameLogic.get()) logic->generatedCoins.push_back(this);
}

void CurrencyItem::Collect() {
    // Destroy is deferred, so a coin still standing in the player's reach next step must not pay twice.
    if (collected_) return;
    collected_ = true;
    if (Var::earningLevel == 1) amount_ = 1;
    if (type == CurrencyType::Primary) {
        if (PlayerControl* player = The::player.get()) player->CollectCurrency(amount_, CurrencyType::Primary);
        ResourceManager* res = The::resources.get();
        Audio::PlayClip(res ? res->sounds.coinCollect : nullptr, 1.0f, false);
    }
    Item::Collect();
}

void FuelItem::Collect() { Item::Collect(); }

void CurrencyItem::OnDestroy() {
    GameLogic* logic = The::gameLogic.get();
    if (logic) {
        auto& coins = logic->generatedCoins;
        coins.erase(std::remove_if(coins.begin(), coins.end(),
                                   [this](const eng::Ref<CurrencyItem>& c) { return !c || c.get() == this; }),
                    coins.end());
    }
    // Quitting the game is not missing a coin.
    if (!eng::Application::isPlaying()) return;
    // The engine has already marked the object inactive when OnDestroy runs, so "was it still
    // in play" is read from the switches of the object and its parents.
    bool active = true;
    for (eng::Transform* t = transform(); t && active; t = t->parent()) active = t->gameObject()->activeSelf();
    if (!collected_ && active) {
        if (logic) logic->allCoinsCollected = false;
        eng::Log::Info("Coin not collected! Pos: " + eng::ToString(transform()->position()));
    }
}
