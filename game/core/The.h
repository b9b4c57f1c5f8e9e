#pragma once
#include "engine/core/Object.h"

class Background;
class World;
class GuiControl;
class GameLogic;
class GameCamera;
class Tutorial;
class Challenges;
class RacingControl;
class FinishLine;
class OptionsMenu;
class MissionScreen;
class ShopMenu;
class Sunlight;
class Sound;
class ResourceManager;
class PlayerControl;
class BotBoat;

// Registry of the scene's single instances. Each owner stores itself when it is created;
// nothing clears a field, and a field whose owner was destroyed reads as null.
class The {
public:
    static inline eng::Ref<Background> background;
    static inline eng::Ref<World> world;
    static inline eng::Ref<GuiControl> gameUI;
    static inline eng::Ref<GameLogic> gameLogic;
    static inline eng::Ref<GameCamera> gameCamera;
    static inline eng::Ref<Tutorial> tutorial;
    static inline eng::Ref<Challenges> challanges;
    static inline eng::Ref<RacingControl> racingControl;
    static inline eng::Ref<FinishLine> finishline;
    static inline eng::Ref<OptionsMenu> optionsMenu;
    static inline eng::Ref<MissionScreen> missionScreen;
    static inline eng::Ref<ShopMenu> shopMenu;
    static inline eng::Ref<Sunlight> sunlight;
    static inline eng::Ref<Sound> sound;
    static inline eng::Ref<ResourceManager> resources;
    static inline eng::Ref<PlayerControl> player;
    static inline eng::Ref<BotBoat> leaderBot;
};
