#pragma once

#include <string>
#include <vector>

namespace tovaro {

// One application installed on the desktop, as a chooser offers it.
struct InstalledApplication {
    // What an openApp action stores to start it: the desktop-file id on Linux desktops.
    std::string id;
    std::string name;
    // An icon theme name or an absolute picture path; may be empty.
    std::string icon;
    // The file that describes it.
    std::string path;

    bool operator==(const InstalledApplication&) const = default;
};

// The applications a person can pick for an openApp action. Main queue only.
class ApplicationCatalog {
public:
    virtual ~ApplicationCatalog() = default;

    // Every application offered to the user, sorted by name.
    virtual std::vector<InstalledApplication> installedApplications() const = 0;
};

} // namespace tovaro
