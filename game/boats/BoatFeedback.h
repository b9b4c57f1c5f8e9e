#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Vector.h"
#include "game/presentation/AudioGroup.h"

namespace eng {
class Transform;
}
class GameEffect;
class GameSound;

// Sounds and effects the boats play at a point; the sounds through the pooled sound objects.
namespace boatfx {

// A clip played once at a point (full spatial blend, game time). `minDistance` (and
// `maxDistance` when positive) is given to the sound object that comes back, if any.
GameSound* PlayClipAt(const eng::AudioClipPtr& clip, const eng::Vector3& position, float minDistance,
                      float maxDistance = -1.0f);
// Clip number `index` of the group (clamped into the list); nothing for an empty group.
GameSound* PlayGroupClipAt(const AudioGroupPtr& group, int index, const eng::Vector3& position, float minDistance);
// The group's clip (AudioGroup::GetClip: a random one for Random groups, else the first).
GameSound* PlayGroupAt(const AudioGroupPtr& group, const eng::Vector3& position, float minDistance,
                       float maxDistance = -1.0f);
// Number of clips of a group (0 for none).
int ClipCount(const AudioGroupPtr& group);

// An instance of an effect template at a pose, parented when asked, optionally coloured with
// the level's splash colours. Null when there is no template.
GameEffect* CreateEffect(const GameEffect* effectTemplate, const eng::Vector3& position,
                         const eng::Quaternion& rotation, eng::Transform* parent = nullptr, bool levelColours = false);

}  // namespace boatfx
