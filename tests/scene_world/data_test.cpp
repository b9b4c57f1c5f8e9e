// The designers' world file: the shipped levels meet the course's needs, and a broken file
// costs one clear log line per fault and nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "content/DataFiles.h"
#include "content/Tuning.h"
#include "content/boats/BoatData.h"
#include "content/world/ItemContent.h"
#include "content/world/WorldData.h"
#include "engine/log/Log.h"
#include "support/GameSceneFixture.h"
#include "support/TempDataDir.h"

namespace {

// Captures the log quietly and lets a test put its own levels.json in a temporary folder, which
// the loaders find through an environment variable. A test that never sets the variable reads the
// shipped data.
class WorldDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::StartCapture();
        eng::Log::SetEcho(false);
    }
    void TearDown() override {
        // The environment belongs to the whole process: left set, it would send the next test's
        // loaders to this test's folder.
        unsetenv("FLIPTIDE_CONTENT_DIR");
        eng::Log::SetEcho(true);
        eng::Log::StopCapture();
    }
    content::WorldData LoadText(const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the loader opens the file.
        std::ofstream(dir.file("levels.json")) << text;
        setenv("FLIPTIDE_CONTENT_DIR", dir.path().c_str(), 1);
        return content::LoadWorldData();
    }
    testsupport::TempDataDir dir;
};

TEST_F(WorldDataTest, ShippedLevelsAreComplete) {
    content::WorldData d = content::LoadWorldData();
    // The streamed message is evaluated only when the check fails, and then the log has at least
    // one line, so front() is never called on an empty list.
    EXPECT_TRUE(eng::Log::Captured().empty()) << eng::Log::Captured().front().text;
    ASSERT_GE(d.levels.size(), 5u);
    std::set<std::string> palettes;
    for (const auto& l : d.levels) {
        SCOPED_TRACE(l.name);
        EXPECT_GE(l.pool.size(), 6u);
        // Across its whole pool a level needs at least one wave to jump from and one obstacle; a
        // single piece need not be both.
        bool jumps = false, obstacles = false;
        for (const auto& n : l.pool) {
            // Stops before the at() calls below, which would throw for a name that has no piece.
            ASSERT_TRUE(d.pieces.count(n));
            jumps |= d.pieces.at(n).kind == "wave";
            obstacles |= d.pieces.at(n).type == "Obstacle";
        }
        EXPECT_TRUE(jumps && obstacles);
        EXPECT_GE(l.length, 20);
        // Joins three colours into one key. The set drops repeats, so if two of five levels looked
        // alike it would hold 4 keys and the size check after the loop would fail.
        palettes.insert(l.skyTop.ToHex() + l.water.ToHex() + l.sun.ToHex());
    }
    EXPECT_EQ(palettes.size(), d.levels.size());
    EXPECT_TRUE(d.pieces.count(d.simpleJump));
    EXPECT_EQ(d.pieces.at(d.simpleJump).kind, "wave");
}

TEST_F(WorldDataTest, MissingOrBrokenFileKeepsTheBuiltInCourse) {
    // An empty file, text that is not JSON, and valid JSON whose top level is a list where an
    // object is expected.
    for (const char* text : {"", "{ not json", "[1, 2]"}) {
        SCOPED_TRACE(text);
        // Starts the capture afresh, so that the lines of the previous text cannot satisfy this
        // one's checks.
        eng::Log::StartCapture();
        content::WorldData d = LoadText(text);
        EXPECT_FALSE(eng::Log::Captured().empty());
        EXPECT_TRUE(eng::Log::Contains("levels.json"));
        ASSERT_EQ(d.levels.size(), 1u);
        EXPECT_FALSE(d.levels[0].pool.empty());
    }
}

