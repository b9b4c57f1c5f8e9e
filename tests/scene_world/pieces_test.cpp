// The track generator and its pieces in a small hand-made world: the course layout, the chooser,
// switching pieces on and off by camera distance, rising waves, clouds and rising decoration.
#include <gtest/gtest.h>

#include "MiniWorld.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/boats/PlayerControl.h"
#include "game/core/RacingControl.h"
#include "game/presentation/GameCamera.h"
#include "game/progression/Var.h"
#include "game/world/Cloud.h"
#include "game/world/Obstacle.h"
#include "game/world/TrackSegment.h"
#include "game/world/World.h"

using worldtest::MiniWorld;
using PT = TrackPiece::pieceType;

namespace {

// Builds a course from a handful of templates. A test calls Level first, then sets the level
// number, camera or tutorial flag it needs, and only then Begin, which lays the course from those
// values.
class CourseTest : public MiniWorld {
protected:
    // A level whose pool holds a jump and an obstacle that needs two flat pieces after it.
    void Level(int length, bool withObstacle = true) {
        flat = Template("Flat");
        finish = Template("Finish", PT::Finishline);
        jump = Template("SimpleJump", PT::Jump, 1, true);
        poolJump = Template("PoolJump", PT::Jump);
        poolObstacle = Template("PoolObstacle", PT::Obstacle, 2);
        world->flatPiece = flat;
        world->finishlinePiece = finish;
        world->simpleJump = jump;
        auto level = std::make_shared<LevelData>();
        level->name = "Test";
        level->length = length;
        level->levelTrackPieces.push_back(poolJump);
        if (withObstacle) level->levelTrackPieces.push_back(poolObstacle);
        TrackPiece* shore = Template("Shore", PT::Jump, 0, false, 56.0f);
        // Marks the shore as scenery, which keeps it out of Slots and gives it a reach of its own
        // when pieces are switched on.
        shore->usageType = TrackPiece::UsageType::Environment;
        shore->isWater = false;
        level->environment = shore;
        world->normalLevels.push_back(level);
    }
    // Names of the track pieces in slot order (the clones carry their template's name).
    std::vector<std::string> Slots() const {
        std::vector<std::string> out;
        for (auto& p : world->generatedPieces)
            if (p && p->usageType == TrackPiece::UsageType::Track) out.push_back(p->gameObject()->name);
        return out;
    }
    // These are the templates, not the pieces laid on the course. GetTrackPiece returns a template
    // and can be compared by pointer; laid pieces are clones and are compared by name.
    TrackPiece *flat = nullptr, *finish = nullptr, *jump = nullptr, *poolJump = nullptr, *poolObstacle = nullptr;
};

// With a length of 30, slots 1 to 3 are flat, 4 is the jump, 5 and 6 are flat, 7 to 22 are drawn
// at random, 23 to 29 are flat, 30 is the finish and 31 to 34 lie behind it.
TEST_F(CourseTest, SlotSequenceOfANormalCourse) {
    Level(30);
    Var::startingLevel = 0;
    Begin();
    const int L = 30;
    std::vector<std::string> s = Slots();
    ASSERT_EQ(static_cast<int>(s.size()), L + 4);
    ASSERT_TRUE(world->hasFinish);
    for (int i = 1; i <= L + 4; ++i) {
        const std::string& n = s[static_cast<size_t>(i - 1)];
        SCOPED_TRACE("slot " + std::to_string(i));
        if (i <= 3 || i == 5 || i == 6 || (i > L - 8 && i != L)) {
            EXPECT_EQ(n, "Flat");
        } else if (i == 4) {
            EXPECT_EQ(n, "SimpleJump");
        } else if (i == L) {
            EXPECT_EQ(n, "Finish");
        }
    }
    // The random stretch alternates the two kinds, and the obstacle's two buffers follow it.
    std::string last;
    // Steps from one drawn piece to the next. A jump takes one slot; an obstacle at slot 7 takes 8
    // and 9 for its buffers, so the next draw is at slot 10.
    for (int i = 7; i <= L - 8;) {
        const std::string& n = s[static_cast<size_t>(i - 1)];
        ASSERT_NE(n, "Flat") << "slot " << i;
        EXPECT_NE(n, last) << "slot " << i;
        last = n;
        if (n == "PoolObstacle") {
            // Buffers are looked for only inside the random stretch, as an obstacle drawn in its
            // last slots has its buffers fall into the flat run anyway.
            for (int b = 1; b <= 2 && i + b <= L - 8; ++b) EXPECT_EQ(s[static_cast<size_t>(i + b - 1)], "Flat");
            i += 3;
        } else {
            ++i;
        }
    }
    // Only the flat pieces may carry racers; the opening three never do.
    for (size_t i = 0; i < world->generatedPieces.size(); ++i) {
        // Here i counts entries of the full list, shore pieces included. The rule still works
        // because the first three entries are the opening flats.
        TrackPiece* p = world->generatedPieces[i].get();
        if (p->usageType != TrackPiece::UsageType::Track) continue;
        bool flatOne = p->gameObject()->name == "Flat";
        EXPECT_EQ(p->canHaveRacer, flatOne && i >= 3) << "piece " << i;
        EXPECT_EQ(p->gameObject()->activeSelf(), p->shown) << "piece " << i;
    }
    // 34 slots of 28 each end at 952, and the shore must reach at least that far. The level counts
    // as complete 10 before the end of slot 30, at 28 * 30 - 10 = 830.
    EXPECT_FLOAT_EQ(world->endPoint.z, 28.0f * (L + 4));
    EXPECT_GE(world->envEndPoint.z, world->endPoint.z);
    EXPECT_DOUBLE_EQ(Var::levelCompleteDistance, 28.0 * L - 10.0);
}

TEST_F(CourseTest, ShortCoursesLoseTheirRandomAndJumpSlots) {
    struct Case {
        int length;
        bool jumpSlot;
    };
    // A finish inside the opening stretch still gets the jump slot and the four after it.
    for (Case c : {Case{14, true}, Case{12, true}, Case{11, false}, Case{1, false}}) {
        // The flat run before the finish starts after slot length - 8. For 14 that is slot 6, so
        // no random slot is left; for 12 it is slot 4, so the jump just survives; for 11 it is
        // slot 3, and the jump's slot becomes flat.
        SCOPED_TRACE("length " + std::to_string(c.length));
        TearDown();
        SetUp();
        Level(c.length);
        Begin();
        std::vector<std::string> s = Slots();
        // The opening six slots are laid even when the finish comes earlier: length 1 gives 6 + 4
        // = 10 pieces, length 14 gives 18.
        int total = std::max(c.length, 6) + 4;
        ASSERT_EQ(static_cast<int>(s.size()), total);
        for (int i = 1; i <= total; ++i) {
            const std::string& n = s[static_cast<size_t>(i - 1)];
            // Asked first, because the finish takes its slot whatever else would belong there.
            if (i == c.length) {
                EXPECT_EQ(n, "Finish");
            } else if (i == 4 && c.jumpSlot) {
                EXPECT_EQ(n, "SimpleJump");
            } else {
                EXPECT_EQ(n, "Flat") << "slot " << i;
            }
        }
    }
}

// A length of 0 is logged and played as 1, so a run always has a finish to reach.
TEST_F(CourseTest, BrokenLengthStillEndsInAFinishLine) {
    Level(0);
    Begin();
    EXPECT_TRUE(eng::Log::Contains("has length 0"));
    EXPECT_EQ(world->levelLength, 1);
    EXPECT_TRUE(world->hasFinish);
}

// The level number wraps over the five levels and also lengthens the course by itself, up to 20.
// Level 7 plays 7 % 5 = 2 with 32 + 7 = 39 slots; level 23 plays level 3 with 33 + 20 = 53. A
// negative number plays the first level but still counts in the length: 30 - 3 = 27.
TEST_F(CourseTest, LevelNumberPicksLevelLengthAndBonusPools) {
    struct Case {
        int startingLevel, levelId, length, bonusGroups;
    };
    // Five levels of lengths 30..34; one piece in every bonus group.
    for (Case c : {Case{0, 0, 30, 0}, Case{4, 4, 34 + 4, 0}, Case{7, 2, 32 + 7, 1}, Case{19, 4, 34 + 19, 3},
                   Case{23, 3, 33 + 20, 4}, Case{30, 0, 30 + 20, 6}, Case{45, 0, 30 + 20, 6},
                   Case{-3, 0, 30 - 3, 0}}) {  // a damaged save's negative level plays the first
        SCOPED_TRACE("level " + std::to_string(c.startingLevel));
        TearDown();
        SetUp();
        Level(30);
        for (int i = 1; i < 5; ++i) {
            // A copy of the first level, sharing its pool and shore, so that only the length tells
            // the five apart.
            auto l = std::make_shared<LevelData>(*world->normalLevels.front());
            l->length = 30 + i;
            world->normalLevels.push_back(l);
        }
        // One piece in each group, so the size of the final pool shows how many groups were
        // opened.
        for (auto* g : {&world->bonusPieces1, &world->bonusPieces2, &world->bonusPieces3, &world->bonusPieces4,
                        &world->bonusPieces5, &world->bonusPieces6})
            g->push_back(poolJump);
        Var::startingLevel = c.startingLevel;
        Begin();
        EXPECT_EQ(world->currentLevelId, c.levelId);
        EXPECT_EQ(world->levelLength, c.length);
        // The 2 are the level's own jump and obstacle.
        EXPECT_EQ(static_cast<int>(world->allTrackPieces.size()), 2 + c.bonusGroups);
    }
}

// The chooser draws again while the type matches the last one, but gives up after ten draws and
// takes what it has. Without that limit a pool with a single type would never yield a piece.
TEST_F(CourseTest, AJumpOnlyPoolDrawsTenTimesAndKeepsTheLastType) {
    Level(30, false);
    Begin();
    // Pending buffers would return a flat piece without any draw, and the matching last type is
    // what makes every draw a refusal.
    world->buffersNeeded = 0;
    world->lastPieceType = PT::Jump;
    eng::Random::InitState(99);
    TrackPiece* chosen = world->GetTrackPiece();
    auto after = eng::Random::GetState();
    eng::Random::InitState(99);
    // Replays ten draws from the same seed. Each can only give 0, as the pool has one entry, but
    // it still moves the generator on, so equal states mean equal numbers of draws.
    for (int i = 0; i < 10; ++i) eng::Random::Range(0, 1);
    auto expected = eng::Random::GetState();
    EXPECT_EQ(chosen, poolJump);
    EXPECT_EQ(world->lastPieceType, PT::Jump);
    EXPECT_EQ(after.x, expected.x);
    EXPECT_EQ(after.w, expected.w);
}

TEST_F(CourseTest, BuffersFollowARandomPieceButNotAForcedOne) {
    Level(30);
    Begin();
    world->buffersNeeded = 2;
    EXPECT_EQ(world->GetTrackPiece(), flat);
    EXPECT_EQ(world->GetTrackPiece(), flat);
    // The pool holds no flat piece, so anything else proves that the two buffers are used up.
    EXPECT_NE(world->GetTrackPiece(), flat);
}

// The level's length of 30 is ignored: the tutorial course has 32 slots, and four more behind the
// finish make 36.
TEST_F(CourseTest, TutorialCourseHasTwoWavesAndNoBuffer) {
    Var::tutorialCompleted = false;
    Level(30);
    Begin();
    EXPECT_EQ(world->levelLength, 32);
    EXPECT_EQ(world->finishBufferLength, 0);
    std::vector<std::string> s = Slots();
    ASSERT_EQ(s.size(), 36u);
    EXPECT_EQ(s[31], "Finish");
    // No tutorial object in this world: its special slots come out flat, with one log line.
    EXPECT_TRUE(eng::Log::Contains("no tutorial in the scene"));
}

// --- switched on and off by camera distance

class ShowTest : public CourseTest {
protected:
    // The course is laid during setup, so a test that calls TearDown and SetUp again starts with
    // fresh pieces, none of them shown by an earlier camera or killed.
    void SetUp() override {
        CourseTest::SetUp();
        Level(200);
        Begin();  // lays a long course; nothing shown yet beyond the camera's reach
    }
    // Comparing floats exactly works here because pieces start at whole multiples of 28, such as
    // 140 or 168. Gives null when no track piece starts at z.
    TrackPiece* PieceAt(float z) {
        for (auto& p : world->generatedPieces)
            if (p->usageType == TrackPiece::UsageType::Track && p->transform()->position().z == z) return p.get();
        return nullptr;
    }
};

TEST_F(ShowTest, TrackPiecesComeOnWithinReachOfTheCamera) {
    struct Case {
        float camZ, camY, pieceZ;
        bool shown;
    };
    // The reach is 150 + 3 * height ahead of the camera. At height 10 it is 180, between the
    // pieces at 168 and 196; at z 19 it ends at 169 and takes in the piece at 168, at z 17 it ends
    // at 167 and does not.
    for (Case c : {Case{0, 0, 140, true}, Case{0, 0, 168, false}, Case{0, 10, 168, true}, Case{0, 10, 196, false},
                   Case{19, 0, 168, true}, Case{17, 0, 168, false}}) {
        SCOPED_TRACE("camera z " + std::to_string(c.camZ) + " y " + std::to_string(c.camY) + " piece " +
                     std::to_string(c.pieceZ));
        TearDown();
        SetUp();
        CameraAt(c.camZ, c.camY);
        Frames(1);
        TrackPiece* p = PieceAt(c.pieceZ);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->shown, c.shown);
        EXPECT_EQ(p->gameObject()->activeSelf(), c.shown);
    }
}

