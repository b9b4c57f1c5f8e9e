/*
 * Stores the state a run starts from in a record and puts it back for a replay. StartRecord writes
 * that state as named text fields plus copies of the data files, and ReadReplay takes the same
 * fields apart, so the two must agree on names and formats. RunGame calls LoadReplay first, since
 * it fills in the launch options, and RestoreDataFiles once the data folder is locked but before
 * preferences and scene are loaded. One list of file names governs what is copied, accepted and
 * restored.
 */
#include "app/Replay.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/core/FileUtil.h"
#include "engine/input/Screen.h"

namespace {

// A record stays small: a minute of play is a few hundred kilobytes.
constexpr std::size_t kMaxRecordBytes = 256u << 20;

// Accepts the text only if all of it is one number that fits T. from_chars skips no spaces and
// takes no plus sign; 4294967296 is out of range for a uint32_t seed, and -1 is no number for an
// unsigned type.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also succeeds on 12x, with `end` left at the x, so the end has to be compared
    // too.
    return ec == std::errc() && end == text.data() + text.size();
}

// "A B" as two whole numbers.
template <class A, class B>
bool ParsePair(std::string_view text, A& a, B& b) {
    // Splits at the first space: 1280 720 gives 1280 and 720, while a second space would stay in
    // front of 720 and fail. When the second half is bad, `a` has already been written.
    std::size_t space = text.find(' ');
    return space != std::string_view::npos && ParseWhole(text.substr(0, space), a) &&
           ParseWhole(text.substr(space + 1), b);
}

// Takes the pointer Field returns, so a field that is absent fails here as well. `out` stays as it
// was on failure.
bool ParseFlag(const std::string* text, bool& out) {
    if (!text || (*text != "0" && *text != "1")) return false;
    out = *text == "1";
    return true;
}

// The whole name must match, so one with a folder in it, such as ../prefs.json, is refused.
bool IsRecordedDataFile(const std::string& name) {
    for (const std::string& known : RecordedDataFiles())
        if (known == name) return true;
    return false;
}

}  // namespace

const std::vector<std::string>& RecordedDataFiles() {
    static const std::vector<std::string> names{"saveData.bin", "ShopData.dat", "MissionData.dat", "prefs.json"};
    return names;
}

// The seed comes in separately because options.seed holds nothing useful when ChooseSeed took one
// from the clock. The caller still has to make session.source the game's input, or the frames
// written will not hold what the game was given.
bool StartRecord(RecordSession& session, const LaunchOptions& options, uint32_t seed, const Nubo::DateTime& start,
                 AdsBridgeKind ads, const std::string& dataFolder, const std::string& contentVersion,
                 std::shared_ptr<eng::InputSource> inner, std::string& error) {
    eng::InputRecord head;
    // The word none keeps a run without --level apart from one with --level 0. Date and screen are
    // two numbers with one space between them, the form ParsePair reads.
    head.fields = {
        {"content", contentVersion},
        {"seed", std::to_string(seed)},
        {"level", options.level ? std::to_string(*options.level) : "none"},
        {"tutorial-done", options.tutorialDone ? "1" : "0"},
        {"no-ads", options.noAds ? "1" : "0"},
        {"date", std::to_string(start.ticks) + " " + std::to_string(static_cast<int>(start.kind))},
        {"screen", std::to_string(eng::Screen::width) + " " + std::to_string(eng::Screen::height)},
        {"ads", ads == AdsBridgeKind::Desktop ? "desktop" : "none"},
    };
    for (const std::string& name : RecordedDataFiles()) {
        std::string path = dataFolder + "/" + name;
        std::error_code ec;
        // A new data folder has no saves yet. Leaving the file out makes the replay start without
        // it too.
        if (!std::filesystem::exists(path, ec)) continue;
        std::string why;
        // A file that exists but cannot be read stops the recording, since a replay would
        // otherwise start from different saves than this run.
        auto bytes = eng::ReadWholeFile(path, eng::InputRecord::kMaxFileBytes, &why);
        if (!bytes) {
            error = "cannot record " + path + ": " + why;
            return false;
        }
        head.files.emplace_back(name, std::move(*bytes));
    }
    if (!session.writer.Open(options.record, head, error)) return false;
    // A run may have no input source at all; NullInput then gives the recorder something to wrap.
    session.source =
        std::make_shared<eng::RecordingInput>(inner ? std::move(inner) : std::make_shared<eng::NullInput>());
    return true;
}

