#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// Writes the bytes to a temporary file in the same folder, flushes it to disk and renames it
// over `path`, so readers see either the old file or the whole new one, never a torn write.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error = nullptr);

// Reads a whole file; nullopt when it cannot be opened or read. Refuses files above maxBytes.
std::optional<std::vector<unsigned char>> ReadWholeFile(const std::string& path, std::size_t maxBytes = 64u << 20);

}  // namespace eng
