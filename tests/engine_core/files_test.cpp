/*
 * Exercises the engine's file helpers and log escaping, mostly on real files in temporary folders.
 * Tests plant state with put, call a helper, then judge the outcome from the disk: slurp gives the
 * content, and inodeOf tells a file that was left alone from one that was replaced. Log capture is
 * static state, so a test that starts it also stops it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/FileUtil.h"
#include "engine/log/Log.h"
#include "support/TempDataDir.h"

namespace fs = std::filesystem;
using eng::FolderLock;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Truncates and writes in place, so an existing file keeps its inode and a link is followed; the
// temporary stream closes before the statement ends, which flushes the text.
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(FolderLock, ASecondHolderIsToldWhoHasTheFolder) {
    testsupport::TempDataDir dir;
    FolderLock first, second;
    std::string message;
    ASSERT_EQ(first.Acquire(dir.path(), &message), FolderLock::Result::Locked) << message;
    // Both locks live in one process, so the lock must also keep out a second object of the same
    // process, and the pid in the message is our own.
    EXPECT_EQ(second.Acquire(dir.path(), &message), FolderLock::Result::Busy);
    EXPECT_NE(message.find(std::to_string(::getpid())), std::string::npos) << message;
    EXPECT_NE(message.find(dir.path()), std::string::npos) << message;
    EXPECT_FALSE(second.held());
    first.Release();
    EXPECT_EQ(second.Acquire(dir.path(), &message), FolderLock::Result::Locked) << "free again once released";

    // A link planted at the lock file's name is not followed.
    testsupport::TempDataDir other;
    // The link dangles, so an open that followed it and could create files would make `elsewhere`
    // in the first folder.
    fs::create_symlink(dir.file("elsewhere"), other.file(FolderLock::fileName));
    FolderLock third;
    EXPECT_EQ(third.Acquire(other.path(), &message), FolderLock::Result::Failed);
    EXPECT_FALSE(fs::exists(dir.file("elsewhere")));
}

TEST(AtomicWrites, EveryWriteHasItsOwnTemporaryFileAndLeftoversAreCleared) {
    testsupport::TempDataDir dir;
    const std::string target = dir.file("saveData.bin");
    ASSERT_TRUE(eng::WriteFileAtomically(target, "one", 3));
    ASSERT_TRUE(eng::WriteFileAtomically(target, "two!", 4));
    EXPECT_EQ(slurp(target), "two!");
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), "saveData.bin") << "no temporary file is left behind";

    // What a writer killed half-way leaves, and names that only look alike.
    const char* stale[] = {"saveData.bin.tmp-123-0123456789abcdef", "prefs.json.tmp-9-fedcba9876543210"};
    // Each misses the pattern in one way: nothing after .tmp, a tail that is not sixteen hex
    // digits, upper-case digits, or no .tmp- at all.
    const char* others[] = {"saveData.bin.tmp", "notes.tmp-12-xyz", "a.tmp-1-0123456789ABCDEF",
                            "saveData.bin.corrupt-1"};
    for (const char* n : stale) put(dir.file(n), "half");
    for (const char* n : others) put(dir.file(n), "keep");
    EXPECT_EQ(eng::RemoveStaleTempFiles(dir.path()), 2);
    for (const char* n : stale) EXPECT_FALSE(fs::exists(dir.file(n))) << n;
    for (const char* n : others) EXPECT_TRUE(fs::exists(dir.file(n))) << n;
}

// lstat looks at a link itself, so a file swapped for a link gets another number. A replacement
// made beside the old file has a new inode, because both exist at once; 0 means the path could not
// be examined.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(AtomicWrites, TheSameBytesAreWrittenAgainOnlyWhenTheFileIsNoLongerThatWrite) {
    testsupport::TempDataDir dir;
    const std::string target = dir.file("saveData.bin");
    ASSERT_TRUE(eng::WriteFileAtomicallyIfChanged(target, "same", 4));
    const ino_t first = inodeOf(target);
    ASSERT_TRUE(eng::WriteFileAtomicallyIfChanged(target, "same", 4));
    EXPECT_EQ(inodeOf(target), first) << "the file on disk already holds these bytes";
    ASSERT_TRUE(eng::WriteFileAtomicallyIfChanged(target, "new!", 4));
    EXPECT_NE(inodeOf(target), first);
    EXPECT_EQ(slurp(target), "new!");

    // Whatever happened to the file since, the next write of the same bytes puts them back.
    const std::pair<const char*, void (*)(const std::string&)> changes[] = {
        {"removed", [](const std::string& p) { fs::remove(p); }},
        {"rewritten in place, same size", [](const std::string& p) { put(p, "old!"); }},
        {"cut short", [](const std::string& p) { fs::resize_file(p, 2); }},
        {"replaced by another writer",
         [](const std::string& p) { ASSERT_TRUE(eng::WriteFileAtomically(p, "new!", 4)); }},
        {"replaced by a link",
         [](const std::string& p) {
             // The link leads to the very bytes about to be written, so a comparison made through
             // it would find nothing to do.
             put(p + ".elsewhere", "new!");
             fs::remove(p);
             fs::create_symlink(p + ".elsewhere", p);
         }},
    };
    for (auto [what, change] : changes) {
        ASSERT_TRUE(eng::WriteFileAtomicallyIfChanged(target, "new!", 4)) << what;
        change(target);
        const ino_t changed = inodeOf(target);  // 0 once removed
        ASSERT_TRUE(eng::WriteFileAtomicallyIfChanged(target, "new!", 4)) << what;
        EXPECT_EQ(slurp(target), "new!") << what;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << what;
        // After a removal there is no old inode to compare with, and its number may be given out
        // again, so that case is left out.
        if (changed) EXPECT_NE(inodeOf(target), changed) << what << ": written again";
    }
}

TEST(AtomicWrites, AFileJustReadIsNotWrittenAgainWithTheBytesItHolds) {
    testsupport::TempDataDir dir;
    const std::string target = dir.file("saveData.bin");
    put(target, "kept");
    // Noting a read counts like an earlier write of those bytes, so the next write of them leaves
    // the inode alone.
    eng::NoteFileRead(target, "kept", 4);
    const ino_t read = inodeOf(target);
    ASSERT_TRUE(eng::WriteFileAtomicallyIfChanged(target, "kept", 4));
    EXPECT_EQ(inodeOf(target), read);
    EXPECT_EQ(slurp(target), "kept");

    // Edited after it was read, or noted with bytes it does not hold: written.
    eng::NoteFileRead(target, "kept", 4);
    // Same length and same inode as before, so neither can give the edit away.
    put(target, "edit");
    ASSERT_TRUE(eng::WriteFileAtomicallyIfChanged(target, "kept", 4));
    EXPECT_EQ(slurp(target), "kept");
    EXPECT_NE(inodeOf(target), read);
    const ino_t written = inodeOf(target);
    // The file holds "kept" here, so believing this note would skip the write and leave the wrong
    // content.
    eng::NoteFileRead(target, "else", 4);
    ASSERT_TRUE(eng::WriteFileAtomicallyIfChanged(target, "else", 4));
    EXPECT_EQ(slurp(target), "else");
    EXPECT_NE(inodeOf(target), written);
}

TEST(AtomicWrites, NewFilesAreNeverOpenedThroughALinkOrOverAnExistingFile) {
    testsupport::TempDataDir dir;
    put(dir.file("outside"), "keep");
    fs::create_symlink(dir.file("outside"), dir.file("link"));
    // Opening through the link could empty or change `outside`, so its content is read back after
    // both refusals.
    EXPECT_LT(eng::CreateNewFile(dir.file("link")), 0);
    EXPECT_LT(eng::CreateNewFile(dir.file("outside")), 0);
    EXPECT_EQ(slurp(dir.file("outside")), "keep");
    int fd = eng::CreateNewFile(dir.file("fresh"));
    EXPECT_GE(fd, 0);
    ::close(fd);
}

TEST(Reading, OnlyRegularFilesAreReadAndNothingBlocks) {
    testsupport::TempDataDir dir;
    // No one opens the writing end, so an ordinary blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    fs::create_directory(dir.file("folder"));
    put(dir.file("big"), std::string(100, 'x'));
    put(dir.file("ok"), "hello");
    const std::pair<const char*, const char*> refused[] = {{"pipe", "not a regular file"},
                                                           {"folder", "not a regular file"},
                                                           {"big", "too large"},
                                                           {"missing", "cannot be opened"}};
    for (auto [name, why] : refused) {
        std::string error;
        EXPECT_FALSE(eng::ReadWholeFile(dir.file(name), 50, &error)) << name;
        EXPECT_NE(error.find(why), std::string::npos) << name << ": " << error;
    }
    auto ok = eng::ReadWholeFile(dir.file("ok"), 50);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::string(ok->begin(), ok->end()), "hello");
}

TEST(KeepingAside, NumbersCountOnAndOnlyTheNewestAreKept) {
    testsupport::TempDataDir dir;
    eng::Log::StartCapture();
    const std::string file = dir.file("prefs.json");
    // Twelve copies against a limit of 10 drop numbers 1 and 2, and the count runs on past the
    // limit.
    for (int i = 1; i <= 12; ++i) {
        put(file, "bad " + std::to_string(i));
        EXPECT_EQ(eng::KeepAside(file, ".bad", 10), file + ".bad-" + std::to_string(i));
    }
    EXPECT_FALSE(fs::exists(file + ".bad-1"));
    EXPECT_FALSE(fs::exists(file + ".bad-2"));
    for (int i = 3; i <= 12; ++i) EXPECT_EQ(slurp(file + ".bad-" + std::to_string(i)), "bad " + std::to_string(i));
    EXPECT_TRUE(eng::Log::Contains("older kept cop"));
    // A gap or a stray name does not make it reuse a number.
    put(file + ".bad-x", "stray");
    put(file, "bad 13");
    // Ten numbered copies and the stray exist: counting names would give 11 or 12 and the lowest
    // free number is 1, so 13 has to come from the highest, 12.
    EXPECT_EQ(eng::KeepAside(file, ".bad", 10), file + ".bad-13");
    eng::Log::StopCapture();
}

TEST(LogLines, ControlBytesArePrintedEscapedNotCutShort) {
    eng::Log::StartCapture();
    static constexpr char kText[] = "name \0hidden\x1b[2J\ttab";
    // The length comes from the array, less its terminator, because a string built from the
    // pointer alone would end at the inner zero byte.
    eng::Log::Error(std::string(kText, sizeof kText - 1));
    eng::Log::StopCapture();
    ASSERT_EQ(eng::Log::Captured().size(), 1u);
    EXPECT_EQ(eng::Log::Captured()[0].text, "name \\x00hidden\\x1B[2J\ttab");
}

}  // namespace
