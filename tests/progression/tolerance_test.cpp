/*
 * Checks that the readers for saves, shop lists and missions accept records whose members differ
 * from the game's own, and that malformed text is mended on the way in. The save tests take a
 * record written by SaveFileFormat, break it into editable members, change that list and write it
 * out again with the low-level writer. The shop and mission streams are built record by record
 * instead. Missing members must leave a note for the caller and extra ones must not, while a value
 * that cannot be held must make the read fail. The last test follows mended text through Var and
 * the log.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "ProgressionTestUtil.h"
#include "game/progression/Nrbf.h"
#include "game/progression/SaveFileFormat.h"

using Nrbf::BinaryType;
using Nrbf::MemberInfo;
using Nrbf::PrimitiveType;
using Nrbf::Writer;
using progtest::Bytes;

namespace {

using Ships = std::vector<std::string>;

// One member of a save record as it will be written: its type and how its value is written.
struct Member {
    // The declared type and the bytes produced by the writer function must agree, since a
    // primitive value in a typed class record carries no type of its own and a mismatch would
    // shift what follows it.
    MemberInfo info;
    std::function<void(Writer&)> write;
};

MemberInfo prim(const std::string& name, PrimitiveType p) {
    MemberInfo m;
    m.name = name;
    m.type = BinaryType::Primitive;
    m.primitive = p;
    return m;
}

// The members of our own save file for `rec`, in our order, ready to be edited and written
// back the way a later build of the game might write them.
std::vector<Member> membersOf(const SaveData& rec) {
    // Starting from the real writer's output keeps these tests in line with SaveData: a member
    // added there turns up here without any edit.
    Bytes ours = SaveFileFormat::Write(rec);
    auto parsed = Nrbf::Parse(ours, [](std::string_view) { return true; });
    const Nrbf::Document& doc = *parsed.document;
    const Nrbf::Object& root = *doc.Find(doc.rootId);
    const Nrbf::ClassMeta& meta = doc.MetaOf(root);
    std::vector<Member> out;
    // String ids start at 100 to stay clear of the ids the tests use themselves: 1 for the root, 2
    // for the library, 50 and 60 for added objects. Ids have to be unique within a stream.
    int32_t nextId = 100;
    for (std::size_t i = 0; i < meta.members.size(); ++i) {
        // Copied, not referenced, because the lambdas below outlive the parsed document, which
        // ends with this function. The string case copies its text for the same reason.
        const Nrbf::Value v = root.values[i];
        Member m{meta.types[i], {}};
        if (v.kind == Nrbf::Value::Kind::Primitive) {
            // Only these widths are known here: one byte for Boolean, eight for Double and four
            // for the rest. A save member of another width would need its own entry, or the values
            // after it would be out of step.
            std::size_t size = v.primitive == PrimitiveType::Boolean ? 1 : v.primitive == PrimitiveType::Double ? 8 : 4;
            m.write = [v, size](Writer& w) {
                // Sends the lowest byte first, as the format is little-endian: an Int32 of 4321
                // (0x10E1) goes out as E1 10 00 00.
                for (std::size_t b = 0; b < size; ++b) w.Byte(static_cast<uint8_t>(v.bits >> (8 * b)));
            };
        } else if (v.isNull()) {
            m.write = [](Writer& w) { w.ObjectNull(); };
        } else {
            std::string text = doc.Resolve(v)->text;
            int32_t id = nextId++;
            m.write = [text, id](Writer& w) { w.ObjectString(id, text); };
        }
        out.push_back(std::move(m));
    }
    return out;
}

// Builds a whole stream around the members: header naming root id 1, library 2, the class record,
// the values, then the end marker. The optional callback runs after the root's last value, the
// place for objects that the root only refers to by id.
Bytes writeSave(const std::vector<Member>& members, const std::function<void(Writer&)>& after = {}) {
    Writer w;
    w.Header(1);
    w.Library(2, "Game, Version=3.0.0.0, Culture=neutral, PublicKeyToken=null");
    std::vector<MemberInfo> infos;
    // Names and types go out together before the first value, so the values must follow in this
    // same order.
    for (const auto& m : members) infos.push_back(m.info);
    w.ClassWithMembersAndTypes(1, "SaveData", infos, 2);
    for (const auto& m : members) m.write(w);
    if (after) after(w);
    w.MessageEnd();
    // A member of a local variable is not moved implicitly on return; without std::move the buffer
    // would be copied.
    return std::move(w.bytes);
}

// The pointer goes into the vector, so inserting or erasing members makes it stale. It is null for
// an unknown name, and the tests write through it directly, so they must pass a name that SaveData
// has.
Member* find(std::vector<Member>& ms, const std::string& name) {
    for (auto& m : ms)
        if (m.info.name == name) return &m;
    return nullptr;
}

// The values differ from those of a fresh record where a test depends on it: boostLevel is 7 here,
// so falling back to the fresh value is visible.
SaveData sample() {
    SaveData rec;
    rec.totalScore = 4321;
    rec.startingLevel = 12;
    rec.boostLevel = 7;
    rec.selectedShipName = "Racer";
    rec.tutorialCompleted = true;
    return rec;
}

// What a later version of the game may add or drop: the reader takes the rest as it is.
TEST(SaveFileTolerance, ExtraMembersAndClassesAreSkippedAndMissingMembersKeepFreshValues) {
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        std::function<void(SaveData&)> expect;  // changes from sample() that the load must show
        bool noted;
    };
    const Case cases[] = {
        {"an extra primitive member",
         [] {
             auto ms = membersOf(sample());
             // Placed in the middle rather than at the end, so the reader must step over exactly
             // eight bytes to find the members after it.
             ms.insert(ms.begin() + 3, {prim("bestLapTime", PrimitiveType::Double), [](Writer& w) { w.Double(61.5); }});
             return writeSave(ms);
         },
         [](SaveData&) {}, false},
        {"an extra member of a class the game does not know, written inline",
         [] {
             auto ms = membersOf(sample());
             MemberInfo stats;
             stats.name = "stats";
             stats.type = BinaryType::Class;
             stats.className = "BoatStats";
             stats.libraryId = 2;
             // The value is a complete class record in the member's place. Its one member is
             // declared Int32, so the 3 follows as four bare bytes. Library id 2 is the one
             // writeSave declares.
             ms.push_back({stats, [](Writer& w) {
                               w.ClassWithMembersAndTypes(50, "BoatStats", {prim("top", PrimitiveType::Int32)}, 2);
                               w.Int32(3);
                           }});
             return writeSave(ms);
         },
         [](SaveData&) {}, false},
        {"an extra object of an unknown class after the root",
         [] {
             auto ms = membersOf(sample());
             ms.push_back({[] {
                               MemberInfo m;
                               m.name = "history";
                               m.type = BinaryType::Object;
                               return m;
                           }(),
                           [](Writer& w) { w.MemberReference(60); }});
             // The member holds only a reference to id 60, which is defined later in the stream,
             // so the reader has to cope with a forward reference as well as an unknown class.
             return writeSave(ms, [](Writer& w) {
                 w.ClassWithMembers(60, "RaceHistory", {"races"}, 2);
                 // ClassWithMembers gives names without types, so the value has to be a record of
                 // its own, here a null.
                 w.ObjectNull();
             });
         },
         [](SaveData&) {}, false},
        {"boostLevel and tempSelectedShip missing",
         [] {
             auto ms = membersOf(sample());
             std::erase_if(
                 ms, [](const Member& m) { return m.info.name == "boostLevel" || m.info.name == "tempSelectedShip"; });
             return writeSave(ms);
         },
         [](SaveData& d) { d.boostLevel = SaveData().boostLevel; }, true},
    };
    for (const auto& c : cases) {
        std::string why;
        std::vector<std::string> notes;
        auto d = SaveFileFormat::ReadSaveData(c.make(), &why, &notes);
        ASSERT_TRUE(d) << c.what << ": " << why;
        SaveData want = sample();
        c.expect(want);
        EXPECT_EQ(*d, want) << c.what;
        // Two missing members share one note, and extra members give none.
        ASSERT_EQ(notes.size(), c.noted ? 1u : 0u) << c.what;
        if (c.noted) {
            EXPECT_NE(notes[0].find("boostLevel"), std::string::npos) << notes[0];
            EXPECT_NE(notes[0].find("tempSelectedShip"), std::string::npos) << notes[0];
        }
    }
}

// Another writer may store an int member in a wider or narrower integer type.
TEST(SaveFileTolerance, IntegersOfAnyWidthLoadWhenTheValueFits) {
    auto rawInt = [](PrimitiveType p, int64_t v) {
        return Member{prim("startingLevel", p), [p, v](Writer& w) {
                          std::size_t size = p == PrimitiveType::Byte || p == PrimitiveType::SByte     ? 1
                                             : p == PrimitiveType::Int16 || p == PrimitiveType::UInt16 ? 2
                                             : p == PrimitiveType::Int64 || p == PrimitiveType::UInt64 ? 8
                                                                                                       : 4;
                          // Converting to unsigned keeps the two's complement bits, and the loop
                          // then keeps the low bytes: -5 as SByte is FB, -30000 as Int16 is D0 8A,
                          // and -1 as UInt64 is eight FF bytes.
                          auto u = static_cast<uint64_t>(v);
                          for (std::size_t b = 0; b < size; ++b) w.Byte(static_cast<uint8_t>(u >> (8 * b)));
                      }};
    };
    struct Case {
        PrimitiveType type;
        int64_t stored;
        bool loads;
    };
    // The refused values would look plausible if the reader just kept the low 32 bits: 2^40 would
    // load as 0, INT_MIN - 1 as INT_MAX, and 2^64 - 1 as -1. The range has to be checked against
    // the stored type, signed or unsigned, before narrowing.
    const Case cases[] = {
        {PrimitiveType::Byte, 200, true},
        {PrimitiveType::SByte, -5, true},
        {PrimitiveType::Int16, -30000, true},
        {PrimitiveType::UInt16, 65000, true},
        {PrimitiveType::UInt32, INT_MAX, true},
        {PrimitiveType::Int64, INT_MIN, true},
        {PrimitiveType::UInt64, 77, true},
        {PrimitiveType::UInt32, int64_t{INT_MAX} + 1, false},
        {PrimitiveType::Int64, int64_t{1} << 40, false},
        {PrimitiveType::Int64, int64_t{INT_MIN} - 1, false},
        {PrimitiveType::UInt64, -1, false},  // 2^64 - 1
    };
    for (const auto& c : cases) {
        auto ms = membersOf(sample());
        *find(ms, "startingLevel") = rawInt(c.type, c.stored);
        std::string why;
        auto d = SaveFileFormat::ReadSaveData(writeSave(ms), &why);
        EXPECT_EQ(bool(d), c.loads) << static_cast<int>(c.type) << " " << c.stored << ": " << why;
        if (d) {
            EXPECT_EQ(d->startingLevel, c.stored);
            EXPECT_EQ(d->totalScore, 4321) << "the members after it are read in step";
        }
    }
    // Other kinds of type change stay refused: a text where a number belongs, a float for an int.
    auto ms = membersOf(sample());
    *find(ms, "gameCount") = {prim("gameCount", PrimitiveType::Single), [](Writer& w) { w.Single(3.0f); }};
    // A Single is four bytes, like an Int32, and 3.0 is a whole number, yet the read must fail:
    // the declared type decides, not the size or the value.
    EXPECT_FALSE(SaveFileFormat::ReadSaveData(writeSave(ms)));
}

TEST(ShopAndMissionTolerance, ExtraAndMissingMembersOfOurClasses) {
    // A shop record with a member more, and one with none at all (no list: the default boat).
    Writer w;
    w.Header(1);
    w.Library(2, "L");
    w.ClassWithMembers(1, "ShopData", {"boughtShips", "favourite"}, 2);
    // The list is only referred to here and follows after the root: object 3 is the list, and its
    // _items refers on to array 4. The extra member's "Racer" lies between them and must not end
    // up among the bought boats.
    w.MemberReference(3);
    w.ObjectString(9, "Racer");
    w.SystemClassWithMembers(3, SaveFileFormat::stringListName, {"_items", "_size", "_version"});
    w.MemberReference(4);
    w.PrimitiveTyped(int32_t{1});
    w.PrimitiveTyped(int32_t{1});
    w.ArraySingleString(4, 1);
    w.ObjectString(5, "SnowMobile2");
    w.MessageEnd();
    std::string why;
    auto shop = SaveFileFormat::ReadShopData(w.bytes, &why);
    ASSERT_TRUE(shop) << why;
    EXPECT_EQ(shop->boughtShips, Ships{"SnowMobile2"});

    Writer e;
    e.Header(1);
    e.Library(2, "L");
    e.ClassWithMembers(1, "ShopData", {}, 2);
    e.MessageEnd();
    std::vector<std::string> notes;
    shop = SaveFileFormat::ReadShopData(e.bytes, &why, &notes);
    ASSERT_TRUE(shop) << why;
    // The reader reports an absent list as an empty optional and leaves the choice of a default
    // boat to its caller.
    EXPECT_FALSE(shop->boughtShips);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("boughtShips"), std::string::npos);

    // Missions: one without its reward, one with a member more, the reward as an Int64.
    Writer m;
    m.Header(1);
    m.Library(2, "L");
    m.ClassWithMembers(1, "CurrentMissions", {"missions"}, 2);
    m.ArraySingleObject(3, 2);
    // The array elements stand inline. As the two missions have different member lists, the second
    // needs a full class record of its own instead of reusing the first one's.
    m.ClassWithMembers(4, "MissionSaveData", {"challenge", "challangeCompleteValue", "complete"}, 2);
    m.ClassWithMembers(-5, "ChallengeType", {"value__"}, 2);
    m.PrimitiveTyped(int32_t{7});
    m.PrimitiveTyped(12.0);
    m.PrimitiveTyped(true);
    m.ClassWithMembers(6, "MissionSaveData", {"challenge", "challangeCompleteValue", "complete", "reward", "tier"}, 2);
    // Reuses the member names given with object -5, so only the new value follows. The enum is
    // stored as an object with one integer: 7 is read as Jumps and 2 as CoinsTotal.
    m.ClassWithId(-7, -5);
    m.PrimitiveTyped(int32_t{2});
    m.PrimitiveTyped(550.0);
    m.PrimitiveTyped(false);
    m.Byte(8), m.Byte(static_cast<uint8_t>(PrimitiveType::Int64)), m.Int64(250);
    m.PrimitiveTyped(int32_t{3});
    m.MessageEnd();
    notes.clear();
    auto missions = SaveFileFormat::ReadCurrentMissions(m.bytes, &why, &notes);
    ASSERT_TRUE(missions) << why;
    ASSERT_EQ(missions->missions.size(), 2u);
    // The absent reward becomes 0; the note checked below is what tells it from a stored 0.
    EXPECT_EQ(missions->missions[0], MissionSaveData(ChallengeType::Jumps, 12, true, 0));
    EXPECT_EQ(missions->missions[1], MissionSaveData(ChallengeType::CoinsTotal, 550, false, 250));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("reward"), std::string::npos);
}

// Texts that are not UTF-8 are mended on reading, so they can never be written back.
TEST(Utf8, IllFormedSequencesBecomeReplacementCharacters) {
    // The UTF-8 bytes of U+FFFD. A cut-off but so far valid sequence becomes one of these, while
    // bytes that could not begin or continue a sequence are replaced one by one: after ED the next
    // byte may be at most 9F, so ED A0 80 gives three.
    const std::string R = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"SnowMobile2", "SnowMobile2"},
        {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\xA4", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\xA4"},
        {"a\xFF"
         "b",
         "a" + R + "b"},
        {"end\xE2\x82", "end" + R},           // cut short: one replacement
        {"\xC0\xAF", R + R},                  // overlong form
        {"\xED\xA0\x80", R + R + R},          // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
        {"\x80\x80x", R + R + "x"},           // continuation bytes alone
        {std::string("nul\0ok", 6), std::string("nul\0ok", 6)},
    };
    for (const auto& [in, want] : cases) {
        // Starts as true so that well-formed input proves the function clears the flag and does
        // not merely leave it alone.
        bool replaced = true;
        EXPECT_EQ(Nrbf::ToValidUtf8(in, &replaced), want) << in;
        EXPECT_EQ(replaced, in != want) << in;
    }
}

class MendedSave : public progtest::FreshGame {};

TEST_F(MendedSave, ABoatNameThatIsNotUtf8IsMendedLoggedAndNeverWrittenBack) {
    SaveData rec = sample();
    rec.selectedShipName = std::string(
        "Rac\xFF\xFE"
        "er");
    // Write stores the two bad bytes unchanged, which is what lets the load below find and report
    // them.
    progtest::writeFile(dir.file("saveData.bin"), SaveFileFormat::Write(rec));
    Var::LoadData();
    EXPECT_EQ(Var::selectedShipName,
              "Rac\xEF\xBF\xBD\xEF\xBF\xBD"
              "er");
    EXPECT_EQ(Var::totalScore, 4321) << "the rest of the save is kept";
    ASSERT_EQ(eng::Log::Captured().size(), 1u);
    EXPECT_NE(eng::Log::Captured()[0].text.find("selectedShipName"), std::string::npos);
    ASSERT_TRUE(Var::SaveData());
    auto back = SaveFileFormat::ReadSaveData(progtest::readFile(dir.file("saveData.bin")));
    ASSERT_TRUE(back);
    EXPECT_EQ(Nrbf::ToValidUtf8(*back->selectedShipName), *back->selectedShipName);
}

}  // namespace
