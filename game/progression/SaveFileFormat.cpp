/*
 * Turns the three save records, SaveData, ShopData and CurrentMissions, into .NET Remoting Binary
 * Format bytes and back. Each Write overload opens the stream with openFile, emits values in the
 * order the members were declared, and ends with closeFile. Each Read function parses the bytes
 * into a Document and binds it by member name through a Binder, which checks classes and types and
 * keeps the first error. A missing member of the game's own classes keeps its default, while a
 * wrong class or type rejects the whole file. The kSaveMembers table drives both directions for
 * SaveData, so the two cannot drift apart.
 */
#include "game/progression/SaveFileFormat.h"

#include <array>
#include <initializer_list>
#include <variant>

#include "game/progression/Nrbf.h"

using Nrbf::BinaryType;
using Nrbf::MemberInfo;
using Nrbf::PrimitiveType;

namespace {

// Ids 1 and 2 are taken in every file, so each Write numbers its further objects from kLibraryId +
// 1, that is 3.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;

// ------------------------------------------------------------------ the save record's members

using SaveMemberPtr = std::variant<bool SaveData::*, int SaveData::*, double SaveData::*, float SaveData::*,
                                   std::optional<std::string> SaveData::*>;
// Ties a name in the file to a field. The variant alternative held in ptr also selects the
// declared type, the write call and the read check, so a new field type needs a branch in each
// visitor.
struct SaveMember {
    // Written to the file and looked up again on reading, so the spelling is part of the format,
    // odd or not.
    const char* name;
    SaveMemberPtr ptr;
};

// In file order. The order and the types are the file format: never reorder.
const std::array<SaveMember, 61> kSaveMembers = {{
    {"adsEnabled", &SaveData::adsEnabled},
    {"selectedShipName", &SaveData::selectedShipName},
    {"tempSelectedShip", &SaveData::tempSelectedShip},
    {"recievedUpdate2", &SaveData::recievedUpdate2},
    {"timesUpgradedInLevel", &SaveData::timesUpgradedInLevel},
    {"bestEndOfRunScore", &SaveData::bestEndOfRunScore},
    {"currentTokens", &SaveData::currentTokens},
    {"bestFlipsInRun", &SaveData::bestFlipsInRun},
    {"bestFlipsInJump", &SaveData::bestFlipsInJump},
    {"perfectLandingStreak", &SaveData::perfectLandingStreak},
    {"missionsSeen", &SaveData::missionsSeen},
    {"gameCount", &SaveData::gameCount},
    {"startingLevel", &SaveData::startingLevel},
    {"totalScore", &SaveData::totalScore},
    {"speedLevel", &SaveData::speedLevel},
    {"boostLevel", &SaveData::boostLevel},
    {"earningLevel", &SaveData::earningLevel},
    {"bestDistance", &SaveData::bestDistance},
    {"bestTravelDistance", &SaveData::bestTravelDistance},
    {"totalDistance", &SaveData::totalDistance},
    {"tutorialCompleted", &SaveData::tutorialCompleted},
    {"firstRunEver", &SaveData::firstRunEver},
    {"lastDay", &SaveData::lastDay},
    {"daysInARow", &SaveData::daysInARow},
    {"currentYear", &SaveData::currentYear},
    {"interstitialCount", &SaveData::interstitialCount},
    {"controlSensitivity", &SaveData::controlSensitivity},
    {"missionDate", &SaveData::missionDate},
    {"crownRecievedTimes", &SaveData::crownRecievedTimes},
    {"flipCount", &SaveData::flipCount},
    {"timesWon", &SaveData::timesWon},
    {"timesFinished", &SaveData::timesFinished},
    {"timesCrashed", &SaveData::timesCrashed},
    {"coinsEarned", &SaveData::coinsEarned},
    {"coinsCollectedOnTrack", &SaveData::coinsCollectedOnTrack},
    {"coinsFromFlips", &SaveData::coinsFromFlips},
    {"doubleFlips", &SaveData::doubleFlips},
    {"tripleFlips", &SaveData::tripleFlips},
    {"jumps", &SaveData::jumps},
    {"waveJumps", &SaveData::waveJumps},
    {"rampJumps", &SaveData::rampJumps},
    {"overtakes", &SaveData::overtakes},
    {"timesBumpedOppenent", &SaveData::timesBumpedOppenent},
    {"luckyFindCount", &SaveData::luckyFindCount},
    {"sinkInARow", &SaveData::sinkInARow},
    {"luckyFindCountTotal", &SaveData::luckyFindCountTotal},
    {"crownRecievedTotal", &SaveData::crownRecievedTotal},
    {"totalFlips", &SaveData::totalFlips},
    {"timesWonTotal", &SaveData::timesWonTotal},
    {"timesFinishedTotal", &SaveData::timesFinishedTotal},
    {"timesCrashedTotal", &SaveData::timesCrashedTotal},
    {"coinsEarnedTotal", &SaveData::coinsEarnedTotal},
    {"coinsCollectedOnTrackTotal", &SaveData::coinsCollectedOnTrackTotal},
    {"coinsFromFlipsTotal", &SaveData::coinsFromFlipsTotal},
    {"doubleFlipsTotal", &SaveData::doubleFlipsTotal},
    {"tripleFlipsTotal", &SaveData::tripleFlipsTotal},
    {"jumpsTotal", &SaveData::jumpsTotal},
    {"waveJumpsTotal", &SaveData::waveJumpsTotal},
    {"rampJumpsTotal", &SaveData::rampJumpsTotal},
    {"overtakesTotal", &SaveData::overtakesTotal},
    {"timesBumpedOppenentTotal", &SaveData::timesBumpedOppenentTotal},
}};

// Merges several lambdas into one callable, so std::visit picks the branch by the pointer type
// held in a SaveMemberPtr.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Deduction guide that lets the lambdas be listed in braces without naming their types.
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Describes a primitive member; className and libraryId keep their defaults, since a primitive
// carries neither.
MemberInfo primitiveMember(const char* name, PrimitiveType p) {
    MemberInfo m;
    m.name = name;
    m.type = BinaryType::Primitive;
    m.primitive = p;
    return m;
}

// Only the type of the member pointer matters here, not the field it points to. The declared type
// follows from the C++ field type, so changing a field from int to double changes the file format
// too.
MemberInfo saveMemberInfo(const SaveMember& sm) {
    return std::visit(Overloaded{
                          [&](bool SaveData::*) { return primitiveMember(sm.name, PrimitiveType::Boolean); },
                          [&](int SaveData::*) { return primitiveMember(sm.name, PrimitiveType::Int32); },
                          [&](double SaveData::*) { return primitiveMember(sm.name, PrimitiveType::Double); },
                          [&](float SaveData::*) { return primitiveMember(sm.name, PrimitiveType::Single); },
                          [&](std::optional<std::string> SaveData::*) {
                              // A text member needs no extra type information, so only the name
                              // and the binary type are set.
                              MemberInfo m;
                              m.name = sm.name;
                              m.type = BinaryType::String;
                              return m;
                          },
                      },
                      sm.ptr);
}

// Matches by the shape of the name, so the assembly details after "System.String," may differ from
// those in stringListName.
bool isStringListName(std::string_view n) {
    constexpr std::string_view head = "System.Collections.Generic.List`1[[System.String,";
    // The size test keeps the closing "]]" from overlapping the head. A further '[' after the head
    // is refused, since it would mean another type argument or a nested one rather than a plain
    // list of strings.
    return n.size() > head.size() + 2 && n.substr(0, head.size()) == head && n.substr(n.size() - 2) == "]]" &&
           n.substr(head.size()).find('[') == std::string_view::npos;
}

// Classes a file may carry besides ours (a later build's new records) are read and left alone:
// which class a value must be is checked where the value is used.
bool anyClass(std::string_view) { return true; }

// ------------------------------------------------------------------ binding a parsed graph

class Binder {
public:
    // Keeps a reference, so the document must outlive the Binder and every pointer obtained
    // through it.
    explicit Binder(const Nrbf::Document& d) : d_(d) {}
    // The first failure only. Later ones are usually consequences of it and do not overwrite it.
    std::string error;

