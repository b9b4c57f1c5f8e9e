#pragma once
#include <cstdint>
#include <string>

namespace Nubo {

// A calendar date and time as 100-nanosecond ticks since 1 January 0001 (proleptic Gregorian),
// with a kind telling whether the ticks are local, UTC or neither. Its 64-bit binary form is
// what the game keeps in preferences: ticks in the low 62 bits, the kind in the top two; a
// local value stores its UTC ticks, so it reads back right after a change of time zone.
struct DateTime {
    enum class Kind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerDay = 86'400 * TicksPerSecond;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 31 December 9999, 23:59:59.9999999
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    int64_t ticks = 0;
    Kind kind = Kind::Unspecified;

    static DateTime Now();
    static DateTime UtcNow();
    // Ticks of local time (Kind::Local) for the UTC ticks given, in the machine's time zone.
    static DateTime FromUtcTicksToLocal(int64_t utcTicks);
    // Local time of a calendar date; false (and `out` untouched) for a date that does not exist
    // or lies outside years 1 to 9999.
    static bool FromLocalDate(int year, int month, int day, int hour, int minute, int second, DateTime& out);
    // "YYYY-MM-DD", optionally followed by "THH:MM:SS" (midnight when left out), as local time.
    static bool TryParseLocal(const std::string& text, DateTime& out);

    int64_t ToBinary() const;
    // False (and `out` untouched) when the value holds no valid date.
    static bool FromBinary(int64_t binary, DateTime& out);

    int Year() const;
    int Month() const;
    int Day() const;
    int DayOfYear() const;  // 1 to 366
    int Hour() const;
    int Minute() const;
    int Second() const;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

}  // namespace Nubo
