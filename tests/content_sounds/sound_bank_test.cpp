// The synthesised sounds: all there, the same every time, well formed, loops without seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <vector>

#include "content/sounds/ResourceSounds.h"
#include "content/sounds/SoundBank.h"
#include "engine/math/Random.h"

using content::ClipList;
using content::GameSounds;
using eng::AudioClipPtr;

namespace {

const GameSounds& Sounds() { return content::SharedGameSounds(); }

// Compares pointers, not names or samples, so a separately synthesised clip with the same content
// does not count as a loop. Pass clips taken from the shared set.
bool IsLoop(const AudioClipPtr& c) {
    for (const auto& l : Sounds().Loops())
        if (l == c) return true;
    return false;
}

// The samples as a player's device gets them, whether the clip was synthesised or read back.
std::vector<int16_t> Pcm(const AudioClipPtr& c) {
    std::vector<int16_t> scratch;
    // The span may point into scratch, which dies on return, so the samples are copied into a
    // vector of their own.
    std::span<const int16_t> s = c->Samples(scratch);
    return {s.begin(), s.end()};
}

int Peak(const AudioClipPtr& c) {
    int p = 0;
    // Widened to int so that -32768 gives 32768, which int16_t can't hold. A clip without samples
    // gives 0.
    for (int16_t v : Pcm(c)) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

// Root mean square of count samples starting at from: 3 and 4 give sqrt(25 / 2), about 3.54. There
// is no range check, so from + count must stay within the clip and count must be above zero.
double Rms(const AudioClipPtr& c, size_t from, size_t count) {
    const std::vector<int16_t> s = Pcm(c);
    double e = 0;
    for (size_t i = from; i < from + count; ++i) e += static_cast<double>(s[i]) * s[i];
    return std::sqrt(e / static_cast<double>(count));
}

}  // namespace

TEST(SoundBank, EverySoundOfTheGameIsThere) {
    const GameSounds& s = Sounds();
    ClipList all = s.All();
    std::set<std::string> names;
    for (const auto& c : all) {
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->name.empty());
        // insert() reports false for a name already in the set. Find() returns one clip per name,
        // so a duplicate would leave one of the two out of reach.
        EXPECT_TRUE(names.insert(c->name).second) << "two clips called " << c->name;
        EXPECT_EQ(s.Find(c->name), c);
    }
    EXPECT_EQ(s.Find("no such sound"), nullptr);
    EXPECT_GE(s.flipping.size(), 2u);
    EXPECT_EQ(s.boostStart.size(), 4u) << "the landing's level is limited to the clip count - 1; level 3 needs 4";
    EXPECT_EQ(s.impactPawn.size(), 3u);
    EXPECT_EQ(s.impactOtherPawn.size(), 3u);
    EXPECT_GE(s.crashing.size(), 2u);
    EXPECT_GE(s.splashSmall.size(), 2u);
    EXPECT_GE(s.splashBig.size(), 1u);

    ResourceManager::Sounds r;
    content::FillResourceSounds(s, r);
    for (const AudioClipPtr& c :
         {r.perfectSound, r.midAir, r.upgrade, r.jumpRamp, r.getCrown, r.loseCrown, r.coinCollect, r.confettiBurst,
          r.coinExplosion, r.click, r.popup, r.coinCount, r.shopClick, r.shopBuySkin})
        EXPECT_NE(c, nullptr);
    for (const AudioGroupPtr& g : {r.flipping, r.boostStart, r.impactPawn, r.impactOtherPawn, r.crashing}) {
        ASSERT_NE(g, nullptr);
        EXPECT_FALSE(g->clipList.empty());
    }
    EXPECT_EQ(r.midAir, s.wind);
    EXPECT_EQ(r.crashing->type, AudioGroup::Type::Random) << "played whole, so it picks a variant";
    EXPECT_EQ(r.impactPawn->clipList, s.impactPawn) << "indexed by strength: order kept";
}

