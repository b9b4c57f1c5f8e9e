/*
 * Tests the game's preference helpers over the engine's integer and string store, and the decoding
 * of 64-bit binary dates. Several tests write through one layer and read through the other, so
 * they pin the stored form as well as the round trip. The calendar test fixes the time zone for
 * its own scope, while the clock test allows five seconds between readings. Captured log lines
 * tell a missing value, which is silent, from an unreadable one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "ProgressionTestUtil.h"
#include "engine/core/Prefs.h"
#include "game/nubo/DateTime.h"
#include "game/nubo/Prefs.h"

using eng::PlayerPrefs;
using Nubo::DateTime;

namespace {

class PrefsTest : public progtest::FreshGame {};

TEST_F(PrefsTest, BoolsAreWholeNumbers) {
    EXPECT_TRUE(Prefs::GetBool("missing"));
    EXPECT_TRUE(Prefs::GetBool("missing", 1));
    EXPECT_FALSE(Prefs::GetBool("missing", 0));
    EXPECT_FALSE(Prefs::GetBool("missing", false));
    Prefs::SetBool("flag", true);
    EXPECT_EQ(PlayerPrefs::GetInt("flag"), 1);
    Prefs::SetBool("flag", false);
    EXPECT_EQ(PlayerPrefs::GetInt("flag", 7), 0);
    // The key exists, so the default of true must not be used, and a plain non-zero test would
    // wrongly turn -3 into true.
    PlayerPrefs::SetInt("flag", -3);
    EXPECT_FALSE(Prefs::GetBool("flag", true));
}

TEST_F(PrefsTest, DoublesAreRoundTripTexts) {
    EXPECT_EQ(Prefs::GetDouble("missing", 10), 10);
    Prefs::SetDouble("d", 0.1);
    EXPECT_EQ(PlayerPrefs::GetString("d"), "0.1");
    EXPECT_EQ(Prefs::GetDouble("d"), 0.1);
    Prefs::SetDouble("d", 1234567.125);
    EXPECT_EQ(Prefs::GetDouble("d"), 1234567.125);
    Prefs::SetDouble("d", 1e20);
    EXPECT_EQ(PlayerPrefs::GetString("d"), "1E+20");

    // A text that does not parse gives the caller's default, 3 here, and one log line; the missing
    // key above logged nothing.
    PlayerPrefs::SetString("d", "lots");
    EXPECT_EQ(Prefs::GetDouble("d", 3), 3);
    ASSERT_EQ(eng::Log::Captured().size(), 1u) << "a text that is no number is reported once";
}

TEST_F(PrefsTest, SoundSwitchLivesUnderAudioEnabled) {
    Audio::enabled = false;
    Prefs::LoadGameSettings();
    EXPECT_TRUE(Audio::enabled);
    Audio::enabled = false;
    Prefs::SaveGameSettings();
    EXPECT_EQ(PlayerPrefs::GetInt("AudioEnabled", 9), 0);
    Audio::enabled = true;
    Prefs::LoadGameSettings();
    EXPECT_FALSE(Audio::enabled);
}

// Runs a test body with the machine's zone set to a fixed POSIX rule (no zone files needed).
class WithZone {
public:
    explicit WithZone(const char* tz) {
        // setenv may invalidate the pointer from getenv, so the old text is copied first. had_
        // tells an unset TZ from one set to an empty text, which the destructor must restore
        // differently.
        if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~WithZone() {
        if (had_) ::setenv("TZ", saved_.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

TEST(BinaryDates, DecodeKindsAndCalendar) {
    // A POSIX offset is what must be added to local time to reach UTC, so zones to the east are
    // negative.
    WithZone zone("XYZ-2");                      // two hours east of UTC all year
    const int64_t utc2018 = 636503616000000000;  // 1 January 2018, 00:00 UTC
    DateTime d;
    ASSERT_TRUE(DateTime::FromBinary(utc2018 | (int64_t{1} << 62), d));
    EXPECT_EQ(d.kind, DateTime::Kind::Utc);
    EXPECT_EQ(d.ticks, utc2018);
    EXPECT_EQ(d.Year(), 2018);
    EXPECT_EQ(d.Month(), 1);
    EXPECT_EQ(d.Day(), 1);
    EXPECT_EQ(d.DayOfYear(), 1);

    // A local value keeps UTC ticks and reads back as local time in the current zone.
    const int64_t localBinary = static_cast<int64_t>(static_cast<uint64_t>(utc2018) | (uint64_t{1} << 63));
    // Decoding adds 7200 seconds to the stored UTC ticks; ToBinary has to take them off again to
    // give back the same bits.
    ASSERT_TRUE(DateTime::FromBinary(localBinary, d));
    EXPECT_EQ(d.kind, DateTime::Kind::Local);
    EXPECT_EQ(d.ticks, utc2018 + 2 * 3600 * DateTime::TicksPerSecond);
    EXPECT_EQ(d.Hour(), 2);
    EXPECT_EQ(d.ToBinary(), localBinary);

    // 2018 and 2019 have 365 days each; 59 more days from 1 January 2020 pass 31 in January and 28
    // in February. Neither of the top two bits is set, so the kind is Unspecified.
    ASSERT_TRUE(DateTime::FromBinary(utc2018 + DateTime::TicksPerDay * (365 + 365 + 59), d));  // 2020-02-29 ...
    EXPECT_EQ(d.kind, DateTime::Kind::Unspecified);
    EXPECT_EQ(d.Month(), 2);
    EXPECT_EQ(d.Day(), 29);
    EXPECT_EQ(d.DayOfYear(), 60);
    ASSERT_TRUE(DateTime::FromBinary(utc2018 + DateTime::TicksPerDay * (365 + 365 + 365), d));  // 2020-12-31
    EXPECT_EQ(d.DayOfYear(), 366);
    EXPECT_FALSE(DateTime::FromBinary(DateTime::MaxTicks + 1, d));
}

TEST_F(PrefsTest, CurrentTimeTextReadsBackAsNow) {
    std::string text = Prefs::CurrentBinaryTimeString();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], '-') << "a local value has its top bit set";
    PlayerPrefs::SetString("when", text);
    DateTime now = DateTime::Now();
    DateTime stored = Prefs::TimeFromBinary("when");
    EXPECT_EQ(stored.kind, DateTime::Kind::Local);
    EXPECT_LE(std::llabs(now.ticks - stored.ticks), 5 * DateTime::TicksPerSecond);

    // A missing key means now; a broken one too, with a line in the log.
    EXPECT_LE(std::llabs(Prefs::TimeFromBinary("none").ticks - now.ticks), 5 * DateTime::TicksPerSecond);
    EXPECT_TRUE(eng::Log::Captured().empty());
    PlayerPrefs::SetString("when", "yesterday");
    EXPECT_LE(std::llabs(Prefs::TimeFromBinary("when").ticks - now.ticks), 5 * DateTime::TicksPerSecond);
    EXPECT_EQ(eng::Log::Captured().size(), 1u);
}

}  // namespace
