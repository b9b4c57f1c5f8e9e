#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// Writes the bytes to a temporary file of its own in the same folder (created exclusively, never
// through a link), flushes it to disk and renames it over `path`, so readers see either the old
// file or the whole new one, never a torn write, and two writers never share a temporary file.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error = nullptr);

// WriteFileAtomically, except that a write of the very bytes this process last wrote here to
// `path` is left out while the file is still that write (same file, size and times, same bytes):
// those bytes are on disk already. Every write that does happen is a whole atomic write.
bool WriteFileAtomicallyIfChanged(const std::string& path, const void* data, std::size_t size,
                                  std::string* error = nullptr);
// Tells WriteFileAtomicallyIfChanged that `path` holds these bytes, just read: a write of the same
// bytes then only makes sure they are on disk (a flush of the file, no new file).
void NoteFileRead(const std::string& path, const void* data, std::size_t size);

// Creates `path` for writing; fails (-1, errno set) when anything, a link included, is there already.
int CreateNewFile(const std::string& path, int mode = 0644);

// Reads a whole regular file; nullopt when it cannot be opened or read, is not a regular file
// (a pipe, a device or a folder never blocks the caller) or is larger than maxBytes. `error`
// says which.
std::optional<std::vector<unsigned char>> ReadWholeFile(const std::string& path, std::size_t maxBytes = 64u << 20,
                                                        std::string* error = nullptr);

// A whole regular file mapped read-only for as long as the object lives: its bytes come straight
// from the system's file cache, with no buffer to fill first. Refused (ok() false, `error` says
// why) on the same grounds as ReadWholeFile; an empty file is ok with no bytes.
class MappedFile {
public:
    explicit MappedFile(const std::string& path, std::size_t maxBytes = 64u << 20, std::string* error = nullptr);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool ok() const { return ok_; }
    const unsigned char* data() const { return static_cast<const unsigned char*>(data_); }
    std::size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool ok_ = false;
};

// Moves a file that cannot be used out of the way as `path` + `tag` + "-N", N one more than any
// kept before, so no kept file is ever overwritten. Only the newest `keep` are kept; older ones
// are removed, with a log line. Returns the new name, or "" (errno set) when it could not be moved.
std::string KeepAside(const std::string& path, const std::string& tag, int keep = 10);

// Removes temporary files that writers killed half-way left in `folder`. Only safe while the
// folder is locked (no other writer can be half-way). Returns how many were removed.
int RemoveStaleTempFiles(const std::string& folder);

// An exclusive lock on a data folder, held while the object lives (and dropped by the system
// when the process dies, however it dies).
class FolderLock {
public:
    enum class Result { Locked, Busy, Failed };
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Busy when another process holds the folder; `message` then says which one, or why it failed.
    Result Acquire(const std::string& folder, std::string* message = nullptr);
    void Release();
    bool held() const { return fd_ >= 0; }

    static constexpr const char* fileName = "fliptide.lock";

private:
    int fd_ = -1;
};

}  // namespace eng
