/*
 * Durable file writing, bounded reading, numbered backups and a per-folder instance lock, built on
 * Linux system calls. A write goes to a uniquely named temp file beside the target, is flushed,
 * then renamed over it, so a reader finds either the old content or the new.
 * WriteFileAtomicallyIfChanged adds a mutex-guarded record of what each path last held, which
 * NoteFileRead also feeds, and skips the write when the file on disk still matches. The two
 * readers share one opening step that accepts regular files up to a size limit. Temp files left by
 * an interrupted write are recognised by their name pattern and removed.
 */
#include "engine/core/FileUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "engine/log/Log.h"

namespace eng {
namespace {

constexpr const char* kTempMarker = ".tmp-";

// Not the game's random source: temp names must never move a race.
uint64_t uniqueBits() {
    // GRND_NONBLOCK makes getrandom fail rather than wait when the system's random pool is not
    // ready yet. The fallback mixes clock and counter, so two calls within the same clock tick
    // still differ.
    uint64_t v = 0;
    if (::getrandom(&v, sizeof v, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof v)) return v;
    static std::atomic<uint64_t> counter{0};
    auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return now * 0x9E3779B97F4A7C15ull + ++counter;
}

// The temp file shares the target's folder, hence normally its file system, which rename needs.
// The process id keeps two processes apart even when both use the clock fallback. isTempName must
// be changed together with this format.
std::string tempNameFor(const std::string& path) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(uniqueBits()));
    return path + kTempMarker + std::to_string(::getpid()) + "-" + hex;
}

// "<anything>.tmp-<pid>-<16 hex digits>", the names tempNameFor makes.
bool isTempName(const std::string& name) {
    // Searching from the right handles a target whose own name contains the marker. Position 0 is
    // refused because tempNameFor puts a file name in front.
    auto at = name.rfind(kTempMarker);
    if (at == std::string::npos || at == 0) return false;
    std::string_view rest(name);
    rest.remove_prefix(at + std::strlen(kTempMarker));
    auto dash = rest.find('-');
    // For "a.tmp-123-" plus 16 hex digits, rest is 20 long and dash is 3, so 20 - 3 - 1 = 16
    // passes. An empty process id (dash at 0) is refused here, since all_of would accept an empty
    // range.
    if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != 16) return false;
    auto digits = rest.substr(0, dash), hex = rest.substr(dash + 1);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string folderOf(const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent part, and an empty string cannot be opened as a directory.
    return dir.empty() ? "." : dir;
}

// Best effort: a folder that cannot be opened or flushed is ignored, since by then the file itself
// is already in place.
void syncFolder(const std::string& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// Rename that fails with EEXIST instead of replacing what is at `to`.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only these two errors mean the flag is unsupported. Others, EEXIST above all, go back with
    // errno intact, because KeepAside reads it to decide whether to try the next number.
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: a hard link cannot replace anything either.
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    ::unlink(from.c_str());
    return 0;
}

bool writeAll(int fd, const char* p, std::size_t left) {
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal arriving before anything was written is no failure; the same range is tried
            // again. A short write advances p and goes round once more.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int CreateNewFile(const std::string& path, int mode) {
    // O_EXCL makes creation fail with EEXIST if the name is taken, even by a dangling link, so an
    // existing file is never opened or truncated here.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error) {
    std::string tmp;
    auto fail = [&](const char* what) {
        if (error) {
            // Taken before the string is built, because allocating may change errno.
            const char* reason = std::strerror(errno);
            error->assign(what);
            error->append(" '").append(tmp).append("': ").append(reason);
        }
        return false;
    };
    // Removes the temp file after a failed step. close and unlink can overwrite errno, so it is
    // put back for the fail call that follows. Pass -1 when the descriptor is already closed.
    auto drop = [&](int fd) {
        int saved = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
    };
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tmp = tempNameFor(path);
        fd = CreateNewFile(tmp);
        // Only a name collision is worth another random name; a missing folder or denied
        // permission would fail the same way each time.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail("cannot create");
    if (!writeAll(fd, static_cast<const char*>(data), size)) {
        drop(fd);
        return fail("cannot write");
    }
    // Must come before the rename: otherwise a crash could leave the final name pointing at
    // content that never reached the disk.
    if (::fsync(fd) != 0) {
        drop(fd);
        return fail("cannot flush");
    }
    if (::close(fd) != 0) {
        // The descriptor is not closed a second time: after a failed close, Linux has already
        // released it, and its number may belong to another thread's file.
        drop(-1);
        return fail("cannot close");
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        drop(-1);
        return fail("cannot rename");
    }
    syncFolder(folderOf(path));  // makes the rename itself durable
    return true;
}

namespace {

// A file as this process last wrote or read it: which file it is and what it holds.
struct WrittenFile {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    std::vector<char> bytes;
    bool flushed = true;  // written here, so on disk; a file only read is flushed before it is relied on

