/*
 * Feeds the data files, the sounds and the boat model kinds through one running 64-bit hash and
 * returns it as text. The result depends on the order of the additions as well as on their values,
 * so reordering any loop or its source list changes the fingerprint.
 */
#include "content/ContentVersion.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "content/DataFiles.h"
#include "content/boats/SkinModels.h"
#include "content/sounds/SoundBank.h"
#include "engine/core/FileUtil.h"

namespace content {

namespace {
// FNV-1a, 64 bits: small, and the same on every CPU.
class Fingerprint {
public:
    void Add(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            // The product wraps modulo 2^64, which unsigned arithmetic defines.
            hash_ *= 0x100000001b3ull;
        }
    }
    void Add(std::string_view text) {
        Add(text.data(), text.size());
        // The length marks where a text ends: without it "ab" then "c" would hash the same as "a"
        // then "bc".
        Add(uint64_t{text.size()});
    }
    void Add(uint64_t v) {
        unsigned char b[8];
        // Lowest byte first by shifting, so the CPU's own byte order has no effect on the hash.
        for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
        Add(b, sizeof b);
    }
    std::string Hex() const {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash_));
        return buf;
    }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};
}  // namespace

std::string ContentVersion() {
    Fingerprint f;
    for (const std::string& name : DataFileNames()) {
        f.Add(name);
        // A missing file is a state of its own: the game then races on its built-in values.
        if (auto bytes = eng::ReadWholeFile(DataDir() + "/" + name)) {
            f.Add(uint64_t{1});
            f.Add(bytes->data(), bytes->size());
        } else {
            f.Add(uint64_t{0});
        }
    }
    for (const auto& clip : SharedGameSounds().All()) {
        if (!clip) {
            // An empty slot still adds something, so a missing clip changes the result.
            f.Add(std::string_view("-"));
            continue;
        }
        f.Add(clip->name);
        f.Add(static_cast<uint64_t>(clip->sampleRate));
        f.Add(static_cast<uint64_t>(clip->channels));
        f.Add(uint64_t{clip->sampleCount()});
    }
    for (const std::string& kind : SkinModelKinds()) f.Add(kind);
    return f.Hex();
}

}  // namespace content
