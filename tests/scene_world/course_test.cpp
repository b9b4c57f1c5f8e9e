// The real game scene's world: the course laid from the designers' levels, the level's look
// applied to the shaders and lights, the tutorial course.
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/presentation/GameCamera.h"
#include "game/progression/Var.h"
#include "game/ui/Tutorial.h"
#include "game/world/Background.h"
#include "game/world/Cloud.h"
#include "game/world/Obstacle.h"
#include "game/world/Sunlight.h"
#include "game/world/World.h"
#include "support/GameSceneFixture.h"

namespace {

// Loads the real game scene through the shared fixture and keeps a plain pointer to its world. A
// test calls Load before touching world, and the pointer holds only until the next TearDown, so
// the looping tests load again in each pass and read a fresh one.
class WorldScene : public testsupport::GameSceneFixture {
protected:
    void TearDown() override {
        // The hook is static and would outlive the test, so it is cleared before the scene goes
        // down and cannot force this test's level on a later one.
        GameLogic::afterLoad = nullptr;
        GameSceneFixture::TearDown();
    }
    void Load(int level, bool tutorialDone = true) {
        // Level and flag are captured by value because the hook stays set after Load has returned
        // and its parameters are gone.
        GameLogic::afterLoad = [level, tutorialDone] {
            Var::startingLevel = level;
            Var::tutorialCompleted = tutorialDone;
        };
        LoadScene();
        // One frame runs before the world is handed over, since some of what is checked, such as
        // the curvature, is only set during that frame.
        Frames(1);
        world = The::world.get();
        ASSERT_TRUE(world);
    }
    // Keeps the list's order while dropping empty entries and shore pieces, so index i of the
    // result is course slot i + 1.
    std::vector<TrackPiece*> Track() const {
        std::vector<TrackPiece*> out;
        for (auto& p : world->generatedPieces)
            if (p && p->usageType == TrackPiece::UsageType::Track) out.push_back(p.get());
        return out;
    }
    World* world = nullptr;
};

TEST_F(WorldScene, LevelZeroCourseIsLaidWholeAndSwitchedOnNearTheCamera) {
    Load(0);
    const int L = world->levelLength;
    EXPECT_EQ(L, world->normalLevels[0]->length);
    std::vector<TrackPiece*> track = Track();
    // Four more pieces lie beyond the finish line: slot L is index L - 1, and the last piece is
    // index L + 3.
    ASSERT_EQ(static_cast<int>(track.size()), L + 4);
    EXPECT_EQ(track[3]->gameObject()->name, world->simpleJump->gameObject()->name);
    EXPECT_EQ(track[static_cast<size_t>(L - 1)]->Type, TrackPiece::pieceType::Finishline);
    EXPECT_TRUE(track[static_cast<size_t>(L - 1)]->transform()->Find("FinishLine"));
    // Samples the fixed flat slots: the opening three, the two after the jump, both ends of the
    // flat run before the finish (L - 8 and L - 2), and both ends of the run behind it.
    for (int i : {0, 1, 2, 4, 5, L - 8, L - 2, L, L + 3})
        EXPECT_EQ(track[static_cast<size_t>(i)]->gameObject()->name, "Flat") << "slot " << i + 1;
    int water = 0;
    float camZ = The::gameCamera->transform()->position().z, camY = The::gameCamera->transform()->position().y;
    for (TrackPiece* p : track) {
        // The reach grows with the camera's height: at height 10 a piece comes on when it lies
        // less than 150 + 30 = 180 ahead. The comparison is strict.
        bool near = camZ + 150.0f + 3.0f * camY > p->transform()->position().z;
        EXPECT_EQ(p->gameObject()->activeSelf(), near) << p->transform()->position().z;
        // Counts only water pieces that are switched on, as the others are not yet expected in the
        // live list.
        water += p->isWater && near;
    }
    EXPECT_GT(water, 0);
    // Pieces shown start in the list of live water pieces the boats use, with the open water
    // behind the start line.
    Frames(1);
    EXPECT_EQ(static_cast<int>(world->waterPieces.size()), water + 1);
    for (auto& p : world->waterPieces) EXPECT_TRUE(p->meshCollider);
    EXPECT_LT(world->waterPieces.front()->transform()->position().z, 0.0f);
}

// Six levels are tried so that the level number wraps: with five normal levels, level 5 gives 5 %
// 5 = 0 and must show the first level's look again.
TEST_F(WorldScene, EachLevelBringsItsOwnLook) {
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // The framework has already set the fixture up once, so each pass takes the standing scene
        // down first. The last one is left for the framework's own TearDown, which keeps the calls
        // in pairs.
        TearDown();
        SetUp();
        // Shader globals outlive a scene. Without clearing them, a colour left by the previous
        // level could satisfy a check that this level never earned.
        eng::Shader::ClearGlobals();
        Load(level);
        const LevelData& l = *world->currentlevel;
        EXPECT_EQ(world->currentLevelId, level % static_cast<int>(world->normalLevels.size()));
        EXPECT_EQ(eng::Shader::GetGlobalColor("_WaterColor"), l.waterColor);
        EXPECT_EQ(eng::Shader::GetGlobalColor("_FoamColor"), l.foamColor);
        EXPECT_EQ(eng::Shader::GetGlobalColor("_ShoreFoamColor"), l.shoreFoamColor);
        EXPECT_EQ(eng::Shader::GetGlobalColor("_backgroundTopColor"), l.GradientTopColor);
        EXPECT_EQ(eng::Shader::GetGlobalColor("_backgroundBottomColor"), l.GradientBotColor);
        EXPECT_EQ(eng::RenderSettings::fogColor, l.GradientBotColor);
        eng::Color ambient = l.ambientLight;
        // The render settings hold the ambient colour already multiplied by its intensity, so a
        // scaled copy is compared, and only approximately because of rounding.
        ambient *= l.ambientIntensity;
        EXPECT_TRUE(eng::Color::Approximately(eng::RenderSettings::ambientLight, ambient));
        ASSERT_TRUE(The::background);
        EXPECT_EQ(The::background->cam->backgroundColor, l.GradientBotColor);
        Sunlight* sun = The::sunlight.get();
        ASSERT_TRUE(sun && sun->lightComp);
        EXPECT_EQ(sun->lightComp->color, l.sunLight);
        EXPECT_FLOAT_EQ(sun->lightComp->intensity, l.sunIntensity);
        // The shaders receive the direction towards the sun, not the one its light travels in.
        // With all angles zero that is (0, 0, -1).
        eng::Vector3 toSun = eng::Euler(l.sunDirection) * eng::Vector3(0, 0, -1);
        eng::Vector4 d = eng::Shader::GetGlobalVector("_SunlightDirection");
        EXPECT_NEAR(d.x, toSun.x, 1e-4f);
        EXPECT_NEAR(d.y, toSun.y, 1e-4f);
        EXPECT_NEAR(d.z, toSun.z, 1e-4f);
        eng::Vector4 c = eng::Shader::GetGlobalVector("_SunlightColor");
        // Colour and intensity reach the shader as one product: a red of 0.5 at intensity 2
        // arrives as 1.0.
        EXPECT_NEAR(c.x, l.sunLight.r * l.sunIntensity, 1e-5f);
        EXPECT_FLOAT_EQ(c.w, 0.0f);
        EXPECT_EQ(world->particleGradient.colorMin, eng::Vector4(l.ParticleColor1));
        EXPECT_EQ(world->particleGradient.colorMax, eng::Vector4(l.ParticleColor2));
        EXPECT_GE(l.levelTrackPieces.size(), 6u);
        EXPECT_FLOAT_EQ(eng::Shader::GetGlobalFloat("_Curvature"), 2.0f);  // set at the end of the first frame
    }
}

