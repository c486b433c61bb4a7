#pragma once
// Files only this user may read: folders 0700, files 0600, every write through the one writer
// (FileReplacement), so a reader in any process sees the old file or the new one whole. Failures throw
// std::system_error.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace velmorin::PrivateFiles {

// Creates the folder (0700) and any missing parents; an existing folder is left as it is.
void makeFolder(const std::filesystem::path& folder);

// The whole file, or nullopt when there is no such file. Any other read failure throws: an unreadable file
// is not an absent one.
std::optional<std::vector<uint8_t>> read(const std::filesystem::path& file);

// Replaces the file whole; on failure the previous file stays as it was.
void write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

// Deletes the temporary files that writes of the file cut short by a crash left beside it. Only for a
// caller holding the lock that every writer of the file takes, so that no write is under way.
void removeLeftovers(const std::filesystem::path& file);

} // namespace velmorin::PrivateFiles