// A file read again gives what it holds now: the same text twice, then an edit at the same path,
// then an edit back, each read as written; the course's loader and the items' read the same file.
TEST_F(WorldDataTest, AFileReadAgainGivesWhatItHoldsNow) {
    // The step from 5 to 7 leaves the file exactly as long as before, so a reader that judged a
    // change by size alone would return the old value.
    for (int length : {5, 5, 7, 5}) {
        SCOPED_TRACE(length);
        const std::string text = R"({ "finishBufferLength": )" + std::to_string(length) + " }";
        EXPECT_EQ(LoadText(text).finishBufferLength, length);
        auto doc = content::LoadDataFile("levels.json");
        ASSERT_NE(doc, nullptr);
        // The fallback of -1 is none of the lengths written, so a lost field cannot pass for a
        // right one.
        EXPECT_EQ(doc->value("finishBufferLength", -1), length);
    }
    // Both faults give a null document and are told apart only by the log: a file that is there
    // but cannot be parsed, then one that is not there.
    std::ofstream(dir.file("levels.json")) << "{ broken";
    eng::Log::StartCapture();
    EXPECT_EQ(content::LoadDataFile("levels.json"), nullptr);
    EXPECT_TRUE(eng::Log::Contains("not valid JSON"));
    std::filesystem::remove(dir.file("levels.json"));
    EXPECT_EQ(content::LoadDataFile("levels.json"), nullptr);
    EXPECT_TRUE(eng::Log::Contains("missing"));
}

// One text with many faults. Each must be reported under its own path, and none may keep the sound
// parts, such as the piece Fine, from being read.
TEST_F(WorldDataTest, EachWrongFieldIsNamedAndKeepsItsValue) {
    content::WorldData d = LoadText(R"({
      "finishBufferLength": -2,
      "pieces": { "Odd": { "kind": "volcano", "buffersNeeded": 99 }, "Fine": { "kind": "barrels", "type": "Obstacle" } },
      "simpleJump": "Nope",
      "levels": [
        { "name": "A", "length": -3, "pool": ["Fine", "Ghost"], "water": "blue", "clouds": 9, "sunDirection": [1, 2] },
        7,
        { "name": "B", "pool": ["Ghost"] }
      ]
    })");
    for (const char* field : {"finishBufferLength", "pieces.Odd.kind", "pieces.Odd.buffersNeeded", "simpleJump",
                              "levels[0].length", "levels[0].pool", "levels[0].water", "levels[0].clouds",
                              "levels[0].sunDirection", "levels[1]", "levels[2].pool"})
        EXPECT_TRUE(eng::Log::Contains(std::string("'") + field + "'")) << field;
    EXPECT_EQ(d.finishBufferLength, 8);
    EXPECT_EQ(d.pieces.at("Odd").kind, "flat");
    EXPECT_EQ(d.pieces.at("Odd").buffersNeeded, 0);
    EXPECT_EQ(d.simpleJump, "SimpleJump");
    // The bare 7 is dropped, so places shift: what the log calls levels[2] is d.levels[1] here.
    ASSERT_EQ(d.levels.size(), 2u);
    EXPECT_EQ(d.levels[0].length, 40);
    // Only the unknown name is taken out of the pool; the known one stays.
    EXPECT_EQ(d.levels[0].pool, std::vector<std::string>{"Fine"});
    EXPECT_EQ(d.levels[0].clouds, 3);
    EXPECT_FALSE(d.levels[1].pool.empty());  // nothing known: the built-in pool
}

// Every kind of bad value in every data file: one line that names the file and the field and
// tells the value the game goes on with, and the game really goes on with that value.
struct BadValue {
    const char* file;
    const char* text;
    // The field's path as the log spells it, without the quotes around it.
    const char* field;
    const char* used;                 // what the message says is used instead
    std::function<bool()> keptValue;  // and what the game then holds
};

// The quotes are part of the search, so looking for hull does not match a line about 'hull.mass'.
bool Names(const std::string& line, const std::string& field) {
    return line.find("'" + field + "'") != std::string::npos;
}

// Counts lines, not mentions: a line adds 1 at most, however often it names the field.
int LinesNaming(const std::string& field) {
    int n = 0;
    for (const auto& line : eng::Log::Captured()) n += Names(line.text, field);
    return n;
}

