#include "game/shop/ShipSkin.h"

#include "engine/anim/Animator.h"

void ShipSkin::FireTrigger(const std::string& trigger) {
    firedTriggers.push_back(trigger);
    if (firedTriggers.size() > 64) firedTriggers.erase(firedTriggers.begin());
    if (eng::Animator* a = animator.get()) a->SetTrigger(trigger);
}

void ShipSkin::SetAnimatorBool(const std::string& name, bool value) {
    animatorBools[name] = value;
    if (eng::Animator* a = animator.get()) a->SetBool(name, value);
}

void ShipSkin::SetAnimatorFloat(const std::string& name, float value) {
    animatorFloats[name] = value;
    if (eng::Animator* a = animator.get()) a->SetFloat(name, value);
}
