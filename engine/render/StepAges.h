#pragma once
#include <cstdint>
#include <vector>

namespace eng {

// The ages things reach when every step adds the same `dt`: At(k) is what `age += dt`, done k
// times one add at a time from zero, gives, to the bit. Things born on different steps of such a
// run then need no add of their own each step, only the step they were born on.
class StepAges {
public:
    // Steps further than this are not tabled: the caller ages one at a time instead.
    static constexpr uint32_t kMaxSteps = 1u << 16;
    static constexpr uint32_t kTooFar = UINT32_MAX;

    float dt() const { return dt_; }
    void Reset(float dt) {
        dt_ = dt;
        sums_.assign(1, 0.0f);
    }
    // k <= kMaxSteps.
    float At(uint32_t k) {
        Reach(k);
        return sums_[k];
    }
    // The first step k >= 1 on which the age is at least `lifetime`; kTooFar when that is beyond
    // kMaxSteps (or never: an infinite or NaN lifetime).
    uint32_t StepsToReach(float lifetime) {
        if (!(lifetime <= dt_ * static_cast<float>(kMaxSteps - 8))) return kTooFar;
        // Close to lifetime / dt, then walked to the exact first step. A lifetime of zero or less
        // is reached on the first step (and must not reach the conversion: it is undefined there).
        const float steps = lifetime / dt_;
        uint32_t k = steps >= 1.0f ? static_cast<uint32_t>(steps) : 1u;
        Reach(k + 1);
        if (sums_[k] >= lifetime) {
            while (k > 1 && sums_[k - 1] >= lifetime) --k;
            return k;
        }
        while (sums_[k] < lifetime) {
            if (++k > kMaxSteps) return kTooFar;
            Reach(k);
        }
        return k;
    }

private:
    void Reach(uint32_t k) {
        while (sums_.size() <= k) sums_.push_back(sums_.back() + dt_);
    }
    float dt_ = 0.0f;
    std::vector<float> sums_{0.0f};
};

}  // namespace eng