// Reads the file again on every call but keeps the result in a static, so the reference stays
// valid after the return. The next call overwrites what an earlier reference shows.
const content::ItemLayout& Items() {
    static content::ItemLayout layout;
    layout = content::LoadItemLayout("levels.json");
    return layout;
}

TEST_F(WorldDataTest, EachKindOfBadValueIsNamedOnceAndASaneValueKept) {
    // Some values would slip through if only the result were checked. 4294967300 is 2^32 + 4 and
    // 4294967336 is 2^32 + 40, so cut to 32 bits they become 4 and 40, just the defaults; only the
    // required log line tells a refusal from a cut. 3000000000 is above the largest 32-bit signed
    // integer. The capsule height of 1.2 is refused because of its radius: two radii of 0.8 need
    // at least 1.6.
    const BadValue cases[] = {
        {"boats.json", R"({"hull": {"capsuleRadius": 2}, "debris": {}})", "hull.capsuleRadius", "using 0.45",
         [] { return content::LoadBoatSpec().capsuleRadius == 0.45f; }},
        {"boats.json", R"({"hull": {"mass": "heavy"}, "debris": {}})", "hull.mass", "using 0.03",
         [] { return content::LoadBoatSpec().mass == 0.03f; }},
        {"boats.json", R"({"hull": {"mass": 0.3}, "debris": {}})", "hull.mass", "using 0.03",
         [] { return content::LoadBoatSpec().mass == 0.03f; }},
        {"boats.json", R"({"hull": {"capsuleRadius": 0.8, "capsuleHeight": 1.2}, "debris": {}})", "hull.capsuleHeight",
         "using 1.6", [] { return content::LoadBoatSpec().capsuleHeight == 1.6f; }},
        {"boats.json", R"({"hull": [], "debris": {}})", "hull", "using the built-in values",
         [] { return content::LoadBoatSpec().capsuleRadius == 0.45f; }},
        {"boats.json", R"({"hull": {}, "debris": null})", "debris", "using the built-in values",
         [] { return content::LoadBoatSpec().debrisMass == 0.01f; }},
        {"boats.json", R"({"hull": {"continuousCollision": 1}, "debris": {}})", "hull.continuousCollision",
         "using true", [] { return content::LoadBoatSpec().continuousCollision; }},
        {"tuning.json", R"({"racerCount": 4294967300})", "racerCount", "using 4",
         [] { return content::LoadTuning().racerCount == 4; }},
        {"tuning.json", R"({"racerCount": 2.5})", "racerCount", "using 4",
         [] { return content::LoadTuning().racerCount == 4; }},
        {"tuning.json", R"({})", "racerCount", "is missing; using 4",
         [] { return content::LoadTuning().racerCount == 4; }},
        {"tuning.json", R"({"layers": {"Boat": -3}})", "layers.Boat", "using the built-in layers",
         [] { return content::LoadTuning().layers.at("Boat") == 10; }},
        {"skins.json", R"({"skins": [{"name": "SnowMobile2", "price": 3000000000}]})", "skins[0].price", "using 100",
         [] { return content::LoadSkinSpecs()[0].price == 100; }},
        {"levels.json", R"({"levels": [{"length": 4294967336}]})", "levels[0].length", "using 40",
         [] { return content::LoadWorldData().levels[0].length == 40; }},
        {"levels.json", R"({"pieces": {"PoleGate": {"kind": "poles", "gap": 2}}})", "pieces.PoleGate.gap", "using 5",
         [] { return content::LoadWorldData().pieces.at("PoleGate").gap == 5.0f; }},
        {"levels.json", R"({"items": {"pieces": {"RampSmall": {"ramps": [{"scaleZ": 1e30}]}}}})",
         "items.pieces.RampSmall.ramps[0].scaleZ", "using 1",
         [] { return Items().pieces.at("RampSmall").ramps.at(0).scaleZ == 1.0f; }},
        {"levels.json", R"({"items": {"pieces": {"RampSmall": {"ramps": [{"type": "Huge", "x": 40}]}}}})",
         "items.pieces.RampSmall.ramps[0].x", "using 0",
         [] { return Items().pieces.at("RampSmall").ramps.at(0).x == 0.0f; }},
        {"levels.json", R"({"items": {"pieces": {"Flat": {"coins": [{"count": 1e10}]}}}})",
         "items.pieces.Flat.coins[0].count", "using 5",
         [] { return Items().pieces.at("Flat").coins.at(0).count == 5; }},
        {"levels.json", R"({"items": {"pieces": {"Flat": {"coins": [{"x": "left"}]}}}})",
         "items.pieces.Flat.coins[0].x", "using 0", [] { return Items().pieces.at("Flat").coins.at(0).x == 0.0f; }},
    };
    setenv("FLIPTIDE_CONTENT_DIR", dir.path().c_str(), 1);
    for (const BadValue& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.text);
        std::ofstream(dir.file(c.file)) << c.text;
        // Several cases name the same field, racerCount for one, so the lines must be counted from
        // zero in each.
        eng::Log::StartCapture();
        // The loader runs inside this call, so it has to come before the log is searched. It runs
        // once, which is why exactly one line is expected.
        EXPECT_TRUE(c.keptValue());
        // Stops unless there is exactly one such line, so the loop below judges that line and no
        // other.
        ASSERT_EQ(LinesNaming(c.field), 1);
        bool told = false;
        for (const auto& line : eng::Log::Captured())
            if (Names(line.text, c.field))
                told = line.text.find(c.file) != std::string::npos && line.text.find(c.used) != std::string::npos;
        EXPECT_TRUE(told) << "the line names the file and says what is used";
        // Leaves the folder empty for the next case, which may use another file.
        std::filesystem::remove(dir.file(c.file));
    }
}

