#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tovaro::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovaro-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        // Without a folder of its own the test cannot run; it must never fall back to a shared
        // folder, which the destructor would then empty.
        if (!made) throw std::runtime_error("cannot make a temporary folder from " + pattern);
        path_ = made;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // What the folder holds, by name in order: tests see that no temporary file was left behind.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::filesystem::path path_;
};

inline std::filesystem::path sourceDir()
{
    return TOVARO_SOURCE_DIR;
}
inline std::filesystem::path binaryDir()
{
    return TOVARO_BINARY_DIR;
}

} // namespace tovaro::test
