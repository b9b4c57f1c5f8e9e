/*
 * Checks the binary save, shop and missions files from several sides, so that a mistake shared by
 * the writer and the reader still shows. Records are written and compared with golden files, read
 * back with SaveFileFormat, and taken apart by a separate hand decoder in testsupport. Other tests
 * build streams record by record with Nrbf::Writer: shapes that another writer could produce and
 * that must load, and damaged ones that must give no record. Such streams have no structure beyond
 * the order of the calls, since a nested object takes the place of the value it fills. The golden
 * files must be present for the tests that read them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ProgressionTestUtil.h"
#include "game/progression/Nrbf.h"
#include "game/progression/SaveFileFormat.h"
#include "support/NrbfByHand.h"

using Nrbf::BinaryType;
using Nrbf::MemberInfo;
using Nrbf::PrimitiveType;
using Nrbf::Writer;
using progtest::Bytes;

namespace {

using Ships = std::vector<std::string>;
// Passed as the class name when a list record is built by hand and compared with the name the hand
// decoder reports, so both sides follow the constant in SaveFileFormat.
const std::string kList(SaveFileFormat::stringListName);
// Another build names its library differently; the classes are what count.
const char* kOtherLibrary = "Game, Version=2.3.0.0, Culture=neutral, PublicKeyToken=null";

// Describes a member whose value follows as raw bytes with no record around it, because the class
// record already gives its primitive type. The name is left empty when this describes the elements
// of an array.
MemberInfo prim(const char* name, PrimitiveType p) {
    MemberInfo m;
    m.name = name;
    m.type = BinaryType::Primitive;
    m.primitive = p;
    return m;
}
// Describes a member whose value is a record of its own. Strings, objects and string arrays need
// no more than the type, a system class also needs its name, and a class of the game needs its
// name and the id of its library; 0 stands for no library.
MemberInfo typed(const char* name, BinaryType t, std::string cls = {}, int32_t lib = 0) {
    MemberInfo m;
    m.name = name;
    m.type = t;
    m.className = std::move(cls);
    m.libraryId = lib;
    return m;
}

// Reads the file anew on each call, so a test can patch the bytes it gets without touching what
// other tests compare against.
Bytes golden() { return progtest::readFile(progtest::goldenPath("fresh_save.bin")); }

// Ties the two directions to one fixed file: a default record must produce these bytes, and these
// bytes must give back a default record. A round trip alone would pass if writer and reader agreed
// on the same wrong layout.
TEST(SaveFileBytes, FreshSaveMatchesTheCheckedGoldenFile) {
    Bytes want = golden();
    // The size is asserted first, so a missing or replaced file stops the test here with a clear
    // message. The offset patched in WrongTypesInTheSaveAndMissionRecords also depends on this
    // exact layout.
    ASSERT_EQ(want.size(), 1397u) << "golden file missing or changed";
    EXPECT_EQ(SaveFileFormat::Write(SaveData()), want);
    auto back = SaveFileFormat::ReadSaveData(want);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, SaveData());
}

// A save where every member holds a value no other member holds (the four flags can only take
// two values: they alternate), so a value written under the wrong name shows.
SaveData distinctSave() {
    // The integers run from 101 to 149 and the fractions are sums of powers of two, such as
    // 4.0625, so they are exact in binary and their decimal text can be compared as it stands. A
    // new member needs a value here, a row in the table of EveryMemberIsWrittenUnderItsOwnName and
    // a new distinct_save.bin.
    SaveData d;
    d.adsEnabled = false;
    d.selectedShipName = "JetSki";
    d.tempSelectedShip = "RubberDuck";
    d.recievedUpdate2 = true;
    d.timesUpgradedInLevel = 101;
    d.bestEndOfRunScore = 1.5;
    d.currentTokens = 102;
    d.bestFlipsInRun = 103;
    d.bestFlipsInJump = 104;
    d.perfectLandingStreak = 105;
    d.missionsSeen = 106;
    d.gameCount = 107;
    d.startingLevel = 108;
    d.totalScore = 2.25;
    d.speedLevel = 109;
    d.boostLevel = 110;
    d.earningLevel = 111;
    d.bestDistance = 3.125;
    d.bestTravelDistance = 4.0625;
    d.totalDistance = 5.5;
    d.tutorialCompleted = false;
    d.firstRunEver = true;
    d.lastDay = 112;
    d.daysInARow = 113;
    d.currentYear = 114;
    d.interstitialCount = 115;
    d.controlSensitivity = 6.75f;
    d.missionDate = 116;
    d.crownRecievedTimes = 117;
    d.flipCount = 118;
    d.timesWon = 119;
    d.timesFinished = 120;
    d.timesCrashed = 121;
    d.coinsEarned = 122;
    d.coinsCollectedOnTrack = 123;
    d.coinsFromFlips = 124;
    d.doubleFlips = 125;
    d.tripleFlips = 126;
    d.jumps = 127;
    d.waveJumps = 128;
    d.rampJumps = 129;
    d.overtakes = 130;
    d.timesBumpedOppenent = 131;
    d.luckyFindCount = 132;
    d.sinkInARow = 133;
    d.luckyFindCountTotal = 134;
    d.crownRecievedTotal = 135;
    d.totalFlips = 136;
    d.timesWonTotal = 137;
    d.timesFinishedTotal = 138;
    d.timesCrashedTotal = 139;
    d.coinsEarnedTotal = 140;
    d.coinsCollectedOnTrackTotal = 141;
    d.coinsFromFlipsTotal = 142;
    d.doubleFlipsTotal = 143;
    d.tripleFlipsTotal = 144;
    d.jumpsTotal = 145;
    d.waveJumpsTotal = 146;
    d.rampJumpsTotal = 147;
    d.overtakesTotal = 148;
    d.timesBumpedOppenentTotal = 149;
    return d;
}

// The save file read by the independent hand decoder: one SaveData object whose members are
// primitives or strings written in place, keeping every rule. Each member comes out as
// "kind:value". Empty when anything is off.
std::map<std::string, std::string> decodeSaveByHand(const Bytes& b) {
    auto stream = testsupport::nrbf::Decode(b);
    // The order of the tests matters: the stream must exist before its fields are read, and there
    // must be exactly one library before the first one is looked at.
    if (!stream || !stream->broken.empty() || stream->libraries.size() != 1 ||
        stream->libraries.begin()->second != SaveFileFormat::libraryName)
        return {};
    const testsupport::nrbf::Record* root = stream->root();
    if (!root || root->className != "SaveData") return {};
    std::map<std::string, std::string> out;
    for (size_t k = 0; k < root->memberNames.size(); ++k) {
        // rfind with position 0 asks whether the text starts with the prefix. A member that points
        // to another object or holds one is not written in place, so the whole result is dropped.
        // A ship name cannot be mistaken for a reference, since texts carry the prefix "s:".
        if (root->values[k].rfind("ref:", 0) == 0 || root->values[k].rfind("obj:", 0) == 0) return {};
        out[root->memberNames[k]] = root->values[k];
    }
    // Two members of the same name fall on one key and leave the map shorter than the list of
    // names, so a repeated name is caught here.
    if (out.size() != root->memberNames.size()) return {};
    return out;
}

// The expected table is set out by hand and does not come from distinctSave, so a value attached
// to the wrong member in either place makes the comparison fail.
TEST(SaveFileBytes, EveryMemberIsWrittenUnderItsOwnName) {
    const Bytes want = progtest::readFile(progtest::goldenPath("distinct_save.bin"));
    ASSERT_FALSE(want.empty()) << "golden file missing";
    // What the file holds, read with the hand decoder above and set out here by hand.
    const std::map<std::string, std::string> members = {
        {"adsEnabled", "b:0"},
        {"selectedShipName", "s:JetSki"},
        {"tempSelectedShip", "s:RubberDuck"},
        {"recievedUpdate2", "b:1"},
        {"timesUpgradedInLevel", "i:101"},
        {"bestEndOfRunScore", "d:1.5"},
        {"currentTokens", "i:102"},
        {"bestFlipsInRun", "i:103"},
        {"bestFlipsInJump", "i:104"},
        {"perfectLandingStreak", "i:105"},
        {"missionsSeen", "i:106"},
        {"gameCount", "i:107"},
        {"startingLevel", "i:108"},
        {"totalScore", "d:2.25"},
        {"speedLevel", "i:109"},
        {"boostLevel", "i:110"},
        {"earningLevel", "i:111"},
        {"bestDistance", "d:3.125"},
        {"bestTravelDistance", "d:4.0625"},
        {"totalDistance", "d:5.5"},
        {"tutorialCompleted", "b:0"},
        {"firstRunEver", "b:1"},
        {"lastDay", "i:112"},
        {"daysInARow", "i:113"},
        {"currentYear", "i:114"},
        {"interstitialCount", "i:115"},
        {"controlSensitivity", "f:6.75"},
        {"missionDate", "i:116"},
        {"crownRecievedTimes", "i:117"},
        {"flipCount", "i:118"},
        {"timesWon", "i:119"},
        {"timesFinished", "i:120"},
        {"timesCrashed", "i:121"},
        {"coinsEarned", "i:122"},
        {"coinsCollectedOnTrack", "i:123"},
        {"coinsFromFlips", "i:124"},
        {"doubleFlips", "i:125"},
        {"tripleFlips", "i:126"},
        {"jumps", "i:127"},
        {"waveJumps", "i:128"},
        {"rampJumps", "i:129"},
        {"overtakes", "i:130"},
        {"timesBumpedOppenent", "i:131"},
        {"luckyFindCount", "i:132"},
        {"sinkInARow", "i:133"},
        {"luckyFindCountTotal", "i:134"},
        {"crownRecievedTotal", "i:135"},
        {"totalFlips", "i:136"},
        {"timesWonTotal", "i:137"},
        {"timesFinishedTotal", "i:138"},
        {"timesCrashedTotal", "i:139"},
        {"coinsEarnedTotal", "i:140"},
        {"coinsCollectedOnTrackTotal", "i:141"},
        {"coinsFromFlipsTotal", "i:142"},
        {"doubleFlipsTotal", "i:143"},
        {"tripleFlipsTotal", "i:144"},
        {"jumpsTotal", "i:145"},
        {"waveJumpsTotal", "i:146"},
        {"rampJumpsTotal", "i:147"},
        {"overtakesTotal", "i:148"},
        {"timesBumpedOppenentTotal", "i:149"},
    };
    // The golden file is checked against the table before the writer is, which tells a wrong file
    // from a wrong writer. A decoder that gave up returns an empty map, and that cannot equal this
    // table.
    EXPECT_EQ(decodeSaveByHand(want), members);
    const Bytes written = SaveFileFormat::Write(distinctSave());
    EXPECT_EQ(decodeSaveByHand(written), members) << "the writer";
    // The map has lost the order of the members and the record ids, so equal maps do not prove
    // equal files. This comparison covers what the map leaves out.
    EXPECT_TRUE(written == want) << "the writer, byte for byte";
    auto back = SaveFileFormat::ReadSaveData(want);
    ASSERT_TRUE(back) << "the reader";
    EXPECT_EQ(*back, distinctSave());
}

TEST(SaveFileBytes, EveryMemberRoundTrips) {
    SaveData d;
    d.adsEnabled = false;
    // These letters take more than one byte in UTF-8, while the length in front of a text counts
    // bytes. A length counted in characters would cut the name short.
    d.selectedShipName = "Ünïcode boat";
    d.tempSelectedShip = "";
    d.recievedUpdate2 = false;
    d.bestEndOfRunScore = 1e300;
    d.totalScore = -0.5;
    // 0.1f has no exact binary form, so the record compares equal only if the same
    // single-precision bits come back; going through rounded decimal text could change them.
    d.controlSensitivity = 0.1f;
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so a
    // plain -2147483648 would be the negation of a wider type.
    d.timesBumpedOppenentTotal = -2147483647 - 1;
    d.bestFlipsInJump = 2147483647;
    d.tutorialCompleted = true;
    d.missionDate = 366;
    auto back = SaveFileFormat::ReadSaveData(SaveFileFormat::Write(d));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, d);
}

TEST(ShopFileBytes, ListsOfEverySizeRoundTrip) {
    // Capacities 0, 4, 4, 8, 512 and 1024 give no null slot, one, a short run and a long run.
    for (int n : {0, 1, 3, 4, 5, 300, 513}) {
        ShopData d;
        // Creates an empty list, which differs from having no list. With n = 0 the file must bring
        // back a list without names, whereas the default ShopData after the loop must come back
        // with no list.
        d.boughtShips.emplace();
        // With capacities that double from 4, one name leaves 3 null slots, 300 names leave 212 of
        // 512, and 513 names leave 511 of 1024. A one-byte run count reaches 255, so 511 needs the
        // record with the four-byte count.
        for (int i = 0; i < n; ++i) d.boughtShips->push_back("boat" + std::to_string(i));
        auto back = SaveFileFormat::ReadShopData(SaveFileFormat::Write(d));
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(*back, d) << n;
    }
    // A default ShopData has no list at all. The file must still load, and the member must stay
    // unset instead of turning into an empty list.
    auto none = SaveFileFormat::ReadShopData(SaveFileFormat::Write(ShopData{}));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->boughtShips);
}

TEST(MissionFileBytes, MissionsRoundTrip) {
    for (int n : {0, 1, 3, 7}) {
        // Each mission gets its own values, so swapped or repeated missions show: i = 5 gives kind
        // 15, target 52.5, complete and reward 500. The last one of the longest run, i = 6, has
        // kind 18.
        CurrentMissions d;
        for (int i = 0; i < n; ++i)
            d.missions.emplace_back(static_cast<ChallengeType>(i * 3), 10.5 * i, i % 2 == 1, 100 * i);
        auto back = SaveFileFormat::ReadCurrentMissions(SaveFileFormat::Write(d));
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(*back, d) << n;
    }
}

// The missions file and the shop list as the independent decoder reads them: every member under
// its name, each object where the reference serializer puts it.
TEST(MissionFileBytes, ThreeMissionsAndTheShopListReadByHand) {
    using testsupport::nrbf::Record;
    CurrentMissions day({{ChallengeType::TotalFlips, 10, true, 50},
                         {ChallengeType::CoinsOnTrack, 400.5, false, 130},
                         {ChallengeType::Wins, 3, false, 300}});
    auto missions = testsupport::nrbf::Decode(SaveFileFormat::Write(day));
    ASSERT_TRUE(missions);
    EXPECT_EQ(missions->broken, std::vector<std::string>{});
    // The library takes id 2, right after the root's 1, which is why the hand-built streams
    // further down use 2 for it as well.
    EXPECT_EQ(missions->libraries, (std::map<int32_t, std::string>{{2, std::string(SaveFileFormat::libraryName)}}));
    const Record* root = missions->root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->className, "CurrentMissions");
    EXPECT_EQ(root->memberNames, std::vector<std::string>{"missions"});
    const Record* list = missions->Follow((*root)["missions"]);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->className, "MissionSaveData[]");
    // The slots hold references, not the missions themselves, so the array ends before the first
    // mission is written. Ids 4 to 6 must follow the order of the missions in the list.
    EXPECT_EQ(list->values, (std::vector<std::string>{"ref:4", "ref:5", "ref:6"}));
    // Kind (an enumeration in place, ids counting down from -7), target, paid, reward.
    const std::vector<std::vector<std::string>> want = {
        {"i:1", "d:10", "b:1", "i:50"}, {"i:3", "d:400.5", "b:0", "i:130"}, {"i:0", "d:3", "b:0", "i:300"}};
    for (size_t k = 0; k < 3; ++k) {
        const Record* m = missions->Follow(list->values[k]);
        ASSERT_TRUE(m) << k;
        EXPECT_EQ(m->className, "MissionSaveData") << k;
        EXPECT_EQ(m->memberNames,
                  (std::vector<std::string>{"challenge", "challangeCompleteValue", "complete", "reward"}));
        // The ids of the kinds carry on in magnitude from the missions' 4 to 6, but are negative
        // because an enumeration is a value type written in place. So k = 0 gives -7 and k = 2
        // gives -9.
        EXPECT_EQ(m->values[0], "obj:" + std::to_string(-7 - static_cast<int>(k))) << k;
        const Record* kind = missions->Follow((*m)["challenge"]);
        ASSERT_TRUE(kind) << k;
        EXPECT_EQ(kind->className, "ChallengeType");
        EXPECT_EQ(kind->memberNames, std::vector<std::string>{"value__"});
        EXPECT_EQ((std::vector<std::string>{(*kind)["value__"], (*m)["challangeCompleteValue"], (*m)["complete"],
                                            (*m)["reward"]}),
                  want[k])
            << k;
    }

    ShopData owned;
    owned.boughtShips = Ships{"SnowMobile2", "SpeedBoat", "JetSki"};
    auto shop = testsupport::nrbf::Decode(SaveFileFormat::Write(owned));
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->broken, std::vector<std::string>{});
    ASSERT_TRUE(shop->root());
    EXPECT_EQ(shop->root()->className, "ShopData");
    const Record* ships = shop->Follow((*shop->root())["boughtShips"]);
    ASSERT_TRUE(ships);
    EXPECT_EQ(ships->className, kList);
    EXPECT_EQ(ships->libraryId, 0) << "a system class names no library";
    EXPECT_EQ((*ships)["_size"], "i:3");
    const Record* items = shop->Follow((*ships)["_items"]);
    ASSERT_TRUE(items);
    // The array is as long as the list's capacity, not its count: three names sit in four slots
    // and the last is null. _size says how many slots belong to the list.
    EXPECT_EQ(items->values, (std::vector<std::string>{"s:SnowMobile2", "s:SpeedBoat", "s:JetSki", "null"}));
}

// The hand decoder tells a stream that breaks a rule, so its silence above means something.
TEST(MissionFileBytes, TheHandDecoderNamesEveryBrokenRule) {
    const MemberInfo list = typed("missions", BinaryType::Class, "MissionSaveData[]", 2);
    MemberInfo element = typed("", BinaryType::Class, "MissionSaveData", 2);
    const MemberInfo kind = typed("challenge", BinaryType::Class, "ChallengeType", 2);
    // One mission with these ids (root, array, mission, kind), the library and the array first or
    // not, and the array's slot naming `slot`.
    auto file = [&](int32_t root, int32_t array, int32_t mission, int32_t kindId, bool libraryFirst, bool arrayFirst,
                    int32_t slot) {
        // The parameters are chosen so that one changed argument breaks a rule while the calls
        // stay the same. The header and the root class both take `root`, so the header still
        // points at an existing object even when that id is not 1.
        Writer w;
        w.Header(root);
        if (libraryFirst) w.Library(2, SaveFileFormat::libraryName);
        auto writeArray = [&] {
            w.BinaryArray(array, Nrbf::BinaryArrayType::Single, 1, element);
            w.MemberReference(slot);
        };
        // The array goes either ahead of the root that refers to it or after it; the records are
        // the same, so the two streams differ in order alone.
        if (arrayFirst) writeArray();
        w.ClassWithMembersAndTypes(root, "CurrentMissions", {list}, 2);
        w.MemberReference(array);
        if (!arrayFirst) writeArray();
        w.ClassWithMembersAndTypes(mission, "MissionSaveData", {kind, prim("reward", PrimitiveType::Int32)}, 2);
        // The kind is the mission's first member and is written inside it. The 1 that follows
        // therefore belongs to value__, and once the kind is full the 50 goes to the mission's
        // reward. Swapping the two calls would swap the values.
        w.ClassWithMembersAndTypes(kindId, "ChallengeType", {prim("value__", PrimitiveType::Int32)}, 2);
        w.Int32(1);
        w.Int32(50);
        if (!libraryFirst) w.Library(2, SaveFileFormat::libraryName);
        // The move has to be spelled out because bytes is a member of a local object; returning it
        // plainly would copy the vector.
        w.MessageEnd();
        return std::move(w.bytes);
    };
    struct Case {
        const char* what;
        Bytes bytes;
        std::string broken;  // "" when the stream keeps every rule
    };
    // Arguments are root, array, mission and kind ids, library first, array first, and the slot's
    // target. In the last case kind id 3 repeats the array's id and is positive too, so that
    // stream breaks two rules at once.
    const Case cases[] = {
        {"as the serializer writes it", file(1, 3, 4, -5, true, false, 4), ""},
        {"root other than 1", file(2, 3, 4, -5, true, false, 4), "the root is object 2, not 1"},
        {"class before its library", file(1, 3, 4, -5, false, false, 4), "CurrentMissions comes before its library"},
        {"array before its holder", file(1, 3, 4, -5, true, true, 4),
         "object 3 comes before the object that refers to it"},
        {"reference to nothing", file(1, 3, 4, -5, true, false, 9), "a reference to object 9, which is not there"},
        {"value type with a positive id", file(1, 3, 4, 5, true, false, 4),
         "object 5 is written in place with a positive id"},
        {"an id twice", file(1, 3, 4, 3, true, false, 4), "object id 3 used twice"},
    };
    for (const Case& c : cases) {
        auto s = testsupport::nrbf::Decode(c.bytes);
        ASSERT_TRUE(s) << c.what;
        if (c.broken.empty()) EXPECT_EQ(s->broken, std::vector<std::string>{}) << c.what;
        else EXPECT_NE(std::find(s->broken.begin(), s->broken.end(), c.broken), s->broken.end()) << c.what;
    }
    // The rule-breaking streams above still decode and list what is wrong, whereas a cut stream
    // must give nothing at all. The cuts run from an empty input to the file without its last
    // byte, the message end.
    const Bytes good = file(1, 3, 4, -5, true, false, 4);
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(testsupport::nrbf::Decode(Bytes(good.begin(), good.begin() + static_cast<long>(cut)))) << cut;
}

// --------------------------------------------------------------- other shapes of the same records

// A shop file as another writer may produce it: no member types (every value a typed record),
// a forward reference to a string written after the array, a library record placed in front of
// the list, and both long and short null runs.
Bytes shopWithoutTypes() {
    // The ids are out of step with the game's own writer on purpose of the test: library 7 instead
    // of 2, and string 6 after string 9. A reader that counted on fixed ids or on rising order
    // would fail here.
    Writer w;
    w.Header(1);
    w.Library(7, kOtherLibrary);
    w.ClassWithMembers(1, "ShopData", {"boughtShips"}, 7);
    w.MemberReference(3);
    w.Library(8, "mscorlib");
    // The list is object 3, which the root has already referred to, so it stands as a record at
    // the top level. Its three values follow in the order of the names: a reference to array 4,
    // _size 3 and _version 41.
    w.SystemClassWithMembers(3, kList, {"_items", "_size", "_version"});
    w.MemberReference(4);
    w.PrimitiveTyped(int32_t{3});
    w.PrimitiveTyped(int32_t{41});
    // The records up to string 6 must fill exactly 600 slots: a string, a reference and a null
    // make 3, the runs add 300 and 200, string 9 adds one and the last 96 nulls complete it. One
    // slot fewer and string 6 would become an array item.
    w.ArraySingleString(4, 600);
    w.ObjectString(5, "SnowMobile2");
    // Names string 6 before it exists, so the reference can be resolved only after the whole
    // stream has been read.
    w.MemberReference(6);
    w.ObjectNull();  // a null name is dropped
    w.ObjectNullMultiple(300);
    w.ObjectNullMultiple256(200);
    w.ObjectString(9, "spare capacity is ignored");
    w.Nulls(96);
    w.ObjectString(6, "Racer");
    w.MessageEnd();
    return std::move(w.bytes);
}

TEST(OtherBuilds, ShopFileWithoutMemberTypesLoads) {
    std::string why;
    auto d = SaveFileFormat::ReadShopData(shopWithoutTypes(), &why);
    ASSERT_TRUE(d) << why;
    // _size is 3, so the slots that count are the string, the reference and the null. Dropping the
    // null leaves two names, and string 9 lies beyond the size.
    EXPECT_EQ(d->boughtShips, (Ships{"SnowMobile2", "Racer"}));
}

TEST(OtherBuilds, ListItemsAsObjectOrBinaryArrays) {
    // Form 0 is a general array of strings, form 1 a general array of objects of the kind that can
    // carry an offset, and form 2 the short record for an object array. They must give the same
    // list.
    for (int form = 0; form < 3; ++form) {
        Writer w;
        w.Header(1);
        w.Library(2, kOtherLibrary);
        // The declared type is a system class, but the value may be the object itself or a
        // reference to it. Here the list record comes next and is the value.
        w.ClassWithMembersAndTypes(1, "ShopData", {typed("boughtShips", BinaryType::SystemClass, kList)}, 2);
        // The list written inline, its items array inline too.
        w.SystemClassWithMembersAndTypes(3, kList,
                                         {typed("_items", BinaryType::StringArray), prim("_size", PrimitiveType::Int32),
                                          prim("_version", PrimitiveType::Int32)});
        MemberInfo element = typed("", form == 0 ? BinaryType::String : BinaryType::Object);
        if (form < 2)
            w.BinaryArray(4, form == 0 ? Nrbf::BinaryArrayType::Single : Nrbf::BinaryArrayType::SingleOffset, 2,
                          element);
        else w.ArraySingleObject(4, 2);
        w.ObjectString(5, "A");
        w.MemberReference(5);  // the same string twice
        // The two array items are complete, so writing returns to the list: the first 2 is its
        // _size and the second its _version. Both are raw because the list record declares them as
        // Int32.
        w.Int32(2);
        w.Int32(2);
        w.MessageEnd();
        std::string why;
        auto d = SaveFileFormat::ReadShopData(w.bytes, &why);
        ASSERT_TRUE(d) << form << ": " << why;
        EXPECT_EQ(d->boughtShips, (Ships{"A", "A"})) << form;
    }
}

// The save record with no member types: every primitive a typed record, texts as references
// to strings that follow the object.
TEST(OtherBuilds, SaveFileWithoutMemberTypesLoads) {
    // The whole record is compared at the end, so the members left at their defaults must be found
    // and read as well, not just the ones set here.
    SaveData want;
    want.totalScore = 4321.5;
    want.boostLevel = 8;
    want.controlSensitivity = 1234.5f;
    want.tutorialCompleted = true;
    want.selectedShipName = "Racer";
    want.tempSelectedShip = "Yacht";
    for (bool reversed : {false, true}) {
        Bytes bytes = progtest::otherBuildSave(want, reversed);
        std::string why;
        auto d = SaveFileFormat::ReadSaveData(bytes, &why);
        ASSERT_TRUE(d) << why;
        EXPECT_EQ(*d, want) << "members found by name, in any order";
    }
}

TEST(OtherBuilds, MissionsWithInlineRecordsAndForwardReferences) {
    Writer w;
    w.Header(1);
    w.Library(2, kOtherLibrary);
    w.ClassWithMembers(1, "CurrentMissions", {"missions"}, 2);
    w.MemberReference(3);
    w.ArraySingleObject(3, 3);
    // Slot 0: inline, no member types, its enumeration inline with a negative id.
    w.ClassWithMembers(4, "MissionSaveData", {"challenge", "challangeCompleteValue", "complete", "reward"}, 2);
    // The kind opens inside the mission as its first value, so the 8 goes to value__. The next
    // three values then fill the mission's target, complete and reward.
    w.ClassWithMembers(-10, "ChallengeType", {"value__"}, 2);
    w.PrimitiveTyped(int32_t{8});
    w.PrimitiveTyped(25.0);
    w.PrimitiveTyped(false);
    w.PrimitiveTyped(int32_t{75});
    // Slot 1: the same class again, inline, by its metadata id.
    w.ClassWithId(5, 4);
    // The new enumeration takes id -11 and borrows the layout of -10. Its value 19 is used twice,
    // since slot 2 refers back to this object.
    w.ClassWithId(-11, -10);
    w.PrimitiveTyped(int32_t{19});
    w.PrimitiveTyped(2.0);
    w.PrimitiveTyped(true);
    w.PrimitiveTyped(int32_t{150});
    // Slot 2: a reference to a mission written after the array, with member types this time
    // and its enumeration as a reference to an earlier value.
    w.MemberReference(6);
    w.ClassWithMembersAndTypes(6, "MissionSaveData",
                               {typed("challenge", BinaryType::Class, "ChallengeType", 2),
                                prim("challangeCompleteValue", PrimitiveType::Double),
                                prim("complete", PrimitiveType::Boolean), prim("reward", PrimitiveType::Int32)},
                               2);
    // Refers to the kind inside slot 1, so both missions share the value 19. The values after it
    // are raw, because this record declares their types.
    w.MemberReference(-11);
    w.Double(500);
    w.Boolean(false);
    w.Int32(300);
    w.MessageEnd();

    std::string why;
    auto d = SaveFileFormat::ReadCurrentMissions(w.bytes, &why);
    ASSERT_TRUE(d) << why;
    // 8 is WaveJumps and 19 is ReachFinishXTimes. The order is that of the array's slots, although
    // the third mission stands outside the array.
    std::vector<MissionSaveData> want = {{ChallengeType::WaveJumps, 25, false, 75},
                                         {ChallengeType::ReachFinishXTimes, 2, true, 150},
                                         {ChallengeType::ReachFinishXTimes, 500, false, 300}};
    EXPECT_EQ(d->missions, want);
}

TEST(RecordKinds, EveryKindTheParserKnowsIsRead) {
    // One stream with each record kind at least once; unreferenced extra objects are allowed.
    Writer w;
    w.Header(1);        // 0
    w.Library(2, "L");  // 12
    // The next five values fill A in turn: the string "text", the typed 2.5, a raw -9, a reference
    // to object 4 and a null. The integer alone has no record of its own, since its type is
    // declared here.
    w.ClassWithMembersAndTypes(
        1, "A",
        {typed("s", BinaryType::String), typed("o", BinaryType::Object), prim("i", PrimitiveType::Int32),
         typed("r", BinaryType::Object), typed("n", BinaryType::Object)},
        2);                     // 5
    w.ObjectString(3, "text");  // 6
    w.PrimitiveTyped(2.5);      // 8
    w.Int32(-9);
    w.MemberReference(4);                  // 9
    w.ObjectNull();                        // 10
    // This class is also called A but has a single member, x, and string array 5 becomes its
    // value. The array's four slots are "a", a run of two nulls and one more null.
    w.ClassWithMembers(4, "A", {"x"}, 2);  // 3
    w.ArraySingleString(5, 4);             // 17
    w.ObjectString(6, "a");
    w.ObjectNullMultiple256(2);  // 13
    w.ObjectNull();
    // Reuses the layout of object 1, not that of object 4, so five values follow: null, null, the
    // raw 1, array 8 as r and a null as n. Leaving one out would make the next record part of this
    // object.
    w.ClassWithId(7, 1);  // 1
    w.ObjectNull();
    w.ObjectNull();
    w.Int32(1);
    w.ArraySinglePrimitive(8, 2, PrimitiveType::Int16);  // 15
    // Two Int16 elements, low byte first: 1 and 2. Primitive elements are raw, so four bytes
    // complete the array.
    w.Byte(1), w.Byte(0), w.Byte(2), w.Byte(0);
    w.ObjectNull();
    w.SystemClassWithMembers(9, "S", {});                                            // 2
    w.SystemClassWithMembersAndTypes(10, "T", {prim("b", PrimitiveType::Boolean)});  // 4
    w.Boolean(true);
    w.ArraySingleObject(11, 3);                                                            // 16
    w.ObjectNullMultiple(3);                                                               // 14
    w.BinaryArray(12, Nrbf::BinaryArrayType::Single, 2, prim("", PrimitiveType::Double));  // 7
    w.Double(1), w.Double(2);
    w.MessageEnd();  // 11
    // The callback agrees to whatever it is given, so invented names such as "A" and "T" are
    // accepted. This test is about record kinds, not about which classes a save file may hold.
    auto r = Nrbf::Parse(w.bytes, [](std::string_view) { return true; });
    ASSERT_TRUE(r.document) << r.error;
    const auto& d = *r.document;
    const Nrbf::Object* a = d.Find(1);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->values.size(), 5u);
    EXPECT_EQ(d.Resolve(a->values[0])->text, "text");
    EXPECT_EQ(a->values[1].AsDouble(), 2.5);
    EXPECT_EQ(a->values[2].AsInt32(), -9);
    EXPECT_EQ(d.MetaOf(*d.Resolve(a->values[3])).name, "A");
    EXPECT_TRUE(a->values[4].isNull());
    const Nrbf::Object* strings = d.Find(5);
    // Nulls at the end take no slot: "a" and three nulls give one slot but a length of 4, and
    // array 11 with its three nulls has no slots at all. Code that walks an array must not take
    // slots.size() for its length.
    ASSERT_EQ(strings->slots.size(), 1u);
    EXPECT_EQ(strings->length, 4);
    EXPECT_EQ(d.MetaOf(*d.Find(7)).name, "A");
    EXPECT_EQ(d.Find(8)->length, 2);
    EXPECT_EQ(d.Find(10)->values[0].AsBoolean(), true);
    EXPECT_TRUE(d.Find(11)->slots.empty());
    EXPECT_EQ(d.Find(12)->length, 2);

    // The remoting call records have no place in a save file.
    for (uint8_t t : {21, 22}) {
        Writer m;
        m.Header(1);
        m.Byte(t);
        m.MessageEnd();
        EXPECT_FALSE(Nrbf::Parse(m.bytes, [](std::string_view) { return true; }).document);
    }
}

// --------------------------------------------------------------- what must be refused

struct Broken {
    const char* what;
    Bytes bytes;
};

std::vector<Broken> brokenShopFiles() {
    std::vector<Broken> out;
    // Puts a body between a sound header with library 2 and a message end, so the damage in a case
    // comes from its body.
    auto shop = [](auto&& body) {
        Writer w;
        w.Header(1);
        w.Library(2, "L");
        body(w);
        w.MessageEnd();
        return std::move(w.bytes);
    };
    // Writes a complete root and list whose _items points to object 4, so the caller has to add an
    // array with that id. `size` goes into _size and the last 1 is _version.
    auto listHead = [](Writer& w, int32_t size) {
        w.ClassWithMembersAndTypes(1, "ShopData", {typed("boughtShips", BinaryType::SystemClass, kList)}, 2);
        w.MemberReference(3);
        w.SystemClassWithMembersAndTypes(3, kList,
                                         {typed("_items", BinaryType::StringArray), prim("_size", PrimitiveType::Int32),
                                          prim("_version", PrimitiveType::Int32)});
        w.MemberReference(4);
        w.Int32(size);
        w.Int32(1);
    };
    out.push_back({"unknown class", shop([](Writer& w) { w.ClassWithMembers(1, "Evil", {}, 2); })});
    out.push_back({"unknown library", shop([](Writer& w) { w.ClassWithMembers(1, "ShopData", {"boughtShips"}, 9); })});
    // Apart from the missing member this is a plain empty list, with null items and size 0. It
    // shows that the set of members is checked even when nothing would be read from the absent
    // one.
    out.push_back({"list without _version", shop([](Writer& w) {
                       w.ClassWithMembers(1, "ShopData", {"boughtShips"}, 2);
                       w.SystemClassWithMembers(3, kList, {"_items", "_size"});
                       w.ObjectNull();
                       w.PrimitiveTyped(int32_t{0});
                   })});
    // The low 32 bits of 2^40 are zero, so a reader that narrowed the number would see size 0 and
    // accept an empty list. Byte 8 starts a typed primitive record, which the Writer calls here
    // spell out by hand.
    out.push_back({"size wider than an int", shop([&](Writer& w) {
                       w.ClassWithMembers(1, "ShopData", {"boughtShips"}, 2);
                       w.SystemClassWithMembers(3, kList, {"_items", "_size", "_version"});
                       w.ObjectNull();
                       w.Byte(8), w.Byte(static_cast<uint8_t>(PrimitiveType::Int64)), w.Int64(int64_t{1} << 40);
                       w.PrimitiveTyped(int32_t{0});
                   })});
    out.push_back({"dangling reference", shop([](Writer& w) {
                       w.ClassWithMembers(1, "ShopData", {"boughtShips"}, 2);
                       w.MemberReference(42);
                   })});
    out.push_back({"list of the wrong type", shop([](Writer& w) {
                       w.ClassWithMembers(1, "ShopData", {"boughtShips"}, 2);
                       w.PrimitiveTyped(int32_t{3});
                   })});
    // The string takes id 3, which the list already has, so a reference to 3 would have two
    // possible targets.
    out.push_back({"duplicate id", shop([&](Writer& w) {
                       listHead(w, 1);
                       w.ArraySingleString(4, 1);
                       w.ObjectString(3, "dup");
                   })});
    // _size claims five names while the array has one slot; trusting the size would read past the
    // end.
    out.push_back({"size beyond the array", shop([&](Writer& w) {
                       listHead(w, 5);
                       w.ArraySingleString(4, 1);
                       w.ObjectString(5, "A");
                   })});
    out.push_back({"a number among the names", shop([&](Writer& w) {
                       listHead(w, 1);
                       w.ArraySingleObject(4, 1);
                       w.PrimitiveTyped(int32_t{1});
                   })});
    out.push_back({"null run beyond the array", shop([&](Writer& w) {
                       listHead(w, 0);
                       w.ArraySingleString(4, 2);
                       w.ObjectNullMultiple(3);
                   })});
    // The null after the empty run fills the array's one slot, so the array is complete and the
    // run with a count of 0 is what remains to object to.
    out.push_back({"empty null run", shop([&](Writer& w) {
                       listHead(w, 0);
                       w.ArraySingleString(4, 1);
                       w.ObjectNullMultiple256(0);
                       w.ObjectNull();
                   })});
    // A run of one would mean the same as a plain null, but runs stand for array slots and this
    // one stands where a class member's value belongs.
    out.push_back({"null run outside an array", shop([](Writer& w) {
                       w.ClassWithMembers(1, "ShopData", {"boughtShips"}, 2);
                       w.ObjectNullMultiple256(1);
                   })});
    out.push_back({"negative array length", shop([&](Writer& w) {
                       listHead(w, 0);
                       w.ArraySingleString(4, -1);
                   })});
    // Claims 2^30 values of 8 bytes, which is 8 GiB, with no element behind it. The length has to
    // be doubted before memory is set aside for it.
    out.push_back({"huge primitive array", shop([&](Writer& w) {
                       listHead(w, 0);
                       w.ArraySinglePrimitive(4, 1 << 30, PrimitiveType::Int64);
                   })});
    out.push_back({"two-dimensional array", shop([&](Writer& w) {
                       listHead(w, 0);
                       w.BinaryArray(4, Nrbf::BinaryArrayType::Rectangular, 1, typed("", BinaryType::String));
                   })});
    // The single slot is filled, so the array is complete and differs from an acceptable one by
    // its lower bound of 1. The same array kind without an offset loads in
    // ListItemsAsObjectOrBinaryArrays.
    out.push_back({"offset array", shop([&](Writer& w) {
                       listHead(w, 0);
                       w.BinaryArray(4, Nrbf::BinaryArrayType::SingleOffset, 1, typed("", BinaryType::String), 1);
                       w.ObjectNull();
                   })});
    out.push_back({"boolean 2", shop([](Writer& w) {
                       w.ClassWithMembers(1, "ShopData", {"boughtShips"}, 2);
                       w.Byte(8), w.Byte(1), w.Byte(2);
                   })});
    // The length holds seven bits per byte, lowest first, and the high bit says that more follow.
    // FF FF 7F is therefore 2097151, far more than the bytes left.
    out.push_back({"text longer than the file", shop([](Writer& w) {
                       w.ClassWithMembers(1, "ShopData", {"boughtShips"}, 2);
                       w.Byte(6), w.Int32(3), w.Byte(0xFF), w.Byte(0xFF), w.Byte(0x7F);
                   })});
    // The value would come out as 0, an empty text, but a 32-bit length needs at most five bytes
    // and here the fifth still says that more follow.
    out.push_back({"six-byte length", shop([](Writer& w) {
                       w.Byte(6), w.Int32(3);
                       for (int i = 0; i < 5; ++i) w.Byte(0x80);
                       w.Byte(0);
                   })});
    // Record 3 is a class without member types. It announces 2^30 member names and none follow, so
    // the count must not decide how much memory is reserved.
    out.push_back({"member count beyond the file", shop([](Writer& w) {
                       w.Byte(3), w.Int32(1), w.LengthPrefixedString("ShopData"), w.Int32(1 << 30);
                   })});
    out.push_back({"root is a text", shop([](Writer& w) { w.ObjectString(1, "x"); })});
    out.push_back({"object id 0", shop([](Writer& w) { w.ObjectString(0, "x"); })});
    out.push_back({"call record", shop([](Writer& w) { w.Byte(21); })});
    {
        Writer w;
        w.Header(1, -1, 2, 0);
        w.MessageEnd();
        out.push_back({"unknown version", w.bytes});
    }
    {
        // Starts from a file the reader accepts and adds one byte, so the extra byte is the whole
        // difference.
        Bytes b = SaveFileFormat::Write(ShopData{Ships{"a"}});
        b.push_back(0);
        out.push_back({"bytes after the end", b});
    }
    {
        Bytes b = SaveFileFormat::Write(ShopData{Ships{"a"}});
        // The message end is a one-byte record, so removing the last byte leaves the objects
        // complete and takes away just the closing mark.
        b.pop_back();
        out.push_back({"no message end", b});
    }
    {
        // Object arrays nested far deeper than any save file goes.
        Writer w;
        w.Header(1);
        w.Library(2, "L");
        w.ClassWithMembers(1, "ShopData", {"boughtShips"}, 2);
        // Each array has one slot and the next array fills it, giving forty levels with ids 10 to
        // 49. The null after the loop fills the innermost slot and thereby completes them all. A
        // parser that calls itself for nested records needs a depth limit here.
        for (int i = 0; i < 40; ++i) w.ArraySingleObject(10 + i, 1);
        w.ObjectNull();
        w.MessageEnd();
        out.push_back({"deep nesting", w.bytes});
    }
    return out;
}

TEST(Refusals, MalformedOrForeignShopFilesGiveNoRecord) {
    for (const auto& b : brokenShopFiles()) {
        std::string why;
        EXPECT_FALSE(SaveFileFormat::ReadShopData(b.bytes, &why)) << b.what;
        // A refusal must also give its reason; an empty text would leave the caller with nothing
        // to report.
        EXPECT_FALSE(why.empty()) << b.what;
    }
}

TEST(Refusals, AHugeArrayOfNullsCostsNothing) {
    Writer w;
    w.Header(1);
    w.Library(2, "L");
    w.ClassWithMembers(1, "ShopData", {"boughtShips"}, 2);
    w.SystemClassWithMembers(3, kList, {"_items", "_size", "_version"});
    // The array is written as the value of _items, and one run fills its 2147483647 slots with a
    // few bytes. Storing a slot for each null would take gigabytes. The zeros after it are _size
    // and _version, so the result is an empty list.
    w.ArraySingleString(4, 2147483647);
    w.ObjectNullMultiple(2147483647);
    w.PrimitiveTyped(int32_t{0});
    w.PrimitiveTyped(int32_t{0});
    w.MessageEnd();
    std::string why;
    auto d = SaveFileFormat::ReadShopData(w.bytes, &why);
    ASSERT_TRUE(d) << why;
    EXPECT_EQ(d->boughtShips, Ships{});
}

TEST(Refusals, WrongTypesInTheSaveAndMissionRecords) {
    Bytes save = golden();
    // totalScore's primitive type (Double, 6) becomes Int32 (8): the value no longer fits.
    const std::size_t totalScoreType = 1071 + 11;
    // The primitive types lie in one list of single bytes that starts at 1071. Strings have no
    // entry there, so totalScore, the fourteenth member after two strings, is entry 11 counted
    // from 0. This assertion stops the test if the layout has moved and another byte would be
    // patched.
    ASSERT_EQ(save[totalScoreType], 6);
    save[totalScoreType] = 8;
    EXPECT_FALSE(SaveFileFormat::ReadSaveData(save));

    // A shop file is not a save file, and the reverse.
    EXPECT_FALSE(SaveFileFormat::ReadSaveData(SaveFileFormat::Write(ShopData{Ships{"a"}})));
    // These files are well formed, so the refusal must come from the class of the root and not
    // from the parsing.
    EXPECT_FALSE(SaveFileFormat::ReadShopData(golden()));
    EXPECT_FALSE(SaveFileFormat::ReadCurrentMissions(golden()));

    // A mission array with an empty slot.
    Writer w;
    w.Header(1);
    w.Library(2, "L");
    w.ClassWithMembers(1, "CurrentMissions", {"missions"}, 2);
    w.ArraySingleObject(3, 1);
    // A null is dropped from the list of ship names but refuses the whole missions file, so the
    // two lists must not share one rule for empty slots.
    w.ObjectNull();
    w.MessageEnd();
    EXPECT_FALSE(SaveFileFormat::ReadCurrentMissions(w.bytes));
}

TEST(Refusals, EveryTruncationOfEveryFileGivesNoRecord) {
    CurrentMissions missions({{ChallengeType::Wins, 1, false, 10},
                              {ChallengeType::Jumps, 5, true, 20},
                              {ChallengeType::TotalFlips, 50, false, 30}});
    // The files cover the three record types as the game writes them, plus the shape without
    // member types, where a cut can also fall between an array and the string it refers to.
    const Bytes files[] = {golden(), SaveFileFormat::Write(ShopData{Ships{"SnowMobile2", "Racer"}}),
                           SaveFileFormat::Write(missions), shopWithoutTypes()};
    for (const Bytes& full : files) {
        for (std::size_t n = 0; n < full.size(); ++n) {
            // The span views the first n bytes without copying, starting with n = 0, an empty
            // input. The full length is left out because the complete file must load. The three
            // readers get the same bytes, so a cut file must not pass for another record type
            // either.
            std::span<const uint8_t> part(full.data(), n);
            EXPECT_FALSE(SaveFileFormat::ReadSaveData(part));
            EXPECT_FALSE(SaveFileFormat::ReadShopData(part));
            EXPECT_FALSE(SaveFileFormat::ReadCurrentMissions(part));
        }
    }
}

}  // namespace
