/*
 * Converts between ticks, calendar fields, local time and the 64-bit stored form. The calendar
 * getters go through civil(), and building a date goes through its inverse, daysFromCivil(). Local
 * times take the zone's offset from the C library for a UTC instant, so the offset can differ
 * between two dates.
 */
#include "game/nubo/DateTime.h"

#include <chrono>
#include <ctime>

namespace Nubo {
namespace {

// One more than the largest number 62 bits hold. Negative UTC ticks are stored with this added,
// which puts them above MaxTicks, where no ordinary date lies.
constexpr int64_t TicksCeiling = int64_t{1} << 62;
constexpr uint64_t KindShift = 62;
constexpr uint64_t TicksMask = (uint64_t{1} << 62) - 1;

int64_t utcNowTicks() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto t100 = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(now).count();
    return t100 + DateTime::UnixEpochTicks;
}

// Seconds east of UTC of the local zone at the given UTC instant.
int64_t localOffsetSeconds(int64_t utcTicks) {
    std::time_t t = static_cast<std::time_t>((utcTicks - DateTime::UnixEpochTicks) / DateTime::TicksPerSecond);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return 0;
    // The offset already includes daylight saving time when it applies at that instant.
    return local.tm_gmtoff;
}

// Civil date from days since 0001-01-01.
void civil(int64_t days, int& y, int& m, int& d) {
    // Shift to days since 0000-03-01 and use the era algorithm.
    int64_t z = days + 306;  // 0001-01-01 is 306 days after 0000-03-01
    // The calendar repeats every 400 years, which are 146097 days. The plain division needs a day
    // count that is not negative.
    int64_t era = z / 146097;
    int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. Day 1460, the 29 February that ends the
    // first four years, gives 1459 / 365 = 3; without the correction it would already be year 4.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, so that the leap day falls at the end of the year. Day 31 gives 157
    // / 153 = 1, April, and the next line gives 31 - 31 + 1 = day 1.
    int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February still belong to the March-based year before, hence the extra 1.
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days since 0001-01-01 of a civil date (the inverse of civil()).
int64_t daysFromCivil(int y, int m, int d) {
    int64_t yy = static_cast<int64_t>(y) - (m <= 2 ? 1 : 0);
    int64_t era = yy / 400;
    int64_t yoe = yy - era * 400;
    int64_t mp = m > 2 ? m - 3 : m + 9;
    int64_t doy = (153 * mp + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1 January of year 1, doe is 306 and the result is 0.
    return era * 146097 + doe - 306;
}

int daysInMonth(int y, int m) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table.
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Reads exactly `count` digits at `pos`.
bool digits(const std::string& s, size_t pos, size_t count, int& out) {
    if (pos + count > s.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    // Written only after every digit has passed, so a failure leaves the caller's value alone.
    out = v;
    return true;
}

}  // namespace

DateTime DateTime::UtcNow() { return {utcNowTicks(), Kind::Utc}; }

DateTime DateTime::FromUtcTicksToLocal(int64_t utcTicks) {
    int64_t local = utcTicks + localOffsetSeconds(utcTicks) * TicksPerSecond;
    // The zone shift can push a time near either end out of range, and the calendar code needs
    // ticks that are not negative.
    if (local < 0) local = 0;
    if (local > MaxTicks) local = MaxTicks;
    return {local, Kind::Local};
}

bool DateTime::FromLocalDate(int year, int month, int day, int hour, int minute, int second, DateTime& out) {
    // The month is tested before daysInMonth uses it as an index.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
    int64_t seconds = daysFromCivil(year, month, day) * 86'400 + hour * 3600 + minute * 60 + second;
    out = {seconds * TicksPerSecond, Kind::Local};
    return true;
}

bool DateTime::TryParseLocal(const std::string& text, DateTime& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The length test must stay ahead of text[4] and text[7], which it protects.
    if (!digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !digits(text, 5, 2, mo) || text[7] != '-' ||
        !digits(text, 8, 2, d))
        return false;
    // Only lengths 10 and 19 pass, so fractions of a second, zone marks and trailing spaces are
    // refused.
    if (text.size() != 10) {
        if (text.size() != 19 || (text[10] != 'T' && text[10] != ' ') || !digits(text, 11, 2, h) || text[13] != ':' ||
            !digits(text, 14, 2, mi) || text[16] != ':' || !digits(text, 17, 2, s))
            return false;
    }
    return FromLocalDate(y, mo, d, h, mi, s, out);
}

DateTime DateTime::Now() { return FromUtcTicksToLocal(utcNowTicks()); }

int64_t DateTime::ToBinary() const {
    if (kind == Kind::Local) {
        // The offset depends on the UTC instant, which is not known yet. The inner call treats the
        // local ticks as UTC to get a close guess, and the outer one reads the offset at that
        // guess. The two can differ near a daylight saving change.
        int64_t utc = ticks - localOffsetSeconds(ticks - localOffsetSeconds(ticks) * TicksPerSecond) * TicksPerSecond;
        if (utc < 0) utc += TicksCeiling;
        // Kind 2 sets the top bit, so a stored local time is a negative number.
        return static_cast<int64_t>(static_cast<uint64_t>(utc) | (uint64_t{2} << KindShift));
    }
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << KindShift));
}

bool DateTime::FromBinary(int64_t binary, DateTime& out) {
    uint64_t bits = static_cast<uint64_t>(binary);
    uint64_t kindBits = bits >> KindShift;
    int64_t t = static_cast<int64_t>(bits & TicksMask);
    // Both 2 and 3 in the top bits are read as local.
    if (kindBits >= 2) {
        // Local: stored as UTC ticks; values just below the ceiling stand for slightly negative ones.
        if (t > TicksCeiling - TicksPerDay) t -= TicksCeiling;
        if (t > MaxTicks) return false;
        out = FromUtcTicksToLocal(t);
        return true;
    }
    if (t > MaxTicks) return false;
    out = {t, static_cast<Kind>(kindBits)};
    return true;
}

int DateTime::Year() const {
    int y, m, d;
    civil(ticks / TicksPerDay, y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    civil(ticks / TicksPerDay, y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    civil(ticks / TicksPerDay, y, m, d);
    return d;
}
int DateTime::DayOfYear() const {
    static constexpr int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int y, m, d;
    civil(ticks / TicksPerDay, y, m, d);
    // 1 March of a leap year is 59 + 1 + 1 = 61.
    return before[m - 1] + d + (m > 2 && leap(y) ? 1 : 0);
}
int DateTime::Hour() const { return static_cast<int>(ticks / (3600 * TicksPerSecond) % 24); }
int DateTime::Minute() const { return static_cast<int>(ticks / (60 * TicksPerSecond) % 60); }
int DateTime::Second() const { return static_cast<int>(ticks / TicksPerSecond % 60); }

}  // namespace Nubo
