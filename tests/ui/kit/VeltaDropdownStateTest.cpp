/*
 * Tests VeltaDropdownState's keyboard focus over a list of menu entries: stepping with move,
 * jumping with moveToEdge, and reading the focused entry's action. A shape string describes each
 * list. Each entry's action can record its own index in a caller's vector, so a test can see which
 * action ran. Focus is an optional index into the full entry list, separators included.
 */
#include "ui/kit/VeltaDropdownState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tovaro;

namespace {

// "i" an item, "d" a disabled item, "-" a separator.
VeltaDropdownState stateOf(const std::string& shape, std::vector<int>* ran = nullptr)
{
    std::vector<VeltaMenuEntry> entries;
    // Each character becomes one entry, so entry indices equal string positions, and separators
    // use up an index too.
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '-') {
            entries.push_back(VeltaMenuEntry::separator("sep"));
            continue;
        }
        int index = static_cast<int>(i);
        entries.push_back(VeltaMenuEntry::item(
            QString::number(index), "Item", "",
            [ran, index] {
                if (ran) ran->push_back(index);
            },
            false, shape[i] == 'd'));
    }
    return VeltaDropdownState(std::move(entries));
}

} // namespace

TEST(VeltaDropdownState, MovingSkipsSeparatorsAndDisabledItemsAndWraps)
{
    struct Row {
        std::string shape;
        std::optional<int> start;
        std::vector<int> steps;
        std::optional<int> expected;
    };
    // Each row sets a start focus, applies its steps in order and checks the result. For example,
    // in "i-di", stepping +1 from 0 passes the separator at 1 and the disabled item at 2 and lands
    // on 3.
    const std::vector<Row> rows{
        {"d-ii", std::nullopt, {1}, 2}, // Down with no focus: first selectable
        {"ii-d", std::nullopt, {-1}, 1}, // Up with no focus: last selectable
        {"i-di", 0, {1}, 3}, // skips a separator and a disabled item
        {"i-di", 3, {1}, 0}, // wraps forward
        {"i-di", 0, {-1}, 3}, // wraps backward
        {"iii", 1, {1, 1, 1}, 1}, // a full round comes back
        {"-d-", std::nullopt, {1}, std::nullopt}, // nothing selectable: no change
        {"", std::nullopt, {1}, std::nullopt},
    };
    for (const auto& row : rows) {
        auto state = stateOf(row.shape);
        state.setFocusedIndex(row.start);
        for (int step : row.steps) state.move(step);
        EXPECT_EQ(state.focusedIndex(), row.expected) << row.shape;
    }
}

TEST(VeltaDropdownState, EdgesAreTheFirstAndLastSelectableEntries)
{
    // In "-dii-d" only indices 2 and 3 are selectable, so the top edge is 2 and the bottom edge is
    // 3.
    auto state = stateOf("-dii-d");
    state.moveToEdge(true);
    EXPECT_EQ(state.focusedIndex(), 2);
    state.moveToEdge(false);
    EXPECT_EQ(state.focusedIndex(), 3);
    auto empty = stateOf("-d");
    // Focus is first set on the disabled index 0. Because nothing in "-d" is selectable,
    // moveToEdge leaves focus empty rather than keeping it.
    empty.setFocusedIndex(0);
    empty.moveToEdge(true);
    EXPECT_EQ(empty.focusedIndex(), std::nullopt);
}

TEST(VeltaDropdownState, TheFocusedActionIsThatOfASelectableFocusedEntry)
{
    std::vector<int> ran;
    auto state = stateOf("id-", &ran);
    // No focus, the disabled item at 1 and the separator at 2 all yield an empty action. Only item
    // 0 yields one, and calling it appends 0.
    EXPECT_FALSE(state.focusedAction());
    state.setFocusedIndex(1);
    EXPECT_FALSE(state.focusedAction());
    state.setFocusedIndex(2);
    EXPECT_FALSE(state.focusedAction());
    state.setFocusedIndex(0);
    ASSERT_TRUE(state.focusedAction());
    state.focusedAction()();
    EXPECT_EQ(ran, std::vector<int>{0});
}
