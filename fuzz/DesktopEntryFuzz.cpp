// Feeds arbitrary .desktop files to the entry reader and the Exec expansion. Both must be
// deterministic, and an expanded command always names a program.

#include "platform/linux/DesktopEntry.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tovaro;

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto entry = DesktopEntry::parse(text);
    const auto again = DesktopEntry::parse(text);
    check(entry.has_value() == again.has_value());
    if (!entry) return 0;
    check(entry->exec == again->exec && entry->name == again->name && entry->hidden == again->hidden);

    const auto arguments = entry->execArguments("/usr/share/applications/fuzz.desktop");
    check(arguments == again->execArguments("/usr/share/applications/fuzz.desktop"));
    if (!arguments) return 0;
    check(!arguments->empty() && !arguments->front().empty());
    return 0;
}
