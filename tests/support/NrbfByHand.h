#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A reader of the binary save format written straight from its record layouts, sharing nothing
// with the game's reader, so that a file both accept is read the same by two hands. It knows
// the records the format's reference serializer writes for plain classes, enumerations, string
// lists and arrays of a class, and checks the rules that serializer keeps while it reads.
namespace testsupport::nrbf {

// One object of the stream. Values (class members, array slots) are "kind:value": "b:1",
// "i:7", "d:1.5", "f:6.75", "s:text" (a string written in place), "null", "ref:N" (a reference
// to object N) or "obj:N" (a value type written in place, object N).
struct Record {
    int32_t id = 0;
    std::string className;  // a string object: "string"; an array: its element's class + "[]"
    int32_t libraryId = 0;  // 0: a system class
    std::vector<std::string> memberNames;
    std::vector<std::string> values;
    // A class member by name ("" when there is none).
    std::string operator[](const std::string& member) const;
};

struct Stream {
    int32_t rootId = 0;
    std::map<int32_t, std::string> libraries;
    std::vector<Record> records;  // in the order they were written
    // The rules the stream breaks, one line each; empty when it keeps them all.
    std::vector<std::string> broken;

    const Record* Find(int32_t id) const;
    const Record* root() const { return Find(rootId); }
    // The object a "ref:N" or "obj:N" value names.
    const Record* Follow(const std::string& value) const;
};

// Empty when the bytes are not a stream of the records above (cut short, an unknown record,
// a length out of bounds). A stream that reads but breaks a rule comes back with `broken` filled.
std::optional<Stream> Decode(const std::vector<uint8_t>& bytes);

}  // namespace testsupport::nrbf
