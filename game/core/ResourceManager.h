/*
 * Groups by kind the shared assets that game code reaches through The::resources, such as the bot
 * template RacingControl clones or the sounds GameLogic plays. It only holds data, and Awake
 * publishes the component. Readers must allow for a null catalogue.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "game/presentation/AudioGroup.h"

// These types are only held by reference here, so their headers are not needed.
class PlayerControl;
class BotBoat;
class JumpRamp;
class Obstacle;
class CurrencyItem;
class RewardObject;
class FrontWaveEffect;
class GameEffect;
namespace eng {
struct Sprite;
struct Shader;
}  // namespace eng

// Catalogue of the shared templates, sounds, effects, sprites and shaders of the scene.
class ResourceManager : public eng::Component {
    ENG_COMPONENT(ResourceManager)
public:
    struct Templates {
        eng::Ref<PlayerControl> player;
        // Cloned for each computer-driven racer; while it is null RacingControl spawns nobody.
        eng::Ref<BotBoat> bot;
        eng::Ref<JumpRamp> smallRamp;
        eng::Ref<JumpRamp> bigRamp;
        eng::Ref<Obstacle> barrel;
        eng::Ref<Obstacle> bigBouy;
        eng::Ref<Obstacle> pole;
        eng::Ref<Obstacle> net;
        eng::Ref<Obstacle> smallTriangleBouy;
        eng::Ref<CurrencyItem> coin;
        eng::Ref<RewardObject> crownPawnReward;
    };
    struct Sounds {
        AudioGroupPtr flipping;
        // GameLogic also plays it 0.25 seconds after the interface delay when a run ends in a
        // crash and the mission checks are not run.
        eng::AudioClipPtr perfectSound;
        eng::AudioClipPtr midAir;
        eng::AudioClipPtr upgrade;
        eng::AudioClipPtr jumpRamp;
        AudioGroupPtr boostStart;
        eng::AudioClipPtr getCrown;
        eng::AudioClipPtr loseCrown;
        AudioGroupPtr impactPawn;
        AudioGroupPtr impactOtherPawn;
        AudioGroupPtr crashing;
        eng::AudioClipPtr coinCollect;
        eng::AudioClipPtr confettiBurst;
        eng::AudioClipPtr coinExplosion;
        eng::AudioClipPtr click;
        eng::AudioClipPtr popup;
        eng::AudioClipPtr coinCount;
        eng::AudioClipPtr shopClick;
        // Played for a purchase only once the tutorial is completed, and not when the coins fall
        // short.
        eng::AudioClipPtr shopBuySkin;
    };
    struct Effects {
        eng::Ref<FrontWaveEffect> frontWave;
        eng::Ref<GameEffect> waterSplashSmall;
        eng::Ref<GameEffect> waterSplashBig;
        eng::Ref<GameEffect> waterSplashPerfect;
        eng::Ref<GameEffect> unsinkWater;
        eng::Ref<GameEffect> explosion;
        eng::Ref<GameEffect> obstacleExplosion;
        eng::Ref<GameEffect> impactSmokeSmall;
        eng::Ref<GameEffect> impactSmokeMid;
        eng::Ref<GameEffect> impactSmokeLarge;
    };
    // Shared pointers make the catalogue a co-owner of each sprite, whereas an eng::Ref reads as
    // null once its object is destroyed.
    struct Sprites {
        std::shared_ptr<eng::Sprite> coinIcon, coinInactiveIcon, buttonGreen, buttonGreenPressed, buttonBlue,
            cardBgBlue, cardBgGrey;
    };
    struct Shaders {
        std::shared_ptr<eng::Shader> standardOpaque, standardTransparent;
    };
    struct BoatPowerDetails {
        std::string Name;
        // A plain integer, so the type itself does not limit it to known powers.
        int32_t powerType = 0;
        std::shared_ptr<eng::Sprite> icon;
    };

    Templates templates;
    Sounds sounds;
    Effects effects;
    Sprites sprites;
    Shaders shaders;
    std::vector<BoatPowerDetails> powers;

    void Awake() override;
};