// `options` is changed only after the last check has passed, so a refused record leaves it alone.
// `session` is filled along the way and must not be used after false.
bool ReadReplay(const std::vector<unsigned char>& bytes, const std::string& contentVersion, ReplaySession& session,
                LaunchOptions& options, std::string& error) {
    eng::InputRecord& r = session.record;
    if (!eng::ParseInputRecord(bytes, r, error)) return false;
    const std::string* content = r.Field("content");
    if (!content) {
        error = "it names no content version";
        return false;
    }
    if (*content != contentVersion) {
        error = "it was made with other game content (" + *content + ", this build has " + contentVersion + ")";
        return false;
    }
    uint32_t seed = 0;
    const std::string* seedText = r.Field("seed");
    const std::string* level = r.Field("level");
    const std::string* date = r.Field("date");
    const std::string* screen = r.Field("screen");
    bool tutorialDone = false, noAds = false;
    int levelValue = 0;
    int64_t ticks = 0;
    int kind = 0;
    if (!seedText || !ParseWhole(std::string_view(*seedText), seed)) {
        error = "bad or missing seed";
        return false;
    }
    // For none the number is not parsed and levelValue stays 0, which is why the text is tested
    // again before the level is set.
    if (!level || (*level != "none" && (!ParseWhole(std::string_view(*level), levelValue) || levelValue < 0))) {
        error = "bad or missing level";
        return false;
    }
    if (!ParseFlag(r.Field("tutorial-done"), tutorialDone) || !ParseFlag(r.Field("no-ads"), noAds)) {
        error = "bad or missing launch switches";
        return false;
    }
    // `kind` is cast to DateTime::Kind further down, so it is limited to 0 to 2 here.
    if (!date || !ParsePair(std::string_view(*date), ticks, kind) || ticks < 0 || ticks > Nubo::DateTime::MaxTicks ||
        kind < 0 || kind > 2) {
        error = "bad or missing start date";
        return false;
    }
    if (!screen || !ParsePair(std::string_view(*screen), session.screenWidth, session.screenHeight) ||
        session.screenWidth <= 0 || session.screenHeight <= 0 || session.screenWidth > 65536 ||
        session.screenHeight > 65536) {
        error = "bad or missing screen size";
        return false;
    }
    const std::string* ads = r.Field("ads");
    if (!ads || (*ads != "desktop" && *ads != "none")) {
        error = "bad or missing ads stand-in";
        return false;
    }
    session.ads = *ads == "desktop" ? AdsBridgeKind::Desktop : AdsBridgeKind::Null;
    // Checked before anything reaches the disk: one unknown name refuses the whole record.
    for (const auto& [name, data] : r.files)
        if (!IsRecordedDataFile(name)) {
            error = "it holds a file '" + name + "' that is no save of the game";
            return false;
        }
    session.start.ticks = ticks;
    session.start.kind = static_cast<Nubo::DateTime::Kind>(kind);
    options.seed = seed;
    // Makes ChooseSeed take the record's seed, even when that is 0, instead of one from the clock.
    options.seedGiven = true;
    if (*level == "none") options.level.reset();
    else options.level = levelValue;
    options.tutorialDone = tutorialDone;
    options.noAds = noAds;
    // With a date set, RunGame starts the game's clock at the recorded moment rather than at
    // today's.
    options.date = session.start;
    return true;
}

// The errors speak of "it" because the caller prints the path in front of them.
bool LoadReplay(const std::string& path, const std::string& contentVersion, ReplaySession& session,
                LaunchOptions& options, std::string& error) {
    std::string why;
    // The limit is 256 shifted left by 20 bits, 268435456 bytes.
    auto bytes = eng::ReadWholeFile(path, kMaxRecordBytes, &why);
    if (!bytes) {
        error = "cannot read it: " + why;
        return false;
    }
    return ReadReplay(*bytes, contentVersion, session, options, error);
}

bool RestoreDataFiles(const ReplaySession& session, const std::string& folder, std::string& error) {
    // Looks for all the names before writing any, so a refusal leaves the folder as it was. Names
    // the record does not hold count too: a leftover prefs.json would change a run that started
    // without one.
    for (const std::string& name : RecordedDataFiles()) {
        std::error_code ec;
        if (std::filesystem::exists(folder + "/" + name, ec)) {
            error = "the data folder " + folder + " already holds " + name +
                    "; a replay starts from the record's saves (give an empty --data-dir)";
            return false;
        }
    }
    for (const auto& [name, data] : session.record.files) {
        // Only the game's own file names ever reach the file system (checked when read).
        if (!IsRecordedDataFile(name)) continue;
        // Stops at the first failed write, with the reason in `error`; files written before it
        // stay in the folder.
        if (!eng::WriteFileAtomically(folder + "/" + name, data.data(), data.size(), &error)) return false;
    }
    return true;
}
