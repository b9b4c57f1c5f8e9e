#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/boats/PlayerControl.h"
#include "game/core/GameLogic.h"
#include "game/core/RacingControl.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/progression/Var.h"
#include "game/ui/GuiControl.h"
#include "game/world/TrackPiece.h"
#include "game/world/World.h"
#include "support/GameSceneFixture.h"

// The real scene with the course laid out, the player's boat on the first flat pieces, and a
// scripted input. Frames of exactly one physics step each, so time is counted in steps.
class RaceFixture : public testsupport::GameSceneFixture {
protected:
    static constexpr float kStep = 0.02f;

    void TearDown() override {
        GameLogic::afterLoad = nullptr;
        testsupport::GameSceneFixture::TearDown();
    }

    void Load(bool tutorialDone = true) {
        // Races start after the launch's loading screen.
        GameLogic::afterLoad = [tutorialDone] {
            Var::tutorialCompleted = tutorialDone;
            Var::firstRunInSession = false;
        };
        LoadScene();
        GameLogic::afterLoad = nullptr;
        input = std::make_shared<eng::ScriptedInput>(eng::ScriptedInput::Clock::Scaled);
        eng::Input::SetSource(input);
        Steps(3);
        player = The::player.get();
        logic = The::gameLogic.get();
        racing = The::racingControl.get();
        res = The::resources.get();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(logic, nullptr);
        rb = player->body.get();
        ASSERT_NE(rb, nullptr);
    }

    // As the main screen's play button: Gameplay, input open, and every racer starts moving.
    void Start() {
        logic->gameState = GameState::Gameplay;
        if (The::gameUI) The::gameUI->EnableInteractivity();
        for (auto& p : std::vector<eng::Ref<Pawn>>(logic->pawns))
            if (p) p->StartMoving();
    }

    void Steps(int n) { Frames(n, kStep); }
    void StepSeconds(float s) { Steps(static_cast<int>(s / kStep + 0.5f)); }

    // Puts the boat somewhere, upright and at rest unless told otherwise.
    void Place(const eng::Vector3& p, const eng::Vector3& v = eng::Vector3(0.0f)) {
        rb->SetRotation(eng::IdentityQuat());
        rb->SetPosition(p);
        rb->SetVelocity(v);
        rb->SetAngularVelocity(eng::Vector3(0.0f));
    }

    // Height of the water straight below (x, z): what the boat floats on.
    float WaterAt(float x, float z) const {
        eng::RaycastHit hit;
        EXPECT_TRUE(eng::Physics::Raycast({x, 100.0f, z}, eng::vec3::down, hit, 200.0f, logic->waterLayer));
        return hit.point.y;
    }

    // The first collider with this tag on a piece that is switched on.
    eng::Collider* ShownCollider(const std::string& tag) const {
        for (auto& ref : The::world->generatedPieces)
            if (TrackPiece* p = ref.get(); p && p->shown && !p->killed)
                for (eng::Collider* c : p->gameObject()->GetComponentsInChildren<eng::Collider>())
                    if (c->gameObject()->tag == tag) return c;
        return nullptr;
    }

    // A collision as the physics would report it to the player's boat.
    eng::Collision Hit(eng::Collider* other, const eng::Vector3& relativeVelocity,
                       const eng::Vector3& normal = eng::Vector3(0.0f, 1.0f, 0.0f)) const {
        eng::Collision c;
        c.collider = other;
        c.gameObject = other->gameObject();
        c.transform = other->transform();
        c.relativeVelocity = relativeVelocity;
        eng::ContactPoint cp;
        cp.point = player->transform()->position();
        cp.normal = normal;
        cp.otherCollider = other;
        c.contacts.push_back(cp);
        return c;
    }

    // A static box in the scene (an obstacle, a bank of solid ground, ...).
    eng::GameObject* Box(const std::string& tag, int layer, const eng::Vector3& pos, const eng::Vector3& size) {
        eng::GameObject* g = engine->CreateObject(tag + "Box");
        g->tag = tag;
        g->layer = layer;
        g->transform()->SetPosition(pos);
        g->AddComponent<eng::BoxCollider>()->size = size;
        return g;
    }

    std::shared_ptr<eng::ScriptedInput> input;
    PlayerControl* player = nullptr;
    GameLogic* logic = nullptr;
    RacingControl* racing = nullptr;
    ResourceManager* res = nullptr;
    eng::Rigidbody* rb = nullptr;
};
