#pragma once

#include "ui/kit/VeltaMenuEntry.h"

#include <functional>
#include <optional>
#include <vector>

namespace tovaro {

// The keyboard focus of an open dropdown over its fixed entries. Separators and disabled items
// are never focused; moving wraps around.
class VeltaDropdownState {
public:
    explicit VeltaDropdownState(std::vector<VeltaMenuEntry> entries)
        : entries_(std::move(entries))
    {
    }

    const std::vector<VeltaMenuEntry>& entries() const { return entries_; }
    std::optional<int> focusedIndex() const { return focusedIndex_; }
    void setFocusedIndex(std::optional<int> index);
    // Called after every change of the focus.
    std::function<void()> onFocusChanged;

    // From the focus (or from before the first entry for a positive step, the first entry
    // otherwise) by `step` at a time, wrapping, to the next selectable entry; at most one round,
    // and no change when nothing is selectable.
    void move(int step);
    // The first or last selectable entry; no focus when there is none.
    void moveToEdge(bool first);
    // The action of the focused entry while it is selectable.
    std::function<void()> focusedAction() const;

private:
    std::vector<VeltaMenuEntry> entries_;
    std::optional<int> focusedIndex_;
};

} // namespace tovaro
