// OpenAL Soft behind the AudioBackend interface. Every AL call of the engine is in this file.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/OpenALLibrary.h"
#include "engine/log/Log.h"

namespace eng {
namespace {

// A misbehaving driver could fail every call of every frame; a handful of lines tell the story.
constexpr int kMaxLoggedErrors = 8;

// Maps voice numbers straight to OpenAL sources: voice 3 is sources_[3], and voices_[3] remembers
// what was last sent to it. It owns the device and the context from construction on. AL calls act
// on whichever context is current, so the public methods bind this one before making any; Apply
// and Check rely on their caller having done so.
class OpenALBackend final : public AudioBackend {
public:
    OpenALBackend(ALCdevice* device, ALCcontext* context, bool loopback, LPALCRENDERSAMPLESSOFT render)
        : device_(device), context_(context), loopback_(loopback), render_(render) {
        const ALCchar* n = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        name_ = n ? n : "OpenAL";
        // Without this extension the connection state cannot be queried, and healthy() then
        // reports true.
        canDetectDisconnect_ = alcIsExtensionPresent(device_, "ALC_EXT_disconnect") == ALC_TRUE;
    }

    // The order matters. OpenAL refuses to delete a buffer that is attached to a source, so
    // sources are detached and deleted first. The context must not be current when it is
    // destroyed, and the device is closed only once its context is gone.
    ~OpenALBackend() override {
        Bind();
        for (ALuint s : sources_) {
            alSourceStop(s);
            alSourcei(s, AL_BUFFER, 0);
        }
        if (!sources_.empty()) alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
        for (ALuint b : buffers_) alDeleteBuffers(1, &b);
        alGetError();
        if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    // Makes the sources; false when not even one could be made.
    bool Init(int maxVoices) {
        Bind();
        // OpenAL holds on to an error until it is read, so a leftover one would look like a
        // failure of the first alGenSources.
        alGetError();
        alDistanceModel(AL_NONE);  // distance is the audio system's business
        alDopplerFactor(0.0f);
        alListenerf(AL_GAIN, 1.0f);
        bool spatialize = alIsExtensionPresent("AL_SOFT_source_spatialize") == AL_TRUE;
        for (int i = 0; i < maxVoices; ++i) {
            ALuint s = 0;
            alGenSources(1, &s);
            // Ending up with fewer voices than requested is fine: voiceCount() reports the ones
            // that were made.
            if (alGetError() != AL_NO_ERROR) break;  // the device's limit
            // Positions are relative to the listener, so the origin means no direction at all, and
            // the listener-space directions from the audio system can be used unchanged.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
            // By default the library pans only mono buffers; this makes it place stereo clips as
            // well.
            if (spatialize) alSourcei(s, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
            // An error from the settings above must not be taken for a failure to create the next
            // source.
            alGetError();
            sources_.push_back(s);
        }
        voices_.assign(sources_.size(), VoiceState{});
        return !sources_.empty();
    }

    std::string name() const override { return name_; }
    int voiceCount() const override { return static_cast<int>(sources_.size()); }

    bool healthy() const override {
        // A loopback output has no hardware that could be unplugged.
        if (loopback_ || !canDetectDisconnect_) return true;
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
        return connected == ALC_TRUE;
    }

    uint32_t CreateBuffer(const AudioClip& clip) override {
        Bind();
        alGetError();
        ALuint b = 0;
        alGenBuffers(1, &b);
        if (!Check("creating a sound buffer")) return 0;
        ALenum format = clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        // A stored clip's samples are copied out only here, for the library (which copies them again).
        std::vector<int16_t> scratch;
        // The span may point into scratch, which therefore has to live until alBufferData has
        // returned.
        const std::span<const int16_t> samples = clip.Samples(scratch);
        // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, or 176400
        // bytes.
        alBufferData(b, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)),
                     clip.sampleRate);
        if (!Check("uploading a sound")) {
            alDeleteBuffers(1, &b);
            alGetError();
            return 0;
        }
        // The set tells later calls which ids are live and tells the destructor what is left to
        // free.
        buffers_.insert(b);
        return b;
    }

