#pragma once

#include <filesystem>
#include <string_view>

namespace tovaro {

// A folder of its own under the system's temporary folder, removed with everything in it when the
// object goes. An empty one (made by the default constructor) is nothing and removes nothing.
class TemporaryFolder {
public:
    TemporaryFolder() = default;
    // Throws std::runtime_error when the folder cannot be made.
    explicit TemporaryFolder(std::string_view prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool empty() const { return path_.empty(); }

private:
    std::filesystem::path path_;
};

} // namespace tovaro