    // Returns false so that a check can report and leave in one statement.
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    // The class object a value stands for, if it is of the class named.
    const Nrbf::Object* ClassOf(const Nrbf::Value& v, bool (*nameOk)(std::string_view), const char* what) {
        // Resolve gives null for null values, primitives and unknown ids, so these fail with the
        // same message as a wrong class. The kind must be tested before MetaOf, because only class
        // objects have a meaningful meta index.
        const Nrbf::Object* o = d_.Resolve(v);
        if (!o || o->kind != Nrbf::Object::Kind::Class || !nameOk(d_.MetaOf(*o).name)) {
            Fail(std::string(what) + " is not of the expected class");
            return nullptr;
        }
        return o;
    }

    // The values of these members, in the order asked for. Members the file has beyond them are
    // skipped. Of a class of ours a missing member is null in `out` (its fresh value stays) and
    // noted; of a system class every member must be there.
    bool Members(const Nrbf::Object& o, std::initializer_list<const char*> names, std::vector<const Nrbf::Value*>& out,
                 bool ours = true) {
        // The pointers put in `out` lead into o.values and stay good while the document lives.
        // Each call clears `out`, so a caller that reuses one vector loses the earlier pointers.
        const Nrbf::ClassMeta& meta = d_.MetaOf(o);
        out.clear();
        std::string missing;
        for (const char* n : names) {
            int i = meta.IndexOf(n);
            if (i < 0 && !ours) return Fail("class '" + meta.name + "' lacks member '" + n + "'");
            if (i < 0) missing += std::string(missing.empty() ? "" : ", ") + n;
            // The position of a name in the class's member list is also the position of its value
            // in the object.
            out.push_back(i < 0 ? nullptr : &o.values[static_cast<std::size_t>(i)]);
        }
        // All missing members are gathered into one note per object rather than one note each.
        if (!missing.empty()) Note(meta.name + " lacks " + missing + "; fresh values used");
        return true;
    }

