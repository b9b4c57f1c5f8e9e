/*
 * Writes and reads the .NET binary serialization format, a stream of tagged records. Writer
 * appends one record per call to its byte buffer and leaves their order to the caller. Parse walks
 * the bytes once with a recursive parser and yields either a Document or an error text. In a
 * Document the objects lie in one flat list, and values point to each other by id, whether the
 * object was written inline or referred to; Find and Resolve follow those ids. Class layouts are
 * kept apart from the objects, so that several objects can share one. ToValidUtf8 stands alone and
 * repairs text bytes.
 */
#include "game/progression/Nrbf.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace Nrbf {

// ------------------------------------------------------------------ writer

void Writer::Int32(int32_t v) {
    // Goes through unsigned so the shifts are well defined for negative values. The lowest byte
    // comes first: -2 is written as FE FF FF FF.
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void Writer::Int64(int64_t v) {
    auto u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Stores the bit pattern, not a converted number, so a NaN or a negative zero comes back
// unchanged.
void Writer::Double(double v) { Int64(static_cast<int64_t>(std::bit_cast<uint64_t>(v))); }

void Writer::Single(float v) { Int32(static_cast<int32_t>(std::bit_cast<uint32_t>(v))); }

// The length goes out in groups of seven bits, lowest first, with the top bit set while more
// follow: 300 becomes AC 02. The loop tests at its end, so an empty string still writes its single
// 0 byte. The length counts bytes, not characters.
void Writer::LengthPrefixedString(std::string_view s) {
    auto n = static_cast<uint32_t>(s.size());
    do {
        uint8_t b = n & 0x7Fu;
        n >>= 7;
        if (n) b |= 0x80u;
        bytes.push_back(b);
    } while (n);
    bytes.insert(bytes.end(), s.begin(), s.end());
}

void Writer::Header(int32_t rootId, int32_t headerId, int32_t major, int32_t minor) {
    Byte(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
    Int32(rootId);
    Int32(headerId);
    Int32(major);
    Int32(minor);
}

void Writer::Library(int32_t libraryId, std::string_view name) {
    Byte(static_cast<uint8_t>(RecordType::BinaryLibrary));
    Int32(libraryId);
    LengthPrefixedString(name);
}

// The part shared by the class records that carry a layout. The member names must follow directly,
// as many as count says.
void Writer::ClassInfo(int32_t objectId, std::string_view name, std::size_t count) {
    Int32(objectId);
    LengthPrefixedString(name);
    Int32(static_cast<int32_t>(count));
}

// What a type byte alone cannot tell: which primitive, which class, which library. The other kinds
// write nothing, and the parser's TypeExtra expects exactly the same bytes.
void Writer::TypeExtra(const MemberInfo& m) {
    switch (m.type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: Byte(static_cast<uint8_t>(m.primitive)); break;
        case BinaryType::SystemClass: LengthPrefixedString(m.className); break;
        case BinaryType::Class:
            LengthPrefixedString(m.className);
            Int32(m.libraryId);
            break;
        default: break;
    }
}

// Two passes, because the format puts all type bytes before the first extra. For an int and a
// class member that is both type bytes, then the primitive code, then the class name and library
// id.
void Writer::MemberTypes(const std::vector<MemberInfo>& members) {
    for (const auto& m : members) Byte(static_cast<uint8_t>(m.type));
    for (const auto& m : members) TypeExtra(m);
}

// Writes the layout only; the caller writes the values next, in member order. Members typed
// Primitive follow as bare bytes, the others as records of their own. The library id needs a
// Library record earlier in the stream, or the parser refuses the class.
void Writer::ClassWithMembersAndTypes(int32_t objectId, std::string_view name, const std::vector<MemberInfo>& members,
                                      int32_t libraryId) {
    Byte(static_cast<uint8_t>(RecordType::ClassWithMembersAndTypes));
    ClassInfo(objectId, name, members.size());
    for (const auto& m : members) LengthPrefixedString(m.name);
    MemberTypes(members);
    Int32(libraryId);
}

void Writer::SystemClassWithMembersAndTypes(int32_t objectId, std::string_view name,
                                            const std::vector<MemberInfo>& members) {
    Byte(static_cast<uint8_t>(RecordType::SystemClassWithMembersAndTypes));
    ClassInfo(objectId, name, members.size());
    for (const auto& m : members) LengthPrefixedString(m.name);
    MemberTypes(members);
}

// Carries no member types, so each value after it must be a full record; a number then goes
// through PrimitiveTyped, not through Int32 or Double.
void Writer::ClassWithMembers(int32_t objectId, std::string_view name, const std::vector<std::string>& members,
                              int32_t libraryId) {
    Byte(static_cast<uint8_t>(RecordType::ClassWithMembers));
    ClassInfo(objectId, name, members.size());
    for (const auto& m : members) LengthPrefixedString(m);
    Int32(libraryId);
}

void Writer::SystemClassWithMembers(int32_t objectId, std::string_view name, const std::vector<std::string>& members) {
    Byte(static_cast<uint8_t>(RecordType::SystemClassWithMembers));
    ClassInfo(objectId, name, members.size());
    for (const auto& m : members) LengthPrefixedString(m);
}

// Reuses the layout of an earlier class record, named by the object id that record had. The values
// follow as that layout demands, bare or as records.
void Writer::ClassWithId(int32_t objectId, int32_t metadataId) {
    Byte(static_cast<uint8_t>(RecordType::ClassWithId));
    Int32(objectId);
    Int32(metadataId);
}

void Writer::ObjectString(int32_t objectId, std::string_view value) {
    Byte(static_cast<uint8_t>(RecordType::BinaryObjectString));
    Int32(objectId);
    LengthPrefixedString(value);
}

void Writer::MemberReference(int32_t idRef) {
    Byte(static_cast<uint8_t>(RecordType::MemberReference));
    Int32(idRef);
}

void Writer::ObjectNull() { Byte(static_cast<uint8_t>(RecordType::ObjectNull)); }

void Writer::ObjectNullMultiple256(uint8_t count) {
    Byte(static_cast<uint8_t>(RecordType::ObjectNullMultiple256));
    Byte(count);
}

void Writer::ObjectNullMultiple(int32_t count) {
    Byte(static_cast<uint8_t>(RecordType::ObjectNullMultiple));
    Int32(count);
}

// Picks the shortest form: one null takes 1 byte, 2 to 255 take 2 bytes, 256 and more take 5. Zero
// or less writes nothing, since the parser refuses an empty run.
void Writer::Nulls(int32_t count) {
    if (count <= 0) return;
    if (count == 1) ObjectNull();
    else if (count < 256) ObjectNullMultiple256(static_cast<uint8_t>(count));
    else ObjectNullMultiple(count);
}

// The argument's C++ type picks the tag in these overloads. An int passed for a double member is
// tagged Int32, and AsDouble then gives nothing for it.
void Writer::PrimitiveTyped(bool v) {
    Byte(static_cast<uint8_t>(RecordType::MemberPrimitiveTyped));
    Byte(static_cast<uint8_t>(PrimitiveType::Boolean));
    Boolean(v);
}
void Writer::PrimitiveTyped(int32_t v) {
    Byte(static_cast<uint8_t>(RecordType::MemberPrimitiveTyped));
    Byte(static_cast<uint8_t>(PrimitiveType::Int32));
    Int32(v);
}
void Writer::PrimitiveTyped(double v) {
    Byte(static_cast<uint8_t>(RecordType::MemberPrimitiveTyped));
    Byte(static_cast<uint8_t>(PrimitiveType::Double));
    Double(v);
}
void Writer::PrimitiveTyped(float v) {
    Byte(static_cast<uint8_t>(RecordType::MemberPrimitiveTyped));
    Byte(static_cast<uint8_t>(PrimitiveType::Single));
    Single(v);
}

void Writer::ArraySingleString(int32_t objectId, int32_t length) {
    Byte(static_cast<uint8_t>(RecordType::ArraySingleString));
    Int32(objectId);
    Int32(length);
}

void Writer::ArraySingleObject(int32_t objectId, int32_t length) {
    Byte(static_cast<uint8_t>(RecordType::ArraySingleObject));
    Int32(objectId);
    Int32(length);
}

void Writer::ArraySinglePrimitive(int32_t objectId, int32_t length, PrimitiveType type) {
    Byte(static_cast<uint8_t>(RecordType::ArraySinglePrimitive));
    Int32(objectId);
    Int32(length);
    Byte(static_cast<uint8_t>(type));
}

// Writes arrays of one dimension: the rank is fixed at 1, and so there is one length and at most
// one lower bound. The bound is written for the offset kinds alone; a reader would take it for the
// element type otherwise. The parser here accepts Single, and SingleOffset with bound 0.
void Writer::BinaryArray(int32_t objectId, BinaryArrayType arrayType, int32_t length, const MemberInfo& element,
                         int32_t lowerBound) {
    Byte(static_cast<uint8_t>(RecordType::BinaryArray));
    Int32(objectId);
    Byte(static_cast<uint8_t>(arrayType));
    Int32(1);
    Int32(length);
    if (arrayType == BinaryArrayType::SingleOffset || arrayType == BinaryArrayType::JaggedOffset ||
        arrayType == BinaryArrayType::RectangularOffset) {
        Int32(lowerBound);
    }
    Byte(static_cast<uint8_t>(element.type));
    TypeExtra(element);
}

// ------------------------------------------------------------------ values and documents

std::optional<int32_t> Value::AsInt32() const {
    // Strict on the stored type: an Int16 or a Byte gives nothing here, while AsInteger takes any
    // of the integer widths.
    if (kind != Kind::Primitive || primitive != PrimitiveType::Int32) return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}
std::optional<int64_t> Value::AsInteger() const {
    if (kind != Kind::Primitive) return std::nullopt;
    // The bits were read without sign extension, so a signed type is first cut to its own width:
    // an Int16 of FFFE is held as 65534 and comes out as -2. A UInt64 above the int64 range gives
    // nothing rather than wrapping to a negative number. Booleans, floating types, dates and time
    // spans are not integers here.
    switch (primitive) {
        case PrimitiveType::Byte:
        case PrimitiveType::UInt16:
        case PrimitiveType::UInt32: return static_cast<int64_t>(bits);
        case PrimitiveType::SByte: return static_cast<int8_t>(static_cast<uint8_t>(bits));
        case PrimitiveType::Int16: return static_cast<int16_t>(static_cast<uint16_t>(bits));
        case PrimitiveType::Int32: return static_cast<int32_t>(static_cast<uint32_t>(bits));
        case PrimitiveType::Int64: return static_cast<int64_t>(bits);
        case PrimitiveType::UInt64:
            if (bits > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
            return static_cast<int64_t>(bits);
        default: return std::nullopt;
    }
}
std::optional<double> Value::AsDouble() const {
    if (kind != Kind::Primitive || primitive != PrimitiveType::Double) return std::nullopt;
    return std::bit_cast<double>(bits);
}
std::optional<float> Value::AsSingle() const {
    if (kind != Kind::Primitive || primitive != PrimitiveType::Single) return std::nullopt;
    return std::bit_cast<float>(static_cast<uint32_t>(bits));
}
std::optional<bool> Value::AsBoolean() const {
    if (kind != Kind::Primitive || primitive != PrimitiveType::Boolean) return std::nullopt;
    return bits != 0;
}

// Gives the position of the member's value in the object's value list, or -1. With a repeated name
// the first one wins.
int ClassMeta::IndexOf(std::string_view member) const {
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i] == member) return static_cast<int>(i);
    return -1;
}

// The map holds positions in the object list, so the pointer is good as long as that list is not
// changed.
const Object* Document::Find(int32_t id) const {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : &objects[it->second];
}

// Null for a primitive or a null value as well as for an unknown id, so callers need one test.
const Object* Document::Resolve(const Value& v) const {
    return v.kind == Value::Kind::Reference ? Find(v.id) : nullptr;
}

// ------------------------------------------------------------------ parser

namespace {

// Bytes of a fixed-size primitive; 0 for the kinds a save file never holds.
std::size_t primitiveSize(PrimitiveType t) {
    // The 0 also covers bytes that match no known type. Callers turn it into a failure, since a
    // value of unknown size would leave the reader out of step with the stream.
    switch (t) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte: return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Double:
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
        default: return 0;  // Char and Decimal have variable sizes; Null and String are no primitives
    }
}

// Bounds the recursion from objects through their values to inline objects, so a deeply nested
// stream ends in an error and not in a stack overflow. Sixteen levels pass, the seventeenth fails.
constexpr int kMaxDepth = 16;

// The place a value is read for. A StringSlot takes strings, references and nulls; the other two
// accept the same records.
enum class Slot { Member, StringSlot, ObjectSlot };

// The records that bring an object with an id of its own. They may stand at the top level or
// inline where a value is expected.
bool isObjectRecord(uint8_t t) {
    switch (static_cast<RecordType>(t)) {
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::BinaryObjectString:
        case RecordType::BinaryArray:
        case RecordType::ArraySinglePrimitive:
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString: return true;
        default: return false;
    }
}

bool isClassOrArrayRecord(uint8_t t) {
    return isObjectRecord(t) && static_cast<RecordType>(t) != RecordType::BinaryObjectString;
}

// Reads forward through one span and builds the document as it goes. Each reading method returns
// false on failure, and its callers pass that straight up, so the first error ends the parse. Run
// moves the document out, so a parser serves for one run.
class Parser {
public:
    Parser(std::span<const uint8_t> bytes, ClassFilter filter) : b_(bytes), filter_(filter) {}

    ParseResult Run() {
        ParseResult r;
        if (!Stream()) {
            r.error = err_;
            return r;
        }
        r.document = std::move(doc_);
        return r;
    }

private:
    std::span<const uint8_t> b_;
    std::size_t pos_ = 0;
    ClassFilter filter_;
    Document doc_;
    // From the id of a class record that carried its own layout to that layout's position in the
    // document.
    std::unordered_map<int32_t, std::size_t> metaById_;
    // Ids met in reference records. They are checked after the last record, because a reference
    // may come before its object.
    std::vector<int32_t> references_;
    std::string err_;
    int depth_ = 0;

    std::size_t Left() const { return b_.size() - pos_; }

    // Keeps the first message and returns false, so it can end a return statement. The position is
    // where reading stands, often just past the culprit: a wrong first byte is reported at byte 1.
    bool Fail(const std::string& why) {
        if (err_.empty()) err_ = why + " at byte " + std::to_string(pos_);
        return false;
    }

    // Compares with what is left instead of adding to the position, so a huge n cannot wrap
    // around.
    bool Need(std::size_t n) { return n <= Left() || Fail("unexpected end of data"); }

    bool U8(uint8_t& v) {
        if (!Need(1)) return false;
        v = b_[pos_++];
        return true;
    }

    // Reads n bytes, lowest first, into the low end of v and clears the rest; n must not exceed 8.
    // On a shortage the position does not move.
    bool Bits(std::size_t n, uint64_t& v) {
        if (!Need(n)) return false;
        v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(b_[pos_ + i]) << (8 * i);
        pos_ += n;
        return true;
    }

    bool I32(int32_t& v) {
        uint64_t u;
        if (!Bits(4, u)) return false;
        v = static_cast<int32_t>(static_cast<uint32_t>(u));
        return true;
    }

    bool Count(int32_t& v, const char* what) {
        if (!I32(v)) return false;
        if (v < 0) return Fail(std::string("negative ") + what);
        return true;
    }

    // Negative ids pass; 0 alone is refused.
    bool Id(int32_t& v) {
        if (!I32(v)) return false;
        if (v == 0) return Fail("object id 0");
        return true;
    }

    bool Str(std::string& s) {
        uint32_t len = 0;
        for (int i = 0;; ++i) {
            uint8_t byte;
            if (!U8(byte)) return false;
            // The fifth byte may add three bits to the 28 already read, which keeps the length
            // below 2^31. AC 02 reads as 44 + 2 * 128 = 300.
            if (i == 4 && (byte & 0xF8u)) return Fail("string length out of range");
            len |= static_cast<uint32_t>(byte & 0x7Fu) << (7 * i);
            if (!(byte & 0x80u)) break;
            if (i == 4) return Fail("string length out of range");
        }
        // Checked before the copy, so a false length costs no memory. The bytes are taken as they
        // are, without a look at their encoding.
        if (!Need(len)) return false;
        s.assign(reinterpret_cast<const char*>(b_.data() + pos_), len);
        pos_ += len;
        return true;
    }

    bool Primitive(uint8_t typeByte, Value& out) {
        auto t = static_cast<PrimitiveType>(typeByte);
        std::size_t n = primitiveSize(t);
        if (n == 0) return Fail("unsupported primitive type " + std::to_string(typeByte));
        out.kind = Value::Kind::Primitive;
        out.primitive = t;
        if (!Bits(n, out.bits)) return false;
        // Two different bytes for true would both read as true, yet the difference would be lost
        // on writing back.
        if (t == PrimitiveType::Boolean && out.bits > 1) return Fail("boolean neither 0 nor 1");
        return true;
    }

    bool Stream() {
        uint8_t t;
        if (!U8(t)) return false;
        if (t != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) return Fail("no stream header");
        int32_t major, minor;
        if (!I32(doc_.rootId) || !I32(doc_.headerId) || !I32(major) || !I32(minor)) return false;
        if (doc_.rootId == 0) return Fail("root id 0");
        if (major != 1 || minor != 0) return Fail("unknown format version");
        // At this level only libraries and objects may stand, up to the end mark. A null, a
        // reference or a bare value here is an error.
        for (;;) {
            if (!U8(t)) return false;
            if (t == static_cast<uint8_t>(RecordType::MessageEnd)) break;
            if (t == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
                if (!Library()) return false;
                continue;
            }
            if (!isObjectRecord(t)) return Fail("unexpected record type " + std::to_string(t));
            int32_t id;
            if (!ObjectRecord(t, id)) return false;
        }
        if (Left() != 0) return Fail("data after the message end");
        // By now each claimed id has its stored object, so the lookups here and the Find below
        // meet no placeholder.
        for (int32_t id : references_)
            if (!doc_.byId.count(id)) return Fail("reference to missing object " + std::to_string(id));
        const Object* root = doc_.Find(doc_.rootId);
        if (!root || root->kind != Object::Kind::Class) return Fail("root object missing");
        return true;
    }

    bool Library() {
        int32_t id;
        std::string name;
        if (!I32(id) || !Str(name)) return false;
        if (!doc_.libraries.emplace(id, std::move(name)).second) return Fail("library id used twice");
        return true;
    }

    // Reserves the id with a placeholder before the object's contents are read, so that an object
    // nested inside cannot take the same id. Store replaces the placeholder later.
    bool Claim(int32_t id) {
        if (!doc_.byId.emplace(id, std::numeric_limits<std::size_t>::max()).second) {
            return Fail("object id " + std::to_string(id) + " used twice");
        }
        return true;
    }

    // An object is stored after its contents, so inner objects come first in the list: a class 1
    // with an inline string 2 puts the string at position 0 and the class at 1.
    void Store(Object&& o) {
        doc_.byId[o.id] = doc_.objects.size();
        doc_.objects.push_back(std::move(o));
    }

    // A record that stands for an object (class, string or array); registers it under its id.
    bool ObjectRecord(uint8_t t, int32_t& id) {
        // The depth is not restored on this failure, which does not matter because the parse ends
        // with it.
        if (++depth_ > kMaxDepth) return Fail("objects nested too deeply");
        bool ok;
        switch (static_cast<RecordType>(t)) {
            case RecordType::BinaryObjectString: ok = StringRecord(id); break;
            case RecordType::ArraySingleString:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySinglePrimitive:
            case RecordType::BinaryArray: ok = ArrayRecord(static_cast<RecordType>(t), id); break;
            default: ok = ClassRecord(static_cast<RecordType>(t), id); break;
        }
        --depth_;
        return ok;
    }

    bool StringRecord(int32_t& id) {
        Object o;
        o.kind = Object::Kind::String;
        if (!Id(id) || !Claim(id) || !Str(o.text)) return false;
        o.id = id;
        Store(std::move(o));
        return true;
    }

    // Mirrors the writer's method of that name. A primitive type without a fixed size is refused
    // here already, before a value of it is due.
    bool TypeExtra(MemberInfo& m) {
        switch (m.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: {
                uint8_t p;
                if (!U8(p)) return false;
                if (primitiveSize(static_cast<PrimitiveType>(p)) == 0) {
                    return Fail("unsupported primitive type " + std::to_string(p));
                }
                m.primitive = static_cast<PrimitiveType>(p);
                return true;
            }
            case BinaryType::SystemClass: return Str(m.className);
            case BinaryType::Class: return Str(m.className) && I32(m.libraryId);
            default: return true;
        }
    }

    bool ClassRecord(RecordType t, int32_t& id) {
        std::size_t metaIndex;
        // This form has no layout of its own, so the layout must have been read before. It can be
        // that of an object still being read.
        if (t == RecordType::ClassWithId) {
            int32_t metaId;
            if (!Id(id) || !I32(metaId)) return false;
            auto it = metaById_.find(metaId);
            if (it == metaById_.end()) return Fail("class record refers to unknown metadata " + std::to_string(metaId));
            metaIndex = it->second;
            if (!Claim(id)) return false;
        } else {
            ClassMeta meta;
            meta.system = t == RecordType::SystemClassWithMembers || t == RecordType::SystemClassWithMembersAndTypes;
            meta.hasTypes =
                t == RecordType::ClassWithMembersAndTypes || t == RecordType::SystemClassWithMembersAndTypes;
            int32_t count;
            if (!Id(id) || !Str(meta.name)) return false;
            // Asked once per layout, before its members are read. A refusal fails the whole parse;
            // records that reuse an accepted layout are not asked again.
            if (!filter_(meta.name)) return Fail("class '" + meta.name + "' does not belong in this file");
            if (!Count(count, "member count")) return false;
            // A name takes at least one byte, so a larger count cannot be true.
            if (static_cast<std::size_t>(count) > Left()) return Fail("member count beyond the data");
            for (int32_t i = 0; i < count; ++i) {
                std::string name;
                if (!Str(name)) return false;
                meta.members.push_back(std::move(name));
            }
            if (meta.hasTypes) {
                // Covers all the type bytes at once, so the loop can read them without further
                // checks.
                if (!Need(static_cast<std::size_t>(count))) return false;
                meta.types.resize(static_cast<std::size_t>(count));
                for (std::size_t i = 0; i < meta.types.size(); ++i) {
                    uint8_t bt = b_[pos_++];
                    if (bt > static_cast<uint8_t>(BinaryType::PrimitiveArray)) return Fail("unknown member type");
                    meta.types[i].name = meta.members[i];
                    meta.types[i].type = static_cast<BinaryType>(bt);
                }
                for (auto& m : meta.types)
                    if (!TypeExtra(m)) return false;
            }
            if (!meta.system) {
                if (!I32(meta.libraryId)) return false;
                if (!doc_.libraries.count(meta.libraryId)) return Fail("class names an unknown library");
            }
            // Id and layout are registered before the values are read. In a linked list the first
            // node carries the layout, and the next node, nested in it, can already refer to it.
            if (!Claim(id)) return false;
            metaIndex = doc_.metas.size();
            metaById_[id] = metaIndex;
            doc_.metas.push_back(std::move(meta));
        }

        Object o;
        o.kind = Object::Kind::Class;
        o.id = id;
        o.meta = metaIndex;
        // Copy what the values need: the metadata vector may grow while nested records are read.
        const std::size_t count = doc_.metas[metaIndex].members.size();
        const bool hasTypes = doc_.metas[metaIndex].hasTypes;
        std::vector<std::pair<BinaryType, PrimitiveType>> types;
        if (hasTypes)
            for (const auto& m : doc_.metas[metaIndex].types) types.emplace_back(m.type, m.primitive);
        // Values are kept as they are read, so a bogus member count costs no memory up front.
        for (std::size_t i = 0; i < count; ++i) {
            Value v;
            // A member typed as primitive has no record tag, just its bytes. The rest, including
            // members of untyped classes, are records. The null pointer bars null runs, which make
            // sense only in arrays.
            if (hasTypes && types[i].first == BinaryType::Primitive) {
                if (!Primitive(static_cast<uint8_t>(types[i].second), v)) return false;
            } else if (!ValueRecord(v, Slot::Member, nullptr)) {
                return false;
            }
            o.values.push_back(v);
        }
        Store(std::move(o));
        return true;
    }

    bool ArrayRecord(RecordType t, int32_t& id) {
        Object o;
        o.kind = Object::Kind::Array;
        if (!Id(id)) return false;
        o.id = id;
        // Two choices steer the element loop below: a raw type means untagged values, otherwise
        // the slot says which records are allowed.
        Slot slot = Slot::ObjectSlot;
        PrimitiveType rawType = PrimitiveType::None;
        if (t == RecordType::BinaryArray) {
            uint8_t arrayType;
            int32_t rank;
            if (!U8(arrayType) || !I32(rank)) return false;
            auto at = static_cast<BinaryArrayType>(arrayType);
            // Other ranks would need several lengths, and the object has room for one.
            if ((at != BinaryArrayType::Single && at != BinaryArrayType::SingleOffset) || rank != 1) {
                return Fail("only one-dimensional arrays belong in this file");
            }
            if (!Count(o.length, "array length")) return false;
            if (at == BinaryArrayType::SingleOffset) {
                int32_t lower;
                if (!I32(lower)) return false;
                if (lower != 0) return Fail("array lower bound other than 0");
            }
            uint8_t et;
            if (!U8(et)) return false;
            if (et > static_cast<uint8_t>(BinaryType::PrimitiveArray)) return Fail("unknown element type");
            o.element.type = static_cast<BinaryType>(et);
            if (!TypeExtra(o.element)) return false;
            o.arrayKind = Object::ArrayKind::Binary;
            // The general array record can also hold primitives or strings, and these are then
            // laid out as in the dedicated records.
            if (o.element.type == BinaryType::Primitive) rawType = o.element.primitive;
            else if (o.element.type == BinaryType::String) slot = Slot::StringSlot;
        } else {
            if (!Count(o.length, "array length")) return false;
            if (t == RecordType::ArraySinglePrimitive) {
                uint8_t p;
                if (!U8(p)) return false;
                rawType = static_cast<PrimitiveType>(p);
                if (primitiveSize(rawType) == 0) return Fail("unsupported primitive type " + std::to_string(p));
                o.arrayKind = Object::ArrayKind::Primitives;
                o.element.type = BinaryType::Primitive;
                o.element.primitive = rawType;
            } else if (t == RecordType::ArraySingleString) {
                o.arrayKind = Object::ArrayKind::Strings;
                o.element.type = BinaryType::String;
                slot = Slot::StringSlot;
            } else {
                o.arrayKind = Object::ArrayKind::Objects;
                o.element.type = BinaryType::Object;
            }
        }
        if (!Claim(id)) return false;

        if (rawType != PrimitiveType::None) {
            // Raw values: the game never reads them, so they are only checked and skipped.
            std::size_t size = primitiveSize(rawType);
            // Widened to 64 bits before the product: 2^31 - 1 elements of 8 bytes would overflow
            // 32 bits.
            if (static_cast<uint64_t>(o.length) * size > Left()) return Fail("array beyond the data");
            for (int32_t i = 0; i < o.length; ++i) {
                Value v;
                if (!Primitive(static_cast<uint8_t>(rawType), v)) return false;
            }
        } else {
            // Nulls are counted but not stored, so a slot keeps its index next to its value. With
            // length 5, a string, a run of three nulls and a string give entries at 0 and 4. A
            // huge length filled by one run therefore costs no memory.
            int32_t i = 0;
            while (i < o.length) {
                Value v;
                int32_t nulls = 0;
                if (!ValueRecord(v, slot, &nulls)) return false;
                if (nulls > 0) {
                    // The subtraction cannot overflow, while i + nulls could.
                    if (nulls > o.length - i) return Fail("null run beyond the array");
                    i += nulls;
                    continue;
                }
                if (!v.isNull()) o.slots.emplace_back(i, v);
                ++i;
            }
        }
        Store(std::move(o));
        return true;
    }

    // A member value or array slot written as a record.
    bool ValueRecord(Value& out, Slot slot, int32_t* nullRun) {
        uint8_t t;
        if (!U8(t)) return false;
        // A library may be declared right before the inline object that needs it, and several may
        // follow each other. After them a class or an array has to come; a string, a null or a
        // reference is an error.
        while (t == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
            if (slot == Slot::StringSlot) return Fail("library record inside a string array");
            if (!Library() || !U8(t)) return false;
            if (!isClassOrArrayRecord(t) && t != static_cast<uint8_t>(RecordType::BinaryLibrary)) {
                return Fail("library record not followed by a class or an array");
            }
        }
        auto rt = static_cast<RecordType>(t);
        switch (rt) {
            case RecordType::ObjectNull: out = Value{}; return true;
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple: {
                // Only an array passes a place for the count. A class member is a single value, so
                // a run there would have no meaning.
                if (!nullRun) return Fail("null run outside an array");
                int32_t n;
                if (rt == RecordType::ObjectNullMultiple256) {
                    uint8_t c;
                    if (!U8(c)) return false;
                    n = c;
                } else if (!I32(n)) {
                    return false;
                }
                // A run of 0 would leave the caller's count at 0, and the caller would then take
                // it for one null.
                if (n < 1) return Fail("empty null run");
                *nullRun = n;
                out = Value{};
                return true;
            }
            case RecordType::MemberReference: {
                int32_t id;
                if (!Id(id)) return false;
                references_.push_back(id);
                out = Value{};
                out.kind = Value::Kind::Reference;
                out.id = id;
                return true;
            }
            case RecordType::MemberPrimitiveTyped: {
                if (slot == Slot::StringSlot) return Fail("primitive inside a string array");
                uint8_t p;
                return U8(p) && Primitive(p, out);
            }
            default: break;
        }
        if (!isObjectRecord(t)) return Fail("unexpected record type " + std::to_string(t));
        if (slot == Slot::StringSlot && rt != RecordType::BinaryObjectString) {
            return Fail("object inside a string array");
        }
        // An inline object is stored in the document like any other, and the value becomes a
        // reference to it. Readers of the document thus need not care which way the stream was
        // written. Its id is not added to references_, since the object is known to exist.
        int32_t id;
        if (!ObjectRecord(t, id)) return false;
        out = Value{};
        out.kind = Value::Kind::Reference;
        out.id = id;
        return true;
    }
};

}  // namespace

// Copies valid UTF-8 unchanged and puts U+FFFD in place of each broken piece. The result can be
// longer than the input, as a single bad byte turns into three.
std::string ToValidUtf8(std::string_view text, bool* replaced) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    bool any = false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
    while (i < n) {
        uint8_t b = byte(i);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // Length of the sequence and the allowed range of its second byte (no overlong forms,
        // no surrogates, nothing above U+10FFFF).
        std::size_t len = 0;
        uint8_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) len = 2;
        else if (b == 0xE0) len = 3, lo = 0xA0;
        else if (b == 0xED) len = 3, hi = 0x9F;
        else if (b >= 0xE1 && b <= 0xEF) len = 3;
        else if (b == 0xF0) len = 4, lo = 0x90;
        else if (b == 0xF4) len = 4, hi = 0x8F;
        else if (b >= 0xF1 && b <= 0xF3) len = 4;
        // Counts the bytes that fit so far. It stays 0 when the byte cannot start a sequence, as
        // with a stray 80 or FF.
        std::size_t good = len == 0 ? 0 : 1;
        while (good > 0 && good < len && i + good < n) {
            uint8_t c = byte(i + good);
            // The narrowed range holds for the second byte alone; the later ones take the full 80
            // to BF.
            uint8_t l = good == 1 ? lo : 0x80, h = good == 1 ? hi : 0xBF;
            if (c < l || c > h) break;
            ++good;
        }
        if (len != 0 && good == len) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            out.append(kReplacement);
            any = true;
            // Skips the part that did fit and looks at the offending byte afresh. E2 82 41 gives
            // one replacement and then the letter A; E0 80 gives two, as 80 is not allowed after
            // E0 and cannot start a sequence. At least one byte is skipped, so the loop ends.
            i += std::max<std::size_t>(good, 1);
        }
    }
    // Written in either case, so the caller need not clear the flag first.
    if (replaced) *replaced = any;
    return out;
}

// The document holds copies of its strings, so the bytes may go once the call returns.
ParseResult Parse(std::span<const uint8_t> bytes, ClassFilter acceptClass) { return Parser(bytes, acceptClass).Run(); }

}  // namespace Nrbf
