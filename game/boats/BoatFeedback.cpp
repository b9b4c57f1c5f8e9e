/*
 * Starts one-shot sounds and spawns effects at a point for the boat code. The two group helpers
 * ask ClipCount first and then go through PlayClipAt, so a missing or empty group yields null
 * before a clip is looked up. Nothing is kept between calls, and callers must be ready for a null
 * result.
 */
#include "game/boats/BoatFeedback.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/math/Random.h"
#include "game/core/The.h"
#include "game/presentation/Audio.h"
#include "game/presentation/GameEffect.h"
#include "game/presentation/GameSound.h"
#include "game/world/World.h"

namespace boatfx {

GameSound* PlayClipAt(const eng::AudioClipPtr& clip, const eng::Vector3& position, float minDistance,
                      float maxDistance) {
    GameSound* sound = Audio::PlayClipAt(clip, position, 1.0f, 1.0f, true, false);
    if (sound)
        if (eng::AudioSource* src = sound->source()) {
            src->minDistance = minDistance;
            // Zero or the default -1 leaves the source's own maxDistance in place.
            if (maxDistance > 0.0f) src->maxDistance = maxDistance;
        }
    return sound;
}

int ClipCount(const AudioGroupPtr& group) { return group ? static_cast<int>(group->clipList.size()) : 0; }

GameSound* PlayGroupClipAt(const AudioGroupPtr& group, int index, const eng::Vector3& position, float minDistance) {
    int n = ClipCount(group);
    if (n == 0) return nullptr;
    // With 3 clips, index 7 plays clip 2 and -1 plays clip 0; the clamp needs n of at least 1,
    // hence the return above.
    return PlayClipAt(group->clipList[static_cast<size_t>(std::clamp(index, 0, n - 1))], position, minDistance);
}

GameSound* PlayGroupAt(const AudioGroupPtr& group, const eng::Vector3& position, float minDistance, float maxDistance) {
    if (ClipCount(group) == 0) return nullptr;
    return PlayClipAt(group->GetClip(), position, minDistance, maxDistance);
}

GameEffect* CreateEffect(const GameEffect* effectTemplate, const eng::Vector3& position,
                         const eng::Quaternion& rotation, eng::Transform* parent, bool levelColours) {
    if (!effectTemplate) return nullptr;
    GameEffect* fx = eng::Instantiate(effectTemplate, position, rotation, parent);
    // Without a world the effect is still returned, in its template's colours.
    if (fx && levelColours)
        if (World* w = The::world.get()) fx->SetParticleColor(w->particleGradient);
    return fx;
}

}  // namespace boatfx
