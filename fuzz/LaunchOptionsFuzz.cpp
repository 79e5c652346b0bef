// Feeds arbitrary command lines to the launch-switch reader: the bytes are split at NUL bytes
// into arguments. Reading must be deterministic, and what it yields must only name things
// that exist (a light or dark appearance, a page that was asked for, a lower-cased dropdown).

#include "app/LaunchOptions.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tovaro;

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back().push_back(static_cast<char>(data[i]));
    }

    const LaunchOptions options = LaunchOptions::parse(arguments);
    check(options == LaunchOptions::parse(arguments));
    if (options.appearance) check(*options.appearance != VeltaAppearanceMode::system);
    if (options.openDropdown)
        check(std::none_of(
            options.openDropdown->begin(), options.openDropdown->end(), [](char c) { return c >= 'A' && c <= 'Z'; }));

    const auto request = options.settingsRequest();
    const bool anyWindow = options.page || options.openKeymap || options.openSettings;
    check(request.has_value() == anyWindow);
    if (options.page)
        check(request->page == *options.page);
    else if (options.openKeymap)
        check(request->page == RemoteBarPage::overview && !request->section);
    else if (options.openSettings)
        check(request->page == RemoteBarPage::settings);
    return 0;
}
