/*
 * Feeds MicInputIdleTracker timed answers to whether another process is recording, and checks when
 * update asks to stop. With the default durations and begin at 100 s, a session where no recorder
 * is ever seen stops with neverOpened 12 s after the start. Once a recorder was seen, it stops
 * with clientStopped after one full second without one. Unknown answers and a disabled tracker
 * never stop it. reset clears the session state but keeps both configured durations.
 */
#include "app/MicInputIdleTracker.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace tovaro;

namespace {

// One answer of the recording query at a time, and what the tracker says to it.
struct Step {
    // at is the clock time passed to update. recording is nullopt for an unknown answer. expected
    // is the reason update must return at this step, or nullopt to keep running.
    double at;
    std::optional<bool> recording;
    std::optional<MicIdleStopReason> expected;
};

struct Case {
    const char* name;
    bool enabled;
    std::vector<Step> steps;
};

class MicInputIdleTrackerCases : public testing::TestWithParam<Case> { };

} // namespace

TEST_P(MicInputIdleTrackerCases, SaysWhenTheSessionShouldStop)
{
    MicInputIdleTracker tracker;
    // begin at 100.0 puts the neverOpened limit at 112.0, so the answer at 111.9 still returns
    // nothing.
    tracker.begin(100.0, GetParam().enabled);
    for (const auto& step : GetParam().steps) {
        // Steps run in order on one tracker, so each expectation depends on the state the earlier
        // answers left behind.
        EXPECT_EQ(tracker.update(step.recording, step.at), step.expected) << "at " << step.at;
    }
}

// In ARecorderStopsAndStaysAwayOneSecond the idle second starts at 130.5 and ends at 131.5. In the
// restart case the answer at 102.5 clears that time, so the second counts from 103 to 104. In the
// disabled case even a time earlier than the previous step does nothing.
INSTANTIATE_TEST_SUITE_P(Cases, MicInputIdleTrackerCases,
    testing::Values(Case{"NobodyRecordsForTwelveSeconds", true,
                        {{100.5, false, std::nullopt}, {111.9, false, std::nullopt},
                            {112.0, false, MicIdleStopReason::neverOpened}}},
        Case{"ARecorderStopsAndStaysAwayOneSecond", true,
            {{101, true, std::nullopt}, {130, true, std::nullopt}, {130.5, false, std::nullopt},
                {131.4, false, std::nullopt}, {131.5, false, MicIdleStopReason::clientStopped}}},
        Case{"ARecorderThatComesBackRestartsTheIdleSecond", true,
            {{101, true, std::nullopt}, {102, false, std::nullopt}, {102.5, true, std::nullopt},
                {103, false, std::nullopt}, {103.9, false, std::nullopt},
                {104, false, MicIdleStopReason::clientStopped}}},
        Case{"OnceARecorderWasSeenTheTwelveSecondRuleIsGone", true,
            {{101, true, std::nullopt}, {101.2, false, std::nullopt}, {101.9, false, std::nullopt}}},
        Case{"AnUnknownAnswerNeverStops", true, {{150, std::nullopt, std::nullopt}, {400, std::nullopt, std::nullopt}}},
        Case{"DisabledNeverStops", false, {{150, false, std::nullopt}, {101, true, std::nullopt}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MicInputIdleTrackerTest, ResetDisablesAndKeepsTheDurations)
{
    MicInputIdleTracker tracker;
    // Non-default durations of 3 and 20 seconds make it visible whether reset keeps them.
    tracker.stopAfterClientIdleSeconds = 3;
    tracker.stopIfNeverOpenedSeconds = 20;
    tracker.begin(5, true);
    tracker.update(true, 6);
    tracker.reset();
    EXPECT_FALSE(tracker.enabled);
    EXPECT_FALSE(tracker.startedAt);
    EXPECT_FALSE(tracker.sawActiveClient);
    EXPECT_FALSE(tracker.idleSince);
    EXPECT_EQ(tracker.stopAfterClientIdleSeconds, 3);
    EXPECT_EQ(tracker.stopIfNeverOpenedSeconds, 20);
    // After reset the tracker is disabled, so even a "not recording" answer long after the old
    // start returns nothing.
    EXPECT_EQ(tracker.update(false, 100), std::nullopt);

    // begin starts afresh: the client seen before no longer counts.
    tracker.begin(200, true);
    // With the 20 s limit set above and begin at 200, the answer at 219 is still within it and the
    // one at 220 reaches it. The recorder seen before reset does not switch the tracker to the
    // one-second rule.
    EXPECT_EQ(tracker.update(false, 219), std::nullopt);
    EXPECT_EQ(tracker.update(false, 220), MicIdleStopReason::neverOpened);
}
