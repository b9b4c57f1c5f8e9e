#pragma once
#include <memory>

#include "game/nubo/DateTime.h"

namespace Nubo {

// Where the game reads the local date and time whenever they change what it does (the daily
// missions, their countdown, the day of the last launch). The system clock unless a launch
// option or a test puts another in.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime Now() const = 0;  // local time

    static const Clock& Current();
    // Replaces the clock for the rest of the launch; null goes back to the system clock.
    static void Use(std::shared_ptr<const Clock> clock);
};

class SystemClock : public Clock {
public:
    DateTime Now() const override { return DateTime::Now(); }
};

// Starts at a given local time and runs on with the engine's real time, so that a launch can
// be put on any day (and across midnight) and still replay the same way.
class StartedClock : public Clock {
public:
    explicit StartedClock(DateTime start);
    DateTime Now() const override;

private:
    DateTime start_;
    float realtimeAtStart_ = 0.0f;
};

// Stands still until told to move: for tests.
class FakeClock : public Clock {
public:
    explicit FakeClock(DateTime now) : now_(now) {}
    DateTime Now() const override { return now_; }
    void Set(DateTime now) { now_ = now; }
    void Advance(double seconds) {
        now_.ticks += static_cast<int64_t>(seconds * static_cast<double>(DateTime::TicksPerSecond));
    }

private:
    DateTime now_;
};

}  // namespace Nubo
