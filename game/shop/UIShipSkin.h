#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace eng {
class Animator;
class Canvas;
class CanvasGroup;
class Image;
class ParticleSystem;
class RectTransform;
class Renderer;
class Text;
}  // namespace eng
class ShipSkin;

// A card that shows one boat: a copy of its model inside the interface, its title and a
// background telling owned boats (blue, in colour) from locked ones (grey).
class UIShipSkin : public eng::Component {
    ENG_COMPONENT(UIShipSkin)
public:
    enum class Type : int32_t { Big = 0, Small = 1 };
    enum class State : int32_t { Normal = 0, Locked = 1 };

    Type type = Type::Small;
    State state = State::Normal;
    eng::Ref<ShipSkin> skin;
    eng::Ref<eng::Text> boatTitle;
    eng::Ref<eng::Canvas> frontLayerCanvas;
    eng::Ref<eng::RectTransform> graphicsHolder;
    eng::Ref<eng::ParticleSystem> buyEffect;
    bool repositionModel = false;
    eng::Vector3 defaultModelPosition{0.0f};
    eng::Ref<eng::Image> cardBackgroundImage;
    eng::Ref<eng::Image> pressedOverlay;
    eng::Ref<eng::CanvasGroup> canvasGroup;
    eng::Ref<eng::CanvasGroup> parentCanvas;  // the screen's fade; the model shows only while set
    eng::Ref<eng::Canvas> canvas;
    eng::Ref<eng::Animator> anim;

    void Awake() override;
    void LateUpdate() override;

    bool CanBeBought() const;
    virtual void Click();
    virtual void Refresh();
    virtual void Setup(ShipSkin* newSkin);
    void RefreshMaterials();
    void SetState(State targetState);
    void Unlock();

    eng::Transform* graphics() const { return graphics_.get(); }

protected:
    eng::Ref<eng::Transform> graphics_;
    std::vector<eng::Ref<eng::Renderer>> rends_;
};
