#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/HeadlessLaunch.h"
#include "content/DataFiles.h"
#include "game/nubo/Clock.h"
#include "game/progression/SaveFileFormat.h"
#include "game/progression/Var.h"
#include "support/GameSceneFixture.h"
#include "support/NrbfByHand.h"
#include "support/TempDataDir.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The boats' prices as the data file lists them.
std::map<std::string, double> BoatPrices() {
    std::ifstream in(content::DataDir() + "/skins.json");
    nlohmann::json j = nlohmann::json::parse(in);
    std::map<std::string, double> out;
    for (const auto& s : j["skins"]) out[s["name"].get<std::string>()] = s["price"].get<double>();
    return out;
}

Nubo::DateTime Day(int y, int m, int d) {
    Nubo::DateTime t;
    EXPECT_TRUE(Nubo::DateTime::FromLocalDate(y, m, d, 12, 0, 0, t));
    return t;
}

// The day's set as the lines show it: kind and target of each card.
std::vector<std::string> CardSet(const nlohmann::json& race) {
    std::vector<std::string> out;
    for (const auto& c : race["missions"]["cards"])
        out.push_back(c["type"].get<std::string>() + "/" + c["target"].dump());
    return out;
}

// The rewards of the cards that are done in `now` and were not in `before` (the same set).
double NewlyPaid(const nlohmann::json* before, const nlohmann::json& now) {
    double sum = 0;
    for (size_t k = 0; k < now["missions"]["cards"].size(); ++k) {
        const auto& c = now["missions"]["cards"][k];
        bool doneBefore = before && (*before)["missions"]["cards"][k]["done"].get<bool>();
        if (c["done"].get<bool>() && !doneBefore) sum += c["reward"].get<double>();
    }
    return sum;
}

class ShoppingLoop : public testsupport::GameSceneFixture {
protected:
    void TearDown() override {
        Nubo::Clock::Use(nullptr);
        GameSceneFixture::TearDown();
    }
};

// Twenty races with the autopilot spending between them: every coin is accounted for on every
// line, and the files after the run hold what was bought.
TEST_F(ShoppingLoop, TwentyRacesBalanceToTheCoinAndTheFilesKeepEveryPurchase) {
    testsupport::TempDataDir install;
    int code = -1;
    std::vector<nlohmann::json> races = HeadlessLaunch(install.path(), 4, 20, true, code, Day(2026, 3, 10));
    EXPECT_EQ(code, 0);
    ASSERT_EQ(races.size(), 20u);
    const std::map<std::string, double> prices = BoatPrices();
    std::set<std::string> boats;
    std::map<std::string, int> levels = {{"upgrade:boost", 1}, {"upgrade:earnings", 1}};
    std::map<std::string, double> lastPrice;
    std::string lastBoat;
    double balance = races[0]["balance_before"].get<double>();
    const nlohmann::json* previous = nullptr;  // a fresh install: no card done before the first race
    for (const auto& r : races) {
        EXPECT_EQ(r["balance_before"].get<double>(), balance) << r.dump();
        double spent = 0;
        for (const auto& b : r["bought"]) {
            const std::string item = b["item"].get<std::string>();
            const double price = b["price"].get<double>();
            EXPECT_GT(price, 0.0) << r.dump();
            spent += price;
            if (item.rfind("boat:", 0) == 0) {
                const std::string name = item.substr(5);
                ASSERT_TRUE(prices.count(name)) << item;
                EXPECT_EQ(price, prices.at(name)) << item;
                EXPECT_TRUE(boats.insert(name).second) << "bought twice: " << item;
                lastBoat = name;
            } else {
                ASSERT_TRUE(levels.count(item)) << item;
                // One level at a time, each dearer than the one before.
                EXPECT_EQ(b["level"].get<int>(), ++levels[item]) << r.dump();
                EXPECT_GT(price, lastPrice[item]) << r.dump();
                lastPrice[item] = price;
            }
        }
        // Nothing is bought that the balance did not cover.
        EXPECT_GE(r["balance_after"].get<double>(), 0.0) << r.dump();
        // What the race paid in: its coins, or twice as much after the double's video.
        const double coins = r["coins_in_run"].get<double>(), credited = r["coins_credited"].get<double>();
        if (r["doubled"].get<bool>()) EXPECT_GT(credited, coins) << r.dump();
        else EXPECT_NEAR(credited, coins, 1e-6) << r.dump();
        const double rewards = r["missions"]["rewards"].get<double>();
        EXPECT_NEAR(r["balance_after"].get<double>(), balance + credited + rewards - spent, 1e-6) << r.dump();
        // The rewards paid are those of the cards done since the line before: each once.
        ASSERT_EQ(r["missions"]["cards"].size(), 3u) << r.dump();
        EXPECT_EQ(rewards, NewlyPaid(previous, r)) << r.dump();
        for (const auto& c : r["missions"]["cards"])
            EXPECT_LE(c["progress"].get<double>(), c["target"].get<double>()) << r.dump();
        previous = &r;
        balance = r["balance_after"].get<double>();
    }
    EXPECT_GE(boats.size(), 2u) << "the winnings of twenty races buy boats";
    EXPECT_GE(levels["upgrade:boost"], 3);
    EXPECT_GE(levels["upgrade:earnings"], 3);

    // The files as the next launch reads them, and as an independent reader does.
    auto shop = SaveFileFormat::ReadShopData(ReadBytes(install.file("ShopData.dat")));
    ASSERT_TRUE(shop && shop->boughtShips);
    const std::set<std::string> owned(shop->boughtShips->begin(), shop->boughtShips->end());
    for (const std::string& b : boats) EXPECT_TRUE(owned.count(b)) << b << " missing from the shop file";
    auto shopByHand = testsupport::nrbf::Decode(ReadBytes(install.file("ShopData.dat")));
    ASSERT_TRUE(shopByHand && shopByHand->root());
    EXPECT_EQ(shopByHand->broken, std::vector<std::string>{});
    const testsupport::nrbf::Record* list = shopByHand->Follow((*shopByHand->root())["boughtShips"]);
    const testsupport::nrbf::Record* items = list ? shopByHand->Follow((*list)["_items"]) : nullptr;
    ASSERT_TRUE(items);
    for (const std::string& b : boats)
        EXPECT_NE(std::find(items->values.begin(), items->values.end(), "s:" + b), items->values.end()) << b;
    auto missions = testsupport::nrbf::Decode(ReadBytes(install.file("MissionData.dat")));
    ASSERT_TRUE(missions && missions->root());
    EXPECT_EQ(missions->broken, std::vector<std::string>{});
    const testsupport::nrbf::Record* cards = missions->Follow((*missions->root())["missions"]);
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->values.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const testsupport::nrbf::Record* m = missions->Follow(cards->values[k]);
        ASSERT_TRUE(m) << k;
        // The last line's cards, as the file keeps them.
        const auto& shown = races.back()["missions"]["cards"][k];
        EXPECT_EQ((*m)["complete"], shown["done"].get<bool>() ? "b:1" : "b:0") << k;
        EXPECT_EQ((*m)["reward"], "i:" + shown["reward"].dump()) << k;
        EXPECT_EQ((*m)["challangeCompleteValue"], "d:" + shown["target"].dump()) << k;
    }
    auto save = SaveFileFormat::ReadSaveData(ReadBytes(install.file("saveData.bin")));
    ASSERT_TRUE(save);
    EXPECT_NEAR(save->totalScore, balance, 0.005) << "the line shows hundredths";
    EXPECT_EQ(save->boostLevel, levels["upgrade:boost"]);
    EXPECT_EQ(save->earningLevel, levels["upgrade:earnings"]);
    // The boat bought last is the one raced.
    EXPECT_EQ(save->selectedShipName, lastBoat);
}

