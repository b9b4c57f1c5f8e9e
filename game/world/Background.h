#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace eng {
class Camera;
class SpriteRenderer;
}  // namespace eng

// The sky: the background camera's clear colour is the bottom sky colour, the gradient
// sprite carries the top colour.
class Background : public eng::Component {
    ENG_COMPONENT(Background)
public:
    eng::Ref<eng::Camera> cam;
    eng::Ref<eng::SpriteRenderer> skyGradient;
    // What was last applied (kept so headless runs and tests can read the sky).
    eng::Color clearColor{1.0f, 1.0f, 1.0f, 1.0f};
    eng::Color gradientColor{1.0f, 1.0f, 1.0f, 1.0f};

    void Awake() override;
    void SetClearColor(const eng::Color& c);
    void SetGradientColor(const eng::Color& c);
};
