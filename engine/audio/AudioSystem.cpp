/*
 * Keeps its own clock-driven record of what each source is playing and mirrors it onto a limited
 * pool of backend voices. BeginFrame moves playback times forward and ends what has run out;
 * EndOfFrame then gives voices and cached clip buffers to the playbacks and sends them gain, pitch
 * and direction. Because time is kept in the playback and not read from the output, a sound
 * without a voice still runs and ends on schedule, and the output can be swapped under playing
 * sources. Voice numbers and buffer ids mean something only to the backend that issued them, so
 * they are dropped before another takes over.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace eng {
namespace {

// Scene unloads sweep as well; this limits how many dead entries can pile up in a long scene that
// keeps creating clips.
constexpr int kSweepEveryUploads = 64;

// Non-finite values are caught first because std::clamp would pass NaN through. Infinity gives the
// fallback too, not hi: Sane(inf, 0, 1, 0) is 0, so a broken volume turns into silence and not
// into full loudness.
float Sane(float v, float lo, float hi, float fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}

std::string ClipLabel(const AudioClip& clip) { return clip.name.empty() ? std::string("(unnamed)") : clip.name; }

// Why a clip cannot be played, or empty.
std::string ClipProblem(const AudioClip& clip) {
    // Has to come first: the remainder taken below divides by the channel count, which is known to
    // be 1 or 2 from here on.
    if (clip.channels != 1 && clip.channels != 2) return "it has " + std::to_string(clip.channels) + " channels";
    if (clip.sampleRate < 1000 || clip.sampleRate > 384000)
        return "its sample rate is " + std::to_string(clip.sampleRate);
    if (clip.sampleCount() == 0) return "it has no samples";
    if (clip.sampleCount() % static_cast<size_t>(clip.channels) != 0) return "its stereo samples are not paired";
    return {};
}

}  // namespace

// Starting on the silent backend means backend_ can be used without a null check. Taking the
// clock's present time keeps the first BeginFrame from counting the time before the system
// existed.
AudioSystem::AudioSystem(Engine& engine)
    : engine_(engine), backend_(std::make_unique<NullAudioBackend>()), lastRealtime_(engine.clock().realtime) {}

AudioSystem::~AudioSystem() {
    // Sources that outlive the system (objects kept across loads, freed after the systems) only
    // hold voice numbers, never library handles: the backend lets go of everything here.
    for (auto& [key, b] : buffers_)
        if (b.id) backend_->DeleteBuffer(b.id);
    buffers_.clear();
    backend_.reset();
}

AudioSystem* AudioSystem::Current() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<AudioSystem>() : nullptr;
}

// ---------------------------------------------------------------- outputs

bool AudioSystem::OpenDevice(const std::string& deviceName, int maxVoices) {
    std::string error;
    // At least one voice is asked for, since a voice count of zero is how silent() recognises that
    // there is no output.
    auto backend = OpenOpenALDevice(deviceName, std::max(1, maxVoices), &error);
    if (!backend) {
        if (!deviceName.empty()) Log::Info("Audio: no output device \"" + deviceName + "\", running silent");
        else if (error == "the output device could not be opened") Log::Info("Audio: no output device, running silent");
        else Log::Info("Audio: " + error + ", running silent");
        // A failed open gives up the previous output too, so the result is silence and not the old
        // device playing on.
        Install(nullptr);
        return false;
    }
    Log::Info("Audio: playing on " + backend->name() + " with " + std::to_string(backend->voiceCount()) + " voices");
    Install(std::move(backend));
    return true;
}

bool AudioSystem::OpenLoopback(int sampleRate, int maxVoices) {
    std::string error;
    auto backend = OpenOpenALLoopback(sampleRate, std::max(1, maxVoices), &error);
    if (!backend) {
        Log::Info("Audio: " + error + ", running silent");
        Install(nullptr);
        return false;
    }
    Install(std::move(backend));
    return true;
}

void AudioSystem::UseBackend(std::unique_ptr<AudioBackend> backend) { Install(std::move(backend)); }

void AudioSystem::CloseDevice() { Install(nullptr); }

// Every change of output after construction goes through here. The old backend is emptied while
// backend_ still points to it, because its voices and buffers can only be released through it.
// Null installs the silent backend.
void AudioSystem::Install(std::unique_ptr<AudioBackend> backend) {
    DropBackendState();
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    warnedLostDevice_ = false;
    freeVoices_.clear();
    // Filled from high to low because AcquireVoice takes from the back: four voices give 3, 2, 1,
    // 0, and voice 0 is handed out first.
    for (int v = backend_->voiceCount() - 1; v >= 0; --v) freeVoices_.push_back(v);
    backend_->SetMasterGain(master_);
}

void AudioSystem::DropBackendState() {
    // Voices and buffers belong to the old output; playbacks carry on and ask the next one.
    for (AudioSource* s : sources_) {
        auto drop = [&](Playback& p) {
            // The number is not returned to freeVoices_: that list is cleared below and Install
            // rebuilds it for the next backend.
            if (p.voice >= 0) backend_->StopVoice(p.voice);
            p.voice = -1;
            // A one-shot asks for a voice only once, so without this reset the ones in flight
            // would stay silent on the new output.
            p.askedForVoice = false;
            p.voicePaused = false;
        };
        drop(s->state_.main);
        for (auto& p : s->state_.oneShots) drop(p);
    }
    for (auto& [key, b] : buffers_)
        if (b.id) backend_->DeleteBuffer(b.id);
    buffers_.clear();
    freeVoices_.clear();
}

// Runs before voices are synced, so a lost output is replaced before anything more is sent to it.
// Playbacks keep their times and can be picked up by an output opened later.
void AudioSystem::CheckDevice() {
    if (backend_->healthy()) return;
    if (!warnedLostDevice_) Log::Info("Audio: output device lost, running silent");
    Install(nullptr);
    warnedLostDevice_ = true;
}

bool AudioSystem::Render(int16_t* out, int frames) { return backend_->Render(out, frames); }

void AudioSystem::SetMasterVolume(float volume) {
    // The value is stored as well as sent, because Install has to apply it again to each new
    // backend.
    master_ = Sane(volume, 0.0f, 1.0f, 0.0f);
    backend_->SetMasterGain(master_);
}

// ---------------------------------------------------------------- gain

float AudioSystem::DistanceGain(float distance, float minDistance, float maxDistance, AudioRolloffMode mode) {
    if (!std::isfinite(distance)) return 0.0f;
    float lo = std::isfinite(minDistance) ? std::max(0.0f, minDistance) : 0.0f;
    float hi = std::isfinite(maxDistance) ? maxDistance : lo;
    if (distance <= lo) return 1.0f;
    if (mode == AudioRolloffMode::Logarithmic) {
        // With minimum and maximum both zero, the quotient below would be 0 / 0, which is NaN.
        if (lo <= 0.0f) return 0.0f;
        // Inverse distance: with a range of 1 to 50, a source at 4 gets 0.25. Past the maximum the
        // distance is capped, so the gain settles at 1/50 = 0.02 and does not reach zero.
        return lo / std::min(distance, std::max(hi, lo));
    }
    // An empty or inverted range becomes a hard edge at the minimum distance, which also keeps the
    // division below away from zero.
    if (hi <= lo) return 0.0f;
    // With a range of 2 to 10, distance 4 gives 1 - 2/8 = 0.75.
    return std::clamp(1.0f - (distance - lo) / (hi - lo), 0.0f, 1.0f);
}

float AudioSystem::ComputeGain(const AudioSource& s, float volumeScale) const {
    float gain = Sane(s.volume, 0.0f, 1.0f, 0.0f) * Sane(volumeScale, 0.0f, 1.0e6f, 0.0f);
    float blend = Sane(s.spatialBlend, 0.0f, 1.0f, 0.0f);
    if (blend > 0.0f && s.transform()) {
        Vector3 ears = vec3::zero;
        // Without a listener, distances are measured from the world origin.
        if (AudioListener* l = listener()) ears = l->transform()->position();
        float fade =
            DistanceGain(Distance(s.transform()->position(), ears), s.minDistance, s.maxDistance, s.rolloffMode);
        // The blend decides how much of the fade counts: blend 0.5 with fade 0.2 gives 0.5 + 0.1 =
        // 0.6.
        gain *= (1.0f - blend) + blend * fade;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

// ---------------------------------------------------------------- bookkeeping

void AudioSystem::Track(AudioSource* s) {
    // The flag keeps a source from being listed twice, which would advance its playbacks twice per
    // frame.
    if (s->state_.tracked) return;
    s->state_.tracked = true;
    sources_.push_back(s);
}

// Gives back all voices before the source leaves the list, as nothing would sync or release them
// afterwards. For a source that is not tracked it only resets the playback state.
void AudioSystem::Untrack(AudioSource* s) {
    auto& st = s->state_;
    ReleaseVoice(st.main);
    st.main = Playback{};
    for (auto& p : st.oneShots) ReleaseVoice(p);
    st.oneShots.clear();
    st.paused = false;
    if (!st.tracked) return;
    st.tracked = false;
    sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end());
}

// Listeners stay in the order they were added and the front one is heard, so removing it promotes
// the next. The notice is logged once and can appear again only after the count has fallen to one
// or none.
void AudioSystem::AddListener(AudioListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
    if (listeners_.size() > 1 && !warnedListeners_) {
        warnedListeners_ = true;
        Log::Info("Audio: " + std::to_string(listeners_.size()) +
                  " audio listeners are enabled; sounds are heard from the first one");
    }
}

void AudioSystem::RemoveListener(AudioListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
    if (listeners_.size() <= 1) warnedListeners_ = false;
}

void AudioSystem::OnComponentDestroyed(Component* c) {
    if (auto* s = ComponentCast<AudioSource>(c)) Untrack(s);
    else if (auto* l = ComponentCast<AudioListener>(c)) RemoveListener(l);
}

// The unloaded scene may have held the last reference to some clips, so their buffers can go now.
void AudioSystem::OnSceneUnloaded() { SweepBuffers(); }

bool AudioSystem::Playable(const AudioClipPtr& clip) {
    if (!clip) return false;
    std::string problem = ClipProblem(*clip);
    if (problem.empty()) return true;
    auto it = reportedClips_.find(clip.get());
    // An expired entry belongs to an earlier clip at the same address, so the new clip still gets
    // its own log line.
    if (it == reportedClips_.end() || it->second.expired()) {
        reportedClips_[clip.get()] = clip;
        Log::Error("Audio: clip \"" + ClipLabel(*clip) + "\" can't be played: " + problem);
    }
    return false;
}

// Uploads a clip on first use and returns the cached id afterwards; 0 means there is nothing to
// play. The cache refers to clips weakly, so a buffer does not keep its clip in memory.
uint32_t AudioSystem::BufferFor(const AudioClipPtr& clip) {
    if (!clip || silent()) return 0;
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) {
        // A live weak pointer at this address is this very clip; a dead one is an old clip
        // whose memory got reused.
        if (!it->second.clip.expired()) return it->second.id;
        if (it->second.id) backend_->DeleteBuffer(it->second.id);
        buffers_.erase(it);
    }
    if (++uploadsSinceSweep_ >= kSweepEveryUploads) SweepBuffers();
    uint32_t id = backend_->CreateBuffer(*clip);
    buffers_[clip.get()] = CachedBuffer{clip, id};  // a failed upload stays 0: silent, not retried
    return id;
}

void AudioSystem::SweepBuffers() {
    uploadsSinceSweep_ = 0;
    // A clip that is gone can hold no voice: every playback keeps its clip alive.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            if (it->second.id) backend_->DeleteBuffer(it->second.id);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = reportedClips_.begin(); it != reportedClips_.end();)
        it = it->second.expired() ? reportedClips_.erase(it) : std::next(it);
}

// A sounding voice is not taken away to serve a new playback: with the pool empty the caller gets
// -1 and stays silent.
int AudioSystem::AcquireVoice() {
    if (freeVoices_.empty()) return -1;
    int v = freeVoices_.back();
    freeVoices_.pop_back();
    return v;
}

// The early return makes repeated calls harmless. A number pushed twice would hand one voice to
// two playbacks.
void AudioSystem::ReleaseVoice(Playback& p) {
    if (p.voice < 0) return;
    backend_->StopVoice(p.voice);
    freeVoices_.push_back(p.voice);
    p.voice = -1;
    p.voicePaused = false;
}

// The voice goes first, since resetting the playback forgets its number.
void AudioSystem::EndPlayback(Playback& p) {
    ReleaseVoice(p);
    p = Playback{};
}

// ---------------------------------------------------------------- the frame

void AudioSystem::BeginFrame() {
    const Engine::Clock& clock = engine_.clock();
    // Real time, not the clamped unscaled time: the device keeps playing through a long frame.
    double realDt = std::max(0.0, clock.realtime - lastRealtime_);
    lastRealtime_ = clock.realtime;
    double scaledDt = clock.deltaTime;
    // Advancing runs no game code, so the only change to sources_ on the way is the source in
    // hand leaving it when it ends (the others keep their order): walked in place, no copy.
    for (size_t i = 0; i < sources_.size();) {
        AudioSource* s = sources_[i];
        Advance(*s, realDt, scaledDt);
        if (i < sources_.size() && sources_[i] == s) ++i;
    }
}

void AudioSystem::Advance(AudioSource& s, double realDt, double scaledDt) {
    auto& st = s.state_;
    // Assigning another clip ends the main playback; its time is not carried over. One-shots hold
    // their own clip and go on.
    if (st.main.active && st.main.clip != s.clip) EndPlayback(st.main);
    if (!st.paused) {
        // Pitch is also the speed of time here: at pitch 2 a one-second clip is over in half a
        // second, and at 0 it stands still.
        double rate = Sane(s.pitch, 0.0f, 3.0f, 0.0f);
        double dt = (s.useTimeScale ? scaledDt : realDt) * rate;
        if (st.main.active) {
            st.main.time += dt;
            double len = st.main.clip->length();
            if (len <= 0.0) EndPlayback(st.main);
            else if (s.loop) {
                // A step longer than the loop keeps its phase: time 5 in a clip of length 2
                // becomes 1.
                if (!(std::abs(st.main.time) < len)) st.main.time = std::fmod(st.main.time, len);  // else a no-op
            } else if (st.main.time >= len) {
                EndPlayback(st.main);
            }
        }
        if (!st.oneShots.empty()) {
            for (auto& p : st.oneShots) {
                p.time += dt;
                // This only marks the entry as inactive; erasing inside the loop would invalidate
                // its iterators.
                if (p.time >= p.clip->length()) EndPlayback(p);
            }
            st.oneShots.erase(
                std::remove_if(st.oneShots.begin(), st.oneShots.end(), [](const Playback& p) { return !p.active; }),
                st.oneShots.end());
        }
    }
    if (!s.hasPlayback()) Untrack(&s);
}

void AudioSystem::EndOfFrame() {
    CheckDevice();
    if (silent() || sources_.empty()) return;
    Vector3 ears = vec3::zero;
    Quaternion turn = IdentityQuat();
    if (AudioListener* l = listener()) {
        ears = l->transform()->position();
        turn = l->transform()->rotation();
    }
    // The copy reuses the member's memory from frame to frame.
    walk_.assign(sources_.begin(), sources_.end());
    for (AudioSource* s : walk_) Sync(*s, ears, turn);
}

void AudioSystem::Sync(AudioSource& s, const Vector3& ears, const Quaternion& turn) {
    auto& st = s.state_;
    if (st.main.active && st.main.clip != s.clip) EndPlayback(st.main);

    VoiceParams base;
    float pitch = Sane(s.pitch, 0.0f, 3.0f, 0.0f) * (s.useTimeScale ? engine_.timeScale() : 1.0f);
    // Zero pitch or zero time scale is treated as a pause, because OpenAL accepts only positive
    // pitch; the floor below keeps the value sent valid.
    bool held = st.paused || pitch <= 0.0f;
    base.pitch = std::max(pitch, 0.001f);
    float blend = Sane(s.spatialBlend, 0.0f, 1.0f, 0.0f);
    if (blend > 0.0f) {
        // Listener space, turned into the library's right-handed axes (forward is -z there).
        Vector3 rel = glm::inverse(turn) * (s.transform()->position() - ears);
        rel.z = -rel.z;
        float len = Magnitude(rel);
        // A source at the listener's own position has no direction, so it stays unpositioned.
        if (len > 1e-4f) {
            // A partly positional sound is panned part of the way from straight ahead.
            Vector3 mixed = (1.0f - blend) * Vector3(0.0f, 0.0f, -1.0f) + blend * (rel / len);
            float m = Magnitude(mixed);
            // The mix can cancel out: at blend 0.5 a source straight behind gives a zero vector,
            // which cannot be normalised.
            if (m > 1e-3f) {
                base.positioned = true;
                base.direction = mixed / m;
            }
        }
    }
    float gain = ComputeGain(s, 1.0f);
    if (st.main.active) SyncPlayback(st.main, s.loop, base, gain, held);
    for (auto& p : st.oneShots) {
        // The gain was computed with scale 1 and so was not cut by its clamp; scaling it here
        // equals passing volumeScale in, without repeating the distance work.
        float g = std::clamp(gain * Sane(p.volumeScale, 0.0f, 1.0e6f, 0.0f), 0.0f, 1.0f);
        SyncPlayback(p, false, base, g, held);
    }
}

void AudioSystem::SyncPlayback(Playback& p, bool loop, const VoiceParams& base, float gain, bool held) {
    VoiceParams params = base;
    params.gain = gain;
    params.loop = loop;
    if (p.voice < 0) {
        // A held sound asks when it goes on; a one-shot asks once, a loop every frame.
        if (held || (p.askedForVoice && !loop)) return;
        // Set before the attempts below, so a one-shot that finds no buffer or voice does not
        // start late, halfway through.
        p.askedForVoice = true;
        uint32_t buffer = BufferFor(p.clip);
        if (!buffer) return;
        int v = AcquireVoice();
        if (v < 0) return;
        p.voice = v;
        p.voicePaused = false;
        // Starting at the playback's own time puts a sound that waited for a voice where the clock
        // says it should be.
        backend_->StartVoice(v, buffer, params, static_cast<float>(p.time));
        return;
    }
    backend_->UpdateVoice(p.voice, params);
    if (held != p.voicePaused) {
        backend_->SetVoicePaused(p.voice, held);
        p.voicePaused = held;
    }
}

}  // namespace eng
