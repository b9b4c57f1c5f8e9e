#pragma once
// The .NET Remoting Binary Format, as far as the game's save files use it: a record emitter
// and a bounded, strict parser into a graph of objects. Which classes and members make up a
// save file is decided one level up (SaveFileFormat); this layer knows only records.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class BinaryArrayType : uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

// One member of a class record with types: its name, binary type and the extra information
// that type carries (a primitive type, or a class name with its library for classes).
struct MemberInfo {
    std::string name;
    BinaryType type = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive, PrimitiveArray
    std::string className;                          // SystemClass, Class
    int32_t libraryId = 0;                          // Class
};

// Appends records to a byte buffer. Values of a class record follow the record call, in
// member order: raw primitives for Primitive members, records for the others.
class Writer {
public:
    std::vector<uint8_t> bytes;

    void Byte(uint8_t v) { bytes.push_back(v); }
    void Int32(int32_t v);
    void Int64(int64_t v);
    void Double(double v);
    void Single(float v);
    void Boolean(bool v) { Byte(v ? 1 : 0); }
    void LengthPrefixedString(std::string_view s);

    void Header(int32_t rootId, int32_t headerId = -1, int32_t major = 1, int32_t minor = 0);
    void Library(int32_t libraryId, std::string_view name);
    void ClassWithMembersAndTypes(int32_t objectId, std::string_view name, const std::vector<MemberInfo>& members,
                                  int32_t libraryId);
    void SystemClassWithMembersAndTypes(int32_t objectId, std::string_view name,
                                        const std::vector<MemberInfo>& members);
    void ClassWithMembers(int32_t objectId, std::string_view name, const std::vector<std::string>& members,
                          int32_t libraryId);
    void SystemClassWithMembers(int32_t objectId, std::string_view name, const std::vector<std::string>& members);
    void ClassWithId(int32_t objectId, int32_t metadataId);
    void ObjectString(int32_t objectId, std::string_view value);
    void MemberReference(int32_t idRef);
    void ObjectNull();
    void ObjectNullMultiple256(uint8_t count);
    void ObjectNullMultiple(int32_t count);
    // `count` null slots of an array, in the shortest form.
    void Nulls(int32_t count);
    void PrimitiveTyped(bool v);
    void PrimitiveTyped(int32_t v);
    void PrimitiveTyped(double v);
    void PrimitiveTyped(float v);
    void ArraySingleString(int32_t objectId, int32_t length);
    void ArraySingleObject(int32_t objectId, int32_t length);
    // Raw values of `type` follow.
    void ArraySinglePrimitive(int32_t objectId, int32_t length, PrimitiveType type);
    // A one-dimensional array; `element` describes the element type as a member would.
    void BinaryArray(int32_t objectId, BinaryArrayType arrayType, int32_t length, const MemberInfo& element,
                     int32_t lowerBound = 0);
    void MessageEnd() { Byte(static_cast<uint8_t>(RecordType::MessageEnd)); }

private:
    void ClassInfo(int32_t objectId, std::string_view name, std::size_t count);
    void MemberTypes(const std::vector<MemberInfo>& members);
    void TypeExtra(const MemberInfo& m);
};

// ------------------------------------------------------------------ parsed graph

// A member or slot value: nothing, a primitive (its bits), or an object by id (objects written
// inline get ids too, so every object is reached the same way).
struct Value {
    enum class Kind : uint8_t { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::None;
    uint64_t bits = 0;  // little-endian bytes of the primitive, zero-extended
    int32_t id = 0;     // Reference

    bool isNull() const { return kind == Kind::Null; }
    std::optional<int32_t> AsInt32() const;
    // Any integer primitive (Byte to UInt64), widened; nullopt for other types and for UInt64
    // values beyond the signed range.
    std::optional<int64_t> AsInteger() const;
    std::optional<double> AsDouble() const;
    std::optional<float> AsSingle() const;
    std::optional<bool> AsBoolean() const;
};

// The member list of a class, shared by every object of it.
struct ClassMeta {
    std::string name;
    std::vector<std::string> members;
    bool hasTypes = false;
    std::vector<MemberInfo> types;  // when hasTypes
    bool system = false;
    int32_t libraryId = 0;  // when not system
    // Index of a member by name; -1 when absent.
    int IndexOf(std::string_view member) const;
};

struct Object {
    enum class Kind : uint8_t { Class, String, Array };
    enum class ArrayKind : uint8_t { Strings, Objects, Primitives, Binary };
    Kind kind = Kind::Class;
    int32_t id = 0;
    // Class
    std::size_t meta = 0;
    std::vector<Value> values;
    // String
    std::string text;
    // Array: its length and the slots that are not null, by index, in order.
    ArrayKind arrayKind = ArrayKind::Objects;
    int32_t length = 0;
    MemberInfo element;  // element type of a binary array
    std::vector<std::pair<int32_t, Value>> slots;
};

struct Document {
    int32_t rootId = 0;
    int32_t headerId = 0;
    std::vector<ClassMeta> metas;
    std::vector<Object> objects;
    std::unordered_map<int32_t, std::size_t> byId;
    std::unordered_map<int32_t, std::string> libraries;

    const Object* Find(int32_t id) const;
    // The object a value stands for; null for null values, primitives and unknown ids.
    const Object* Resolve(const Value& v) const;
    const ClassMeta& MetaOf(const Object& o) const { return metas[o.meta]; }
};

// Which class names a parse accepts; anything else ends it.
using ClassFilter = bool (*)(std::string_view className);

struct ParseResult {
    std::optional<Document> document;
    std::string error;  // why there is no document, with the byte offset
};

// Reads one serialised graph: the header, records, the message end and nothing after it.
// Every count and length is checked against the bytes left before anything is allocated, ids
// must be unique and every reference must name an object of the stream.
ParseResult Parse(std::span<const uint8_t> bytes, ClassFilter acceptClass);

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD (one per maximal ill-formed
// part, as decoders commonly do); well-formed text comes back unchanged. `replaced` tells.
std::string ToValidUtf8(std::string_view text, bool* replaced = nullptr);

}  // namespace Nrbf