// Two launches on one data folder: the same day keeps the set (and pays nothing twice), the
// next day hands out a new one.
TEST_F(ShoppingLoop, ANewDayOnTheCommandLineHandsOutANewSetTheSameDayDoesNot) {
    testsupport::TempDataDir install;
    int code = -1;
    std::vector<nlohmann::json> first = HeadlessLaunch(install.path(), 4, 3, true, code, Day(2026, 3, 10));
    ASSERT_EQ(code, 0);
    ASSERT_EQ(first.size(), 3u);
    double paidFirst = 0;
    for (const auto& r : first) paidFirst += r["missions"]["rewards"].get<double>();
    ASSERT_GT(paidFirst, 0.0) << "the first day's easy card is done within three races";
    const std::vector<uint8_t> missionsAfterFirst = ReadBytes(install.file("MissionData.dat"));

    std::vector<nlohmann::json> again = HeadlessLaunch(install.path(), 5, 1, true, code, Day(2026, 3, 10));
    ASSERT_EQ(code, 0);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(CardSet(again[0]), CardSet(first.back()));
    // A card done in the first launch stays done and is not paid again.
    for (size_t k = 0; k < 3; ++k) {
        if (first.back()["missions"]["cards"][k]["done"].get<bool>()) {
            EXPECT_TRUE(again[0]["missions"]["cards"][k]["done"].get<bool>()) << k;
        }
    }
    EXPECT_EQ(again[0]["missions"]["rewards"].get<double>(), NewlyPaid(&first.back(), again[0])) << again[0].dump();

    std::vector<nlohmann::json> nextDay = HeadlessLaunch(install.path(), 6, 1, true, code, Day(2026, 3, 11));
    ASSERT_EQ(code, 0);
    ASSERT_EQ(nextDay.size(), 1u);
    EXPECT_NE(CardSet(nextDay[0]), CardSet(first.back()));
    EXPECT_NE(ReadBytes(install.file("MissionData.dat")), missionsAfterFirst);
}

}  // namespace