// With the tutorial not done, the course has its own fixed length of 32 and no flat run before the
// finish, whatever the level says. The finish is slot 32, index 31, and four pieces behind it make
// 36.
TEST_F(WorldScene, TheTutorialCourseCarriesTwoWaves) {
    Load(0, false);
    EXPECT_EQ(world->levelLength, 32);
    EXPECT_EQ(world->finishBufferLength, 0);
    Tutorial* tut = The::tutorial.get();
    ASSERT_TRUE(tut);
    ASSERT_EQ(tut->tutorialWaves.size(), 2u);
    for (auto& w : tut->tutorialWaves) EXPECT_TRUE(w->raiseWave);
    std::vector<TrackPiece*> track = Track();
    ASSERT_EQ(track.size(), 36u);
    EXPECT_EQ(track[31]->Type, TrackPiece::pieceType::Finishline);
    // Slots 5, 6, 13 and 28 take their pieces from the tutorial object. Names are compared, not
    // pointers, because the course holds clones of those templates.
    EXPECT_EQ(track[4]->gameObject()->name, tut->tutorialCoinsL->gameObject()->name);
    EXPECT_EQ(track[5]->gameObject()->name, tut->tutorialPieceLeft->gameObject()->name);
    EXPECT_EQ(track[12]->gameObject()->name, tut->tutorialPieceRight->gameObject()->name);
    EXPECT_EQ(track[27]->gameObject()->name, tut->tutorialObstacle->gameObject()->name);
}

