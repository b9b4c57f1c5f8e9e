/*
 * Puts a live copy of a boat's model on an interface card and keeps its look in step with
 * ownership and screen fades. Setup stores the skin and calls Refresh, which swaps the model,
 * gathers its renderers into rends_ and picks the state from the Ledger. SetState and LateUpdate
 * then write to the materials behind rends_, so that list has to be rebuilt whenever the model
 * changes.
 */
#include "game/shop/UIShipSkin.h"

#include <algorithm>
#include <cctype>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/math/LayerMask.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/progression/Ledger.h"
#include "game/progression/Var.h"
#include "game/shop/ShipSkin.h"
#include "game/ui/GuiControl.h"

namespace {
constexpr int kCardRenderQueue = 3100;

// The layer belongs to each object separately, so the walk has to reach every descendant of the
// model.
void setLayerDeep(eng::Transform* t, int layer) {
    t->gameObject()->layer = layer;
    for (eng::Transform* c : t->children()) setLayerDeep(c, layer);
}

std::string upper(std::string s) {
    // The unsigned char parameter matters: toupper is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
}  // namespace

void UIShipSkin::Awake() {
    canvas = GetComponent<eng::Canvas>();
    canvasGroup = GetComponent<eng::CanvasGroup>();
    anim = GetComponent<eng::Animator>();
    if (buyEffect) buyEffect->gameObject()->SetActive(false);
}

bool UIShipSkin::CanBeBought() const { return skin && Ledger::CanAfford(skin->price); }

void UIShipSkin::Click() {
    if (GuiControl* gui = The::gameUI.get()) gui->ClickFeedback();
}

void UIShipSkin::Setup(ShipSkin* newSkin) {
    skin = newSkin;
    Refresh();
    RefreshMaterials();
    // The holder moves, not the model, so the skin's own uiOffset set in Refresh still applies
    // inside it.
    if (repositionModel && graphicsHolder) graphicsHolder->SetAnchoredPosition3D(defaultModelPosition);
}

void UIShipSkin::Refresh() {
    ShipSkin* s = skin.get();
    // Without a skin the card keeps its previous model, title and state.
    if (!s) return;
    if (graphics_) {
        // Out of the card at once: the destroy itself waits for the end of the frame.
        graphics_->gameObject()->SetActive(false);
        // Detaching is what keeps the old model out of rends_: the search below includes inactive
        // children, so hiding alone would not exclude it.
        graphics_->SetParent(nullptr, false);
        eng::Destroy(graphics_->gameObject());
        graphics_ = nullptr;
    }
    rends_.clear();
    eng::Transform* holder = graphicsHolder ? graphicsHolder->transform() : transform();
    if (eng::GameObject* copy = eng::Instantiate(s->gameObject(), holder, false)) {
        copy->SetActive(true);
        eng::Transform* t = copy->transform();
        t->SetLocalPosition(s->uiOffset);
        t->SetLocalRotation(eng::IdentityQuat());
        t->SetLocalScale(eng::Vector3(s->uiScale));
        graphics_ = t;
    }
    for (eng::Renderer* r : gameObject()->GetComponentsInChildren<eng::Renderer>(true)) rends_.push_back(r);
    setLayerDeep(transform(), eng::LayerMask::kUILayer);
    if (boatTitle) boatTitle->text = upper(s->shipTitle);
    // Runs after rends_ is filled, because the locked state writes its grey value through that
    // list.
    SetState(Ledger::Owns(s->name()) ? State::Normal : State::Locked);
    RefreshMaterials();
}

void UIShipSkin::RefreshMaterials() {
    ResourceManager* res = The::resources.get();
    for (eng::Renderer* r : gameObject()->GetComponentsInChildren<eng::Renderer>(true)) {
        const bool particles = r->GetComponent<eng::ParticleSystem>() != nullptr;
        for (const eng::MaterialPtr& m : r->materials()) {
            if (!m) continue;
            // Particle renderers keep their own shader, while the curve and queue settings below
            // go to both kinds.
            if (!particles && res && res->shaders.standardOpaque) m->SetShader(res->shaders.standardOpaque);
            m->SetFloat("_Curve", 0.0f);
            m->SetRenderQueue(kCardRenderQueue);
        }
    }
}

void UIShipSkin::SetState(State targetState) {
    state = targetState;
    ResourceManager* res = The::resources.get();
    if (state == State::Locked) {
        if (cardBackgroundImage && res) cardBackgroundImage->sprite = res->sprites.cardBgGrey;
        // A locked small card gets 1 and a locked big card 0, though both get the grey background.
        const float grey = type == Type::Small ? 1.0f : 0.0f;  // the big card always shows the colours
        for (auto& r : rends_)
            if (r)
                for (const eng::MaterialPtr& m : r->materials())
                    if (m) m->SetFloat("_Grayscale", grey);
    } else if (cardBackgroundImage && res) {
        cardBackgroundImage->sprite = res->sprites.cardBgBlue;
    }
}

void UIShipSkin::Unlock() {
    if (buyEffect) {
        // The burst goes beside the card rather than under it, so the renderer search in Refresh
        // does not pick it up. A card with no parent has to hold the burst itself.
        eng::Transform* parent = transform()->parent() ? transform()->parent() : transform();
        if (eng::ParticleSystem* burst = eng::Instantiate(buyEffect.get(), parent, true)) {
            burst->gameObject()->SetActive(true);  // first switched on here: its rectangle wakes
            burst->transform()->SetPosition(buyEffect->transform()->position());  // where it is on the card
            burst->Play();
        }
    }
    if (anim) anim->SetTrigger("Unlock");
    Refresh();
    // Refresh chose the state from the Ledger; this forces the unlocked look even if the purchase
    // is not booked there yet.
    if (skin) SetState(State::Normal);
}

void UIShipSkin::LateUpdate() {
    if (!parentCanvas) return;
    // The two fades multiply: a card at 0.5 on a screen at 0.5 gives the model 0.25.
    const float alpha = (canvasGroup ? canvasGroup->alpha : 1.0f) * parentCanvas->alpha;
    const bool pressed = pressedOverlay && pressedOverlay->enabled();
    for (auto& r : rends_) {
        if (!r) continue;
        for (const eng::MaterialPtr& m : r->materials()) {
            if (!m) continue;
            m->SetFloat("_Visibility", alpha);
            if (pressedOverlay) {
                eng::Color c = m->GetColor("_Color");
                // Written every frame, so letting go restores full brightness without a separate
                // reset. Alpha is kept, but red, green and blue are replaced, including a tint set
                // elsewhere.
                const float v = pressed ? 0.7f : 1.0f;
                m->SetColor("_Color", eng::Color(v, v, v, c.a));
            }
        }
    }
}
