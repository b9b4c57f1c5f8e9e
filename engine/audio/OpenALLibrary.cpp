// OpenAL is mapped when the game first opens an audio device, never in a silent run. Each
// function here has the header's own prototype and forwards to the library's.
#include "engine/audio/OpenALLibrary.h"

#ifndef BOAT_LOAD_MEDIA_ON_NEED

namespace eng {
// Without BOAT_LOAD_MEDIA_ON_NEED, calls to OpenAL go straight to the linked library and no
// forwarder is compiled. Nothing can fail here, so the parameter stays unnamed and a caller's
// string is left untouched.
bool OpenALLoaded(std::string*) { return true; }
}  // namespace eng

#else
#include <AL/al.h>
#include <AL/alc.h>

#include "engine/core/LazyLibrary.h"

// Every al and alc function the engine calls, with its return type, parameters and arguments.
#define BOAT_AL_FUNCTIONS(X)                                                                                      \
    X(void, alBufferData, (ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq),         \
      (buffer, format, data, size, freq))                                                                         \
    X(void, alDeleteBuffers, (ALsizei n, const ALuint* buffers), (n, buffers))                                    \
    X(void, alDeleteSources, (ALsizei n, const ALuint* sources), (n, sources))                                    \
    X(void, alDistanceModel, (ALenum model), (model))                                                             \
    X(void, alDopplerFactor, (ALfloat value), (value))                                                            \
    X(void, alGenBuffers, (ALsizei n, ALuint * buffers), (n, buffers))                                            \
    X(void, alGenSources, (ALsizei n, ALuint * sources), (n, sources))                                            \
    X(ALenum, alGetError, (void), ())                                                                             \
    X(void, alGetSourcei, (ALuint source, ALenum param, ALint * value), (source, param, value))                   \
    X(const ALchar*, alGetString, (ALenum param), (param))                                                        \
    X(ALboolean, alIsExtensionPresent, (const ALchar* name), (name))                                              \
    X(void, alListenerf, (ALenum param, ALfloat value), (param, value))                                           \
    X(void, alSource3f, (ALuint source, ALenum param, ALfloat a, ALfloat b, ALfloat c), (source, param, a, b, c)) \
    X(void, alSourcePause, (ALuint source), (source))                                                             \
    X(void, alSourcePlay, (ALuint source), (source))                                                              \
    X(void, alSourceStop, (ALuint source), (source))                                                              \
    X(void, alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value))                      \
    X(void, alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value))                        \
    X(ALCboolean, alcCloseDevice, (ALCdevice * device), (device))                                                 \
    X(ALCcontext*, alcCreateContext, (ALCdevice * device, const ALCint* attrs), (device, attrs))                  \
    X(void, alcDestroyContext, (ALCcontext * context), (context))                                                 \
    X(ALCcontext*, alcGetCurrentContext, (void), ())                                                              \
    X(void, alcGetIntegerv, (ALCdevice * device, ALCenum param, ALCsizei size, ALCint * values),                  \
      (device, param, size, values))                                                                              \
    X(void*, alcGetProcAddress, (ALCdevice * device, const ALCchar* name), (device, name))                        \
    X(const ALCchar*, alcGetString, (ALCdevice * device, ALCenum param), (device, param))                         \
    X(ALCboolean, alcIsExtensionPresent, (ALCdevice * device, const ALCchar* name), (device, name))               \
    X(ALCboolean, alcMakeContextCurrent, (ALCcontext * context), (context))                                       \
    X(ALCdevice*, alcOpenDevice, (const ALCchar* name), (name))

namespace {

// The enumerators, kAlNames and the forwarders all expand from BOAT_AL_FUNCTIONS, so their order
// cannot drift apart. The first row gives k_alBufferData the value 0 and the last gives
// k_alcOpenDevice 27, which leaves kAlFunctionCount at 28. A new row in the table is enough to add
// a function.
enum AlFunction : size_t {
// The k_ prefix keeps each enumerator apart from the OpenAL function it stands for. The forwarders
// need both names: k_alGenBuffers as an index and alGenBuffers for its type.
#define BOAT_AL_INDEX(ret, name, params, args) k_##name,
    BOAT_AL_FUNCTIONS(BOAT_AL_INDEX)
#undef BOAT_AL_INDEX
        kAlFunctionCount
};

// The # operator turns each row's name into the exact string to look up, so the spelling in the
// table must match the exported symbol. The array has static storage, so its pointers stay valid
// for as long as the library object may read them.
constexpr const char* kAlNames[] = {
#define BOAT_AL_NAME(ret, name, params, args) #name,
    BOAT_AL_FUNCTIONS(BOAT_AL_NAME)
#undef BOAT_AL_NAME
};

// The library object is built on the first call, and the language makes that construction happen
// once even when several threads arrive together. OpenALLoaded and the forwarders share it, so
// they cannot disagree about what was found.
const eng::LazyLibrary& OpenAL() {
    // The count goes along because the array reaches the constructor as a bare pointer. The
    // position of a name in kAlNames is the number that symbol() is later given.
    static const eng::LazyLibrary library("OpenAL", "libopenal.so.1", kAlNames, kAlFunctionCount);
    return library;
}

}  // namespace

// The backend asks OpenALLoaded before its first call, so a missing library never reaches
// these; if it did, they would do nothing and answer zero.
#define BOAT_AL_FORWARD(ret, name, params, args)                                  \
    extern "C" ret AL_APIENTRY name params {                                      \
        auto real = reinterpret_cast<decltype(&name)>(OpenAL().symbol(k_##name)); \
        return real ? real args : eng::NothingFrom(&name);                        \
    }
// Each row becomes a function with C linkage and the header's calling convention, so ordinary al
// and alc calls elsewhere link to it. For alGetError the body asks for symbol 7, casts it to the
// type of alGetError and calls it with (). In rows that return void, both arms of the conditional
// are void, which the language lets a void function return.
BOAT_AL_FUNCTIONS(BOAT_AL_FORWARD)
#undef BOAT_AL_FORWARD

namespace eng {

// The string is written only on failure and a null pointer is accepted. A caller must go by the
// returned value, as an old message in the string survives a success.
bool OpenALLoaded(std::string* failure) {
    const LazyLibrary& library = OpenAL();
    if (!library.loaded() && failure) *failure = library.failure();
    return library.loaded();
}

}  // namespace eng

#endif  // BOAT_LOAD_MEDIA_ON_NEED