    // Notes are dropped when the caller passed no list to collect them.
    void Note(std::string what) {
        if (notes) notes->push_back(std::move(what));
    }

    // A null value is a success that empties `out`, so a null text and an empty text stay
    // distinct.
    bool Text(const Nrbf::Value& v, std::optional<std::string>& out, const char* what) {
        if (v.isNull()) {
            out.reset();
            return true;
        }
        const Nrbf::Object* o = d_.Resolve(v);
        if (!o || o->kind != Nrbf::Object::Kind::String) return Fail(std::string(what) + " is not a text");
        bool replaced = false;
        // Texts are repaired rather than refused: damaged bytes cost a few characters and a note,
        // not the whole file.
        out = Nrbf::ToValidUtf8(o->text, &replaced);
        if (replaced) Note(std::string(what) + " was not valid UTF-8; the bad bytes became U+FFFD");
        return true;
    }

    // Turns the nullopt of a typed Value accessor into a failure that names the member. `out` is
    // left alone on failure.
    template <class T>
    bool Prim(const std::optional<T>& v, T& out, const char* what) {
        if (!v) return Fail(std::string(what) + " has the wrong type");
        out = *v;
        return true;
    }

    // An integer of any width whose value fits.
    bool Int(const Nrbf::Value& v, int32_t& out, const char* what) {
        // Widening to 64 bits first lets the range be tested before narrowing. An Int64 of
        // 3000000000 is read here but refused below, as it exceeds 2147483647. A UInt64 beyond the
        // signed range already yields nullopt and is reported as a wrong type.
        auto x = v.AsInteger();
        if (!x) return Fail(std::string(what) + " has the wrong type");
        if (*x < INT32_MIN || *x > INT32_MAX)
            return Fail(std::string(what) + " " + std::to_string(*x) + " does not fit");
        out = static_cast<int32_t>(*x);
        return true;
    }

    // Not owned and may be null. The readers set it right after construction, before any member is
    // read.
    std::vector<std::string>* notes = nullptr;

