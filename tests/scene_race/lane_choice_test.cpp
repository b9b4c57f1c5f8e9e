#include <algorithm>
#include <cmath>
#include <vector>

#include "RaceFixture.h"
#include "app/Autopilot.h"
#include "support/CaseName.h"

namespace {

// What changes between two looks at the road with no physics step in between.
enum class Change { ObstaclesSwitchedOff, BoatMovedPastThem, ClearanceWidened };
struct LaneCase {
    const char* name;
    Change change;
};
TESTSUPPORT_PRINT_CASE_NAME(LaneCase)

class LaneChoice : public RaceFixture, public ::testing::WithParamInterface<LaneCase> {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        Load();
        Start();
    }
};

// The autopilot keeps its last lane only for the same question: asked again after the road,
// the boat or its own room changed, it heads where a driver seeing the road afresh would.
TEST_P(LaneChoice, ALaneIsChosenAgainWhenWhatItWeighsChanges) {
    const LaneCase& c = GetParam();
    // The first obstacles of the course, their piece shown as the course shows it on the way.
    std::vector<eng::Collider*> obstacles;
    for (auto& ref : The::world->generatedPieces) {
        TrackPiece* piece = ref.get();
        if (!piece || piece->killed || piece->usageType != TrackPiece::UsageType::Track) continue;
        piece->shown = true;
        piece->gameObject()->SetActive(true);
        for (eng::Collider* col : piece->gameObject()->GetComponentsInChildren<eng::Collider>())
            if (col->gameObject()->tag == "Obstacle" && col->isActiveAndEnabled()) obstacles.push_back(col);
        if (!obstacles.empty()) break;
    }
    ASSERT_FALSE(obstacles.empty());
    const eng::Vector3 at = obstacles.front()->bounds().center;
    float pastThem = at.z;
    for (eng::Collider* col : obstacles) pastThem = std::max(pastThem, col->bounds().max().z + 2.0f);
    Place({at.x, WaterAt(at.x, at.z - 15.0f) + player->capsuleRadius(), at.z - 15.0f}, {0.0f, 0.0f, 20.0f});

    Autopilot kept;
    kept.Drive();
    const float before = kept.targetX();
    kept.Drive();
    EXPECT_EQ(kept.targetX(), before);  // nothing changed: the same lane
    EXPECT_GT(std::fabs(before - at.x), 1.0f) << "the obstacle straight ahead is steered round";

    Autopilot fresh;
    switch (c.change) {
        case Change::ObstaclesSwitchedOff:
            for (eng::Collider* col : obstacles) col->SetEnabled(false);
            break;
        case Change::BoatMovedPastThem: {
            eng::Vector3 p = player->transform()->position();
            rb->SetPosition({p.x, p.y, pastThem});
            break;
        }
        case Change::ClearanceWidened:
            kept.settings.clearance = 2.5f;
            fresh.settings.clearance = 2.5f;
            break;
    }
    kept.Drive();
    fresh.Drive();
    EXPECT_EQ(kept.targetX(), fresh.targetX());
    EXPECT_NE(fresh.targetX(), before) << "the change moves the lane";
}
INSTANTIATE_TEST_SUITE_P(Changes, LaneChoice,
                         ::testing::Values(LaneCase{"ObstaclesSwitchedOff", Change::ObstaclesSwitchedOff},
                                           LaneCase{"BoatMovedPastThem", Change::BoatMovedPastThem},
                                           LaneCase{"ClearanceWidened", Change::ClearanceWidened}),
                         testsupport::CaseName());

}  // namespace
