#pragma once

#include "core/FileDescriptor.h"

#include <cstdint>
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

// The same for a file written piece by piece, so that large output needs no buffer of its own:
// the pieces go to the temporary file, which replaces the target only on commit(). Dropped
// without a successful commit, it removes the temporary file and leaves the previous one.
class AtomicWriter {
public:
    static std::optional<AtomicWriter> create(const std::filesystem::path& path, std::error_code* error = nullptr);

    AtomicWriter(AtomicWriter&& other) noexcept;
    AtomicWriter& operator=(AtomicWriter&& other) noexcept;
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;
    ~AtomicWriter();

    bool append(std::string_view data, std::error_code* error = nullptr);
    // Replaces bytes already written, e.g. a header whose sizes are known only at the end.
    bool overwrite(std::uint64_t offset, std::string_view data, std::error_code* error = nullptr);
    // Flushes to disk and moves the file into place; the writer is spent afterwards either way.
    bool commit(std::error_code* error = nullptr);

private:
    AtomicWriter(std::filesystem::path path, std::filesystem::path temporary, FileDescriptor fd);
    void discard();
    // At the end of the file, or at `offset`.
    bool write(std::string_view data, std::optional<std::uint64_t> offset, std::error_code* error);

    std::filesystem::path path_;
    std::filesystem::path temporary_; // empty once committed or discarded
    FileDescriptor fd_;
};
// Creates the folder with intermediate folders; true when it exists afterwards.
bool createDirectories(const std::filesystem::path& path);
// The user's home folder: $HOME, else the password database entry.
std::filesystem::path homeDirectory();
// Current UTC time as "YYYYMMDDTHHMMSSZ", for file names.
std::string utcTimestampForFileName();

} // namespace tovaro::files