    const Nrbf::Document& doc() const { return d_; }

private:
    const Nrbf::Document& d_;
};

// Wraps the root id as a reference, so the root passes through the same ClassOf check as any other
// object.
Nrbf::Value rootValue(const Nrbf::Document& doc) {
    Nrbf::Value v;
    v.kind = Nrbf::Value::Kind::Reference;
    v.id = doc.rootId;
    return v;
}

// R appears only in the return type, so callers must name it. `error` may be null, in which case
// the reason is lost but the result is still nullopt.
template <class R>
std::optional<R> failWith(std::string* error, const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
}

// Every file opens the same way: the stream header, our library and the root object's class.
Nrbf::Writer openFile(std::string_view rootClass, const std::vector<MemberInfo>& members) {
    // The writer is handed back just after the root's class record. The caller must write the
    // root's values next, in the order of `members`, before any other object.
    Nrbf::Writer w;
    w.Header(kRootId);
    w.Library(kLibraryId, SaveFileFormat::libraryName);
    w.ClassWithMembersAndTypes(kRootId, rootClass, members, kLibraryId);
    return w;
}

// Moves the buffer out, so the writer is finished after this call.
std::vector<uint8_t> closeFile(Nrbf::Writer& w) {
    w.MessageEnd();
    return std::move(w.bytes);
}

}  // namespace

// Doubles from 4 until the names fit: 1 to 4 names give 4, 5 give 8 and 9 give 16. An empty list
// gets 0.
int32_t SaveFileFormat::ListCapacity(int32_t count) {
    if (count <= 0) return 0;
    // Held in 64 bits because the doubling can pass the int32 range: a count of 1500000000 takes
    // it from 1073741824 to 2147483648, and then the plain count is returned.
    int64_t cap = 4;
    while (cap < count) cap *= 2;
    return cap > INT32_MAX ? count : static_cast<int32_t>(cap);
}

// ------------------------------------------------------------------ writing

std::vector<uint8_t> SaveFileFormat::Write(const SaveData& data) {
    // The table is walked twice: once to declare all members and once to write their values. Both
    // walks must use the same order, since the values in the file carry no names.
    std::vector<MemberInfo> members;
    for (const auto& sm : kSaveMembers) members.push_back(saveMemberInfo(sm));
    Nrbf::Writer w = openFile("SaveData", members);
    // Only texts take ids here, counting from 3.
    int32_t nextId = kLibraryId + 1;
    for (const auto& sm : kSaveMembers) {
        std::visit(Overloaded{
                       [&](bool SaveData::*p) { w.Boolean(data.*p); },
                       [&](int SaveData::*p) { w.Int32(data.*p); },
                       [&](double SaveData::*p) { w.Double(data.*p); },
                       [&](float SaveData::*p) { w.Single(data.*p); },
                       [&](std::optional<std::string> SaveData::*p) {
                           // A null text uses up no id, so if the first text is null and the
                           // second is set, the second gets id 3. Equal texts are still written as
                           // separate objects.
                           if (data.*p) w.ObjectString(nextId++, *(data.*p));
                           else w.ObjectNull();
                       },
                   },
                   sm.ptr);
    }
    return closeFile(w);
}

std::vector<uint8_t> SaveFileFormat::Write(const ShopData& data) {
    // The root's only member is a generic list, which is a system class: it is named in full and
    // belongs to no library of ours.
    MemberInfo list;
    list.name = "boughtShips";
    list.type = BinaryType::SystemClass;
    list.className = std::string(stringListName);
    Nrbf::Writer w = openFile("ShopData", {list});
    // An unset list is written as null, while an empty one goes on below as a list object with a
    // zero-length array. The reader keeps the two apart.
    if (!data.boughtShips) {
        w.ObjectNull();
        return closeFile(w);
    }
    // The list takes id 3 and its array 4, which leaves 5 onward for the names.
    const int32_t listId = kLibraryId + 1, itemsId = listId + 1;
    // Points ahead to the list record, which follows once the root's single value is complete.
    w.MemberReference(listId);

    const auto& names = *data.boughtShips;
    const auto size = static_cast<int32_t>(names.size());
    MemberInfo items;
    items.name = "_items";
    items.type = BinaryType::StringArray;
    w.SystemClassWithMembersAndTypes(
        listId, stringListName,
        {items, primitiveMember("_size", PrimitiveType::Int32), primitiveMember("_version", PrimitiveType::Int32)});
    // The three values follow the order declared above: `_items`, `_size`, `_version`.
    w.MemberReference(itemsId);
    w.Int32(size);
    w.Int32(size);  // the change count of a list built one name at a time

    // The array is as long as the list's capacity, not its size. Five names give a length of 8:
    // five strings with ids 5 to 9, then three nulls.
    const int32_t capacity = ListCapacity(size);
    w.ArraySingleString(itemsId, capacity);
    int32_t nextId = itemsId + 1;
    for (const auto& n : names) w.ObjectString(nextId++, n);
    // The slots written must add up to the declared length, or a parser would take the next record
    // for an array element.
    w.Nulls(capacity - size);
    return closeFile(w);
}

