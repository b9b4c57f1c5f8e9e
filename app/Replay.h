#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "engine/input/InputRecord.h"
#include "game/nubo/DateTime.h"
#include "game/platform/AdsBridgeSetup.h"

// What a run needs to be played again the same way, beyond the input: the seed, this launch's
// overrides, the local time it started at, the screen size and the data folder's files as they
// were before the game read them. A record only replays on a build with the same content.

// The files of the data folder a run starts from (the saves and the preferences).
const std::vector<std::string>& RecordedDataFiles();

// A run being recorded: what the game is given is written frame by frame.
struct RecordSession {
    std::shared_ptr<eng::RecordingInput> source;
    eng::InputRecordWriter writer;
};

// Opens `options.record` and writes the start of the record; false with one line in `error`.
bool StartRecord(RecordSession& session, const LaunchOptions& options, uint32_t seed, const Nubo::DateTime& start,
                 AdsBridgeKind ads, const std::string& dataFolder, const std::string& contentVersion,
                 std::shared_ptr<eng::InputSource> inner, std::string& error);

// A record being played back.
struct ReplaySession {
    eng::InputRecord record;
    int screenWidth = 0, screenHeight = 0;
    Nubo::DateTime start;
    // The ads stand-in the recorded run had: its cards take the clicks that come after a race.
    AdsBridgeKind ads = AdsBridgeKind::Null;
    std::shared_ptr<eng::ReplayInput> source = std::make_shared<eng::ReplayInput>();
};

// Reads the record at `path` and checks it against this build: a file that is not a record,
// is cut short, has another version or was made with other content gives false and one line
// in `error`. On success the launch options take the record's seed and overrides.
bool LoadReplay(const std::string& path, const std::string& contentVersion, ReplaySession& session,
                LaunchOptions& options, std::string& error);

// The same checks on bytes already read.
bool ReadReplay(const std::vector<unsigned char>& bytes, const std::string& contentVersion, ReplaySession& session,
                LaunchOptions& options, std::string& error);

// Puts the record's data files into `folder` (which must hold none of them, so no one's progress
// is written over); false with one line in `error`.
bool RestoreDataFiles(const ReplaySession& session, const std::string& folder, std::string& error);
