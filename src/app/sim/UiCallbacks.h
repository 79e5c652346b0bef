#pragma once

#include "app/sim/ScenarioEvent.h"

#include <string>
#include <string_view>
#include <vector>

namespace tovaro {
class RemoteBarViewModel;
}

namespace tovaro::sim {

// The view-model callbacks a scenario can raise, as a view would: by the callback's name
// without "on". Most take nothing; these take the text after the colon:
//   applyBatchProfile:<profile id>     testAction:<action as JSON>
//   openPage:<page>[,<section>]        appearanceChanged:<mode raw value, empty for system>
// configChanged is not among them: a scenario changes the configuration with a config event.
namespace uiCallbacks {

// Every name a scenario may use, in the view model's order.
std::vector<std::string> names();

// Checks a call before the run: a known name, an argument exactly where one is needed, and an
// argument that decodes. Returns the problem, or an empty text.
std::string validate(const UiCall& call);

// Raises the callback on the view model (an unset callback is skipped, as views do). The call
// must have passed validate().
void apply(RemoteBarViewModel& viewModel, const UiCall& call);

} // namespace uiCallbacks

} // namespace tovaro::sim
