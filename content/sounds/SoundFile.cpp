#include "content/sounds/SoundFile.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/FileUtil.h"
#include "engine/log/Log.h"

namespace content {
namespace {

constexpr char kMagic[8] = {'F', 'T', 'S', 'O', 'U', 'N', 'D', '3'};
// Bounds that no real sound set comes near; a damaged count is refused before it allocates.
constexpr uint32_t kMaxClipsInList = 64;
constexpr uint32_t kMaxSamples = 64u * 44100u;
constexpr uint32_t kMaxName = 64;

// Walks every field of the set in one fixed order; writer and reader share it, so the layout
// can only change for both at once.
template <class Set, class One, class List>
void VisitFields(Set& s, One&& one, List&& list) {
    one(s.engineHum);
    one(s.water);
    one(s.wind);
    list(s.flipping);
    one(s.jumpRamp);
    list(s.boostStart);
    list(s.impactPawn);
    list(s.impactOtherPawn);
    list(s.crashing);
    list(s.splashSmall);
    list(s.splashBig);
    one(s.whoosh);
    one(s.coinCollect);
    one(s.perfectSound);
    one(s.getCrown);
    one(s.loseCrown);
    one(s.confettiBurst);
    one(s.coinExplosion);
    one(s.coinCount);
    one(s.click);
    one(s.popup);
    one(s.shopClick);
    one(s.shopBuySkin);
    one(s.upgrade);
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// FNV-1a over little-endian 64-bit words in four interleaved lanes (then the odd words and
// bytes in the first), the lanes folded into one and then to 32 bits: a launch checks megabytes
// of samples, and four independent multiplications a step run several times faster than one
// chain. Each step is one-to-one in its lane's value and the fold is one-to-one in each lane, so
// any single changed word changes the sum.
uint32_t Checksum(const uint8_t* data, size_t n) {
    constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t h[4] = {14695981039346656037ull, 14695981039346656037ull ^ 1, 14695981039346656037ull ^ 2,
                     14695981039346656037ull ^ 3};
    auto word = [data](size_t at) {
        uint64_t w = 0;
        if constexpr (std::endian::native == std::endian::little) std::memcpy(&w, data + at, 8);
        else
            for (int b = 0; b < 8; ++b) w |= static_cast<uint64_t>(data[at + b]) << (8 * b);
        return w;
    };
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int lane = 0; lane < 4; ++lane) h[lane] = (h[lane] ^ word(i + 8 * static_cast<size_t>(lane))) * kPrime;
    for (; i + 8 <= n; i += 8) h[0] = (h[0] ^ word(i)) * kPrime;
    for (; i < n; ++i) h[0] = (h[0] ^ data[i]) * kPrime;
    uint64_t sum = h[0];
    for (int lane = 1; lane < 4; ++lane) sum = (sum ^ h[lane]) * kPrime;
    return static_cast<uint32_t>(sum ^ (sum >> 32));
}

void PutClip(std::vector<uint8_t>& out, const eng::AudioClipPtr& clip) {
    if (!clip) {
        PutU32(out, 0xFFFFFFFFu);
        return;
    }
    PutU32(out, static_cast<uint32_t>(clip->name.size()));
    out.insert(out.end(), clip->name.begin(), clip->name.end());
    PutU32(out, static_cast<uint32_t>(clip->sampleRate));
    PutU32(out, static_cast<uint32_t>(clip->channels));
    std::vector<int16_t> scratch;
    const std::span<const int16_t> samples = clip->Samples(scratch);
    PutU32(out, static_cast<uint32_t>(samples.size()));
    for (int16_t s : samples) {
        auto u = static_cast<uint16_t>(s);
        out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
}

class Reader {
public:
    // Clips view their samples in `data`, which `owner` keeps alive; a reader without an owner
    // reads only numbers.
    Reader(const uint8_t* data, size_t size, std::shared_ptr<const void> owner = nullptr)
        : data_(data), size_(size), owner_(std::move(owner)) {}
    bool ok() const { return ok_; }
    bool AtEnd() const { return pos_ == size_; }

    uint32_t U32() {
        if (!Need(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return v;
    }

    eng::AudioClipPtr Clip() {
        uint32_t nameLength = U32();
        if (!ok_ || nameLength == 0xFFFFFFFFu) return nullptr;
        if (nameLength > kMaxName || !Need(nameLength)) return Fail();
        auto clip = std::make_shared<eng::AudioClip>();
        clip->name.assign(reinterpret_cast<const char*>(data_ + pos_), nameLength);
        pos_ += nameLength;
        clip->sampleRate = static_cast<int>(U32());
        clip->channels = static_cast<int>(U32());
        uint32_t count = U32();
        if (!ok_ || clip->sampleRate <= 0 || clip->sampleRate > 192000 || clip->channels < 1 || clip->channels > 2 ||
            count > kMaxSamples || !Need(size_t{count} * 2))
            return Fail();
        const uint8_t* first = data_ + pos_;
        pos_ += size_t{count} * 2;
        clip->ViewStoredSamples(first, count, owner_);
        return clip;
    }

    ClipList List() {
        uint32_t count = U32();
        if (!ok_ || count > kMaxClipsInList) {
            Fail();
            return {};
        }
        ClipList list;
        for (uint32_t i = 0; i < count && ok_; ++i) list.push_back(Clip());
        return list;
    }

private:
    bool Need(size_t n) {
        if (ok_ && size_ - pos_ >= n) return true;
        ok_ = false;
        return false;
    }
    eng::AudioClipPtr Fail() {
        ok_ = false;
        return nullptr;
    }

    const uint8_t* data_;
    size_t size_;
    std::shared_ptr<const void> owner_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace

bool WriteSoundFile(const GameSounds& sounds, const std::string& path) {
    std::vector<uint8_t> body;
    VisitFields(
        sounds, [&](const eng::AudioClipPtr& c) { PutClip(body, c); },
        [&](const ClipList& list) {
            PutU32(body, static_cast<uint32_t>(list.size()));
            for (const auto& c : list) PutClip(body, c);
        });
    std::vector<uint8_t> file(std::begin(kMagic), std::end(kMagic));
    PutU32(file, static_cast<uint32_t>(body.size()));
    PutU32(file, Checksum(body.data(), body.size()));
    file.insert(file.end(), body.begin(), body.end());

    // Replaced whole, never rewritten in place: a running game reads the file through a mapping.
    if (!eng::WriteFileAtomically(path, file.data(), file.size())) {
        eng::Log::Error("Sound file " + path + " could not be written");
        return false;
    }
    return true;
}

std::optional<GameSounds> ReadSoundFile(const std::string& path) {
    // The clips view their samples in the mapping and keep it for as long as any of them lives.
    auto mapping = std::make_shared<const eng::MappedFile>(path);
    const eng::MappedFile& file = *mapping;
    if (!file.ok()) return std::nullopt;
    constexpr size_t kHeader = sizeof(kMagic) + 8;
    if (file.size() < kHeader || std::memcmp(file.data(), kMagic, sizeof(kMagic)) != 0) return std::nullopt;
    Reader header(file.data() + sizeof(kMagic), 8);
    uint32_t bodySize = header.U32();
    uint32_t checksum = header.U32();
    const uint8_t* body = file.data() + kHeader;
    if (bodySize != file.size() - kHeader || Checksum(body, bodySize) != checksum) return std::nullopt;

    GameSounds sounds;
    Reader reader(body, bodySize, mapping);
    VisitFields(
        sounds, [&](eng::AudioClipPtr& c) { c = reader.Clip(); }, [&](ClipList& list) { list = reader.List(); });
    if (!reader.ok() || !reader.AtEnd()) return std::nullopt;
    return sounds;
}

}  // namespace content
