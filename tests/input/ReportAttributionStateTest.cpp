/*
 * Checks ReportAttributionState, which decides whether an input report should be accepted for the
 * target device by looking at the last dispatch recorded with recordDispatch. recordDispatch
 * stores an upper-cased device UUID with its time, and activeUsage holds the usage currently down.
 * shouldAccept applies five rules in order, and the first rule that decides ends the check.
 * Equality compares every field, so whole states can be checked at once.
 */
#include "input/ReportAttributionState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tovaro;

namespace {

// remote is written in upper case so it equals what recordDispatch stores; other is a second
// device that never matches it.
const std::string remote = "0A1B2C3D-0000-4000-8000-00AABBCCDDEE";
const std::string other = "FFFFFFFF-1111-4111-8111-111111111111";

} // namespace

TEST(ReportAttributionState, StartsWithNothingKnown)
{
    ReportAttributionState state;
    EXPECT_EQ(state.targetDeviceUUID, std::nullopt);
    EXPECT_EQ(state.lastDispatchUUID, std::nullopt);
    EXPECT_EQ(state.lastDispatchTime, std::nullopt);
    EXPECT_EQ(state.activeUsage, std::nullopt);
    // Without a window argument the attribution window is 0.25 seconds.
    EXPECT_EQ(state.attributionWindow, 0.25);

    ReportAttributionState targeted(remote, 0.5);
    EXPECT_EQ(targeted.targetDeviceUUID, remote);
    EXPECT_EQ(targeted.attributionWindow, 0.5);
}

TEST(ReportAttributionState, RecordDispatchUpperCasesAndStamps)
{
    ReportAttributionState state;
    // The lower-case UUID reads back equal to the upper-case constant, which shows the stored form
    // is upper-cased.
    state.recordDispatch("0a1b2c3d-0000-4000-8000-00aabbccddee", 12.5);
    EXPECT_EQ(state.lastDispatchUUID, remote);
    EXPECT_EQ(state.lastDispatchTime, 12.5);
    // A later dispatch replaces the earlier one; only the latest is kept.
    state.recordDispatch(other, 13.0);
    EXPECT_EQ(state.lastDispatchUUID, other);
    EXPECT_EQ(state.lastDispatchTime, 13.0);
}

TEST(ReportAttributionState, AppliesItsRulesInOrder)
{
    // Each case builds a state with the given target, records the dispatch at time 10 if there is
    // one, sets the held usage, and asks about usage at time at. Usage 0 is a release.
    struct Case {
        const char* name;
        std::optional<std::string> target;
        std::optional<std::string> dispatchUUID; // recorded at time 10
        std::optional<uint16_t> activeUsage;
        uint16_t usage;
        double at;
        bool accepted;
    } cases[] = {
        // Rule 1: a release while a key is down always passes.
        {"release while held, foreign dispatch just before", remote, other, 0x0042, 0, 10.01, true},
        {"release while held, no target", std::nullopt, std::nullopt, 0x0042, 0, 10.0, true},
        // Rule 1 does not apply to a press, nor to a release without a held key.
        {"press while held, foreign dispatch", remote, other, 0x0042, 0x0043, 10.1, false},
        {"release without held key, foreign dispatch", remote, other, std::nullopt, 0, 10.1, false},
        {"release without held key, own dispatch", remote, remote, std::nullopt, 0, 10.1, true},
        // Rule 2: no target.
        {"no target", std::nullopt, other, std::nullopt, 0x0042, 10.0, true},
        {"empty target", std::string(), other, std::nullopt, 0x0042, 10.0, true},
        // Rule 3: no dispatch seen.
        {"no dispatch", remote, std::nullopt, std::nullopt, 0x0042, 10.0, true},
        // Rule 4: the dispatch is too old (either direction in time).
        {"foreign dispatch 0.3 s before", remote, other, std::nullopt, 0x0042, 10.3, true},
        {"foreign dispatch 0.3 s after", remote, other, std::nullopt, 0x0042, 9.7, true},
        {"foreign dispatch 0.1 s before", remote, other, std::nullopt, 0x0042, 10.1, false},
        {"foreign dispatch at the same time", remote, other, std::nullopt, 0x0042, 10.0, false},
        {"foreign dispatch exactly at the window", remote, other, std::nullopt, 0x0042, 10.25, false},
        // Rule 5: within the window the device decides, compared upper-cased.
        {"own dispatch 0.1 s before", remote, remote, std::nullopt, 0x0042, 10.1, true},
        {"lower-case target, upper-case dispatch", "0a1b2c3d-0000-4000-8000-00aabbccddee", remote, std::nullopt, 0x0042,
            10.1, true},
        {"upper-case target, lower-case dispatch", remote, "0a1b2c3d-0000-4000-8000-00aabbccddee", std::nullopt, 0x0042,
            10.1, true},
        {"mixed-case target, foreign dispatch", "0a1B2c3D-0000-4000-8000-00AABBccddee", other, std::nullopt, 0x0042,
            10.1, false},
    };
    // With the foreign dispatch at 10 and the default 0.25 window, reports at 10.3 and 9.7 are 0.3
    // away and pass. One at 10.25 is exactly 0.25 away and is still refused, so only a gap larger
    // than the window lets a report through.
    for (const auto& c : cases) {
        ReportAttributionState state(c.target);
        // Going through recordDispatch gives the dispatch UUID the same upper-casing as any
        // recorded dispatch, which the mixed-case rows rely on.
        if (c.dispatchUUID) state.recordDispatch(*c.dispatchUUID, 10.0);
        state.activeUsage = c.activeUsage;
        EXPECT_EQ(state.shouldAccept(c.usage, c.at), c.accepted) << c.name;
    }
}

TEST(ReportAttributionState, ADispatchTimeAloneOrUUIDAloneTellsNothing)
{
    // A dispatch counts only when both its UUID and its time are set. Either field alone leaves
    // the state as if no dispatch had been seen, so the report is accepted.
    ReportAttributionState state(remote);
    state.lastDispatchUUID = other;
    EXPECT_TRUE(state.shouldAccept(0x0042, 0.0));
    state.lastDispatchUUID.reset();
    state.lastDispatchTime = 0.0;
    EXPECT_TRUE(state.shouldAccept(0x0042, 0.0));
}

TEST(ReportAttributionState, HonoursAWindowGivenAtCreation)
{
    // With a one-second window, 5.9 is 0.9 after the dispatch and is refused, while 6.1 is 1.1
    // after it and is accepted.
    ReportAttributionState state(remote, 1.0);
    state.recordDispatch(other, 5.0);
    EXPECT_FALSE(state.shouldAccept(0x0042, 5.9));
    EXPECT_TRUE(state.shouldAccept(0x0042, 6.1));
}

TEST(ReportAttributionState, ComparesFieldByField)
{
    ReportAttributionState a(remote);
    ReportAttributionState b(remote);
    EXPECT_EQ(a, b);
    b.recordDispatch(other, 1.0);
    EXPECT_NE(a, b);
    a.recordDispatch(other, 1.0);
    EXPECT_EQ(a, b);
    // activeUsage is part of equality as well.
    a.activeUsage = 0x0042;
    EXPECT_NE(a, b);
}
