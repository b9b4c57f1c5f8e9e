/*
 * Checks the boat skins from three sides: the catalogue in a loaded game scene, the meshes built
 * for them, and the JSON files that describe them. The scene tests read the skins from the game
 * logic once the scene is loaded. The mesh tests call the builders directly and compare the result
 * with geometry worked out here. The data tests point an environment variable at a scratch folder,
 * write a file, load it and look for the complaint in the captured log; both are shared by the
 * whole process, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "content/boats/BoatData.h"
#include "content/boats/SkinModels.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshTools.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "game/core/GameLogic.h"
#include "game/core/The.h"
#include "game/shop/ShipSkin.h"
#include "support/GameSceneFixture.h"

namespace {

class SkinCatalogue : public testsupport::GameSceneFixture {};

TEST_F(SkinCatalogue, HoldsTenDistinctBoatsWithTheDefaultFirstAndFree) {
    LoadScene();
    const auto& skins = The::gameLogic->shipSkins;
    ASSERT_GE(skins.size(), 10u);
    EXPECT_EQ(skins.front()->name(), "SnowMobile2");
    EXPECT_EQ(skins.front()->price, 0);
    // A repeated skin name fails at once on insert, while model names are only gathered here and
    // counted against the skins after the loop.
    std::set<std::string> names, models;
    int sailing = 0;
    for (auto& ref : skins) {
        ShipSkin* s = ref.get();
        ASSERT_NE(s, nullptr);
        SCOPED_TRACE(s->name());
        EXPECT_TRUE(names.insert(s->name()).second);
        EXPECT_FALSE(s->shipTitle.empty());
        EXPECT_GE(s->price, 0);
        if (s->name().find("SailingBoat") != std::string::npos) ++sailing;
        ASSERT_TRUE(s->front && s->back);
        // Bow is towards +z, so the front marker has to lie further along z than the back one.
        EXPECT_GT(s->front->localPosition().z, s->back->localPosition().z);
        ASSERT_TRUE(s->colliderHolder);
        EXPECT_FALSE(s->colliderHolder->activeSelf());
        // The holder is inactive at this point, so the search has to be told to include inactive
        // objects.
        EXPECT_FALSE(s->colliderHolder->GetComponentsInChildren<eng::Rigidbody>(true).empty());
        eng::MeshRenderer* model = s->gameObject()->GetComponentInChildren<eng::MeshRenderer>(true);
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(model->mesh());
        // A plain box has 12 triangles, so anything above that rules out a bare box as the model.
        EXPECT_GT(model->mesh()->triangleCount(), 12u);
        models.insert(model->mesh()->name);
    }
    EXPECT_GE(sailing, 2);
    EXPECT_EQ(models.size(), skins.size()) << "every skin has a model of its own";
}

// A run that never draws leaves the skins' models and their wrecks' looks unbuilt; the wrecks keep
// their bodies and the same boxes as in a run that draws.
TEST_F(SkinCatalogue, LooksAreLeftUnbuiltOnlyWhereNothingDraws) {
    std::vector<float> firstBoxes;
    for (const testsupport::DrawCase& c : testsupport::kDrawCases) {
        SCOPED_TRACE(c.name);
        // The fixture is restarted by hand so that each drawing case gets a fresh scene. The
        // drawing setup has to come before the load, because the models are built, or left empty,
        // by the time the load returns.
        TearDown();
        SetUp();
        PrepareDrawing(c);
        LoadScene();
        const auto& skins = The::gameLogic->shipSkins;
        ASSERT_GE(skins.size(), 10u);
        std::vector<float> boxes;
        for (auto& ref : skins) {
            ShipSkin* s = ref.get();
            ASSERT_NE(s, nullptr);
            SCOPED_TRACE(s->name());
            eng::Transform* model = s->transform()->Find("Model");
            ASSERT_TRUE(model);
            auto* filter = model->gameObject()->GetComponent<eng::MeshFilter>();
            ASSERT_TRUE(filter && filter->sharedMesh);
            // The mesh object exists in both kinds of run; only its empty vertex list tells that
            // it was left unbuilt.
            EXPECT_EQ(filter->sharedMesh->positions.empty(), !c.built);
            ASSERT_TRUE(s->colliderHolder);
            std::vector<eng::BoxCollider*> chunks = s->colliderHolder->GetComponentsInChildren<eng::BoxCollider>(true);
            EXPECT_EQ(chunks.size(), 5u);
            for (eng::BoxCollider* box : chunks) {
                EXPECT_TRUE(box->gameObject()->GetComponent<eng::Rigidbody>());
                auto* look = box->gameObject()->GetComponent<eng::MeshFilter>();
                ASSERT_TRUE(look && look->sharedMesh);
                EXPECT_EQ(look->sharedMesh->positions.empty(), !c.built);
                // Four numbers per box, its size and its place along the boat, go into one flat
                // list. Five boxes make 20 numbers per skin, and whole runs can then be compared
                // with one exact equality that also covers the order.
                boxes.insert(boxes.end(), {box->size.x, box->size.y, box->size.z, box->transform()->localPosition().z});
            }
        }
        // The first case has nothing to be compared with and sets the reference for the later
        // ones.
        if (firstBoxes.empty()) firstBoxes = boxes;
        else EXPECT_EQ(boxes, firstBoxes);
        prepare = nullptr;
    }
}

// Every model reads as a boat from behind and above: it comes to a point at the bow, carries
// something at the stern (motor, jet, rudder, screw or tail) and stays cheap to draw.
TEST(SkinModels, ComeToAPointAtTheBowAndStayLowPoly) {
    const content::SkinColors colours{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (const std::string& kind : content::SkinModelKinds()) {
        SCOPED_TRACE(kind);
        eng::MeshPtr mesh = content::BuildSkinModel(kind, colours);
        ASSERT_TRUE(mesh);
        EXPECT_LE(mesh->triangleCount(), 700u);
        eng::Vector3 lo, hi;
        eng::meshes::LocalBounds(*mesh, lo, hi);
        const float length = hi.z - lo.z;
        EXPECT_GT(length, 1.8f);
        // The models are mirror images across x = 0: on the right half, how wide the foremost
        // tenth is against the half beam (twin hulls each come to their own point).
        float bowLo = 1e9f, bowHi = -1e9f;
        // Only the right half and the foremost tenth count: for a hull from z = -2 to 2 the length
        // is 4, so vertices beyond z = 1.6 are taken. The spread is measured from the innermost
        // such vertex, not from x = 0, which lets a twin hull pass when each of its bows is
        // narrow.
        for (const eng::Vector3& p : mesh->positions)
            if (p.x >= 0.0f && p.z > hi.z - 0.1f * length) {
                bowLo = std::min(bowLo, p.x);
                bowHi = std::max(bowHi, p.x);
            }
        EXPECT_LT(bowHi - bowLo, 0.55f * hi.x) << "a blunt bow";
    }
}

// A model broken for the crash: every triangle goes whole to the piece whose centre is nearest,
// placed about that centre and faceted as FlatShade facets it, colours kept.
TEST(SkinModels, BreakIntoFacetedPiecesAboutTheNearestCentre) {
    const content::SkinColors colours{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    const eng::MeshPtr model = content::BuildSkinModel(content::SkinModelKinds().front(), colours);
    ASSERT_TRUE(model);
    // Four centres lie in and around the hull; the fifth hangs 5 above it so that no triangle is
    // nearest to it and its piece must come out empty.
    const std::vector<eng::Vector3> centres = {{0, 0, 1}, {0, 0, -1}, {0.6f, 0.2f, 0}, {-0.6f, 0.2f, 0}, {0, 5, 0}};
    const std::vector<eng::MeshPtr> pieces = content::BreakSkinModel(*model, centres);
    ASSERT_EQ(pieces.size(), centres.size());
    std::vector<eng::MeshData> expected(centres.size());
    // The expected pieces are worked out the slow, plain way. Their order matters, since the
    // arrays are later compared element by element: triangles stay in the model's order within
    // each piece.
    for (size_t t = 0; t + 2 < model->indices.size(); t += 3) {
        const uint32_t idx[3] = {model->indices[t], model->indices[t + 1], model->indices[t + 2]};
        const eng::Vector3 mid =
            (model->positions[idx[0]] + model->positions[idx[1]] + model->positions[idx[2]]) / 3.0f;
        // The strict comparison gives a tie to the lower index, and the code under test has to
        // break ties the same way. A triangle centred on the origin is 1 away from centres 0 and 1
        // but about 0.63 from both 2 and 3, so it goes to 2.
        size_t best = 0;
        for (size_t c = 1; c < centres.size(); ++c)
            if (glm::distance(mid, centres[c]) < glm::distance(mid, centres[best])) best = c;
        for (uint32_t k : idx) {
            // The index is taken before the vertex is added, so it names the vertex about to be
            // pushed. Corners are never shared between triangles, which lets each face have its
            // own normal.
            expected[best].indices.push_back(static_cast<uint32_t>(expected[best].positions.size()));
            expected[best].positions.push_back(model->positions[k] - centres[best]);
            expected[best].colors.push_back(model->colors[k]);
        }
    }
    size_t triangles = 0;
    for (size_t i = 0; i < centres.size(); ++i) {
        SCOPED_TRACE(i);
        // Shading comes after the whole piece is gathered, and it runs on the empty piece as well.
        eng::meshes::FlatShade(expected[i]);
        const eng::MeshData& got = *pieces[i];
        EXPECT_EQ(got.positions, expected[i].positions);
        EXPECT_EQ(got.normals, expected[i].normals);
        EXPECT_EQ(got.colors, expected[i].colors);
        EXPECT_EQ(got.uv, expected[i].uv);
        EXPECT_EQ(got.indices, expected[i].indices);
        EXPECT_GT(got.version, 0u);
        triangles += got.triangleCount();
    }
    // Together with the piece by piece comparison this shows that no triangle was lost or given to
    // two pieces.
    EXPECT_EQ(triangles, model->triangleCount());
    EXPECT_TRUE(pieces[4]->positions.empty()) << "a centre far from the hull gets nothing";
    EXPECT_FALSE(pieces[0]->positions.empty());
}

// Data files written to a folder of their own, read through the content's loaders.
class SkinData : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::TempDataDir().path();  // a fresh name; the folder is made below
        std::string cmd = "mkdir -p '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // The old value is copied into a string before the variable is changed, because setenv may
        // invalidate the pointer that getenv returned. An unset variable is kept as an empty
        // string, and the teardown turns that back into unset.
        const char* old = std::getenv("FLIPTIDE_CONTENT_DIR");
        previous = old ? old : "";
        setenv("FLIPTIDE_CONTENT_DIR", dir.c_str(), 1);
        eng::Log::StartCapture();
        // The complaints are expected here, so they are captured for the checks and not echoed.
        eng::Log::SetEcho(false);
    }
    void TearDown() override {
        if (previous.empty()) unsetenv("FLIPTIDE_CONTENT_DIR");
        else setenv("FLIPTIDE_CONTENT_DIR", previous.c_str(), 1);
        eng::Log::SetEcho(true);
        eng::Log::StopCapture();
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and a
    // loader can read it straight away.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
    std::string dir, previous;
};

TEST_F(SkinData, AMissingOrBrokenFileLeavesTheDefaultBoat) {
    auto skins = content::LoadSkinSpecs("skins.json");
    ASSERT_EQ(skins.size(), 1u);
    EXPECT_EQ(skins[0].name, "SnowMobile2");
    EXPECT_TRUE(eng::Log::Contains("skins.json is missing"));
    // The text stops in the middle of the first entry, so parsing fails as a whole and no part of
    // it is used.
    Write("skins.json", "{ \"skins\": [ {\"name\": ");
    skins = content::LoadSkinSpecs("skins.json");
    ASSERT_EQ(skins.size(), 1u);
    EXPECT_TRUE(eng::Log::Contains("is not valid JSON"));
}

TEST_F(SkinData, AFaultyFieldIsNamedAndKeepsItsBuiltInValue) {
    // Entry 0 is good. Entry 1 mixes bad fields with a good one and is kept; entries 2, 3 and 4
    // are dropped for a repeated name, a name with a path in it and not being an object. That
    // leaves two skins, while the log messages count by position in the file.
    Write("skins.json", R"({ "skins": [
        { "name": "SnowMobile2", "price": 0, "model": "snowmobile" },
        { "name": "Raft", "title": "Raft", "price": -5, "model": "raft", "body": "red", "front": [0, 0], "bobFactor": 2 },
        { "name": "Raft", "price": 10 },
        { "name": "../evil", "price": 10 },
        7
    ] })");
    auto skins = content::LoadSkinSpecs("skins.json");
    ASSERT_EQ(skins.size(), 2u);
    const content::SkinSpec& raft = skins[1];
    EXPECT_EQ(raft.name, "Raft");
    // Compared with a default-constructed spec, so the test still holds when a built-in value is
    // changed.
    EXPECT_EQ(raft.price, content::SkinSpec().price);
    EXPECT_EQ(raft.model, content::SkinSpec().model);
    EXPECT_FLOAT_EQ(raft.bobFactor, 2.0f) << "the good fields are kept";
    for (const char* line : {"skins[1].price", "unknown model 'raft'", "skins[1].body", "skins[1].front",
                             "skins[2].name' repeats 'Raft'", "skins[3].name", "'skins[4]' is not an object"})
        EXPECT_TRUE(eng::Log::Contains(line)) << line;
}

TEST_F(SkinData, TheDefaultBoatIsAlwaysInTheCatalogue) {
    // The file names one boat only, yet the default one is put in front of it, so the boat from
    // the file moves to index 1.
    Write("skins.json", R"({ "skins": [ { "name": "JetSki", "price": 400, "model": "jetski" } ] })");
    auto skins = content::LoadSkinSpecs("skins.json");
    ASSERT_EQ(skins.size(), 2u);
    EXPECT_EQ(skins[0].name, "SnowMobile2");
    EXPECT_EQ(skins[0].price, 0);
    EXPECT_TRUE(eng::Log::Contains("the default boat 'SnowMobile2' is missing"));
}

TEST_F(SkinData, HullNumbersAreChecked) {
    // The two faults end differently. A negative mass falls back to the built-in value, while a
    // height of 1.0 is raised to twice the radius, 2 x 0.8 = 1.6, the shortest capsule that radius
    // allows.
    Write("boats.json", R"({ "hull": { "mass": -1, "capsuleRadius": 0.8, "capsuleHeight": 1.0 }, "debris": {} })");
    content::BoatSpec b = content::LoadBoatSpec("boats.json");
    EXPECT_FLOAT_EQ(b.mass, content::BoatSpec().mass);
    EXPECT_FLOAT_EQ(b.capsuleHeight, 1.6f) << "never shorter than its two end caps";
    EXPECT_TRUE(eng::Log::Contains("hull.mass"));
    EXPECT_TRUE(eng::Log::Contains("hull.capsuleHeight"));
}

}  // namespace
