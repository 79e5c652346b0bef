/*
 * Keeps the focused index over the entry list; every focus change goes through setFocusedIndex,
 * which calls onFocusChanged only when the index really changes.
 */
#include "ui/kit/VeltaDropdownState.h"

namespace tovaro {

void VeltaDropdownState::setFocusedIndex(std::optional<int> index)
{
    if (index == focusedIndex_) return;
    focusedIndex_ = index;
    if (onFocusChanged) onFocusChanged();
}

void VeltaDropdownState::move(int step)
{
    const int count = static_cast<int>(entries_.size());
    if (count == 0 || step == 0) return;
    // Starting at −1 or 0 makes the first step land on entry 0 going forward and on the last entry
    // going back.
    int index = focusedIndex_.value_or(step > 0 ? -1 : 0);
    for (int tries = 0; tries < count; ++tries) {
        // The second modulo keeps negative sums in range: (0 − 1) % 5 is −1, and adding 5 then
        // taking % 5 gives 4.
        index = ((index + step) % count + count) % count;
        if (entries_[static_cast<std::size_t>(index)].isSelectable()) {
            setFocusedIndex(index);
            return;
        }
    }
}

void VeltaDropdownState::moveToEdge(bool first)
{
    const int count = static_cast<int>(entries_.size());
    for (int i = 0; i < count; ++i) {
        int index = first ? i : count - 1 - i;
        if (entries_[static_cast<std::size_t>(index)].isSelectable()) {
            setFocusedIndex(index);
            return;
        }
    }
    setFocusedIndex(std::nullopt);
}

std::function<void()> VeltaDropdownState::focusedAction() const
{
    // setFocusedIndex takes any index unchecked, so the range is checked here.
    if (!focusedIndex_ || *focusedIndex_ < 0 || *focusedIndex_ >= static_cast<int>(entries_.size())) return {};
    const auto& entry = entries_[static_cast<std::size_t>(*focusedIndex_)];
    return entry.isSelectable() ? entry.action : std::function<void()>{};
}

} // namespace tovaro
