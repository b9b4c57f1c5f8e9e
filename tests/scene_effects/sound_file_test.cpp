// The stored sound set: read back it is the synthesised set to the byte; a damaged file is
// refused whole, so the game falls back to synthesising.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "content/sounds/SoundFile.h"
#include "support/TempDataDir.h"

namespace {

std::vector<int16_t> Pcm(const eng::AudioClip& c) {
    // The span returned by Samples may point into scratch, so the samples are copied out before
    // scratch goes out of scope.
    std::vector<int16_t> scratch;
    std::span<const int16_t> s = c.Samples(scratch);
    return {s.begin(), s.end()};
}

std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take the bytes as they are, without skipping whitespace. A file that
    // cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
    // The temporary stream is closed at the end of the statement, so the file is complete when a
    // reader opens it next. Opening it also drops the old content, so nothing of a longer earlier
    // case is left behind.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(SoundFile, ReadsBackEveryClipAndEveryListAsSynthesised) {
    testsupport::TempDataDir dir;
    const content::GameSounds made = content::MakeGameSounds();
    ASSERT_TRUE(content::WriteSoundFile(made, dir.file("sounds.bin")));
    auto read = content::ReadSoundFile(dir.file("sounds.bin"));
    ASSERT_TRUE(read.has_value());
    content::ClipList a = made.All(), b = read->All();
    ASSERT_EQ(a.size(), b.size());
    // Clips are paired by index, which needs both sets to list them in the same order. The size
    // check above keeps b[i] in range.
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i]->name);
        EXPECT_EQ(a[i]->name, b[i]->name);
        EXPECT_EQ(a[i]->sampleRate, b[i]->sampleRate);
        EXPECT_TRUE(b[i]->samplesStored()) << "read back clips view the file instead of copying it";
        // A synthesised clip holds its samples in the vector, while a clip read back is a view and
        // has to be asked through sampleCount().
        EXPECT_EQ(b[i]->sampleCount(), a[i]->samples.size());
        EXPECT_FLOAT_EQ(b[i]->length(), a[i]->length());
        // Comparing inside EXPECT_TRUE keeps a failure from printing the samples.
        EXPECT_TRUE(Pcm(*a[i]) == Pcm(*b[i]));
    }
    EXPECT_EQ(read->boostStart.size(), made.boostStart.size()) << "lists keep their length and order";
    EXPECT_EQ(read->crashing.back()->name, made.crashing.back()->name);
}

TEST(SoundFile, AClipKeepsItsSamplesAfterTheSetAndTheFileAreGone) {
    testsupport::TempDataDir dir;
    const content::GameSounds made = content::MakeGameSounds();
    ASSERT_TRUE(content::WriteSoundFile(made, dir.file("sounds.bin")));
    // Declared outside the block so that they outlive the set they come from, one taken from a
    // single field and one from a list.
    eng::AudioClipPtr kept, keptFromList;
    {
        auto read = content::ReadSoundFile(dir.file("sounds.bin"));
        ASSERT_TRUE(read.has_value());
        kept = read->coinCollect;
        keptFromList = read->crashing.back();
    }
    // The file is replaced (as a new build does) and then removed while the clips still play.
    content::GameSounds other = made;
    // The new file has the click in the coin's place. A kept clip that looked at the path's new
    // content would give the wrong samples below.
    other.coinCollect = made.click;
    ASSERT_TRUE(content::WriteSoundFile(other, dir.file("sounds.bin")));
    std::remove(dir.file("sounds.bin").c_str());
    EXPECT_TRUE(Pcm(*kept) == made.coinCollect->samples);
    EXPECT_TRUE(Pcm(*keptFromList) == made.crashing.back()->samples);

    // A copy of a stored clip views the same samples; its own samples, once set, are its own.
    eng::AudioClip copy = *kept;
    EXPECT_TRUE(Pcm(copy) == made.coinCollect->samples);
    // Giving the copy samples of its own takes it off the stored view: the count becomes 3,
    // whatever the file held.
    copy.samples = {1, 2, 3};
    EXPECT_FALSE(copy.samplesStored());
    EXPECT_EQ(copy.sampleCount(), 3u);
    EXPECT_TRUE(Pcm(copy) == std::vector<int16_t>({1, 2, 3}));
    EXPECT_TRUE(Pcm(*kept) == made.coinCollect->samples) << "the original keeps its view";
}

TEST(SoundFile, DamagedOrMissingFilesAreRefused) {
    testsupport::TempDataDir dir;
    ASSERT_TRUE(content::WriteSoundFile(content::MakeGameSounds(), dir.file("good.bin")));
    const std::vector<char> good = ReadBytes(dir.file("good.bin"));
    // More than 1000 bytes keep the offsets used below, up to size / 2 + 25, inside the file.
    ASSERT_GT(good.size(), 1000u);

    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    std::vector<char> flipped = good;
    // XOR with a non-zero mask changes the byte whatever its value was, so this case cannot turn
    // out equal to the good file.
    flipped[good.size() / 2] ^= 0x40;
    std::vector<char> wrongMagic = good;
    wrongMagic[0] = 'X';
    std::vector<char> longer = good;
    longer.push_back(0);
    const Case cases[] = {
        {"truncated", std::vector<char>(good.begin(), good.begin() + static_cast<long>(good.size() / 3))},
        {"one byte changed", flipped},
        {"another layout", wrongMagic},
        {"trailing bytes", longer},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(dir.file("bad.bin"), c.bytes);
        EXPECT_FALSE(content::ReadSoundFile(dir.file("bad.bin")).has_value());
    }
    // A changed byte is caught wherever it lies: in each of four words in a row, and at the end.
    for (size_t at :
         {good.size() / 2 + 1, good.size() / 2 + 9, good.size() / 2 + 17, good.size() / 2 + 25, good.size() - 1}) {
        SCOPED_TRACE(at);
        // Starts again from the good bytes, so exactly one byte differs in each round. The offsets
        // 1, 9, 17 and 25 past the middle are eight bytes apart and so fall into four neighbouring
        // 8-byte words.
        std::vector<char> bytes = good;
        bytes[at] ^= 0x01;
        WriteBytes(dir.file("bad.bin"), bytes);
        EXPECT_FALSE(content::ReadSoundFile(dir.file("bad.bin")).has_value());
    }
    EXPECT_FALSE(content::ReadSoundFile(dir.file("missing.bin")).has_value());
    // The path exists but is not a file that can be read, and this too has to come back as an
    // empty result.
    EXPECT_FALSE(content::ReadSoundFile(dir.path()).has_value()) << "a folder";
}