    void DeleteBuffer(uint32_t buffer) override {
        // Ids that are unknown or already freed, 0 among them, are ignored.
        if (!buffers_.erase(buffer)) return;
        Bind();
        ALuint b = buffer;
        alDeleteBuffers(1, &b);
        Check("freeing a sound buffer");
    }

    void StartVoice(int voice, uint32_t buffer, const VoiceParams& params, float offsetSeconds) override {
        if (!ValidVoice(voice) || !buffers_.count(buffer)) return;
        Bind();
        ALuint s = sources_[static_cast<size_t>(voice)];
        // OpenAL rejects a new buffer on a source that is playing or paused.
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        VoiceState& v = voices_[static_cast<size_t>(voice)];
        v = VoiceState{};
        // Forced, because the source still carries the settings of whatever sound used this voice
        // before.
        Apply(s, v, params, true);
        if (offsetSeconds > 0.0f) alSourcef(s, AL_SEC_OFFSET, offsetSeconds);
        alSourcePlay(s);
        Check("starting a sound");
    }

    void UpdateVoice(int voice, const VoiceParams& params) override {
        if (!ValidVoice(voice)) return;
        Bind();
        Apply(sources_[static_cast<size_t>(voice)], voices_[static_cast<size_t>(voice)], params, false);
        Check("updating a sound");
    }

    void SetVoicePaused(int voice, bool paused) override {
        if (!ValidVoice(voice)) return;
        VoiceState& v = voices_[static_cast<size_t>(voice)];
        if (v.paused == paused) return;
        v.paused = paused;
        Bind();
        ALuint s = sources_[static_cast<size_t>(voice)];
        ALint state = AL_STOPPED;
        // The real state is asked for because the sound may have run out by itself. Calling
        // alSourcePlay on a stopped source would start it again from the beginning.
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(s);
        else if (!paused && state == AL_PAUSED) alSourcePlay(s);
        Check("pausing a sound");
    }

    void SeekVoice(int voice, float offsetSeconds) override {
        if (!ValidVoice(voice)) return;
        Bind();
        ALuint s = sources_[static_cast<size_t>(voice)];
        ALint state = AL_STOPPED;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        alSourcef(s, AL_SEC_OFFSET, std::max(0.0f, offsetSeconds));
        // The device may have finished the buffer before the game clock did; seeking back
        // brings it back to life.
        if (state == AL_STOPPED && !voices_[static_cast<size_t>(voice)].paused) alSourcePlay(s);
        Check("seeking a sound");
    }

    void StopVoice(int voice) override {
        if (!ValidVoice(voice)) return;
        Bind();
        ALuint s = sources_[static_cast<size_t>(voice)];
        alSourceStop(s);
        // Detaching lets the buffer be deleted afterwards; AudioSystem stops its voices before it
        // deletes buffers when changing outputs.
        alSourcei(s, AL_BUFFER, 0);
        voices_[static_cast<size_t>(voice)] = VoiceState{};
        Check("stopping a sound");
    }

    void SetMasterGain(float gain) override {
        Bind();
        alListenerf(AL_GAIN, gain);
        Check("setting the master volume");
    }

    bool Render(int16_t* out, int frames) override {
        // Loopback devices are opened as 16-bit stereo, so out needs room for two samples per
        // frame: 512 frames write 1024 values.
        if (!loopback_ || !render_ || !out || frames <= 0) return false;
        Bind();
        render_(device_, out, frames);
        return true;
    }

private:
    struct VoiceState {
        VoiceParams last;
        bool valid = false;
        bool paused = false;
    };

    bool ValidVoice(int voice) const { return voice >= 0 && voice < static_cast<int>(sources_.size()); }

