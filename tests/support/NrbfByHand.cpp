/*
 * Decodes an object graph in the NRBF layout into a flat list of records whose values are tagged
 * text, such as "i:5", "s:abc", "ref:3" or "null". Reader walks the bytes once, one top-level
 * record at a time, and descends into nested values. On the way it collects references and
 * expected classes, which Check compares after the end marker, when all objects are known. Bytes
 * that cannot be read on give no result, while readable breaches of the layout's rules are listed
 * in the stream's `broken` and reading goes on.
 */
#include "support/NrbfByHand.h"

#include <cstring>
#include <set>
#include <sstream>

namespace testsupport::nrbf {

// Bounded by both lists, since string and array records have values but no member names. In a
// decoded record an empty string member reads as "s:", so an empty result means there is no such
// member.
std::string Record::operator[](const std::string& member) const {
    for (size_t k = 0; k < memberNames.size() && k < values.size(); ++k)
        if (memberNames[k] == member) return values[k];
    return {};
}

// With a duplicate id the first record wins. The pointer goes into `records`, so it holds only
// while that vector is unchanged.
const Record* Stream::Find(int32_t id) const {
    for (const Record& r : records)
        if (r.id == id) return &r;
    return nullptr;
}

const Record* Stream::Follow(const std::string& value) const {
    // Both prefixes are four characters long, so the id starts at index 4: "obj:-3" looks up -3.
    // Any other value, "null" included, leads nowhere.
    for (const char* prefix : {"ref:", "obj:"})
        if (value.rfind(prefix, 0) == 0) return Find(std::stoi(value.substr(4)));
    return nullptr;
}

namespace {

// Member kinds of the layout (one byte each).
enum : uint8_t { kPrimitive = 0, kString = 1, kObject = 2, kSystemClass = 3, kClass = 4, kStringArray = 6 };

// The member layout of one class. The four vectors run in parallel, one entry per member, with 0
// or an empty name where a kind carries no such detail. Kept after use, because later objects of
// the class are written without it.
struct Shape {
    std::string className;
    int32_t libraryId = 0;
    std::vector<std::string> names;
    std::vector<uint8_t> kinds, primitives;
    std::vector<std::string> classNames;  // of kClass / kSystemClass members
};

// Good for one Run, which moves the result out. It refers to the caller's bytes rather than
// copying them.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& b) : b_(b) {}

