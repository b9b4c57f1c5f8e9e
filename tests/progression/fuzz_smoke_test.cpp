/*
 * Feeds valid, damaged and random bytes to the three save-file readers and checks what they
 * accept. The seeds are built first, then each input, whole or mutated, goes through all three
 * readers, and a record that comes out is written, read and written again. One generator with a
 * fixed seed supplies the random choices, so adding or moving a draw changes the inputs that
 * follow it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ProgressionTestUtil.h"
#include "game/progression/Nrbf.h"
#include "game/progression/SaveFileFormat.h"

// A short, deterministic fuzz run of the save-file readers inside the normal tests (the long
// runs use the libFuzzer target in tests/fuzz). Every input must come back as a record or as
// nothing; a record read from any input must write and read back to the same bytes.

namespace {

using progtest::Bytes;

// The golden file has to stay first, because the test cuts its stream header from the first seed.
std::vector<Bytes> seeds() {
    std::vector<Bytes> out;
    out.push_back(progtest::readFile(progtest::goldenPath("fresh_save.bin")));
    SaveData busy;
    busy.selectedShipName = "Racer";
    busy.tempSelectedShip = "Yacht";
    busy.totalScore = 123456.5;
    out.push_back(SaveFileFormat::Write(busy));
    out.push_back(SaveFileFormat::Write(ShopData{std::vector<std::string>{"SnowMobile2", "Racer", "Yacht"}}));
    out.push_back(SaveFileFormat::Write(ShopData{}));
    out.push_back(SaveFileFormat::Write(CurrentMissions({{ChallengeType::Wins, 1, false, 10},
                                                         {ChallengeType::Jumps, 5, true, 20},
                                                         {ChallengeType::None, 9, false, 0}})));
    // A shop file in the shape other writers use (no member types, forward reference, null runs).
    Nrbf::Writer w;
    w.Header(1);
    w.Library(2, "Game");
    w.ClassWithMembers(1, "ShopData", {"boughtShips"}, 2);
    // Object 3 is only defined by the next record, so the reader must resolve the reference
    // afterwards.
    w.MemberReference(3);
    w.SystemClassWithMembers(3, std::string(SaveFileFormat::stringListName), {"_items", "_size", "_version"});
    w.MemberReference(4);
    w.PrimitiveTyped(int32_t{2});
    w.PrimitiveTyped(int32_t{2});
    w.ArraySingleObject(4, 300);
    w.MemberReference(5);
    w.ObjectString(6, "B");
    // The 300 slots are filled by the reference to 5, the string B and these 298 nulls. Only the
    // first two count, as _size is 2, and the string behind slot 0 follows after the array.
    w.ObjectNullMultiple(298);
    w.ObjectString(5, "A");
    w.MessageEnd();
    out.push_back(std::move(w.bytes));
    return out;
}

// Compares the first written bytes with the second, not with the input, since a valid file may use
// another layout than the writer's. A refused input passes.
template <class R, class Read>
void checkStable(const Bytes& input, Read read) {
    auto rec = read(std::span<const uint8_t>(input));
    if (!rec) return;
    Bytes once = SaveFileFormat::Write(*rec);
    auto again = read(std::span<const uint8_t>(once));
    ASSERT_TRUE(again) << "a record read from a file must read back once written";
    EXPECT_EQ(SaveFileFormat::Write(*again), once);
}

// Each input goes to all three readers, so a good file of one kind also tests how the other two
// treat it.
void feed(const Bytes& input) {
    checkStable<SaveData>(input, [](auto b) { return SaveFileFormat::ReadSaveData(b); });
    checkStable<ShopData>(input, [](auto b) { return SaveFileFormat::ReadShopData(b); });
    checkStable<CurrentMissions>(input, [](auto b) { return SaveFileFormat::ReadCurrentMissions(b); });
}

// Returns a copy of the seed with one to four edits, which build on each other.
Bytes mutate(const Bytes& seed, std::mt19937& rng) {
    static const uint8_t interestingBytes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,    9,    10,
                                               11, 12, 13, 14, 15, 16, 17, 21, 0x7F, 0x80, 0xFF};
    static const int32_t interestingInts[] = {0, 1, -1, 2, 3, 4, 255, 256, 0x7FFFFFFF, INT32_MIN, -7, 1 << 20};
    Bytes b = seed;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        // An earlier cut can leave nothing, and the remainder by a size of 0 on the next line
        // would be undefined.
        if (b.empty()) b.push_back(0);
        std::size_t at = rng() % b.size();
        switch (rng() % 7) {
            case 0: b[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
            case 1: b[at] = interestingBytes[rng() % sizeof interestingBytes]; break;
            case 2: {
                int32_t v = interestingInts[rng() % (sizeof interestingInts / sizeof(int32_t))];
                // Writes the number with its low byte first and stops at the end of the data, so
                // near the end only part of it lands.
                for (int i = 0; i < 4 && at + i < b.size(); ++i)
                    b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
                break;
            }
            case 3:
                b.erase(b.begin() + static_cast<long>(at),
                        b.begin() + static_cast<long>(std::min(b.size(), at + 1 + rng() % 16)));
                break;
            case 4: {
                std::size_t len = std::min<std::size_t>(b.size() - at, 1 + rng() % 32);
                // The piece is copied out first, because a vector must not insert a range of its
                // own elements.
                Bytes piece(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + len));
                b.insert(b.begin() + static_cast<long>(rng() % b.size()), piece.begin(), piece.end());
                break;
            }
            case 5: b.insert(b.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
            // Cuts the data off at the chosen place; at 0 nothing remains.
            default: b.resize(at); break;
        }
    }
    return b;
}

TEST(ReaderFuzzSmoke, RandomAndMutatedInputsNeverBreakTheReaders) {
    const auto corpus = seeds();
    for (const Bytes& s : corpus) {
        // If no reader took a seed, the mutations would start from data already refused and test
        // little.
        ASSERT_TRUE(SaveFileFormat::ReadSaveData(s) || SaveFileFormat::ReadShopData(s) ||
                    SaveFileFormat::ReadCurrentMissions(s))
            << "every seed is a good file";
        feed(s);
    }

    std::mt19937 rng(20240611);
    const Bytes header(corpus[0].begin(), corpus[0].begin() + 17 + 69);  // stream header and library
    // Lengths run from 0 to 399, so empty input can occur too.
    for (int i = 0; i < 2000; ++i) {
        Bytes b(rng() % 400);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        // Every second input gets a real header in front, so that the random bytes are met as
        // records and not refused at the start.
        if (i % 2) b.insert(b.begin(), header.begin(), header.end());
        feed(b);
    }
    for (int i = 0; i < 4000; ++i) feed(mutate(corpus[rng() % corpus.size()], rng));
}

}  // namespace
