// The designers' world file: the shipped levels meet the course's needs, and a broken file
// costs one clear log line per fault and nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "content/world/ItemContent.h"
#include "content/world/WorldData.h"
#include "engine/core/Log.h"
#include "support/TempDataDir.h"

namespace {

class WorldDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::StartCapture();
        eng::Log::SetEcho(false);
    }
    void TearDown() override {
        unsetenv("FLIPTIDE_CONTENT_DIR");
        eng::Log::SetEcho(true);
        eng::Log::StopCapture();
    }
    content::WorldData LoadText(const std::string& text) {
        std::ofstream(dir.file("levels.json")) << text;
        setenv("FLIPTIDE_CONTENT_DIR", dir.path().c_str(), 1);
        return content::LoadWorldData();
    }
    testsupport::TempDataDir dir;
};

TEST_F(WorldDataTest, ShippedLevelsAreComplete) {
    content::WorldData d = content::LoadWorldData();
    EXPECT_TRUE(eng::Log::Captured().empty()) << eng::Log::Captured().front().text;
    ASSERT_GE(d.levels.size(), 5u);
    std::set<std::string> palettes;
    for (const auto& l : d.levels) {
        SCOPED_TRACE(l.name);
        EXPECT_GE(l.pool.size(), 6u);
        bool jumps = false, obstacles = false;
        for (const auto& n : l.pool) {
            ASSERT_TRUE(d.pieces.count(n));
            jumps |= d.pieces.at(n).kind == "wave";
            obstacles |= d.pieces.at(n).type == "Obstacle";
        }
        EXPECT_TRUE(jumps && obstacles);
        EXPECT_GE(l.length, 20);
        palettes.insert(l.skyTop.ToHex() + l.water.ToHex() + l.sun.ToHex());
    }
    EXPECT_EQ(palettes.size(), d.levels.size());
    EXPECT_TRUE(d.pieces.count(d.simpleJump));
    EXPECT_EQ(d.pieces.at(d.simpleJump).kind, "wave");
}

TEST_F(WorldDataTest, MissingOrBrokenFileKeepsTheBuiltInCourse) {
    for (const char* text : {"", "{ not json", "[1, 2]"}) {
        SCOPED_TRACE(text);
        eng::Log::StartCapture();
        content::WorldData d = LoadText(text);
        EXPECT_FALSE(eng::Log::Captured().empty());
        EXPECT_TRUE(eng::Log::Contains("levels.json"));
        ASSERT_EQ(d.levels.size(), 1u);
        EXPECT_FALSE(d.levels[0].pool.empty());
    }
}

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
    ASSERT_EQ(d.levels.size(), 2u);
    EXPECT_EQ(d.levels[0].length, 40);
    EXPECT_EQ(d.levels[0].pool, std::vector<std::string>{"Fine"});
    EXPECT_EQ(d.levels[0].clouds, 3);
    EXPECT_FALSE(d.levels[1].pool.empty());  // nothing known: the built-in pool
}

TEST_F(WorldDataTest, CoinLineCountsAreKeptWithinZeroToTwenty) {
    std::ofstream(dir.file("levels.json")) << R"({ "items": { "pieces": { "P": { "coins": [
        { "count": 7.9 }, { "count": 25 }, { "count": 1e12 }, { "count": -1e12 }, { "count": -0.5 }, {} ] } } } })";
    setenv("FLIPTIDE_CONTENT_DIR", dir.path().c_str(), 1);
    content::ItemLayout layout = content::LoadItemLayout();
    EXPECT_TRUE(eng::Log::Captured().empty());
    ASSERT_EQ(layout.pieces.count("P"), 1u);
    std::vector<int> counts;
    for (const auto& line : layout.pieces.at("P").coins) counts.push_back(line.count);
    EXPECT_EQ(counts, (std::vector<int>{7, 20, 20, 0, 0, 5}));
}

}  // namespace
