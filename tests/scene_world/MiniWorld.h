#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "game/world/TrackPiece.h"

class World;
class GameCamera;
class PlayerControl;
class GameLogic;
class RacingControl;

namespace worldtest {

// A small headless world: a generator with hand-made piece templates, a race camera that the
// test moves by hand (its follow step is switched off) and a player that stands where it is put.
class MiniWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A piece template of `length` along z with an end marker; water pieces get a surface collider
    // on the piece itself, wave pieces a separate wave collider.
    TrackPiece* Template(const std::string& name, TrackPiece::pieceType type = TrackPiece::pieceType::Jump,
                         int buffers = 0, bool wave = false, float length = 28.0f);
    // Switches the scene on (World.Start runs at the first frame) and runs one frame.
    void Begin(bool cameraFollows = false);
    void Frames(int n, float dt = 1.0f / 60.0f);
    void CameraAt(float z, float y = 0.0f);
    void PlayerAt(float z);

    std::unique_ptr<eng::Engine> engine;
    eng::GameObject* root = nullptr;  // everything hangs below it until Begin
    World* world = nullptr;
    GameCamera* camera = nullptr;
    PlayerControl* player = nullptr;
    GameLogic* logic = nullptr;
    RacingControl* racing = nullptr;
};

}  // namespace worldtest
