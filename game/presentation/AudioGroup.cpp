/*
 * Chooses one clip from a group by its type, by index or by velocity. Each GetClip answers an
 * empty list with null.
 */
#include "game/presentation/AudioGroup.h"

#include <algorithm>

#include "engine/math/Mathf.h"
#include "engine/math/Random.h"

// Needs at least one clip; the callers here check that first.
int AudioGroup::GetRandomId() const { return eng::Random::Range(0, static_cast<int>(clipList.size())); }

// Also gives 0 for an empty list, so 0 does not prove that a clip exists.
int AudioGroup::GetClipIndex() const { return type == Type::Random && !clipList.empty() ? GetRandomId() : 0; }

eng::AudioClipPtr AudioGroup::GetClip() const {
    if (clipList.empty()) return nullptr;
    if (type == Type::Random) return clipList[static_cast<size_t>(GetRandomId())];
    return clipList.front();
}

eng::AudioClipPtr AudioGroup::GetClip(int id) const {
    if (clipList.empty()) return nullptr;
    return clipList[static_cast<size_t>(std::clamp(id, 0, static_cast<int>(clipList.size()) - 1))];
}

eng::AudioClipPtr AudioGroup::GetClip(float velocity) const {
    if (clipList.empty()) return nullptr;
    const int n = static_cast<int>(clipList.size());
    float t = eng::Mathf::Clamp01(eng::Mathf::InverseLerp(minVelocity, maxVelocity, velocity));
    // With four clips over 0 to 1, velocity 0.6 gives 2.4 and so index 2. Velocity 1 gives 4,
    // which the cap brings back to 3.
    int index = std::min(static_cast<int>(t * static_cast<float>(n)), n - 1);
    return clipList[static_cast<size_t>(index)];
}
