#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/boats/Pawn.h"
#include "game/core/GameState.h"

class ShipSkin;
class CurrencyItem;
struct MissionData;

// The game controller: loads the saved game, holds the game state, ranks the racers every
// frame, runs the end of a race and carries the boat-skin operations of the shop.
class GameLogic : public eng::Component {
    ENG_COMPONENT(GameLogic)
public:
    GameState gameState = GameState::MainMenu;
    GameOverType gameOverType = GameOverType::None;
    Pawn::SpecificCrashType initialCrashType = Pawn::SpecificCrashType::None;
    std::vector<float> perfectBoostValues;
    std::vector<float> placeBonuses;
    std::vector<eng::Ref<Pawn>> pawns;
    bool allCoinsCollected = true;
    int waterLayer = 0;  // layer masks
    int groundLayers = 0;
    int solidLayers = 0;
    std::vector<eng::Ref<ShipSkin>> shipSkins;
    std::vector<std::shared_ptr<MissionData>> easyMissions;
    std::vector<std::shared_ptr<MissionData>> mediumMissions;
    std::vector<std::shared_ptr<MissionData>> hardMissions;
    std::vector<eng::Ref<CurrencyItem>> generatedCoins;
    bool interstitialShown = false;
    bool coinsCollected = false;
    double scoreGained = 10;
    bool usedDoubleScore = false;
    bool scoreAdded = false;
    bool canCollectCoins = true;
    bool challangesShow = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void GameOver(GameOverType type, float uiDelayTime = 0.3f);
    void BuySkin(ShipSkin* targetSkin, bool boughtForCoins);
    void UnlockSkin(ShipSkin* targetSkin);
    ShipSkin* GetSkinByName(const std::string& skinName) const;
    void SelectBoatToPlay(ShipSkin* targetSkin);
    void SwitchSkin(ShipSkin* newSkin);

    // Runs right after the saved game is loaded at creation: the launcher's overrides for this
    // launch (start level, tutorial done) go here, so they win over the save.
    static inline std::function<void()> afterLoad;

    // The ranking of one frame (also run by Update in MainMenu and Gameplay).
    void RankRacers();

private:
    std::vector<std::pair<Pawn*, float>> rankScratch_;
    int jumpsTotalAtLoad_ = 0;  // one scene is one race: the counts before it started
    int rampJumpsTotalAtLoad_ = 0;
};

// Layer of the player's boat after the race (the cameras treat it apart).
inline constexpr int kFinishedPlayerLayer = 9;