    // The change time is compared as well because a program can set the modification time back,
    // while the change time moves on with each such edit.
    bool SameFileAs(const struct stat& st) const {
        return st.st_dev == device && st.st_ino == inode && st.st_size == size &&
               st.st_mtim.tv_sec == modified.tv_sec && st.st_mtim.tv_nsec == modified.tv_nsec &&
               st.st_ctim.tv_sec == changed.tv_sec && st.st_ctim.tv_nsec == changed.tv_nsec;
    }
};

// Guards the map and the records in it, including the flushed flag that stillAsWritten updates.
// Callers hold it through the disk work too, so check, write and record for a path form one step.
std::mutex writtenMutex;
std::map<std::string, WrittenFile> written;

// Whether `path` is still the file `w` describes, byte for byte, and on disk. The times alone are
// too coarse to see a rewrite in place, so the bytes are read back too (a few hundred of them for a
// save).
bool stillAsWritten(const std::string& path, WrittenFile& w) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && w.SameFileAs(st);
    // One byte more than expected, so that a file that grew after fstat shows up: with 300 bytes
    // recorded, a longer file yields 301 and the size test fails.
    std::vector<char> onDisk(w.bytes.size() + 1);
    std::size_t got = 0;
    while (same && got < onDisk.size()) {
        ssize_t n = ::read(fd, onDisk.data() + got, onDisk.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    same = same && got == w.bytes.size() && std::equal(w.bytes.begin(), w.bytes.end(), onDisk.begin());
    if (same && !w.flushed) {
        // A failed flush counts as "not as written", so the caller writes the file anew instead of
        // reporting success for content that may not be on disk.
        same = ::fsync(fd) == 0;
        if (same) syncFolder(folderOf(path));
        w.flushed = same;
    }
    ::close(fd);
    return same;
}

WrittenFile describe(const struct stat& st, const char* bytes, std::size_t size, bool flushed) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, {bytes, bytes + size}, flushed};
}

}  // namespace

bool WriteFileAtomicallyIfChanged(const std::string& path, const void* data, std::size_t size, std::string* error) {
    const char* bytes = static_cast<const char*>(data);
    std::lock_guard<std::mutex> lock(writtenMutex);
    auto it = written.find(path);
    if (it != written.end() && std::equal(bytes, bytes + size, it->second.bytes.begin(), it->second.bytes.end()) &&
        stillAsWritten(path, it->second))
        return true;
    // Dropped before writing, so a failed write leaves no record behind and the next call writes
    // again.
    if (it != written.end()) written.erase(it);
    if (!WriteFileAtomically(path, data, size, error)) return false;
    struct stat st {};
    // The rename gave the path a new inode, so the record is taken from the file now there. If it
    // cannot be examined, the write still succeeded; the next call merely cannot skip.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) written[path] = describe(st, bytes, size, true);
    return true;
}

void NoteFileRead(const std::string& path, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    std::lock_guard<std::mutex> lock(writtenMutex);
    struct stat st {};
    // A size that differs from what was read means the file changed meanwhile, so any record is
    // dropped. A same-sized change is caught later, when stillAsWritten compares the bytes.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == size)
        written[path] = describe(st, bytes, size, false);
    else written.erase(path);
}

namespace {

// Opens a regular file of at most maxBytes for reading; -1 (with the reason) otherwise.
int OpenRegularFile(const std::string& path, std::size_t maxBytes, std::size_t& size, std::string* error) {
    auto fail = [&](int fd, const std::string& why) {
        if (fd >= 0) ::close(fd);
        if (error) *error = why;
        return -1;
    };
    // Non-blocking, so that opening a pipe someone left under this name returns at once.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(fd, std::string("cannot be opened: ") + std::strerror(errno));
    struct stat st {};
    // Examines the opened descriptor, not the path, so the type and size checks concern the very
    // file that will be read even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) return fail(fd, std::string("cannot be examined: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail(fd, "is not a regular file");
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) return fail(fd, "is too large");
    size = static_cast<std::size_t>(st.st_size);
    return fd;
}

}  // namespace

MappedFile::MappedFile(const std::string& path, std::size_t maxBytes, std::string* error) {
    std::size_t size = 0;
    int fd = OpenRegularFile(path, maxBytes, size, error);
    if (fd < 0) return;
    // mmap refuses a length of zero, so an empty file is left unmapped yet still counts as opened
    // successfully.
    if (size > 0) {
        int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
        flags |= MAP_POPULATE;  // one call maps every page instead of a fault for each
#endif
        void* p = ::mmap(nullptr, size, PROT_READ, flags, fd, 0);
        if (p == MAP_FAILED) {
            if (error) *error = std::string("cannot be mapped: ") + std::strerror(errno);
            ::close(fd);
            return;
        }
        data_ = p;
        size_ = size;
    }
    ::close(fd);  // the mapping keeps the file
    ok_ = true;
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(data_, size_);
}

