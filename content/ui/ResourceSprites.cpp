/*
 * Fills the resource manager with the sprites made by SpriteFactory and with the list of powers,
 * each a name, a type number and an icon.
 */
#include "content/ui/ResourceSprites.h"

#include "engine/ui/SpriteFactory.h"

namespace content {

void FillResourceSprites(ResourceManager& resources) {
    using SF = eng::SpriteFactory;
    ResourceManager::Sprites& s = resources.sprites;
    s.coinIcon = SF::Coin();
    s.coinInactiveIcon = SF::Coin();  // shown greyed by the image tint where it is used
    s.buttonGreen = SF::Button(SF::ButtonColor::Green);
    s.buttonGreenPressed = SF::Button(SF::ButtonColor::Green, true);
    s.buttonBlue = SF::Button(SF::ButtonColor::Blue);
    s.cardBgBlue = SF::CardBackground(SF::CardColor::Blue);
    s.cardBgGrey = SF::CardBackground(SF::CardColor::Grey);

    struct Power {
        const char* name;
        int32_t type;
        eng::SpritePtr icon;
    };
    // The type numbers run from 1 to 6, one more than the index in the list: Boost is type 3 at
    // index 2.
    const Power powers[] = {
        {"Coins", 1, SF::Coin()},
        {"SpinSpeed", 2, SF::Icon(SF::Symbol::Spin)},
        {"Boost", 3, SF::Icon(SF::Symbol::Bolt)},
        {"CoinMagnet", 4, SF::Icon(SF::Symbol::Magnet)},
        {"Unsinkable", 5, SF::Icon(SF::Symbol::Shield)},
        {"HeadStart", 6, SF::Icon(SF::Symbol::Flag)},
    };
    // Cleared first so that a repeated call leaves six entries and not twelve.
    resources.powers.clear();
    for (const Power& p : powers) resources.powers.push_back({p.name, p.type, p.icon});
}

}  // namespace content