TEST_F(ShowTest, APieceLaidAfterTheShoreComesOnByItsOwnReach) {
    // Laid last, behind the shore in the list: ahead of the course, or back among the first
    // pieces (the course no longer in order along the list).
    struct Case {
        float laidAt;
        bool shown;
    };
    // Laid at 56, the piece is within reach at once although it comes last in the list. The -1
    // stands for leaving it at the far end of the course, out of reach.
    for (Case c : {Case{56.0f, true}, Case{-1.0f, false}}) {
        SCOPED_TRACE("laid at " + std::to_string(c.laidAt));
        TearDown();
        SetUp();
        CameraAt(0.0f);
        Frames(1);
        // The course has already run to its full length, so the limits are moved out before one
        // more piece is asked for.
        world->levelLength = 1000;
        world->finishBufferLength = 0;
        if (c.laidAt >= 0.0f) world->endPoint = eng::Vector3(0.0f, 0.0f, c.laidAt);
        TrackPiece* late = world->GeneratePiece(flat);
        ASSERT_TRUE(late);
        TrackPiece* far = PieceAt(168.0f);
        ASSERT_TRUE(far && !far->shown);
        Frames(1);
        EXPECT_EQ(late->shown, c.shown);
        EXPECT_EQ(late->gameObject()->activeSelf(), c.shown);
        // The camera moves on: the piece out of reach before and those after it come on.
        CameraAt(19.0f);
        Frames(1);
        EXPECT_TRUE(far->shown);
        // The late piece is one tile of 28 long, so it starts 160 - 28 = 132 ahead of the camera,
        // inside the reach of 150.
        CameraAt(world->endPoint.z - 160.0f);
        Frames(1);
        EXPECT_TRUE(late->shown);
    }
}

