#pragma once
#include "engine/core/Component.h"
#include "engine/core/MeshData.h"
#include "game/boats/CurrencyType.h"

namespace eng {
class MeshFilter;
}
class GameEffect;

enum class DetailMode : int32_t { High = 0, Low = 1 };

// Base of every pick-up: collected when the player's boat comes within `radius`, simple mesh far
// from the camera, removed once the camera has passed it.
class Item : public eng::Component {
    ENG_COMPONENT(Item)
public:
    float radius = 1.0f;
    eng::Ref<GameEffect> collectEffect;
    eng::Ref<eng::Transform> graphicsHolder;
    eng::Ref<eng::MeshFilter> filter;
    eng::MeshPtr lowDetailMesh;
    eng::MeshPtr highDetailMesh;
    DetailMode detailMode = DetailMode::High;

    // Beyond this distance ahead of the camera the simple mesh is shown.
    static constexpr float kLowDetailDistance = 32.0f;

    void FixedUpdate() override;
    virtual void Collect();
    void SwitchDetailMode(DetailMode targetMode);
};

// A coin.
class CurrencyItem : public Item {
    ENG_COMPONENT(CurrencyItem)
public:
    CurrencyType type = CurrencyType::Primary;

    void Start() override;
    void OnDestroy() override;
    void Collect() override;

    int amount() const { return amount_; }
    bool collected() const { return collected_; }

private:
    int amount_ = 3;
    bool collected_ = false;
};

// A pick-up that only shows its effect and disappears.
class FuelItem : public Item {
    ENG_COMPONENT(FuelItem)
public:
    void Collect() override;
};

// Groups coin positions (its children) in the piece templates; no behaviour in the race.
class CoinSpawner : public eng::Component {
    ENG_COMPONENT(CoinSpawner)
};
