/*
 * Passes crown animation triggers to the animator and keeps the latest 64 in order.
 */
#include "game/boats/RewardObject.h"

#include "engine/anim/Animator.h"

void RewardObject::FireTrigger(const std::string& trigger) {
    firedTriggers.push_back(trigger);
    if (firedTriggers.size() > 64) firedTriggers.erase(firedTriggers.begin());
    if (eng::Animator* a = animator.get()) a->SetTrigger(trigger);
}