// The shore is seen from further off than the track: it comes on below 320 where a track piece
// waits for 150, and one at exactly 320 stays off.
TEST_F(ShowTest, ShorePiecesComeOnWithin320) {
    CameraAt(0.0f);
    Frames(1);
    for (auto& p : world->generatedPieces) {
        if (p->usageType != TrackPiece::UsageType::Environment) continue;
        float z = p->transform()->position().z;
        EXPECT_EQ(p->shown, z < 320.0f) << "shore at " << z;
    }
}

TEST_F(ShowTest, PiecesBehindTheCameraAreKilledForGood) {
    // The second frame is needed for the piece to enter the list of live water pieces after it has
    // been shown.
    CameraAt(0.0f);
    Frames(2);
    TrackPiece* first = PieceAt(0.0f);
    ASSERT_TRUE(first && first->shown);
    ASSERT_EQ(std::count(world->waterPieces.begin(), world->waterPieces.end(), first), 1);
    // The first piece ends at 28, so the limit is 68. Standing exactly on it is not enough; 68.1
    // is.
    CameraAt(28.0f + 40.0f);  // end + 40: not yet
    Frames(1);
    EXPECT_FALSE(first->killed);
    CameraAt(28.0f + 40.1f);
    Frames(1);
    EXPECT_TRUE(first->killed);
    EXPECT_FALSE(first->gameObject()->activeSelf());
    // A killed piece must also leave the live list, or the boats would go on using water that is
    // switched off.
    EXPECT_EQ(std::count(world->waterPieces.begin(), world->waterPieces.end(), first), 0);
    CameraAt(0.0f);  // the camera coming back does not bring it back
    Frames(1);
    EXPECT_FALSE(first->gameObject()->activeSelf());
}

