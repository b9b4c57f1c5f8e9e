/*
 * Records what a skin's animator is told and passes it on when there is an animator. The record is
 * written first, so it is complete either way.
 */
#include "game/shop/ShipSkin.h"

#include "engine/anim/Animator.h"

namespace {

// Finds or creates a map entry, new ones starting at false or 0. A std::string is built only for a
// name not yet in the map.
template <class Map>
typename Map::mapped_type& Entry(Map& values, std::string_view name) {
    auto it = values.find(name);
    if (it == values.end()) it = values.emplace(std::string(name), typename Map::mapped_type{}).first;
    return it->second;
}

}  // namespace

void ShipSkin::FireTrigger(const std::string& trigger) {
    firedTriggers.push_back(trigger);
    // Keeps the latest 64 triggers: the 65th push drops the oldest.
    if (firedTriggers.size() > 64) firedTriggers.erase(firedTriggers.begin());
    if (eng::Animator* a = animator.get()) a->SetTrigger(trigger);
}

void ShipSkin::SetAnimatorBool(std::string_view name, bool value) {
    Entry(animatorBools, name) = value;
    if (eng::Animator* a = animator.get()) a->SetBool(name, value);
}

void ShipSkin::SetAnimatorFloat(std::string_view name, float value) {
    Entry(animatorFloats, name) = value;
    if (eng::Animator* a = animator.get()) a->SetFloat(name, value);
}

void ShipSkin::SetDriveState(bool grounded, bool driving, float speed, float flipSpeed) {
    // The four pointers are filled together, so testing one covers all; later steps write through
    // them without a map lookup.
    if (!drive_.grounded) {
        drive_.grounded = &Entry(animatorBools, "Grounded");
        drive_.driving = &Entry(animatorBools, "Driving");
        drive_.speed = &Entry(animatorFloats, "Speed");
        drive_.flipSpeed = &Entry(animatorFloats, "FlipSpeed");
    }
    *drive_.grounded = grounded;
    *drive_.driving = driving;
    *drive_.speed = speed;
    *drive_.flipSpeed = flipSpeed;
    if (eng::Animator* a = animator.get()) {
        a->SetBool("Grounded", grounded);
        a->SetBool("Driving", driving);
        a->SetFloat("Speed", speed);
        a->SetFloat("FlipSpeed", flipSpeed);
    }
}