std::vector<uint8_t> SaveFileFormat::Write(const CurrentMissions& data) {
    // The member's declared type is the array class, with "[]" in its name, while the array record
    // below names the bare element class.
    MemberInfo missions;
    missions.name = "missions";
    missions.type = BinaryType::Class;
    missions.className = "MissionSaveData[]";
    missions.libraryId = kLibraryId;
    Nrbf::Writer w = openFile("CurrentMissions", {missions});
    const int32_t arrayId = kLibraryId + 1;
    w.MemberReference(arrayId);

    const auto count = static_cast<int32_t>(data.missions.size());
    MemberInfo element;
    element.type = BinaryType::Class;
    element.className = "MissionSaveData";
    element.libraryId = kLibraryId;
    w.BinaryArray(arrayId, Nrbf::BinaryArrayType::Single, count, element);
    // The array holds only references; the missions follow as separate records in the same order.
    // With three missions, the array is 3, the missions are 4, 5 and 6, and the enumeration values
    // are -7, -8 and -9.
    const int32_t firstMission = arrayId + 1;
    for (int32_t i = 0; i < count; ++i) w.MemberReference(firstMission + i);

    // Enumeration values are written inline and take negative ids, counting on from the objects.
    int32_t nextId = firstMission + count;
    MemberInfo challenge;
    challenge.name = "challenge";
    challenge.type = BinaryType::Class;
    challenge.className = "ChallengeType";
    challenge.libraryId = kLibraryId;
    // Id of the first enumeration object, whose record carries the member list that later ones
    // refer to.
    int32_t enumMetaId = 0;
    for (int32_t i = 0; i < count; ++i) {
        const MissionSaveData& m = data.missions[static_cast<std::size_t>(i)];
        const int32_t enumId = -(nextId++);
        // Only the first mission and its challenge spell out their members and types. Later ones
        // name the id of that first object instead, so it must come earlier in the stream. With no
        // missions, neither class is described at all.
        if (i == 0) {
            w.ClassWithMembersAndTypes(
                firstMission, "MissionSaveData",
                {challenge, primitiveMember("challangeCompleteValue", PrimitiveType::Double),
                 primitiveMember("complete", PrimitiveType::Boolean), primitiveMember("reward", PrimitiveType::Int32)},
                kLibraryId);
            // The challenge is the mission's first member and is written inline, so its record
            // must come directly after the mission's and before the other values.
            w.ClassWithMembersAndTypes(enumId, "ChallengeType", {primitiveMember("value__", PrimitiveType::Int32)},
                                       kLibraryId);
            enumMetaId = enumId;
        } else {
            w.ClassWithId(firstMission + i, firstMission);
            w.ClassWithId(enumId, enumMetaId);
        }
        // This number is the enumeration's `value__` and completes the inline object. The three
        // values after it belong to the mission again, so the order cannot change.
        w.Int32(static_cast<int32_t>(m.challenge));
        w.Double(m.challangeCompleteValue);
        w.Boolean(m.complete);
        w.Int32(m.reward);
    }
    return closeFile(w);
}

// ------------------------------------------------------------------ reading