// A run that never draws leaves the looks of the shores, clouds, water, obstacles, nets, sandbars
// and the finish arch unbuilt, but lays the same course from the same random numbers as one that
// draws, with every collider in place.
TEST_F(WorldScene, SceneryLooksAreLeftUnbuiltOnlyWhereNothingDraws) {
    // Filled by the first draw case and compared with in all later ones.
    std::vector<float> firstCourse;
    for (const testsupport::DrawCase& c : testsupport::kDrawCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Has to come before Load, because the meshes checked below are made while the scene is
        // being built.
        PrepareDrawing(c);
        Load(3);
        // Looks at every level's shore and clouds, not just those of the level being played.
        for (auto& level : world->normalLevels) {
            SCOPED_TRACE(level->name);
            ASSERT_TRUE(level->environment);
            for (const char* side : {"ShoreL", "ShoreR"}) {
                eng::Transform* shore = level->environment->transform()->Find(side);
                ASSERT_TRUE(shore) << side;
                EXPECT_TRUE(shore->gameObject()->GetComponent<eng::BoxCollider>()) << side;
                auto* filter = shore->gameObject()->GetComponent<eng::MeshFilter>();
                ASSERT_TRUE(filter && filter->sharedMesh) << side;
                // The mesh object exists either way; only its vertices are missing when nothing
                // draws. Code that reads sharedMesh therefore needs no special case.
                EXPECT_EQ(filter->sharedMesh->positions.empty(), !c.built) << side;
            }
            ASSERT_FALSE(level->clouds.empty());
            for (auto& cloud : level->clouds) {
                ASSERT_EQ(cloud->randomMeshes.size(), 3u);
                for (auto& mesh : cloud->randomMeshes) EXPECT_EQ(mesh->positions.empty(), !c.built);
            }
        }
        // Gathers piece, obstacle and cloud positions as plain numbers, in a fixed order, so that
        // two runs can be compared exactly.
        std::vector<float> course;
        int walls = 0;
        for (auto& p : world->generatedPieces) {
            course.push_back(p->transform()->position().z);
            // Not every piece has walls, so a missing side is passed over. The count checked after
            // the loop makes sure that some were really looked at.
            for (const char* side : {"WallL", "WallR"})
                if (eng::Transform* wall = p->transform()->Find(side)) {
                    ++walls;
                    EXPECT_TRUE(wall->gameObject()->GetComponent<eng::BoxCollider>());
                    eng::Transform* boom = wall->Find("Boom");
                    ASSERT_TRUE(boom);
                    EXPECT_EQ(boom->gameObject()->GetComponent<eng::MeshFilter>()->sharedMesh->positions.empty(),
                              !c.built);
                }
        }
        EXPECT_GT(walls, 0);
        int waters = 0;
        // The visible water and its collider use separate meshes here: the first may be empty, the
        // second must have vertices in every case, or boats would have nothing to float against.
        for (auto& p : world->generatedPieces) {
            if (!p->isWater) continue;
            ++waters;
            eng::Transform* water = p->transform()->Find("Water");
            ASSERT_TRUE(water);
            auto* filter = water->gameObject()->GetComponent<eng::MeshFilter>();
            ASSERT_TRUE(filter && filter->sharedMesh);
            EXPECT_EQ(filter->sharedMesh->positions.empty(), !c.built);
            ASSERT_TRUE(p->meshCollider && p->meshCollider->sharedMesh);
            EXPECT_FALSE(p->meshCollider->sharedMesh->positions.empty()) << "the water's collider is always built";
        }
        EXPECT_GT(waters, 0);
        std::vector<Obstacle*> obstacles = engine->FindObjectsOfType<Obstacle>(true);
        EXPECT_FALSE(obstacles.empty());
        int nets = 0;
        for (Obstacle* o : obstacles) {
            EXPECT_TRUE(o->gameObject()->GetComponent<eng::Collider>()) << o->gameObject()->name;
            ASSERT_TRUE(o->filter && o->filter->sharedMesh) << o->gameObject()->name;
            EXPECT_EQ(o->filter->sharedMesh->positions.empty(), !c.built) << o->gameObject()->name;
            if (o->type == Obstacle::Type::Net) ++nets;
            // The obstacles' sideways positions join the comparison, which also needs the search
            // to return them in the same order in every case.
            course.push_back(o->transform()->position().x);
        }
        EXPECT_GT(nets, 0);
        int arches = 0, sandbars = 0;
        for (auto& p : world->generatedPieces) {
            if (eng::Transform* line = p->transform()->Find("FinishLine")) {
                ++arches;
                eng::Transform* arch = line->Find("Arch");
                ASSERT_TRUE(arch);
                EXPECT_EQ(arch->gameObject()->GetComponent<eng::MeshFilter>()->sharedMesh->positions.empty(), !c.built);
                EXPECT_TRUE(line->Find("TowerL")->gameObject()->GetComponent<eng::BoxCollider>());
            }
            // Walks all children instead of using Find, because a piece may carry several sandbars
            // under the same name and each has to be checked.
            for (eng::Transform* child : p->transform()->children())
                if (child->gameObject()->name == "Sandbar") {
                    ++sandbars;
                    EXPECT_TRUE(child->gameObject()->GetComponent<eng::BoxCollider>());
                    EXPECT_EQ(child->gameObject()->GetComponent<eng::MeshFilter>()->sharedMesh->positions.empty(),
                              !c.built);
                }
        }
        EXPECT_GT(arches, 0);
        EXPECT_GT(sandbars, 0);
        for (auto& cloud : world->clouds) {
            eng::Vector3 at = cloud->transform()->position();
            course.insert(course.end(), {at.x, at.y, at.z});
        }
        // Drawn last, since the draw itself moves the sequence on. One extra random number used
        // while building a look would show up here even if all positions agreed.
        course.push_back(eng::Random::value());  // where the game's random sequence stands
        // The line above has just added a value, so firstCourse is empty in the first pass only.
        if (firstCourse.empty()) firstCourse = course;
        else EXPECT_EQ(course, firstCourse);
        // Cleared at the end of the pass so that this draw case's setup does not carry over to the
        // next scene.
        prepare = nullptr;
    }
}

TEST_F(WorldScene, SameSeedSameCourse) {
    // Captures by reference, so each call reads the world that is loaded at that moment. The
    // result holds plain numbers and outlives the scene it was taken from.
    auto layout = [&] {
        std::vector<float> v;
        for (auto& p : world->generatedPieces)
            v.push_back(p->transform()->position().z + 1000.0f * static_cast<float>(p->Type));
        // Clouds are placed at random too, so their sideways positions are part of what must
        // repeat.
        for (auto& c : world->clouds) v.push_back(c->transform()->position().x);
        return v;
    };
    Load(3);
    std::vector<float> first = layout();
    TearDown();
    SetUp();
    Load(3);
    EXPECT_EQ(layout(), first);
}

}  // namespace
