#include "RaceFixture.h"
#include "app/Autopilot.h"
#include "engine/math/LayerMask.h"
#include "support/CaseName.h"

namespace {

struct FlightCase {
    const char* name;
    bool steps;  // narrow banks of solid ground, low and high in turn, under the flight
};
TESTSUPPORT_PRINT_CASE_NAME(FlightCase)

class LandingTrace : public RaceFixture, public ::testing::WithParamInterface<FlightCase> {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        Load();
    }
};

// However the looks down are grouped (all at once, up to the water, a few at a time from the
// start), the trace sees the same surfaces and comes to the same landing.
TEST_P(LandingTrace, GroupingOfTheLooksNeverChangesWhereTheFlightComesDown) {
    const FlightCase& c = GetParam();
    const float z0 = player->transform()->position().z + 30.0f;
    const float water = WaterAt(3.0f, z0);
    // Each bank is shorter than the way between two looks: a look matched to the wrong steps of
    // the path sees another height.
    if (c.steps) {
        for (int k = 0; k < 30; ++k) {
            const float top = k % 2 ? 2.0f : 0.6f;
            Box("trackTop", eng::LayerMask::NameToLayer("Ground"), {3.0f, water + top * 0.5f, z0 + 5.5f + k},
                {4.0f, top, 0.9f});
        }
        eng::Physics::SyncTransforms();
    }
    const int mask = logic->waterLayer | logic->groundLayers;
    const float r = player->capsuleRadius(), half = player->capsuleHeight() * 0.5f;
    auto trace = [&](float likelySurface) {
        Autopilot::Looks looks;
        return Autopilot::PredictLanding({3.0f, water + 5.0f, z0}, {0.0f, 4.0f, 20.0f}, r, half, Pawn::drag, kStep,
                                         mask, likelySurface, looks);
    };
    const Autopilot::Landing byWater = trace(water);
    EXPECT_GT(byWater.time, 0.5f);
    EXPECT_LE(byWater.surelyAirborne, byWater.time);
    if (c.steps) {
        EXPECT_GE(byWater.landingZ, z0 + 5.0f);
        EXPECT_LE(byWater.landingZ, z0 + 35.0f);
    }
    for (float likely : {-1000.0f, 1000.0f}) {
        const Autopilot::Landing other = trace(likely);
        EXPECT_EQ(other.time, byWater.time) << likely;
        EXPECT_EQ(other.landingZ, byWater.landingZ) << likely;
        EXPECT_EQ(other.surelyAirborne, byWater.surelyAirborne) << likely;
    }
}
INSTANTIATE_TEST_SUITE_P(Flights, LandingTrace,
                         ::testing::Values(FlightCase{"OverWater", false}, FlightCase{"OverSteps", true}),
                         testsupport::CaseName());

}  // namespace