// A folder under the file's name exists but cannot be read as a file. That is treated differently
// from a missing file, which still counts as readable.
TEST_F(WorldDataTest, AFolderInPlaceOfADataFileIsNamedAndStopsTheGame) {
    setenv("FLIPTIDE_CONTENT_DIR", dir.path().c_str(), 1);
    std::filesystem::create_directory(dir.file("boats.json"));
    EXPECT_FALSE(content::DataFilesReadable());
    EXPECT_TRUE(eng::Log::Contains(dir.file("boats.json") + " cannot be read"));
    // Drops the message from the check above, so the one looked for below must come from the
    // loader itself.
    eng::Log::StartCapture();
    content::BoatSpec b = content::LoadBoatSpec();  // the loader itself keeps the built-in hull
    EXPECT_FLOAT_EQ(b.capsuleRadius, 0.45f);
    EXPECT_TRUE(eng::Log::Contains("boats.json cannot be read"));
    // Works on the folder too, because it is empty.
    std::filesystem::remove(dir.file("boats.json"));
    EXPECT_TRUE(content::DataFilesReadable()) << "a missing file is not a broken one";
}

// The scene is built again for every race and by several builders: a fault still shows once.
class DataFaultsInTheScene : public testsupport::GameSceneFixture {
protected:
    void TearDown() override {
        // Unset first, so that nothing after this test reads from the fixture's folder.
        unsetenv("FLIPTIDE_CONTENT_DIR");
        GameSceneFixture::TearDown();
    }
};

TEST_F(DataFaultsInTheScene, AreReportedOnceAcrossBuildersAndReloads) {
    // All shipped files are copied so that the fault written below is the only one. DataDir is
    // asked before the variable is set and so still gives the usual folder.
    for (const std::string& name : content::DataFileNames())
        std::filesystem::copy_file(content::DataDir() + "/" + name, data->file(name));
    std::ofstream(data->file("boats.json"), std::ios::trunc)
        << R"({"hull": {"capsuleRadius": 2}, "debris": {}, "startPosition": [0, 2, 4]})";
    setenv("FLIPTIDE_CONTENT_DIR", data->path().c_str(), 1);
    LoadScene();
    // Builds the scene a second time in the same run; a loader that reported on every read would
    // now have logged the fault at least twice.
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    EXPECT_EQ(LinesNaming("hull.capsuleRadius"), 1);
}

}  // namespace