TEST_F(ShowTest, DuringTheTutorialNothingIsKilled) {
    CameraAt(0.0f);
    Frames(2);
    // Changed only after the course is laid and shown, so the course is a normal one and the flag
    // affects nothing but the killing. At 500 the first piece is far past its limit of 68.
    Var::tutorialCompleted = false;
    CameraAt(500.0f);
    Frames(2);
    EXPECT_FALSE(PieceAt(0.0f)->killed);
}

TEST_F(CourseTest, AnObstacleBodyPushedAheadKeepsItsPieceAlive) {
    for (bool kinematic : {false, true}) {
        SCOPED_TRACE(kinematic ? "kinematic body" : "dynamic body");
        TearDown();
        SetUp();
        Level(200);
        // The body is added to the template before Begin, so that the piece cloned from it below
        // carries one too.
        eng::GameObject* barrel = engine->CreateTemplate("Barrel", poolObstacle->transform());
        auto* body = barrel->AddComponent<eng::Rigidbody>();
        body->isKinematic = kinematic;
        body->useGravity = false;
        barrel->AddComponent<eng::SphereCollider>();
        barrel->AddComponent<Obstacle>()->body = body;
        Begin();
        world->levelLength = 1000;
        world->finishBufferLength = 0;
        TrackPiece* p = world->GeneratePiece(poolObstacle);
        float end = p->endPoint->position().z;
        // Brings the piece into reach while its end is still 100 ahead, so it is shown and its
        // bodies are gathered before anything is pushed.
        CameraAt(end - 100.0f);
        Frames(2);
        ASSERT_TRUE(p->shown);
        Obstacle* o = p->gameObject()->GetComponentInChildren<Obstacle>(true);
        ASSERT_TRUE(o);
        // A dynamic body can be pushed along by the boats, so it counts as a further end of the
        // piece. A kinematic one does not move that way and is left out.
        EXPECT_EQ(p->endPoints.size(), kinematic ? 0u : 1u);
        o->transform()->SetPosition({0.0f, 0.0f, end + 30.0f});
        // With the barrel 30 past the end, a piece that follows it lives until end + 30 + 40 = end
        // + 70. So at end + 41 only the kinematic case is gone, and at end + 70.5 both are.
        CameraAt(end + 41.0f);
        Frames(1);
        EXPECT_EQ(p->killed, kinematic);
        CameraAt(end + 70.5f);
        Frames(1);
        EXPECT_TRUE(p->killed);
    }
}

