/*
 * Looks up installed applications by bundle identifier; installing one also records its path as an
 * existing file, so fileExists then finds it.
 */
#include "platform/sim/SimWorkspace.h"

namespace tovaro {

std::optional<std::string> SimWorkspace::applicationPath(const std::string& bundleIdentifier) const
{
    auto it = applications_.find(bundleIdentifier);
    if (it == applications_.end()) return std::nullopt;
    return it->second;
}

void SimWorkspace::installApplication(const std::string& bundleIdentifier, const std::string& path)
{
    applications_[bundleIdentifier] = path;
    files_.insert(path);
}

} // namespace tovaro