std::optional<std::vector<unsigned char>> ReadWholeFile(const std::string& path, std::size_t maxBytes,
                                                        std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::vector<unsigned char>> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::size_t size = 0;
    int fd = OpenRegularFile(path, maxBytes, size, error);
    if (fd < 0) return std::nullopt;
    // Closes the descriptor on each return below, including the failure inside the loop.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    std::vector<unsigned char> bytes(size);
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
        if (n == 0) break;  // shrank while being read
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the zero-filled tail if the file ended early. Growth after the size was taken is
    // ignored, which keeps the result within maxBytes.
    bytes.resize(got);
    return bytes;
}

std::string KeepAside(const std::string& path, const std::string& tag, int keep) {
    namespace fs = std::filesystem;
    const std::string dir = folderOf(path);
    const std::string prefix = fs::path(path).filename().string() + tag + "-";
    // Every kept copy of this file, by number.
    std::vector<std::pair<uint64_t, std::string>> kept;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        uint64_t n = 0;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        auto [p, err] = std::from_chars(first, last, n);
        // The number must fill the rest of the name, so a suffix such as "3.txt" is not taken for
        // a copy. The upper bound leaves room for next to count up without wrapping.
        if (err == std::errc() && p == last && n < UINT64_MAX / 2) kept.emplace_back(n, it->path().string());
    }
    // Sorts by number, not text: copies 2, 10 and 1 become 1, 2, 10, and next is 11. The oldest
    // therefore stand first, where the removal loop below starts.
    std::sort(kept.begin(), kept.end());
    uint64_t next = kept.empty() ? 1 : kept.back().first + 1;
    std::string aside;
    for (int attempt = 0; attempt < 64; ++attempt, ++next) {
        aside = (fs::path(dir) / (prefix + std::to_string(next))).string();
        if (renameNoReplace(path, aside) == 0) break;
        // EEXIST means another process took this number or the listing missed it, so the next one
        // is tried. Any other error ends the attempt with an empty result and the original still
        // in place.
        if (errno != EEXIST) return {};
        aside.clear();
    }
    if (aside.empty()) return {};
    kept.emplace_back(next, aside);

    std::size_t excess = kept.size() > static_cast<std::size_t>(std::max(1, keep)) ? kept.size() - keep : 0;
    for (std::size_t i = 0; i < excess; ++i) {
        ::unlink(kept[i].second.c_str());
    }
    if (excess > 0) {
        Log::Info("Removed " + std::to_string(excess) + " older kept cop" + (excess == 1 ? "y" : "ies") + " of " +
                  path + " (the newest " + std::to_string(keep) + " are kept)");
    }
    return aside;
}

// Goes by the name pattern alone and does not check whether the process in the name still runs, so
// call it while nobody is writing in this folder.
int RemoveStaleTempFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!isTempName(name)) continue;
        std::error_code typeError;
        // Looks at a link itself rather than its target, so a link to a directory is unlinked like
        // a file.
        auto status = it->symlink_status(typeError);
        if (typeError || fs::is_directory(status)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

FolderLock::~FolderLock() { Release(); }

void FolderLock::Release() {
    // Closing the descriptor gives up the flock, as does the end of the process. The lock file
    // stays behind, and its mere presence blocks nobody.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

FolderLock::Result FolderLock::Acquire(const std::string& folder, std::string* message) {
    // A lock already held is given up first, so a failed Acquire leaves this object without any
    // lock.
    Release();
    const std::string path = folder + "/" + fileName;
    auto say = [&](const std::string& text) {
        if (message) *message = text;
    };
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        say("cannot open the lock file '" + path + "': " + std::strerror(errno));
        return Result::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        say("the lock file '" + path + "' is not a regular file");
        return Result::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        int saved = errno;
        if (saved == EWOULDBLOCK) {
            char pid[32] = {};
            ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
            std::string who = n > 0 ? std::string(pid, static_cast<std::size_t>(n)) : std::string();
            // Keeps digits only, so the stored "4242" and newline print as 4242. If the holder has
            // not written its id yet, the message leaves the process out.
            who.erase(std::remove_if(who.begin(), who.end(), [](char c) { return c < '0' || c > '9'; }), who.end());
            ::close(fd);
            say("another instance" + (who.empty() ? std::string() : " (process " + who + ")") +
                " is using the data folder '" + folder + "'");
            return Result::Busy;
        }
        ::close(fd);
        say("cannot lock '" + path + "': " + std::strerror(saved));
        return Result::Failed;
    }
    // Who holds it, for the message a second instance prints.
    std::string pid = std::to_string(::getpid()) + "\n";
    // Done only once the lock is held, so a second instance cannot wipe the holder's id. A failure
    // is ignored because the id serves the message, not the locking.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    fd_ = fd;
    return Result::Locked;
}

}  // namespace eng