TEST(SoundBank, SynthesisGivesTheSameBytesEveryTime) {
    // The shared set may have been built under another random state. Seeding just before the
    // second synthesis makes the bytes differ if any sound draws from this generator.
    eng::Random::InitState(12345);  // the game's random source has no say
    GameSounds again = content::MakeGameSounds();
    ClipList a = Sounds().All(), b = again.All();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->name, b[i]->name);
        // Compared with == inside EXPECT_TRUE, so a failure prints the clip's name rather than two
        // long sample lists.
        EXPECT_TRUE(Pcm(a[i]) == Pcm(b[i])) << a[i]->name;
    }
}

TEST(SoundBank, ClipsAreShortMonoAndNormalised) {
    for (const auto& c : Sounds().All()) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(c->sampleRate, 44100);
        EXPECT_EQ(c->channels, 1);
        EXPECT_GT(c->length(), 0.03f);
        EXPECT_LE(c->length(), 2.0f);
        int peak = Peak(c);
        // The peak has to lie from 16384 to 31456 on the 16-bit scale: half of 32767 at least, 96%
        // of it at most.
        EXPECT_GE(peak, 0.5 * 32767) << "too quiet";
        EXPECT_LE(peak, 0.96 * 32767) << "no headroom";
        const std::vector<int16_t> samples = Pcm(c);
        double sum = 0;
        for (int16_t v : samples) sum += v;
        EXPECT_LT(std::fabs(sum / static_cast<double>(samples.size())), 0.01 * 32767) << "offset from zero";
        // Loops are exempt because they need not begin or end near zero. Their two ends have to
        // fit each other instead, which the seam test checks.
        if (!IsLoop(c)) {
            EXPECT_LE(std::abs(samples.front()), 64) << "starts with a click";
            EXPECT_LE(std::abs(samples.back()), 64) << "ends with a click";
        }
    }
}

TEST(SoundBank, LoopsJoinEndToStartWithoutASeam) {
    for (const auto& c : Sounds().Loops()) {
        SCOPED_TRACE(c->name);
        const std::vector<int16_t> s = Pcm(c);
        // The step across the seam is one of the loop's ordinary steps: a cut-off loop jumps
        // many times further on these tonal and low-passed sounds.
        double steps = 0;
        for (size_t i = 1; i < s.size(); ++i) steps += std::pow(static_cast<double>(s[i] - s[i - 1]), 2.0);
        double typical = std::sqrt(steps / static_cast<double>(s.size() - 1));
        // typical is the root mean square of the steps inside the loop. With a typical step of
        // 200, the jump from the last sample back to the first may reach 600.
        EXPECT_LE(std::abs(s.front() - s.back()), 3.0 * typical);
        // And neither end fades: the loudness on both sides of the seam matches the middle.
        size_t tenMs = 441;
        // 441 samples are 10 ms at 44100 Hz, so each window is 4410 samples, or 100 ms. This one
        // runs forward from the midpoint, so the loop must hold at least 8820 samples.
        double middle = Rms(c, s.size() / 2, tenMs * 10);
        for (double edge : {Rms(c, 0, tenMs * 10), Rms(c, s.size() - tenMs * 10, tenMs * 10)}) {
            EXPECT_GT(edge, 0.5 * middle);
            EXPECT_LT(edge, 2.0 * middle);
        }
    }
}

TEST(SoundBank, StrengthOrderedListsFollowTheirOrder) {
    // Pointers are listed so that the braces don't copy the clip lists.
    for (const ClipList* impacts : {&Sounds().impactPawn, &Sounds().impactOtherPawn})
        for (size_t i = 1; i < impacts->size(); ++i) {
            EXPECT_LT(Peak((*impacts)[i]), Peak((*impacts)[i - 1])) << "hardest first";
            EXPECT_LT((*impacts)[i]->length(), (*impacts)[i - 1]->length());
        }
    const ClipList& boost = Sounds().boostStart;
    // Boosts run the other way from the impacts: a higher index means a longer clip.
    for (size_t i = 1; i < boost.size(); ++i) EXPECT_GT(boost[i]->length(), boost[i - 1]->length()) << "bigger boosts";
}
