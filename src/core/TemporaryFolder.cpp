/*
 * Creates a uniquely named folder by handing mkdtemp a prefix-XXXXXX pattern under the system
 * temporary folder. The destructor removes the whole tree, ignoring errors.
 */
#include "core/TemporaryFolder.h"

#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace tovaro {

TemporaryFolder::TemporaryFolder(std::string_view prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder in " + pattern);
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace tovaro