    // Only what changed goes to the library: most voices hold still most frames.
    static void Apply(ALuint s, VoiceState& v, const VoiceParams& p, bool force) {
        if (force || !v.valid || v.last.gain != p.gain) alSourcef(s, AL_GAIN, p.gain);
        if (force || !v.valid || v.last.pitch != p.pitch) alSourcef(s, AL_PITCH, p.pitch);
        if (force || !v.valid || v.last.loop != p.loop) alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        // Switching to unpositioned counts as a change too, since the old direction has to be
        // replaced by the origin.
        if (force || !v.valid || v.last.positioned != p.positioned || v.last.direction != p.direction) {
            if (p.positioned) alSource3f(s, AL_POSITION, p.direction.x, p.direction.y, p.direction.z);
            else alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
        }
        v.last = p;
        v.valid = true;
    }

    void Bind() const {
        // Another backend may have been opened or destroyed since the last call, leaving its
        // context or none current. Comparing first avoids needless switches.
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    // Reading the error also clears it. The error can stem from any AL call since the last read,
    // so the text names the operation and not the exact call. Once the log limit is reached,
    // failures still return false.
    bool Check(const char* what) {
        ALenum err = alGetError();
        if (err == AL_NO_ERROR) return true;
        if (loggedErrors_ < kMaxLoggedErrors) {
            ++loggedErrors_;
            const ALchar* text = alGetString(err);
            Log::Error(std::string("Audio: ") + what + " failed (" + (text ? text : "unknown error") + ")");
        }
        return false;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    bool loopback_;
    LPALCRENDERSAMPLESSOFT render_;
    bool canDetectDisconnect_ = false;
    std::string name_;
    std::vector<ALuint> sources_;
    std::vector<VoiceState> voices_;
    std::set<ALuint> buffers_;
    int loggedErrors_ = 0;
};

// Takes over the device in every case. Without a context it is closed here; after that the
// backend's destructor closes it, also when Init fails.
std::unique_ptr<AudioBackend> Finish(ALCdevice* device, const ALCint* attrs, bool loopback,
                                     LPALCRENDERSAMPLESSOFT render, int maxVoices, std::string* error) {
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context) {
        if (error) *error = "the output device refused a mixing context";
        alcCloseDevice(device);
        return nullptr;
    }
    // Remembered because destroying a failed backend leaves no context current, while the output
    // in use so far may still need its own.
    ALCcontext* previous = alcGetCurrentContext();
    alcMakeContextCurrent(context);
    auto backend = std::make_unique<OpenALBackend>(device, context, loopback, render);
    if (!backend->Init(maxVoices)) {
        if (error) *error = "the output device has no voices";
        backend.reset();
        alcMakeContextCurrent(previous);
        return nullptr;
    }
    return backend;
}

}  // namespace

std::unique_ptr<AudioBackend> OpenOpenALDevice(const std::string& deviceName, int maxVoices, std::string* error) {
    if (!OpenALLoaded(error)) return nullptr;
    // A null name is how OpenAL is asked for its default device.
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) {
        // AudioSystem::OpenDevice compares against this exact text to choose its log line, so the
        // two have to change together.
        if (error) *error = "the output device could not be opened";
        return nullptr;
    }
    return Finish(device, nullptr, false, nullptr, maxVoices, error);
}

std::unique_ptr<AudioBackend> OpenOpenALLoopback(int sampleRate, int maxVoices, std::string* error) {
    if (!OpenALLoaded(error)) return nullptr;
    // Asked with a null device, since the answer is needed before a device can be opened.
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        if (error) *error = "this OpenAL has no loopback devices";
        return nullptr;
    }
    // Extension functions are looked up at run time, and either pointer can be null.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render) {
        if (error) *error = "this OpenAL has no loopback devices";
        return nullptr;
    }
    ALCdevice* device = open(nullptr);
    if (!device) {
        if (error) *error = "the loopback device could not be opened";
        return nullptr;
    }
    // Pairs of key and value, ended by 0. The format has to match the int16_t stereo frames that
    // Render writes, and HRTF is requested off so that sounds are mixed without head filtering.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_SHORT_SOFT,
                            ALC_FREQUENCY,
                            sampleRate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            0};
    return Finish(device, attrs, true, render, maxVoices, error);
}

}  // namespace eng