// --- rising waves

class WaveTest : public MiniWorld {
protected:
    // Lays one wave at z after Begin and switches it on by hand, so its height depends on the
    // player's distance alone and not on the camera having reached it.
    TrackPiece* WaveAhead(float z, bool lower = false) {
        TrackPiece* tmpl = Template("Wave", PT::Jump, 1, true);
        tmpl->lowerWave = lower;
        Begin();
        world->levelLength = 1000;
        world->finishBufferLength = 0;
        world->endPoint = eng::Vector3(0.0f, 0.0f, z);
        TrackPiece* p = world->GeneratePiece(tmpl);
        p->gameObject()->SetActive(true);
        return p;
    }
};

// The heights fit 1 - distance / 50: 25 away gives 0.5 and 10 away gives 0.8. Past the start of
// the wave the height is held at 1.
TEST_F(WaveTest, RisesWithTheApproachAndNeverSinks) {
    PlayerAt(0.0f);
    TrackPiece* w = WaveAhead(25.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(w->waveHeight, 0.5f);
    EXPECT_FLOAT_EQ(w->heightParam, 0.5f);
    // The collider is stretched along with the visible wave, so boats ride the height they see.
    EXPECT_FLOAT_EQ(w->meshCollider->transform()->localScale().y, 0.5f);
    // The height only ever goes up: at this distance a fresh wave would be flat, but one that has
    // risen keeps its 0.5.
    PlayerAt(-200.0f);  // the player falls back: the wave stays up
    Frames(3);
    EXPECT_FLOAT_EQ(w->waveHeight, 0.5f);
    PlayerAt(15.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(w->waveHeight, 0.8f);
    PlayerAt(30.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(w->waveHeight, 1.0f);
    EXPECT_FLOAT_EQ(w->meshCollider->transform()->localScale().y, 1.0f);
}

// At 60 the wave is beyond the 50 where rising begins. The second one carries lowerWave, which
// holds it flat even with the player right on top of it.
TEST_F(WaveTest, StaysFlatFarAwayAndWhenLowered) {
    PlayerAt(0.0f);
    TrackPiece* far = WaveAhead(60.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(far->waveHeight, 0.0f);
    EXPECT_FLOAT_EQ(far->meshCollider->transform()->localScale().y, 0.0f);

    TearDown();
    SetUp();
    PlayerAt(0.0f);
    TrackPiece* lowered = WaveAhead(10.0f, true);
    Frames(1);
    PlayerAt(10.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(lowered->waveHeight, 0.0f);
    EXPECT_FLOAT_EQ(lowered->heightParam, 0.0f);
}

// Outside the tutorial the wave takes its target height at once; here each frame closes 5 * dt of
// what is left. At 60 frames a second that is one twelfth, so towards 0.5 the heights run 0.0417,
// 0.0799, 0.1149.
TEST_F(WaveTest, InTheTutorialTheWaveClosesPartOfTheGapEachFrame) {
    Var::tutorialCompleted = false;
    PlayerAt(0.0f);
    TrackPiece* w = WaveAhead(25.0f);
    const float dt = 1.0f / 60.0f;
    float expected = 0.0f;
    for (int i = 0; i < 3; ++i) {
        Frames(1, dt);
        expected += (0.5f - expected) * dt * 5.0f;
        EXPECT_NEAR(w->waveHeight, expected, 1e-5f) << "frame " << i;
    }
}

// --- clouds

TEST_F(CourseTest, CloudsReachPastTheCourseAndShowAndGoByDistance) {
    Level(30);
    eng::GameObject* c = engine->CreateTemplate("Cloud");
    auto* cloud = c->AddComponent<Cloud>();
    LevelData& level = *world->normalLevels.front();
    // A single template, so every draw gives a cloud and the counts below do not depend on chance.
    level.clouds = {cloud};
    CameraAt(0.0f);
    Begin();
    auto& all = world->clouds;
    ASSERT_GT(all.size(), 4u);
    // Negative until the first cloud has been seen, which has no neighbour to measure its gap
    // from.
    float lastZ = -1.0f;
    int beyond = 0;
    for (auto& ref : all) {
        Cloud* k = ref.get();
        eng::Vector3 p = k->transform()->position();
        float side = k->transform()->localScale().x;
        EXPECT_GE(std::abs(p.x), 20.0f);
        EXPECT_LT(std::abs(p.x), 40.0f);
        EXPECT_EQ(p.x < 0.0f, side < 0.0f);  // clouds on the left are mirrored
        EXPECT_GE(p.y, 40.0f);
        EXPECT_LT(p.y, 60.0f);
        if (lastZ >= 0.0f) {
            // Each cloud lies 40 to 70 beyond the one before it, the upper bound excluded.
            EXPECT_GE(p.z - lastZ, 40.0f);
            EXPECT_LT(p.z - lastZ, 70.0f);
        }
        lastZ = p.z;
        if (p.z >= world->endPoint.z) ++beyond;
    }
    EXPECT_EQ(beyond, 5);  // the one that reached the end, then four more
    for (auto& ref : all) EXPECT_EQ(ref->shown, ref->transform()->position().z < 500.0f);
    CameraAt(200.0f);
    Frames(1);
    for (auto& ref : all) {
        float z = ref->transform()->position().z;
        // A cloud goes as soon as the camera has passed it, without the margin of 40 that track
        // pieces get. Those ahead show up to 500 away, here up to z 700.
        EXPECT_EQ(ref->killed, z < 200.0f);
        EXPECT_EQ(ref->gameObject()->activeSelf(), z >= 200.0f && z < 700.0f);
    }
}

TEST_F(CourseTest, AnEmptyCloudSlotIsSkipped) {
    Level(30);
    eng::GameObject* c = engine->CreateTemplate("Cloud");
    // Half of the draws now give nothing.
    world->normalLevels.front()->clouds = {c->AddComponent<Cloud>(), nullptr};
    Begin();
    // Empty draws inside the loop are drawn again; among the four extra ones they are lost.
    ASSERT_FALSE(world->clouds.empty());
    int beyond = 0;
    for (auto& ref : world->clouds) beyond += ref->transform()->position().z >= world->endPoint.z;
    // The loop draws again until a cloud has reached the end, so at least one lies there. The four
    // extra draws may each be lost: if two come up empty, 1 + 2 = 3 are left.
    EXPECT_GE(beyond, 1);
    EXPECT_LE(beyond, 5);
    EXPECT_GE(world->cloudEndPoint.z, world->endPoint.z);
}

TEST_F(CourseTest, ACloudListWithNoCloudIsSkipped) {
    Level(30);
    // With nothing but empty slots, drawing again would never end, so the whole list is passed
    // over and a log line says so.
    world->normalLevels.front()->clouds = {nullptr, nullptr};
    Begin();
    EXPECT_TRUE(world->clouds.empty());
    EXPECT_TRUE(eng::Log::Contains("none of them exists"));
}

// --- decoration that rises out of the water

TEST_F(MiniWorld, SegmentDecorationRisesOnceAndStays) {
    eng::GameObject* seg = engine->CreateObject("Segment", root->transform());
    auto* s = seg->AddComponent<TrackSegment>();
    s->startPoint = engine->CreateObject("start", seg->transform())->transform();
    s->startPoint->SetPosition({0.0f, 0.0f, 200.0f});
    s->detailHolder = engine->CreateObject("details", seg->transform())->transform();
    Begin();
    CameraAt(0.0f);
    Frames(1);
    EXPECT_FALSE(s->detailHolder->gameObject()->activeSelf());
    // At 145 from the segment's start the rise is half done: the details are on, and their offset
    // is the curve's value at 0.5 times -7. At 200 they were still switched off, and at 110 they
    // stand in place with offset 0.
    CameraAt(200.0f - 145.0f);
    Frames(1);
    EXPECT_TRUE(s->detailHolder->gameObject()->activeSelf());
    EXPECT_NEAR(s->detailHolder->localPosition().z, world->objectAppearCurve.Evaluate(0.5f) * -7.0f, 1e-5f);
    CameraAt(200.0f - 110.0f);
    Frames(1);
    EXPECT_TRUE(s->detailsRisen);
    EXPECT_FLOAT_EQ(s->detailHolder->localPosition().z, 0.0f);
    // Moves the details by hand as a marker. At 150 a segment still rising would have its offset
    // written anew, so finding -3 untouched shows that a finished rise is left alone.
    s->detailHolder->SetLocalPosition({0.0f, 0.0f, -3.0f});
    CameraAt(200.0f - 150.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(s->detailHolder->localPosition().z, -3.0f);
}

// Without an end marker the next piece's place is unknown, so the course moves on by one tile
// length and logs the fault; otherwise the following piece would be laid on top of this one.
TEST_F(CourseTest, APieceWithoutEndMarkerAdvancesOneTile) {
    Level(30);
    Begin();
    TrackPiece* broken = Template("NoEnd");
    broken->endPoint = nullptr;
    world->levelLength = 1000;
    world->finishBufferLength = 0;
    // A copy, taken before GeneratePiece moves the world's end point.
    eng::Vector3 before = world->endPoint;
    world->GeneratePiece(broken);
    EXPECT_FLOAT_EQ(world->endPoint.z, before.z + Var::tileLength);
    EXPECT_TRUE(eng::Log::Contains("has no end point"));
}

}  // namespace
