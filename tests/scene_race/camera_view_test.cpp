#include <algorithm>
#include <cmath>

#include "app/Autopilot.h"
#include "engine/physics/Physics.h"
#include "game/boats/RewardObject.h"
#include "game/presentation/GameCamera.h"
#include "game/progression/Var.h"
#include "game/world/World.h"
#include "scene_race/RaceFixture.h"

namespace {

// A whole race played by the autopilot, watched every step: what the race camera shows and
// what the boat does once it is over the line.
class RaceView : public RaceFixture {};

struct Lane {
    const char* what;
    float x;  // across the track, in half widths; NAN: where the autopilot goes
};

class RaceViewLane : public RaceView, public ::testing::WithParamInterface<Lane> {};

TEST_P(RaceViewLane, CameraNeverEntersSceneryAndTheBoatCoastsStraightAfterTheLine) {
    const Lane& lane = GetParam();
    Load();
    World* world = The::world.get();
    ASSERT_NE(world, nullptr);
    Autopilot pilot;
    eng::Input::SetSource(pilot.input());
    GameCamera* cam = The::gameCamera.get();
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(cam->sceneryMask, 0);
    Start();

    int blocked = 0, steps = 0, afterLine = 0;
    float worstDrift = 0.0f;
    bool crownAfterLine = false;
    const float limit = 150.0f;
    for (float t = 0.0f; t < limit && afterLine < 150; t += kStep) {
        pilot.Drive();
        // The last stretch along one side of the course, the lens passing by a gate tower.
        if (!std::isnan(lane.x) && logic->gameState == GameState::Gameplay &&
            player->transform()->position().z > world->finishPosition - 60.0f) {
            eng::Vector3 p = rb->position(), v = rb->velocity();
            rb->SetPosition({lane.x * Var::trackWidth * 0.5f, p.y, p.z});
            rb->SetVelocity({0.0f, v.y, v.z});
        }
        Steps(1);
        ++steps;
        // Nothing solid between the look point and the lens: the camera is neither inside nor
        // behind a tower, wall or bank.
        const eng::Vector3 eye = cam->transform()->position();
        const eng::Vector3 look = cam->targetPosition;
        const eng::Vector3 along = eye - look;
        if (eng::Physics::Raycast(look, along, eng::Magnitude(along), cam->sceneryMask)) ++blocked;
        if (logic->gameState != GameState::Gameplay) {
            if (logic->gameOverType != GameOverType::WinRace && logic->gameOverType != GameOverType::LoseRace) break;
            ++afterLine;
            if (afterLine > 50) {  // one second on
                worstDrift = std::max(worstDrift, std::fabs(rb->velocity().x));
                if (RewardObject* crown = player->rewardObject.get(); crown && crown->gameObject()->activeSelf())
                    crownAfterLine = true;
            }
        }
    }
    ASSERT_EQ(afterLine, 150) << "the race ends on the line (" << static_cast<int>(logic->gameOverType) << ")";
    EXPECT_EQ(blocked, 0) << "of " << steps << " steps";
    EXPECT_LT(worstDrift, 0.5f) << "sideways speed a second after the line";
    EXPECT_LT(std::fabs(player->transform()->position().x), Var::trackWidth * 0.5f) << "still on the water";
    EXPECT_FALSE(crownAfterLine);
}
[[maybe_unused]] inline void PrintTo(const Lane& c, std::ostream* os) { *os << c.what; }
INSTANTIATE_TEST_SUITE_P(Table, RaceViewLane,
                         ::testing::Values(Lane{"the autopilot's own line", NAN}, Lane{"along the right wall", 0.95f},
                                           Lane{"along the left wall", -0.95f}),
                         [](const ::testing::TestParamInfo<Lane>& info) {
                             return std::string(info.index == 0 ? "Free" : info.index == 1 ? "RightWall" : "LeftWall");
                         });

}  // namespace