    std::optional<Stream> Run() {
        if (Byte() != 0) return std::nullopt;
        s_.rootId = I32();
        int32_t headerId = I32(), major = I32(), minor = I32();
        // Failed reads give 0, so the header values mean something only once `ok_` is known to
        // hold.
        if (!ok_) return std::nullopt;
        if (s_.rootId != 1) Broke("the root is object " + std::to_string(s_.rootId) + ", not 1");
        if (headerId != -1 || major != 1 || minor != 0) Broke("the header is not -1, version 1.0");
        for (;;) {
            uint8_t type = Byte();
            if (!ok_) return std::nullopt;
            if (type == 11) break;
            if (!TopRecord(type)) return std::nullopt;
        }
        if (at_ != b_.size()) Broke(std::to_string(b_.size() - at_) + " bytes after the end");
        // Must run before the move below, as it reads the records and adds to `broken`.
        Check();
        return std::move(s_);
    }

private:
    // Failure sticks: after one read past the end, each later read gives 0 and leaves the position
    // alone. Callers can therefore read several fields and test `ok_` once.
    bool Need(size_t n) { return ok_ = ok_ && at_ + n <= b_.size(); }
    uint8_t Byte() { return Need(1) ? b_[at_++] : 0; }
    // Little-endian, lowest byte first: 2C 01 00 00 gives 0x2C + (1 << 8) = 300.
    uint64_t Raw(int n) {
        uint64_t v = 0;
        if (Need(static_cast<size_t>(n)))
            for (int k = 0; k < n; ++k) v |= static_cast<uint64_t>(b_[at_++]) << (8 * k);
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(Raw(4))); }
    // The length comes first, seven bits per byte from the lowest up, with the high bit set while
    // more follow: AC 02 gives 0x2C + (2 << 7) = 300. Five bytes are the limit, and a fifth that
    // still asks for more fails the read.
    std::string Text() {
        uint32_t len = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) {
                ok_ = false;
                return {};
            }
            uint8_t c = Byte();
            len |= static_cast<uint32_t>(c & 0x7f) << shift;
            if (!(c & 0x80)) break;
        }
        std::string t;
        if (Need(len)) t.assign(reinterpret_cast<const char*>(b_.data() + at_), len), at_ += len;
        return t;
    }
    void Broke(const std::string& why) { s_.broken.push_back(why); }

    // A new object in writing order; its values are filled in later by index.
    size_t Open(int32_t id, std::string className, int32_t libraryId) {
        // A repeated id is reported but still gets its own record, so the caller always has an
        // index to fill.
        if (!ids_.insert(id).second) Broke("object id " + std::to_string(id) + " used twice");
        Record r;
        r.id = id;
        r.className = std::move(className);
        r.libraryId = libraryId;
        s_.records.push_back(std::move(r));
        return s_.records.size() - 1;
    }

    // The tag keeps types apart once values are text: an int 1 is "i:1", a true boolean "b:1". An
    // unlisted type code fails the read, since the number of bytes to consume would be unknown.
    std::string Primitive(uint8_t p) {
        std::ostringstream v;
        switch (p) {
            case 1: {
                uint8_t x = Byte();
                if (x > 1) Broke("a boolean holds " + std::to_string(x));
                v << "b:" << int(x);
                break;
            }
            case 2: v << "u8:" << int(Byte()); break;
            case 6: {
                uint64_t raw = Raw(8);
                double d;
                std::memcpy(&d, &raw, 8);
                // Default stream formatting keeps six significant digits, so 1234567 becomes
                // "d:1.23457e+06". The same goes for floats below.
                v << "d:" << d;
                break;
            }
            case 8: v << "i:" << I32(); break;
            case 9: v << "l:" << static_cast<int64_t>(Raw(8)); break;
            case 11: {
                uint32_t raw = static_cast<uint32_t>(Raw(4));
                float f;
                std::memcpy(&f, &raw, 4);
                v << "f:" << f;
                break;
            }
            default: ok_ = false;
        }
        return v.str();
    }

    // The parts are stored by column: the count, all names, all kinds, then the extra details of
    // those kinds that have any, and last the library id. Reading them in another order would
    // misplace everything after.
    bool ReadShape(Shape& shape, bool withLibrary) {
        int32_t count = I32();
        if (!ok_ || count < 0 || count > 10000) return false;
        for (int32_t k = 0; k < count; ++k) shape.names.push_back(Text());
        for (int32_t k = 0; k < count; ++k) shape.kinds.push_back(Byte());
        shape.primitives.assign(static_cast<size_t>(count), 0);
        shape.classNames.assign(static_cast<size_t>(count), {});
        for (size_t k = 0; k < shape.kinds.size() && ok_; ++k) {
            switch (shape.kinds[k]) {
                case kPrimitive: shape.primitives[k] = Byte(); break;
                case kSystemClass: shape.classNames[k] = Text(); break;
                case kClass: {
                    shape.classNames[k] = Text();
                    int32_t lib = I32();
                    if (!s_.libraries.count(lib)) Broke("member " + shape.names[k] + " names an unknown library");
                    break;
                }
                case kString:
                case kObject:
                case kStringArray: break;
                default: return false;
            }
        }
        if (withLibrary) {
            shape.libraryId = I32();
            if (!s_.libraries.count(shape.libraryId)) Broke(shape.className + " comes before its library");
        }
        return ok_;
    }

    // A class record (5 with its member types, 4 a system class, 1 another of a class already
    // seen); in place when `inPlace`. Gives the object's id.
    std::optional<int32_t> ClassRecord(uint8_t type, int depth) {
        // Bounds the recursion through Value. A top-level record has depth 0 and each object
        // written in place adds one.
        if (depth > 8) return std::nullopt;
        int32_t id = I32();
        Shape shape;
        // This form holds only its own id and that of an earlier object, whose shape it borrows.
        if (type == 1) {
            int32_t meta = I32();
            auto it = shapes_.find(meta);
            if (it == shapes_.end()) return std::nullopt;  // nothing to read its values by
            shape = it->second;
        } else {
            shape.className = Text();
            if (!ReadShape(shape, type == 5)) return std::nullopt;
            if (type == 4) shape.libraryId = 0;
            // Stored before the members are read, so an object nested in this one can already
            // borrow the shape.
            shapes_[id] = shape;
        }
        if (!ok_) return std::nullopt;
        // Opened before its members, so a holder precedes the objects nested in it. Kept as an
        // index because nested objects append to `records`, which may move its elements.
        size_t at = Open(id, shape.className, shape.libraryId);
        s_.records[at].memberNames = shape.names;
        for (size_t k = 0; k < shape.names.size(); ++k) {
            std::string v;
            if (shape.kinds[k] == kPrimitive) v = Primitive(shape.primitives[k]);
            else if (auto got = Value(depth)) v = *got;
            else return std::nullopt;
            if (!ok_) return std::nullopt;
            // The class can't be compared yet, as a reference may name an object that comes later.
            // Check does it at the end.
            if (shape.kinds[k] == kClass || shape.kinds[k] == kSystemClass) expect_.push_back({v, shape.classNames[k]});
            if (shape.kinds[k] == kString) expect_.push_back({v, "string"});
            if (v.rfind("ref:", 0) == 0) refs_.push_back({at, std::stoi(v.substr(4))});
            s_.records[at].values.push_back(v);
        }
        return id;
    }

    // A member's or a slot's record.
    std::optional<std::string> Value(int depth) {
        uint8_t type = Byte();
        if (!ok_) return std::nullopt;
        switch (type) {
            case 6: {
                int32_t id = I32();
                std::string text = Text();
                // An in-place string also becomes a record of its own, so that its id can be
                // looked up and a repeat of it noticed.
                size_t at = Open(id, "string", 0);
                s_.records[at].values.push_back("s:" + text);
                return "s:" + text;
            }
            case 9: return "ref:" + std::to_string(I32());
            case 10: return std::string("null");
            case 1:
            case 4:
            case 5: {
                auto id = ClassRecord(type, depth + 1);
                if (!id) return std::nullopt;
                // Only a breach of the numbering rule: the object was read in full, so decoding
                // continues. Zero is reported too.
                if (*id >= 0) Broke("object " + std::to_string(*id) + " is written in place with a positive id");
                return "obj:" + std::to_string(*id);
            }
            default: return std::nullopt;
        }
    }

    // Slots of an array, null runs spread out.
    bool Slots(size_t at, int32_t length) {
        // Counts slots, not records, because one null run covers several. For length 5, a
        // reference and then a run of 4 give 1 + 4 = 5 and end the loop.
        int32_t filled = 0;
        while (filled < length && ok_) {
            size_t mark = at_;
            uint8_t type = Byte();
            if (type == 13 || type == 14) {
                int32_t n = type == 13 ? Byte() : I32();
                // A run must cover at least one slot and may not reach past the array's end.
                if (n <= 0 || n > length - filled) return false;
                for (int32_t k = 0; k < n; ++k) s_.records[at].values.push_back("null");
                filled += n;
                continue;
            }
            // Steps back over the type byte, since Value reads it itself.
            at_ = mark;
            auto v = Value(0);
            if (!v) return false;
            if (v->rfind("ref:", 0) == 0) refs_.push_back({at, std::stoi(v->substr(4))});
            s_.records[at].values.push_back(*v);
            ++filled;
        }
        return ok_;
    }

    bool TopRecord(uint8_t type) {
        switch (type) {
            case 12: {
                int32_t id = I32();
                std::string name = Text();
                // On a repeated id, emplace leaves the first name in place.
                if (!s_.libraries.emplace(id, name).second) Broke("library " + std::to_string(id) + " twice");
                return ok_;
            }
            case 1:
            case 4:
            case 5: return ClassRecord(type, 0).has_value();
            case 6: {
                int32_t id = I32();
                std::string text = Text();
                Open(id, "string", 0);
                s_.records.back().values.push_back("s:" + text);
                return ok_;
            }
            case 7: {
                int32_t id = I32();
                uint8_t arrayType = Byte();
                int32_t rank = I32();
                // Only one-dimensional arrays with array type 0 are read; others end the decoding.
                if (!ok_ || arrayType != 0 || rank != 1) return false;
                int32_t length = I32();
                uint8_t kind = Byte();
                std::string element;
                if (kind == kClass) {
                    element = Text();
                    if (!s_.libraries.count(I32())) Broke("array " + std::to_string(id) + " names an unknown library");
                } else if (kind == kString) {
                    element = "string";
                } else {
                    return false;
                }
                // Bounds the length by the size of the whole input before slots are filled, as a
                // null run of a few bytes could otherwise ask for a huge number of values.
                if (!ok_ || length < 0 || static_cast<size_t>(length) > b_.size()) return false;
                size_t at = Open(id, element + "[]", 0);
                if (!Slots(at, length)) return false;
                // Every slot is held to the element class, and Check lets nulls through.
                for (const std::string& v : s_.records[at].values) expect_.push_back({v, element});
                return true;
            }
            case 17: {
                int32_t id = I32();
                int32_t length = I32();
                if (!ok_ || length < 0 || static_cast<size_t>(length) > b_.size()) return false;
                size_t at = Open(id, "string[]", 0);
                if (!Slots(at, length)) return false;
                for (const std::string& v : s_.records[at].values) expect_.push_back({v, "string"});
                return true;
            }
            default: return false;
        }
    }

    // What can only be told once every object is read.
    void Check() {
        // Maps each id to its place in writing order; with a duplicate id the last one counts
        // here.
        std::map<int32_t, size_t> position;
        for (size_t i = 0; i < s_.records.size(); ++i) position[s_.records[i].id] = i;
        if (!position.count(s_.rootId)) Broke("no root object");
        for (auto [holder, id] : refs_) {
            // References must point forward: a holder at position 0 may name an object at position
            // 2, but one at position 2 may name neither position 0 nor itself.
            auto it = position.find(id);
            if (it == position.end()) Broke("a reference to object " + std::to_string(id) + ", which is not there");
            else if (it->second <= holder)
                Broke("object " + std::to_string(id) + " comes before the object that refers to it");
        }
        for (const auto& [value, cls] : expect_) {
            // Null fits any class, and text written in place fits a string.
            if (value == "null" || (cls == "string" && value.rfind("s:", 0) == 0)) continue;
            // A reference that leads nowhere gives null here and adds no message, as the loop
            // above has already reported it.
            const Record* r = s_.Follow(value);
            if (r && r->className != cls)
                Broke("a value of class " + cls + " is a " + r->className + " (" + value + ")");
            else if (!r && value.rfind("s:", 0) == 0) Broke("a string where a " + cls + " belongs");
        }
    }

    // Must outlive the reader.
    const std::vector<uint8_t>& b_;
    size_t at_ = 0;
    bool ok_ = true;
    Stream s_;
    std::set<int32_t> ids_;
    std::map<int32_t, Shape> shapes_;
    std::vector<std::pair<size_t, int32_t>> refs_;             // holder's position, the id it names
    std::vector<std::pair<std::string, std::string>> expect_;  // a value and the class it must have
};

}  // namespace

// The result owns all its text, so the bytes are needed only during the call.
std::optional<Stream> Decode(const std::vector<uint8_t>& bytes) { return Reader(bytes).Run(); }

}  // namespace testsupport::nrbf
