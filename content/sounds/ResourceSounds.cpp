/*
 * Copies clips from a finished GameSounds into the resource catalogue, wrapping those with several
 * variants in an AudioGroup. The engine hum, water, splashes and whoosh are not passed on here.
 */
#include "content/sounds/ResourceSounds.h"

#include <memory>

namespace content {
namespace {
// Makes a new group on every call, so no two catalogue entries share one.
AudioGroupPtr Group(const ClipList& clips, AudioGroup::Type type) {
    auto g = std::make_shared<AudioGroup>();
    g->type = type;
    g->clipList = clips;
    return g;
}
}  // namespace

void FillResourceSounds(const GameSounds& s, ResourceManager::Sounds& out) {
    out.flipping = Group(s.flipping, AudioGroup::Type::One);
    out.perfectSound = s.perfectSound;
    // The mid-air sound is the wind loop, built to repeat without a seam.
    out.midAir = s.wind;
    out.upgrade = s.upgrade;
    out.jumpRamp = s.jumpRamp;
    out.boostStart = Group(s.boostStart, AudioGroup::Type::One);
    out.getCrown = s.getCrown;
    out.loseCrown = s.loseCrown;
    out.impactPawn = Group(s.impactPawn, AudioGroup::Type::One);
    out.impactOtherPawn = Group(s.impactOtherPawn, AudioGroup::Type::One);
    out.crashing = Group(s.crashing, AudioGroup::Type::Random);
    out.coinCollect = s.coinCollect;
    out.confettiBurst = s.confettiBurst;
    out.coinExplosion = s.coinExplosion;
    out.click = s.click;
    out.popup = s.popup;
    out.coinCount = s.coinCount;
    out.shopClick = s.shopClick;
    out.shopBuySkin = s.shopBuySkin;
}

}  // namespace content
