/*
 * Stores played input as a record and feeds it back. InputRecordWriter writes a magic and version
 * line, header fields, embedded files, one text line per frame and an end line with the frame
 * count. ParseInputRecord reads the same layout strictly and refuses the record at the first thing
 * that doesn't fit. RecordingInput polls another source and captures its state as an InputFrame,
 * while ReplayInput serves a frame prepared beforehand. FrameLine and ParseFrame must change
 * together, because the order of the fields is their only agreement.
 */
#include "engine/input/InputRecord.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "engine/input/Screen.h"

namespace eng {

namespace {

constexpr std::size_t kMaxLine = 64u << 10;
constexpr std::size_t kMaxName = 64;

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part, so
// callers can check an exact count. The parts are views into text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

template <class T>
bool ParseInt(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up, so "12x" fails, though out may already hold 12 by then.
    return ec == std::errc() && end == text.data() + text.size();
}

// A float as the 8 hex digits of its bits: exact, and the same in every locale.
bool ParseFloatBits(std::string_view text, float& out) {
    uint32_t bits = 0;
    // The fixed length refuses shortened numbers. For example, "3f800000" becomes 1.0.
    if (text.size() != 8) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bits, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = std::bit_cast<float>(bits);
    return true;
}

void PutFloat(std::string& out, float v) {
    char buf[16];
    // Padding to 8 digits matters because ParseFloatBits accepts no other length: 0.0 is written
    // as 00000000.
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(std::bit_cast<uint32_t>(v)));
    out += buf;
}

bool SafeName(std::string_view name) {
    // With the leading dot refused here and slashes refused below, a name can't be "..", nor lead
    // into another folder. Spaces are refused too, as they separate the parts of a file line.
    if (name.empty() || name.size() > kMaxName || name[0] == '.') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-'))
            return false;
    return true;
}

bool SafeFieldKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxName) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// Reads the bytes one line at a time, never past the end.
class Cursor {
public:
    // Keeps a reference, and the lines it hands out are views into the same bytes, so the vector
    // must stay alive and unchanged while either is in use.
    explicit Cursor(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    bool atEnd() const { return pos_ >= bytes_.size(); }
    // pos_ never passes the end, so this subtraction can't wrap.
    std::size_t left() const { return bytes_.size() - pos_; }
    // The next line without its newline; false when there is no whole line (or it is too long).
    bool Line(std::string_view& line) {
        if (atEnd()) return false;
        const char* begin = reinterpret_cast<const char*>(bytes_.data()) + pos_;
        // The search covers one byte more than kMaxLine to leave room for the newline: a line of
        // exactly 65536 bytes still passes.
        std::size_t n = std::min(left(), kMaxLine + 1);
        const void* nl = std::memchr(begin, '\n', n);
        if (!nl) return false;
        std::size_t len = static_cast<std::size_t>(static_cast<const char*>(nl) - begin);
        line = std::string_view(begin, len);
        pos_ += len + 1;
        return true;
    }
    bool Bytes(std::size_t n, std::vector<unsigned char>& out) {
        // Comparing with left() instead of adding n to pos_ keeps a huge n from overflowing.
        if (n > left()) return false;
        out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return true;
    }

private:
    const std::vector<unsigned char>& bytes_;
    std::size_t pos_ = 0;
};

bool ParseTouches(std::string_view text, std::vector<Touch>& out) {
    out.clear();
    // "-" stands for no touches. Otherwise entries are joined by ';', each with six parts joined
    // by ',': finger id, position x and y, delta x and y, phase.
    if (text == "-") return true;
    std::vector<std::string_view> entries = Split(text, ';');
    if (entries.size() > InputRecord::kMaxTouches) return false;
    for (std::string_view entry : entries) {
        std::vector<std::string_view> f = Split(entry, ',');
        int phase = 0;
        Touch t;
        // The count is tested first, so the indexing after it stays in range, and phase is checked
        // before it is cast to the enum.
        if (f.size() != 6 || !ParseInt(f[0], t.fingerId) || !ParseFloatBits(f[1], t.position.x) ||
            !ParseFloatBits(f[2], t.position.y) || !ParseFloatBits(f[3], t.deltaPosition.x) ||
            !ParseFloatBits(f[4], t.deltaPosition.y) || !ParseInt(f[5], phase) || phase < 0 ||
            phase > static_cast<int>(TouchPhase::Canceled))
            return false;
        t.phase = static_cast<TouchPhase>(phase);
        out.push_back(t);
    }
    return true;
}

bool ParseKeys(std::string_view text, std::bitset<kKeyCodeCount>& out) {
    out.reset();
    if (text == "-") return true;
    for (std::string_view name : Split(text, ',')) {
        KeyCode k = KeyCodeFromName(name);
        // One unknown name fails the whole frame, so a replay doesn't quietly run without that
        // key. Storing names keeps the record independent of the numeric key codes.
        if (k == KeyCode::None) return false;
        out[static_cast<size_t>(k)] = true;
    }
    return true;
}

// dt width height mouse-bits pointer-x pointer-y horizontal vertical keys touches
bool ParseFrame(std::string_view line, RecordedFrame& out) {
    std::vector<std::string_view> f = Split(line, ' ');
    int mouse = 0;
    InputFrame& in = out.input;
    // As above, the count comes first and guards the indexing. On failure out may be partly
    // filled, and the caller drops it.
    if (f.size() != 10 || !ParseFloatBits(f[0], out.deltaTime) || !ParseInt(f[1], in.screenWidth) ||
        !ParseInt(f[2], in.screenHeight) || !ParseInt(f[3], mouse) || mouse < 0 || mouse > 7 ||
        !ParseFloatBits(f[4], in.pointer.x) || !ParseFloatBits(f[5], in.pointer.y) ||
        !ParseFloatBits(f[6], in.horizontal) || !ParseFloatBits(f[7], in.vertical) || !ParseKeys(f[8], in.keys) ||
        !ParseTouches(f[9], in.touches))
        return false;
    // Bit b is button b: 5 means buttons 0 and 2 are held.
    for (int b = 0; b < 3; ++b) in.mouse[static_cast<size_t>(b)] = (mouse >> b) & 1;
    return true;
}

std::string FrameLine(float deltaTime, const InputFrame& in) {
    std::string s;
    s.reserve(96);
    PutFloat(s, deltaTime);
    int mouse = (in.mouse[0] ? 1 : 0) | (in.mouse[1] ? 2 : 0) | (in.mouse[2] ? 4 : 0);
    s += ' ' + std::to_string(in.screenWidth) + ' ' + std::to_string(in.screenHeight) + ' ' + std::to_string(mouse) +
         ' ';
    PutFloat(s, in.pointer.x);
    s += ' ';
    PutFloat(s, in.pointer.y);
    s += ' ';
    PutFloat(s, in.horizontal);
    s += ' ';
    PutFloat(s, in.vertical);
    s += ' ';
    bool anyKey = false;
    // Starts at 1 because ParseKeys refuses KeyCode::None.
    for (int k = 1; k < kKeyCodeCount; ++k)
        if (in.keys[static_cast<size_t>(k)]) {
            if (anyKey) s += ',';
            s += KeyCodeName(static_cast<KeyCode>(k));
            anyKey = true;
        }
    // An empty text would reach ParseKeys as one empty name, so no keys needs its own mark.
    if (!anyKey) s += '-';
    s += ' ';
    if (in.touches.empty()) s += '-';
    // Extra touches are dropped here, since ParseTouches would refuse a frame with more than
    // kMaxTouches.
    for (std::size_t i = 0; i < in.touches.size() && i < InputRecord::kMaxTouches; ++i) {
        const Touch& t = in.touches[i];
        if (i) s += ';';
        s += std::to_string(t.fingerId) + ',';
        PutFloat(s, t.position.x);
        s += ',';
        PutFloat(s, t.position.y);
        s += ',';
        PutFloat(s, t.deltaPosition.x);
        s += ',';
        PutFloat(s, t.deltaPosition.y);
        s += ',' + std::to_string(static_cast<int>(t.phase));
    }
    s += '\n';
    return s;
}

}  // namespace