std::optional<SaveData> SaveFileFormat::ReadSaveData(std::span<const uint8_t> bytes, std::string* error,
                                                     std::vector<std::string>* notes) {
    auto parsed = Nrbf::Parse(bytes, anyClass);
    if (!parsed.document) return failWith<SaveData>(error, parsed.error);
    const Nrbf::Document& doc = *parsed.document;
    Binder b(doc);
    b.notes = notes;
    const Nrbf::Object* root = b.ClassOf(
        rootValue(doc), [](std::string_view n) { return n == "SaveData"; }, "the root");
    if (!root) return failWith<SaveData>(error, b.error);
    const Nrbf::ClassMeta& meta = doc.MetaOf(*root);
    // Starts with the default values, which remain for every member the file lacks.
    SaveData out;
    std::string missing;
    for (const auto& sm : kSaveMembers) {
        // Looked up by name, so files with members in another order or with extra ones still load.
        int i = meta.IndexOf(sm.name);
        if (i < 0) {
            missing += std::string(missing.empty() ? "" : ", ") + sm.name;
            continue;
        }
        const Nrbf::Value& v = root->values[static_cast<std::size_t>(i)];
        bool ok = std::visit(Overloaded{
                                 [&](bool SaveData::*p) { return b.Prim(v.AsBoolean(), out.*p, sm.name); },
                                 [&](int SaveData::*p) {
                                     // Int may fail and leave x at 0, which is then stored, but a
                                     // failure discards `out` as a whole just below.
                                     int32_t x = 0;
                                     bool r = b.Int(v, x, sm.name);
                                     out.*p = x;
                                     return r;
                                 },
                                 [&](double SaveData::*p) { return b.Prim(v.AsDouble(), out.*p, sm.name); },
                                 [&](float SaveData::*p) { return b.Prim(v.AsSingle(), out.*p, sm.name); },
                                 [&](std::optional<std::string> SaveData::*p) { return b.Text(v, out.*p, sm.name); },
                             },
                             sm.ptr);
        // One unreadable member ends the read, so a caller never gets a partly filled record.
        if (!ok) return failWith<SaveData>(error, b.error);
    }
    if (!missing.empty()) b.Note("SaveData lacks " + missing + "; fresh values used");
    return out;
}

std::optional<ShopData> SaveFileFormat::ReadShopData(std::span<const uint8_t> bytes, std::string* error,
                                                     std::vector<std::string>* notes) {
    auto parsed = Nrbf::Parse(bytes, anyClass);
    if (!parsed.document) return failWith<ShopData>(error, parsed.error);
    const Nrbf::Document& doc = *parsed.document;
    Binder b(doc);
    b.notes = notes;
    // Reads b.error when called, so it must run after the check that failed.
    auto fail = [&] { return failWith<ShopData>(error, b.error); };

    // Shared by both Members calls below: it first holds the root's members, then the list's.
    std::vector<const Nrbf::Value*> m;
    const Nrbf::Object* root = b.ClassOf(
        rootValue(doc), [](std::string_view n) { return n == "ShopData"; }, "the root");
    if (!root || !b.Members(*root, {"boughtShips"}, m)) return fail();
    ShopData out;
    // A missing member and a null one are treated alike: boughtShips stays as a new ShopData has
    // it.
    if (!m[0] || m[0]->isNull()) return out;

    const Nrbf::Object* list = b.ClassOf(*m[0], isStringListName, "boughtShips");
    // Passing false makes a missing member a failure, so the three pointers can be used below
    // without null tests. The list object was resolved before this call refills `m`.
    if (!list || !b.Members(*list, {"_items", "_size", "_version"}, m, false)) return fail();
    int32_t size = 0, version = 0;
    if (!b.Int(*m[1], size, "_size") || !b.Int(*m[2], version, "_version")) return fail();
    // Set before the items are looked at, so a list without an array comes back as empty rather
    // than unset.
    out.boughtShips.emplace();
    if (m[0]->isNull()) {
        if (size != 0) {
            b.Fail("list without items has a size");
            return fail();
        }
        return out;
    }
    const Nrbf::Object* items = doc.Resolve(*m[0]);
    // Arrays of objects are let in as well as arrays of strings, because Text checks each element
    // anyway. Arrays of primitives are refused.
    bool stringArray =
        items && items->kind == Nrbf::Object::Kind::Array &&
        (items->arrayKind == Nrbf::Object::ArrayKind::Strings || items->arrayKind == Nrbf::Object::ArrayKind::Objects ||
         (items->arrayKind == Nrbf::Object::ArrayKind::Binary &&
          (items->element.type == BinaryType::String || items->element.type == BinaryType::Object)));
    if (!stringArray) {
        b.Fail("_items is not an array of texts");
        return fail();
    }
    // Keeps a size that contradicts the array from being taken as a shorter or empty list.
    if (size < 0 || size > items->length) {
        b.Fail("_size " + std::to_string(size) + " outside the array");
        return fail();
    }
    for (const auto& [index, value] : items->slots) {
        // Stopping here relies on the slots being in index order. With a size of 5 in an array of
        // 8, a name left at index 6 is ignored. Null slots are not listed at all, so they shorten
        // the result.
        if (index >= size) break;  // spare capacity
        std::optional<std::string> name;
        if (!b.Text(value, name, "a boat name")) return fail();
        if (name) out.boughtShips->push_back(std::move(*name));  // a null name can never match a boat
    }
    return out;
}

