/*
 * Builds scene objects and templates, and keeps their component list, lookup cache and active
 * flags in step with the engine. The constructor puts a Transform first in the list, and later
 * components come in through AttachComponent. Changes to active flags, enabled flags and
 * components are passed on to the engine when there is one.
 */
#include "engine/core/GameObject.h"

#include <atomic>

#include "engine/core/Engine.h"

namespace eng {

GameObject::GameObject(Engine* engine, std::string n, bool isTemplate)
    : name(std::move(n)), engine_(engine), template_(isTemplate) {
    auto t = std::make_unique<Transform>();
    // Set before SetOwner, which reads it back through transform() to fill the component's own
    // pointer.
    transform_ = t.get();
    t->SetOwner(this);
    // Most objects hold a few components: room for them at once instead of growing one by one.
    components_.reserve(4);
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

size_t GameObject::NewComponentTypeIndex() {
    // Each component type takes a number once, on its first lookup, and uses it as its index in
    // every object's typeSlots_.
    static std::atomic<size_t> next{0};
    return next++;
}

size_t NewComponentCastIndex() {
    static std::atomic<size_t> next{0};
    return next++;
}

bool GameObject::TemplateChainActive() const {
    for (const GameObject* g = this; g; g = g->parentObject())
        if (!g->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A template has no cached state to refresh: activeInHierarchy() walks its parents on each
    // call.
    if (engine_ && !template_) engine_->RefreshActive(this);
}

GameObject* GameObject::parentObject() const {
    return transform_->parent_ ? transform_->parent_->gameObject() : nullptr;
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    out.reserve(transform_->children_.size());
    for (Transform* t : transform_->children_) out.push_back(t->gameObject());
    return out;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->SetOwner(this);
    components_.push_back(std::move(c));
    // Drops the cached lookups before the engine hears of the component, so a lookup made from
    // there already finds it.
    ComponentsChanged();
    if (engine_) engine_->OnComponentAttached(this, raw);
}

void GameObject::ComponentsChanged() {
    // ForEachComponent compares this number before touching its list again, because the clear
    // below frees that list.
    ++componentsVersion_;
    typeSlots_.clear();
}

void Component::SetOwner(GameObject* go) {
    gameObject_ = go;
    transform_ = go ? go->transform() : nullptr;
}

const std::string& Component::name() const {
    // The result is a reference, so a component without an owner needs a string that outlives the
    // call.
    static const std::string none;
    return gameObject_ ? gameObject_->name : none;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (gameObject_ && gameObject_->engine()) gameObject_->engine()->OnComponentEnabledChanged(this);
}

}  // namespace eng
