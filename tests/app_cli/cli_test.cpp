/*
 * Feeds command lines to ParseCommandLine and checks the returned code and the options filled in:
 * 2 for a refused line, -1 for one with which the program goes on. The tests share Parse, which
 * builds the argument array and holds back what the parser writes to stderr.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Cli.h"

namespace {

int Parse(std::vector<std::string> args, LaunchOptions& out, std::string* err = nullptr) {
    // The first slot of argv belongs to the program's name, so the options start after it.
    args.insert(args.begin(), "fliptide");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the parser
    // returns.
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    int code = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out);
    std::string text = testing::internal::GetCapturedStderr();
    if (err) *err = text;
    return code;
}

TEST(CommandLine, BadValuesAreRefusedWithExitCodeTwo) {
    const std::vector<std::vector<std::string>> refused = {
        {"--frame-time", "nan"},
        {"--frame-time", "inf"},
        {"--frame-time", "-inf"},
        {"--frame-time", "NaN"},
        {"--frame-time", "0"},
        {"--data-dir", ""},
        {"--data-dir="},
        {"--seed", ""},
        {"--seed", "-1"},
        {"--level", "2000000"},
        {"--frames", "-3"},
        {"--headless", "--report", "json"},  // nothing would press play
        // A replay's seed, level and input are the record's.
        {"--replay", "r.rec", "--seed", "3"},
        {"--replay", "r.rec", "--level", "2"},
        {"--replay", "r.rec", "--autopilot"},
        {"--replay", ""},
        {"--record", "r.rec", "--screenshot", "a.png"},
        {"--msaa", "8"},
        {"--msaa", "-2"},
        {"--msaa", "four"},
        {"--msaa", ""},
    };
    for (const auto& args : refused) {
        // Fresh options for each line keep one case from colouring the next.
        LaunchOptions o;
        std::string shown;
        for (const auto& a : args) shown += "[" + a + "] ";
        EXPECT_EQ(Parse(args, o), 2) << shown;
    }
}

TEST(CommandLine, GoodValuesGoOn) {
    LaunchOptions o;
    ASSERT_EQ(Parse({"--headless", "--autopilot", "--report", "json", "--seed", "7", "--frame-time", "0.02", "--level",
                     "3", "--data-dir", "/tmp/x", "--frame-stats"},
                    o),
              -1);
    EXPECT_TRUE(o.seedGiven);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_FLOAT_EQ(o.frameSeconds, 0.02f);
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_TRUE(o.frameStats);
    LaunchOptions p;
    EXPECT_EQ(Parse({"--report", "json"}, p), -1) << "at the window a person drives the race";
    LaunchOptions r;
    EXPECT_EQ(Parse({"--replay", "r.rec", "--headless", "--report", "json"}, r), -1) << "the record drives the race";
    EXPECT_EQ(r.replay, "r.rec");
}

TEST(CommandLine, MultisamplingIsZeroTwoOrFourAndOddCountsAreRefused) {
    LaunchOptions byDefault;
    ASSERT_EQ(Parse({}, byDefault), -1);
    EXPECT_EQ(byDefault.msaa, 4);
    EXPECT_FALSE(byDefault.frameStats);
    for (int samples : {0, 2, 4}) {
        LaunchOptions o;
        // Neither a default nor a valid count, so the check below shows that the parser wrote the
        // value, even for 4.
        o.msaa = -1;
        EXPECT_EQ(Parse({"--msaa", std::to_string(samples)}, o), -1) << samples;
        EXPECT_EQ(o.msaa, samples);
    }
    for (const char* odd : {"1", "3", "5"}) {
        LaunchOptions o;
        // A refusal must also tell the user which option was wrong and what it accepts.
        std::string err;
        EXPECT_EQ(Parse({"--msaa", odd}, o, &err), 2) << odd;
        EXPECT_NE(err.find("--msaa"), std::string::npos) << err;
        EXPECT_NE(err.find("must be 0, 2 or 4"), std::string::npos) << err;
    }
}

}  // namespace
