/*
 * Keeps the one clock the process reads and lets it be replaced, and derives a started clock's
 * time from the engine's real time.
 */
#include "game/nubo/Clock.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace Nubo {
namespace {
std::shared_ptr<const Clock>& installed() {
    static std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
}  // namespace

// Do not store the reference: the next Use may destroy the clock behind it.
const Clock& Clock::Current() { return *installed(); }

void Clock::Use(std::shared_ptr<const Clock> clock) {
    installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

StartedClock::StartedClock(DateTime start) : start_(start), realtimeAtStart_(eng::Time::realtimeSinceStartup()) {}

DateTime StartedClock::Now() const {
    double elapsed = std::max(0.0, static_cast<double>(eng::Time::realtimeSinceStartup() - realtimeAtStart_));
    DateTime now = start_;
    // Only whole seconds count: 2.9 seconds elapsed adds 2.
    now.ticks += static_cast<int64_t>(std::floor(elapsed)) * DateTime::TicksPerSecond;
    return now;
}

}  // namespace Nubo