// Copies the state the source has now without polling it, so the caller polls first. The window
// size comes from Screen, not from the source.
InputFrame InputFrame::Capture(const InputSource& source) {
    InputFrame f;
    for (int k = 1; k < kKeyCodeCount; ++k) f.keys[static_cast<size_t>(k)] = source.Key(static_cast<KeyCode>(k));
    for (int b = 0; b < 3; ++b) f.mouse[static_cast<size_t>(b)] = source.MouseButton(b);
    f.pointer = source.PointerPosition();
    int n = source.TouchCount();
    for (int i = 0; i < n && i < static_cast<int>(InputRecord::kMaxTouches); ++i)
        f.touches.push_back(source.GetTouch(i));
    f.horizontal = source.Axis("Horizontal");
    f.vertical = source.Axis("Vertical");
    f.screenWidth = Screen::width;
    f.screenHeight = Screen::height;
    return f;
}

// Linear search where the first match wins, as the parser accepts repeated keys. The pointer leads
// into fields and holds until that list changes; null means the key is absent.
const std::string* InputRecord::Field(const std::string& key) const {
    for (const auto& [k, v] : fields)
        if (k == key) return &v;
    return nullptr;
}

bool ParseInputRecord(const std::vector<unsigned char>& bytes, InputRecord& out, std::string& error) {
    // Clears results of an earlier parse. After a failure out holds whatever was read up to that
    // point, so use it only when true is returned.
    out = InputRecord{};
    Cursor in(bytes);
    std::string_view line;
    const std::string_view magic = InputRecord::kMagic;
    // substr shortens itself on a short line, which then fails the comparison. Passing it
    // guarantees that the substr below starts within the line.
    if (!in.Line(line) || line.substr(0, magic.size() + 1) != std::string(magic) + " ") {
        error = "not a record";
        return false;
    }
    int version = 0;
    if (!ParseInt(line.substr(magic.size() + 1), version)) {
        error = "not a record";
        return false;
    }
    // Just the exact version is accepted; neither older nor newer records are converted.
    if (version != InputRecord::kVersion) {
        error =
            "record version " + std::to_string(version) + ", this build reads " + std::to_string(InputRecord::kVersion);
        return false;
    }
    for (;;) {
        if (!in.Line(line)) {
            error = "cut short before its frames";
            return false;
        }
        if (line == "frames") break;
        std::size_t space = line.find(' ');
        std::string_view key = line.substr(0, space);
        // A line without a space is a key with an empty value.
        std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (key == "file") {
            std::vector<std::string_view> f = Split(value, ' ');
            std::size_t size = 0;
            if (f.size() != 2 || !SafeName(f[0]) || !ParseInt(f[1], size)) {
                error = "bad file line";
                return false;
            }
            // The size is checked before Bytes copies anything, so the limit holds whatever number
            // the line claims.
            if (size > InputRecord::kMaxFileBytes || out.files.size() >= InputRecord::kMaxFiles) {
                error = "file '" + std::string(f[0]) + "' too large or too many files";
                return false;
            }
            for (const auto& kept : out.files)
                if (kept.first == f[0]) {
                    error = "file '" + std::string(f[0]) + "' twice";
                    return false;
                }
            std::vector<unsigned char> data;
            std::string_view rest;
            // The contents are taken by count, so they may contain newlines. The writer adds one
            // newline after them, which must read back as an empty line: "file a.txt 3", three
            // bytes, newline.
            if (!in.Bytes(size, data) || !in.Line(rest) || !rest.empty()) {
                error = "cut short in file '" + std::string(f[0]) + "'";
                return false;
            }
            out.files.emplace_back(std::string(f[0]), std::move(data));
            continue;
        }
        if (!SafeFieldKey(key) || out.fields.size() >= InputRecord::kMaxFields) {
            error = "bad header line";
            return false;
        }
        // Copied into strings, because key and value are views into the input bytes.
        out.fields.emplace_back(std::string(key), std::string(value));
    }
    for (;;) {
        if (!in.Line(line)) {
            error = "cut short after frame " + std::to_string(out.frames.size());
            return false;
        }
        // Can't be mistaken for a frame, whose line begins with 8 hex digits. A record whose
        // writing stopped early lacks this line and is refused, and the count reveals lost or
        // added frames.
        if (line.substr(0, 4) == "end ") {
            std::size_t count = 0;
            if (!ParseInt(line.substr(4), count) || count != out.frames.size()) {
                error = "end line does not match its " + std::to_string(out.frames.size()) + " frames";
                return false;
            }
            break;
        }
        RecordedFrame frame;
        if (!ParseFrame(line, frame)) {
            // Counted from 1: with three frames read, the failing one is reported as frame 4.
            error = "bad frame " + std::to_string(out.frames.size() + 1);
            return false;
        }
        out.frames.push_back(std::move(frame));
    }
    if (!in.atEnd()) {
        error = "bytes after its end line";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- writer

InputRecordWriter::~InputRecordWriter() {
    // Finishes a record still open, but its error is lost here. Call Close first to learn whether
    // the writing succeeded.
    std::string ignored;
    Close(ignored);
}

bool InputRecordWriter::Open(const std::string& path, const InputRecord& start, std::string& error) {
    std::string ignored;
    // A record already open is finished first, and its error is dropped.
    Close(ignored);
    // Binary mode keeps newlines and file contents untranslated, so the byte counts in the file
    // lines stay true.
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    frames_ = 0;
    failed_ = false;
    std::string head = std::string(InputRecord::kMagic) + " " + std::to_string(InputRecord::kVersion) + "\n";
    for (const auto& [k, v] : start.fields) head += k + " " + v + "\n";
    failed_ = std::fwrite(head.data(), 1, head.size(), file_) != head.size();
    for (const auto& [name, data] : start.files) {
        std::string line = "file " + name + " " + std::to_string(data.size()) + "\n";
        // Once failed_ is set, the short circuit skips the remaining writes.
        failed_ = failed_ || std::fwrite(line.data(), 1, line.size(), file_) != line.size();
        // An empty file has no bytes to hand fwrite (and maybe no buffer at all).
        failed_ = failed_ || (!data.empty() && std::fwrite(data.data(), 1, data.size(), file_) != data.size());
        failed_ = failed_ || std::fputc('\n', file_) == EOF;
    }
    failed_ = failed_ || std::fputs("frames\n", file_) == EOF;
    // True means the file was opened. A failed header write is remembered in failed_ and reported
    // by Close.
    return true;
}

void InputRecordWriter::Frame(float deltaTime, const InputFrame& input) {
    // Without an open file, frames are ignored, so callers need not check.
    if (!file_) return;
    std::string line = FrameLine(deltaTime, input);
    failed_ = failed_ || std::fwrite(line.data(), 1, line.size(), file_) != line.size();
    ++frames_;
}

bool InputRecordWriter::Close(std::string& error) {
    // Nothing open counts as success, so a second Close, or the destructor after one, does
    // nothing.
    if (!file_) return true;
    std::string end = "end " + std::to_string(frames_) + "\n";
    failed_ = failed_ || std::fwrite(end.data(), 1, end.size(), file_) != end.size();
    // fclose stands first so that it runs even after an earlier failure. It also flushes buffered
    // data, so a full disk may show up only here.
    failed_ = std::fclose(file_) != 0 || failed_;
    file_ = nullptr;
    if (failed_) error = "the record could not be written completely";
    return !failed_;
}

// ---------------------------------------------------------------- sources

Touch FrameInputSource::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount()) return Touch{};
    return frame_.touches[static_cast<size_t>(index)];
}

bool FrameInputSource::Key(KeyCode key) const {
    int k = static_cast<int>(key);
    return k > 0 && k < kKeyCodeCount && frame_.keys[static_cast<size_t>(k)];
}

float FrameInputSource::Axis(std::string_view name) const {
    if (name == "Horizontal") return frame_.horizontal;
    if (name == "Vertical") return frame_.vertical;
    // An unknown axis reads 0 without a log entry; reporting it is left to Input::GetAxis.
    return 0.0f;
}

void RecordingInput::Poll(const InputPollContext& context) {
    // The inner source must be polled before the capture, or the frame would hold its previous
    // state.
    inner_->Poll(context);
    frame_ = InputFrame::Capture(*inner_);
}

void ReplayInput::Poll(const InputPollContext&) {
    // next_ is copied, not used up: polling again without a new one repeats the same frame.
    frame_ = next_;
    // A frame recorded while the window was minimised has no size: the last one stands.
    if (frame_.screenWidth > 0 && frame_.screenHeight > 0) Screen::SetSize(frame_.screenWidth, frame_.screenHeight);
}

}  // namespace eng
