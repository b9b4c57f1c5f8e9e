/*
 * Builds and steps a minimal world for the tests derived from it. Set-up leaves the root object
 * inactive, so a test can add templates, place the player and set the game state before Begin
 * switches the root on and runs the first frame. Game logic, racing control and player sit on
 * inactive objects outside that root, so Begin does not wake them. From then on, time moves only
 * through Frames.
 */
#include "MiniWorld.h"

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/RacingControl.h"
#include "game/core/The.h"
#include "game/presentation/GameCamera.h"
#include "game/progression/Var.h"
#include "game/world/TrackPieceCollider.h"
#include "game/world/World.h"

namespace worldtest {

// Var, the log, the random generator and the registry are shared across tests, so they are set
// anew here; the fixed seed makes random draws repeat. A test may call TearDown and SetUp again
// for a fresh world, so both must work repeatedly.
void MiniWorld::SetUp() {
    Var::ResetToInitialValues();
    Var::tutorialCompleted = true;
    eng::Log::StartCapture();
    eng::Log::SetEcho(false);
    eng::Random::InitState(7);
    engine = std::make_unique<eng::Engine>();

    root = engine->CreateObject("MiniWorld");
    root->SetActive(false);

    // Registry entries the world reads, without their own start-up.
    eng::GameObject* logicObject = engine->CreateObject("GameLogic");
    // Switched off before the component is added, since on an active object its start-up could
    // run.
    logicObject->SetActive(false);
    logic = logicObject->AddComponent<GameLogic>();
    The::gameLogic = logic;
    eng::GameObject* racingObject = engine->CreateObject("RacingControl");
    racingObject->SetActive(false);
    racing = racingObject->AddComponent<RacingControl>();
    racing->racerCount = 0;
    The::racingControl = racing;
    eng::GameObject* playerObject = engine->CreateObject("Player");
    playerObject->SetActive(false);
    player = playerObject->AddComponent<PlayerControl>();
    The::player = player;

    eng::GameObject* camObject = engine->CreateObject("Camera", root->transform());
    camera = camObject->AddComponent<GameCamera>();

    eng::GameObject* worldObject = engine->CreateObject("World", root->transform());
    world = worldObject->AddComponent<World>();
    world->trackParent = engine->CreateObject("Track", worldObject->transform())->transform();
    world->cloudParent = engine->CreateObject("Clouds", worldObject->transform())->transform();
}

void MiniWorld::TearDown() {
    // The fixture's raw pointers are unusable from here until the next SetUp. Echo returns only
    // afterwards, so messages logged during destruction stay quiet.
    engine.reset();
    eng::Log::SetEcho(true);
    eng::Log::StopCapture();
}

TrackPiece* MiniWorld::Template(const std::string& name, TrackPiece::pieceType type, int buffers, bool wave,
                                float length) {
    eng::GameObject* g = engine->CreateTemplate(name);
    g->SetActive(false);
    auto* piece = g->AddComponent<TrackPiece>();
    piece->Type = type;
    piece->buffersNeeded = buffers;
    piece->isWater = true;
    eng::GameObject* end = engine->CreateTemplate("endPoint", g->transform());
    // The marker's local z is the piece's length: an unrotated piece of 28 placed at z 100 ends at
    // 128.
    end->transform()->SetLocalPosition({0.0f, 0.0f, length});
    piece->endPoint = end->transform();
    eng::GameObject* surface = g;
    if (wave) {
        piece->raiseWave = true;
        surface = engine->CreateTemplate("WaveCollider", g->transform());
        // The wave collider sits on a child object, so this link leads from it back to the piece.
        surface->AddComponent<TrackPieceCollider>()->owner = piece;
    }
    auto* mc = surface->AddComponent<eng::MeshCollider>();
    piece->meshCollider = mc;
    return piece;
}

void MiniWorld::Begin(bool cameraFollows) {
    root->SetActive(true);
    if (!cameraFollows) camera->SetEnabled(false);  // the test places the camera
    Frames(1);
}

void MiniWorld::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine->Frame(dt);
}

void MiniWorld::CameraAt(float z, float y) { camera->transform()->SetPosition({0.0f, y, z}); }

// Writes only the transform, so it works on the inactive player and before Begin.
void MiniWorld::PlayerAt(float z) { player->transform()->SetPosition({0.0f, 0.5f, z}); }

}  // namespace worldtest