std::optional<CurrentMissions> SaveFileFormat::ReadCurrentMissions(std::span<const uint8_t> bytes, std::string* error,
                                                                   std::vector<std::string>* notes) {
    auto parsed = Nrbf::Parse(bytes, anyClass);
    if (!parsed.document) return failWith<CurrentMissions>(error, parsed.error);
    const Nrbf::Document& doc = *parsed.document;
    Binder b(doc);
    b.notes = notes;
    auto fail = [&] { return failWith<CurrentMissions>(error, b.error); };

    std::vector<const Nrbf::Value*> m;
    const Nrbf::Object* root = b.ClassOf(
        rootValue(doc), [](std::string_view n) { return n == "CurrentMissions"; }, "the root");
    if (!root || !b.Members(*root, {"missions"}, m)) return fail();
    // A missing member gives default missions. A null one does not: it resolves to no object and
    // fails the array test below.
    if (!m[0]) return CurrentMissions();
    const Nrbf::Object* array = doc.Resolve(*m[0]);
    // A binary array must declare class or object elements; whether each one really is a mission
    // is checked in the loop.
    bool objectArray = array && array->kind == Nrbf::Object::Kind::Array &&
                       (array->arrayKind == Nrbf::Object::ArrayKind::Objects ||
                        (array->arrayKind == Nrbf::Object::ArrayKind::Binary &&
                         (array->element.type == BinaryType::Class || array->element.type == BinaryType::Object)));
    if (!objectArray) {
        b.Fail("missions is not an array of missions");
        return fail();
    }
    // Slots lists only the non-null entries, so the two counts agree only when each position is
    // filled. Unlike the names in the shop list, missions may not be null.
    if (array->slots.size() != static_cast<std::size_t>(array->length)) {
        b.Fail("missions array has empty slots");
        return fail();
    }
    CurrentMissions out;
    for (const auto& slot : array->slots) {
        const Nrbf::Object* mission = b.ClassOf(
            slot.second, [](std::string_view n) { return n == "MissionSaveData"; }, "a mission");
        // These may be absent, which leaves null pointers in `m`; each use below tests for that
        // first.
        if (!mission || !b.Members(*mission, {"challenge", "challangeCompleteValue", "complete", "reward"}, m)) {
            return fail();
        }
        MissionSaveData md;
        // Saved now, because the Members call for the enumeration object refills `m`.
        const Nrbf::Value* challengeValue = m[0];
        if ((m[1] && !b.Prim(m[1]->AsDouble(), md.challangeCompleteValue, "challangeCompleteValue")) ||
            (m[2] && !b.Prim(m[2]->AsBoolean(), md.complete, "complete"))) {
            return fail();
        }
        // Both start from the defaults of a new MissionSaveData, so a missing member writes the
        // same value back.
        int32_t reward = md.reward, kind = static_cast<int32_t>(md.challenge);
        if (m[3] && !b.Int(*m[3], reward, "reward")) return fail();
        if (challengeValue) {
            const Nrbf::Object* e = b.ClassOf(
                *challengeValue, [](std::string_view n) { return n == "ChallengeType"; }, "challenge");
            // The order of these tests matters: after Members succeeds, m[0] is the enumeration's
            // `value__` and no longer the mission's challenge.
            if (!e || !b.Members(*e, {"value__"}, m, false) || !b.Int(*m[0], kind, "value__")) return fail();
        }
        md.reward = reward;
        md.challenge = static_cast<ChallengeType>(kind);
        out.missions.push_back(md);
    }
    return out;
}
