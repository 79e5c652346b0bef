/*
 * Reads whole files and replaces files atomically. AtomicWriter creates a uniquely named temporary
 * file beside the target and appends or overwrites bytes in it. On commit it syncs, closes and
 * renames the file over the target; any path that does not commit ends in discard(), which unlinks
 * the temporary file. Small helpers cover folders, the home folder and timestamps.
 */
#include "core/Files.h"

#include "core/FileDescriptor.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <random>
#include <utility>

namespace tovaro::files {

std::optional<std::string> read(const std::filesystem::path& path, std::error_code* error)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        if (error) *error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    // An empty file gives an empty string, not nullopt. Reads continue until read returns 0 and
    // retry on EINTR.
    std::string data;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = std::error_code(errno, std::generic_category());
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

namespace {

bool fail(std::error_code* error, int code)
{
    if (error) *error = std::error_code(code, std::generic_category());
    return false;
}

} // namespace

bool writeAtomically(const std::filesystem::path& path, std::string_view data, std::error_code* error)
{
    auto writer = AtomicWriter::create(path, error);
    // Each step runs only after the previous one succeeded. On any failure the writer's destructor
    // removes the temporary file.
    return writer && writer->append(data, error) && writer->commit(error);
}

AtomicWriter::AtomicWriter(std::filesystem::path path, std::filesystem::path temporary, FileDescriptor fd)
    : path_(std::move(path))
    , temporary_(std::move(temporary))
    , fd_(std::move(fd))
{
}

std::optional<AtomicWriter> AtomicWriter::create(const std::filesystem::path& path, std::error_code* error)
{
    std::random_device random;
    // rename replaces atomically only within one file system, so the temporary file is made in the
    // target's folder. For "notes.txt" with no folder it is "./.notes.txt.tmp-<pid>-<random>", and
    // O_EXCL makes a name collision fail instead of reusing the file.
    auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    auto temporary = folder
        / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.valid()) {
        fail(error, errno);
        return std::nullopt;
    }
    return AtomicWriter(path, std::move(temporary), std::move(fd));
}

AtomicWriter::AtomicWriter(AtomicWriter&& other) noexcept
    : path_(std::move(other.path_))
    , temporary_(std::exchange(other.temporary_, {}))
    , fd_(std::move(other.fd_))
{
}

AtomicWriter& AtomicWriter::operator=(AtomicWriter&& other) noexcept
{
    if (this != &other) {
        discard();
        path_ = std::move(other.path_);
        temporary_ = std::exchange(other.temporary_, {});
        fd_ = std::move(other.fd_);
    }
    return *this;
}

AtomicWriter::~AtomicWriter()
{
    discard();
}

void AtomicWriter::discard()
{
    fd_.reset();
    // Clearing temporary_ makes discard repeatable and makes later write and commit calls fail
    // with EBADF.
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool AtomicWriter::append(std::string_view data, std::error_code* error)
{
    return write(data, std::nullopt, error);
}

bool AtomicWriter::overwrite(std::uint64_t offset, std::string_view data, std::error_code* error)
{
    return write(data, offset, error);
}

bool AtomicWriter::write(std::string_view data, std::optional<std::uint64_t> offset, std::error_code* error)
{
    if (temporary_.empty()) return fail(error, EBADF);
    size_t written = 0;
    while (written < data.size()) {
        const char* from = data.data() + written;
        const size_t count = data.size() - written;
        // A partial write continues with the rest. pwrite leaves the file offset unchanged, so
        // after 1000 appended bytes and an 8-byte overwrite at 0 the next append still starts at
        // byte 1000.
        ssize_t n = offset ? ::pwrite(fd_.get(), from, count, static_cast<off_t>(*offset + written))
                           : ::write(fd_.get(), from, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(error, errno);
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

bool AtomicWriter::commit(std::error_code* error)
{
    if (temporary_.empty()) return fail(error, EBADF);
    // fsync comes before rename so the new name never points at unsynced data, and release hands
    // the descriptor to close. errno is saved before discard, because its unlink may change it.
    if (::fsync(fd_.get()) != 0 || ::close(fd_.release()) != 0 || ::rename(temporary_.c_str(), path_.c_str()) != 0) {
        int e = errno;
        discard();
        return fail(error, e);
    }
    // Cleared on success so the destructor does not unlink what is now the target.
    temporary_.clear();
    return true;
}

bool createDirectories(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Errors from create_directories are ignored. An existing folder counts as success, and a
    // non-folder at the path counts as failure.
    return std::filesystem::is_directory(path, ec);
}

std::filesystem::path homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

std::string utcTimestampForFileName()
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

} // namespace tovaro::files
