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

// The race scene, loaded.
class LoadedRace : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        Load();
    }
};

class LandingTrace : public LoadedRace, public ::testing::WithParamInterface<FlightCase> {};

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

// How the world changes between two traces of one flight, with no physics step in between
// unless the case says so.
enum class Change { SwitchedOn, BodyMovedByCode, BodyTransformMoved, StaticMovedThenStepped };
struct ChangeCase {
    const char* name;
    Change change;
};
TESTSUPPORT_PRINT_CASE_NAME(ChangeCase)

class LandingRetrace : public LoadedRace, public ::testing::WithParamInterface<ChangeCase> {};

// A flight traced again keeps what its looks saw only while the world stands: a bank of ground
// that comes into its path in between is where the second trace comes down, as a new trace's.
TEST_P(LandingRetrace, ATraceTakenAgainSeesWhatChangedInTheWorld) {
    const ChangeCase& c = GetParam();
    const float z0 = player->transform()->position().z + 30.0f;
    const float water = WaterAt(3.0f, z0);
    const eng::Vector3 inPath(3.0f, water + 1.5f, z0 + 15.0f), aside(40.0f, water + 1.5f, z0 + 15.0f);
    const bool startsInPath = c.change == Change::SwitchedOn;
    eng::GameObject* bank =
        Box("trackTop", eng::LayerMask::NameToLayer("Ground"), startsInPath ? inPath : aside, {4.0f, 3.0f, 20.0f});
    eng::Rigidbody* body = nullptr;
    if (c.change == Change::BodyMovedByCode || c.change == Change::BodyTransformMoved) {
        body = bank->AddComponent<eng::Rigidbody>();
        body->isKinematic = true;
    }
    if (startsInPath) bank->SetActive(false);
    eng::Physics::SyncTransforms();

    const int mask = logic->waterLayer | logic->groundLayers;
    const float r = player->capsuleRadius(), half = player->capsuleHeight() * 0.5f;
    auto trace = [&](Autopilot::Looks& looks, float x = 3.0f) {
        return Autopilot::PredictLanding({x, water + 5.0f, z0}, {0.0f, 4.0f, 20.0f}, r, half, Pawn::drag, kStep, mask,
                                         water, looks);
    };
    Autopilot::Looks kept;
    const Autopilot::Landing before = trace(kept);
    EXPECT_EQ(trace(kept).landingZ, before.landingZ);  // nothing changed: the same answer

    switch (c.change) {
        case Change::SwitchedOn: bank->SetActive(true); break;
        case Change::BodyMovedByCode: body->SetPosition(inPath); break;
        case Change::BodyTransformMoved: bank->transform()->SetPosition(inPath); break;
        case Change::StaticMovedThenStepped:
            bank->transform()->SetPosition(inPath);
            // Casts see a static collider moved by code from the next step on.
            EXPECT_EQ(trace(kept).landingZ, before.landingZ);
            Steps(1);
            break;
    }
    Autopilot::Looks fresh;
    const Autopilot::Landing expected = trace(fresh);
    const Autopilot::Landing again = trace(kept);
    EXPECT_LT(expected.landingZ, before.landingZ - 3.0f);  // the bank cuts the flight short
    EXPECT_EQ(again.time, expected.time);
    EXPECT_EQ(again.landingZ, expected.landingZ);
    EXPECT_EQ(again.surelyAirborne, expected.surelyAirborne);
    // Another flight casts looks of its own: beside the bank it comes down on the water.
    Autopilot::Looks beside;
    EXPECT_EQ(trace(kept, -3.0f).landingZ, trace(beside, -3.0f).landingZ);
    EXPECT_GT(trace(beside, -3.0f).landingZ, expected.landingZ + 3.0f);
}
INSTANTIATE_TEST_SUITE_P(Changes, LandingRetrace,
                         ::testing::Values(ChangeCase{"SwitchedOn", Change::SwitchedOn},
                                           ChangeCase{"BodyMovedByCode", Change::BodyMovedByCode},
                                           ChangeCase{"BodyTransformMoved", Change::BodyTransformMoved},
                                           ChangeCase{"StaticMovedThenStepped", Change::StaticMovedThenStepped}),
                         testsupport::CaseName());

}  // namespace
