#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tovaro::files {

// Reads a whole file. On failure returns nullopt and sets `error` (no_such_file_or_directory
// for a missing file).
std::optional<std::string> read(const std::filesystem::path& path, std::error_code* error = nullptr);
// Writes through a temporary file in the same folder that then replaces the target, so readers
// see either the old or the new content, never a part. Returns false on any failure and leaves
// the previous file in place.
bool writeAtomically(const std::filesystem::path& path, std::string_view data, std::error_code* error = nullptr);
// Creates the folder with intermediate folders; true when it exists afterwards.
bool createDirectories(const std::filesystem::path& path);
// The user's home folder: $HOME, else the password database entry.
std::filesystem::path homeDirectory();
// Current UTC time as "YYYYMMDDTHHMMSSZ", for file names.
std::string utcTimestampForFileName();

} // namespace tovaro::files
