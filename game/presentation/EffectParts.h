#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "game/presentation/GameEffect.h"

namespace eng {
class CanvasGroup;
class MeshRenderer;
class Animator;
class Text;
class Image;
}  // namespace eng
class WorldToCanvasRect;

// The coin-gain label that stays over the player's boat.
class CoinAddEffect : public GameEffect {
    ENG_COMPONENT(CoinAddEffect)
public:
    eng::Ref<eng::Animator> anim;
    eng::Ref<WorldToCanvasRect> worldToCanvasRect;
    eng::Ref<eng::Text> text;
    eng::Ref<eng::Image> icon;
    eng::Ref<eng::CanvasGroup> canvasGroup;

    void FixedUpdate() override;
};

// A part that lags behind its parent's rotation.
class JiggleObject : public eng::Component {
    ENG_COMPONENT(JiggleObject)
public:
    float stiffness = 15.0f;

    void Start() override;
    void FixedUpdate() override;

private:
    eng::Quaternion rotation = eng::IdentityQuat();
};

// Removes its object a set time after it started counting.
class DestroyAfterTime : public eng::Component {
    ENG_COMPONENT(DestroyAfterTime)
public:
    float time = 1.0f;
    bool useUnscaledTime = false;

    void Update() override;
    float elapsed() const { return t; }

private:
    float t = 0.0f;
};

// Fades 3D models shown in the interface together with the panels around them.
class UI3DModel : public eng::Component {
    ENG_COMPONENT(UI3DModel)
public:
    std::vector<eng::Ref<eng::CanvasGroup>> canvasGroups;
    std::vector<eng::Ref<eng::MeshRenderer>> renderers;

    void LateUpdate() override;
};
