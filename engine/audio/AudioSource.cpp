/*
 * Starts, stops and seeks a source's playbacks: one main clip plus any number of one-shots. These
 * methods mostly just record what should sound in state_ and have the audio system track the
 * source.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace eng {
namespace {

// Templates never run, and a switched-off source is silent by definition.
bool CanSound(const AudioSource& s) {
    GameObject* go = s.gameObject();
    if (go && !go->isTemplate() && s.isActiveAndEnabled()) return true;
    Log::Info("Audio: can't play \"" + (go ? go->name : std::string()) + "\": its audio source is not active");
    return false;
}

}  // namespace

AudioSystem* AudioSource::system() const {
    GameObject* go = gameObject();
    return go && go->engine() ? go->engine()->GetSystem<AudioSystem>() : nullptr;
}

void AudioSource::Play() {
    AudioSystem* sys = system();
    if (!sys || !CanSound(*this)) return;
    // Ends only the main clip, so running one-shots go on. Clearing the pause below resumes them
    // too.
    sys->EndPlayback(state_.main);
    state_.paused = false;
    if (!sys->Playable(clip)) {
        // With no playable clip, the source stays tracked only while one-shots still need it.
        if (!hasPlayback()) sys->Untrack(this);
        return;
    }
    state_.main.clip = clip;
    state_.main.active = true;
    sys->Track(this);
}

void AudioSource::Stop() {
    if (AudioSystem* sys = system()) sys->Untrack(this);
}

void AudioSource::Pause() {
    if (hasPlayback()) state_.paused = true;
}

void AudioSource::UnPause() { state_.paused = false; }

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    AudioSystem* sys = system();
    if (!sys || !CanSound(*this) || !sys->Playable(oneShot)) return;
    Playback p;
    p.clip = oneShot;
    // Negative and non-finite scales become 0: the one-shot is silent but still counts as playing.
    p.volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
    p.active = true;
    state_.oneShots.push_back(std::move(p));
    sys->Track(this);
}

bool AudioSource::isPlaying() const { return !state_.paused && hasPlayback(); }

float AudioSource::time() const { return state_.main.active ? static_cast<float>(state_.main.time) : 0.0f; }

void AudioSource::SetTime(float seconds) {
    Playback& p = state_.main;
    if (!p.active) return;
    double len = p.clip->length();
    double t = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, len) : 0.0;
    // For a looping clip the end is the start: seeking a 2 s clip to 5 clamps to 2, then wraps to
    // 0.
    if (loop && t >= len) t = 0.0;
    p.time = t;
    AudioSystem* sys = system();
    // A playback without a voice has only its clock moved.
    if (sys && p.voice >= 0) sys->backend_->SeekVoice(p.voice, static_cast<float>(t));
}

float AudioSource::ComputedGain() const {
    AudioSystem* sys = system();
    return sys ? sys->ComputeGain(*this) : 0.0f;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace eng
