/*
 * Tests the log monitor without a real child process: a path that does not exist makes every
 * launch fail, and bytes are handed to feedStandardOutput as if read from the tool. Delivery goes
 * through a manual main queue, so each feed is followed by runPending. Timing, such as the
 * 2-second retry and the window after a dispatch line, runs in virtual time through advance. The
 * fixture records every callback in order so whole sequences can be compared.
 */
#include "macos/input/BTLEServerLogMonitor.h"

#include "core/ManualMainQueue.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tovaro;

namespace {

struct UsageEvent {
    uint16_t usage;
    int64_t reportID;
    std::vector<uint8_t> bytes;
    bool operator==(const UsageEvent&) const = default;
};

// The target in the upper-case form setTargetDeviceUUID is expected to store; foreign stands for
// any other device.
const std::string target = "0A1B2C3D-0000-4000-8000-00AABBCCDDEE";
const std::string foreign = "FFFF0000-0000-4000-8000-000000000001";

std::string dispatchLine(const std::string& uuid)
{
    // A dispatch line in the tool's compact style; only the quoted device identifier varies.
    return "2026-01-01 10:00:00.000 Df bluetoothd[99:aa] [com.apple.bluetooth:Server.GATT] Dispatching GATT "
           "notification for device \""
        + uuid + "\" handle 0x002A\n";
}

std::string reportLine(const std::string& value)
{
    // A report line; value supplies the report id, the colon and the payload.
    return "2026-01-01 10:00:00.001 Db BTLEServer[77:bb] [com.apple.bluetooth:BTLEServer] Updated input report for "
           "ID #"
        + value + "\n";
}

class BTLEServerLogMonitorTest : public ::testing::Test {
protected:
    // A path that cannot exist, so start() fails to launch and the retry path is exercised without
    // spawning anything.
    explicit BTLEServerLogMonitorTest(std::string executable = "/nonexistent/tovaro-test/log")
        : monitor(std::make_unique<BTLEServerLogMonitor>(main, std::move(executable)))
    {
        monitor->onUsageEvent = [this](uint16_t usage, int64_t reportID, const std::vector<uint8_t>& bytes) {
            events.push_back({usage, reportID, bytes});
        };
        monitor->onRedactedPacket = [this](int64_t reportID) { redacted.push_back(reportID); };
        monitor->onRunningChanged = [this](bool running) { runningChanges.push_back(running); };
        monitor->onError = [this](const std::string& message) { errors.push_back(message); };
    }

    void feed(const std::string& bytes)
    {
        monitor->feedStandardOutput(bytes);
        // Runs the tasks the feed posted, so the callbacks have filled the vectors before the
        // assertions read them.
        main.runPending();
    }

    ManualMainQueue main;
    std::unique_ptr<BTLEServerLogMonitor> monitor;
    std::vector<UsageEvent> events;
    std::vector<int64_t> redacted;
    std::vector<bool> runningChanges;
    std::vector<std::string> errors;
};

} // namespace

TEST(BTLEServerLogMonitorCommand, StreamsTheBluetoothSubsystemWithTheExactArgumentsAndPredicate)
{
    // Pins the exact text of the command, queue label, limit and predicate, so any change to them
    // fails here.
    EXPECT_STREQ(BTLEServerLogMonitor::defaultExecutable, "/usr/bin/log");
    EXPECT_STREQ(BTLEServerLogMonitor::queueLabel, "vendrel.remote.bluetooth-log");
    EXPECT_EQ(BTLEServerLogMonitor::lineLimit, 65536u);
    const std::string predicate = "subsystem == \"com.apple.bluetooth\" AND (\n"
                                  "    ((process == \"BTLEServer\" OR category == \"BTLEServer\") AND eventMessage "
                                  "CONTAINS \"Updated input report for ID #\")\n"
                                  "    OR (process == \"bluetoothd\" AND eventMessage CONTAINS \"Dispatching GATT\")\n"
                                  ")";
    EXPECT_EQ(BTLEServerLogMonitor::predicate(), predicate);
    EXPECT_EQ(BTLEServerLogMonitor::arguments(),
        (std::vector<std::string>{"stream", "--style", "compact", "--level", "debug", "--predicate", predicate}));
}

TEST_F(BTLEServerLogMonitorTest, ReportLinesBecomeUsageEventsAndRedactedLinesAreReportedApart)
{
    // Both payload forms are accepted: the length-and-bytes description and angle-bracket hex with
    // or without spaces. Report 3, a missing colon and unrelated text produce nothing, not even an
    // error.
    feed(reportLine("1: {length = 1, bytes = 0x03}"));
    feed(reportLine("2: <e9 00>"));
    feed(reportLine("1: <private>"));
    feed(reportLine("3: <0102>")); // a report this remote does not send
    feed(reportLine("1 <03>")); // does not parse
    feed("unrelated line\n");
    EXPECT_EQ(events, (std::vector<UsageEvent>{{0x0042, 1, {0x03}}, {0x00E9, 2, {0xE9, 0x00}}}));
    EXPECT_EQ(redacted, std::vector<int64_t>{1});
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(runningChanges.empty());
}

TEST_F(BTLEServerLogMonitorTest, ALineSplitAcrossChunksIsParsedOnceAfterItsLineFeed)
{
    auto line = reportLine("2: <e900>");
    // Three pieces: the first 40 bytes, everything else except the final line feed, then the line
    // feed alone. No event is expected until the last piece.
    monitor->feedStandardOutput(line.substr(0, 40));
    main.runPending();
    EXPECT_TRUE(events.empty());
    monitor->feedStandardOutput(line.substr(40, line.size() - 41));
    main.runPending();
    EXPECT_TRUE(events.empty());
    feed("\n");
    EXPECT_EQ(events, (std::vector<UsageEvent>{{0x00E9, 2, {0xE9, 0x00}}}));
}

TEST_F(BTLEServerLogMonitorTest, AnOverLongLineIsSkippedAndTheNextOneParsed)
{
    // Padded after the closing ">", which the parser ignores: had the line been kept it would
    // have produced an event.
    auto longLine = reportLine("1: <03>");
    // Pads the text before the line feed to 65537 bytes, one past lineLimit, so the line including
    // its feed is 65538 bytes.
    longLine.insert(longLine.size() - 1, 65537 - (longLine.size() - 1), ' ');
    ASSERT_EQ(longLine.size(), 65538u);
    // Fed in two chunks, so the limit is crossed by accumulation rather than by a single feed.
    feed(longLine.substr(0, 30000));
    feed(longLine.substr(30000) + reportLine("2: <e900>"));
    EXPECT_EQ(events, (std::vector<UsageEvent>{{0x00E9, 2, {0xE9, 0x00}}}));

    // A line of exactly the limit is parsed.
    auto atLimit = reportLine("1: <03>");
    // Text of exactly 65536 bytes, equal to lineLimit, is kept and parsed: the limit counts the
    // bytes before the line feed and is inclusive.
    atLimit.insert(atLimit.size() - 1, 65536 - (atLimit.size() - 1), ' ');
    feed(atLimit);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(BTLEServerLogMonitorTest, CarriageReturnLineFeedEndsALineLikeALineFeed)
{
    monitor->setTargetDeviceUUID(target);
    auto line = reportLine("2: <e900>");
    // The CR sits just before the line feed, after the closing bracket.
    line.insert(line.size() - 1, "\r");
    feed(line);
    auto dispatch = dispatchLine(foreign);
    dispatch.insert(dispatch.size() - 1, "\r");
    feed(dispatch);
    // With no held usage, the report after the foreign line falls under the dispatch window rule.
    monitor->updateActiveUsage(std::nullopt);
    feed(reportLine("1: <03>"));
    EXPECT_EQ(events, (std::vector<UsageEvent>{{0x00E9, 2, {0xE9, 0x00}}}))
        << "the report after the foreign dispatch line is dropped: that line was read";
}

TEST_F(BTLEServerLogMonitorTest, EndlessOutputWithoutALineFeedHoldsAtMostTheLineLimit)
{
    // Each chunk is 3 bytes over 64 KiB, so even a single feed exceeds lineLimit. About 800 of
    // them make up 50 MiB, and the assertion after each feed shows the buffer never grows past the
    // limit.
    const std::string chunk(64 * 1024 + 3, 'x');
    for (size_t fed = 0; fed < 50u * 1024 * 1024; fed += chunk.size()) {
        monitor->feedStandardOutput(chunk);
        ASSERT_LE(monitor->bufferedLineBytes(), BTLEServerLogMonitor::lineLimit);
    }
    feed("\n" + reportLine("1: <03>"));
    EXPECT_EQ(events, (std::vector<UsageEvent>{{0x0042, 1, {0x03}}}));
    // Once the line feed ends the skipped line and the report is parsed, nothing remains buffered.
    EXPECT_EQ(monitor->bufferedLineBytes(), 0u);
}

TEST_F(BTLEServerLogMonitorTest, ReportsRightAfterAForeignDispatchLineAreDropped)
{
    monitor->setTargetDeviceUUID(target);
    struct Case {
        const char* name;
        std::string dispatchUUID;
        double gap;
        std::optional<uint16_t> activeUsage;
        std::string report;
        bool accepted;
    };
    // A dispatch line for another device withholds a report that follows within the window: 0.1 s
    // is inside it and 0.3 s is outside. A lower-case target still matches. A release passes while
    // a usage is held and is withheld otherwise.
    const Case cases[] = {
        {"foreign press within the window", foreign, 0.1, std::nullopt, "1: <03>", false},
        {"foreign press after the window", foreign, 0.3, std::nullopt, "1: <03>", true},
        {"press from the target", target, 0.1, std::nullopt, "1: <03>", true},
        {"target named in lower case", "0a1b2c3d-0000-4000-8000-00aabbccddee", 0.1, std::nullopt, "1: <03>", true},
        {"release while a log key is held", foreign, 0.0, 0x0042, "1: <00>", true},
        {"release with nothing held", foreign, 0.0, std::nullopt, "1: <00>", false},
    };
    for (auto& c : cases) {
        events.clear();
        // Sets the held usage as routing would, before the dispatch line is fed.
        monitor->updateActiveUsage(c.activeUsage);
        feed(dispatchLine(c.dispatchUUID));
        main.advance(c.gap);
        feed(reportLine(c.report));
        EXPECT_EQ(events.size(), c.accepted ? 1u : 0u) << c.name;
        main.advance(1); // the next case starts with an old dispatch line
    }
}

TEST_F(BTLEServerLogMonitorTest, AcceptedPressesAndReleasesTrackTheHeldUsage)
{
    monitor->setTargetDeviceUUID(target);
    feed(reportLine("1: <03>")); // accepted: the log channel now holds 0x0042
    feed(dispatchLine(foreign));
    feed(reportLine("1: <00>")); // a release is never withheld while a key is held
    ASSERT_EQ(events.size(), 2u);
    // A release is delivered with usage 0.
    EXPECT_EQ(events[1].usage, 0);

    // The release cleared the held usage: the next release after a foreign line is dropped.
    feed(dispatchLine(foreign));
    feed(reportLine("1: <00>"));
    EXPECT_EQ(events.size(), 2u);

    // Routing releasing the button has the same effect.
    main.advance(1);
    feed(reportLine("2: <e900>"));
    ASSERT_EQ(events.size(), 3u);
    // Clears the held usage from outside, as routing does, so the next release after a foreign
    // line is withheld.
    monitor->updateActiveUsage(std::nullopt);
    feed(dispatchLine(foreign));
    feed(reportLine("2: <0000>"));
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(BTLEServerLogMonitorTest, TargetIdentifierIsStoredUpperCasedAndOnlyAChangeForgetsTheDispatchLine)
{
    monitor->setTargetDeviceUUID("0a1b2c3d-0000-4000-8000-00aabbccddee");
    // The lower-case identifier reads back upper-cased.
    EXPECT_EQ(monitor->targetDeviceUUID(), target);
    feed(dispatchLine(foreign));

    monitor->setTargetDeviceUUID(target); // the same identifier in upper case
    feed(reportLine("1: <03>"));
    EXPECT_TRUE(events.empty()) << "the dispatch memory was kept";

    monitor->setTargetDeviceUUID("11111111-2222-4333-8444-555555555555");
    feed(reportLine("1: <03>"));
    EXPECT_EQ(events.size(), 1u) << "a different target forgets the dispatch line";

    // Without a target the filter is off: a foreign dispatch line no longer withholds anything.
    monitor->setTargetDeviceUUID(std::nullopt);
    EXPECT_EQ(monitor->targetDeviceUUID(), std::nullopt);
    feed(dispatchLine(foreign));
    feed(reportLine("2: <e900>"));
    EXPECT_EQ(events.size(), 2u) << "without a target every report counts";
}

TEST_F(BTLEServerLogMonitorTest, RedactedLinesLeaveTheAttributionAlone)
{
    monitor->setTargetDeviceUUID(target);
    feed(reportLine("1: <03>"));
    feed(dispatchLine(foreign));
    // A redacted report is counted, but it neither sets nor clears the held usage.
    feed(reportLine("1: <private>"));
    feed(reportLine("1: <00>")); // the press is still held: the release passes
    EXPECT_EQ(redacted, std::vector<int64_t>{1});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].usage, 0);
}

TEST_F(BTLEServerLogMonitorTest, LinesThatAreNotValidUTF8DoNotDisturbTheStream)
{
    // Invalid bytes, in a whole line and inside a payload, are ignored without an error, and the
    // valid line after them still parses.
    feed("\xff\xfe garbage \xc3\n");
    feed(reportLine("1: <\xff\x30\x33>"));
    feed(reportLine("1: <03>"));
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(BTLEServerLogMonitorTest, ALaunchFailureIsReportedAndRetriedEveryTwoSecondsUntilStop)
{
    // The launch fails at once and its error arrives through the queue. No running change is
    // reported, since nothing started.
    monitor->start();
    main.runPending();
    const std::string failure = "蓝牙日志流无法启动：No such file or directory";
    EXPECT_EQ(errors, std::vector<std::string>{failure});
    EXPECT_TRUE(runningChanges.empty());
    EXPECT_TRUE(monitor->isStreamWanted());
    EXPECT_EQ(monitor->childProcessID(), std::nullopt);

    // A retry every 2 virtual seconds: nothing new at 1.9 s, a second failure at 2.0 s and a third
    // at 4.0 s.
    main.advance(1.9);
    EXPECT_EQ(errors.size(), 1u);
    main.advance(0.1);
    EXPECT_EQ(errors.size(), 2u);
    main.advance(2.0);
    EXPECT_EQ(errors.size(), 3u);

    monitor->stop(); // while a retry is pending
    main.runPending();
    // Stop reports not running even though no launch ever succeeded.
    EXPECT_EQ(runningChanges, std::vector<bool>{false});
    main.advance(10);
    EXPECT_EQ(errors.size(), 3u) << "the pending retry did not launch";
    EXPECT_FALSE(monitor->isStreamWanted());
}

TEST_F(BTLEServerLogMonitorTest, StopWhenIdleRaisesNothingAndStartStopMoveTheGeneration)
{
    // A stop with nothing started changes no state and posts nothing.
    monitor->stop();
    main.runPending();
    EXPECT_TRUE(runningChanges.empty());
    EXPECT_EQ(monitor->generation(), 0u);

    monitor->start();
    // Every start advances the generation, even while already started, and only the first of two
    // stops does: 0, 1, 2, 3, 3.
    EXPECT_EQ(monitor->generation(), 1u);
    monitor->start();
    EXPECT_EQ(monitor->generation(), 2u);
    monitor->stop();
    EXPECT_EQ(monitor->generation(), 3u);
    monitor->stop();
    EXPECT_EQ(monitor->generation(), 3u);
}

TEST_F(BTLEServerLogMonitorTest, DeliveriesFromBeforeARestartAreDropped)
{
    // The event is queued under generation 0, and the start makes it stale before runPending
    // delivers it.
    monitor->feedStandardOutput(reportLine("1: <03>"));
    monitor->start(); // before the event reached the main queue
    main.runPending();
    EXPECT_TRUE(events.empty());

    // A retry scheduled by the first start does not launch twice after a second start.
    main.advance(1);
    monitor->start();
    // The first start failed at 0 s with its retry due at 2 s. The second start at 1 s failed at
    // once, error 2, and scheduled its own retry for 3 s. At 2.5 s only two errors exist, so the
    // first retry never ran; the third error arrives at 3 s.
    main.advance(1.5);
    EXPECT_EQ(errors.size(), 2u) << "one failure per start, nothing from the first start's retry";
    main.advance(0.5);
    EXPECT_EQ(errors.size(), 3u);
}

TEST_F(BTLEServerLogMonitorTest, NothingReachesTheOwnerAfterDestruction)
{
    monitor->start();
    monitor->feedStandardOutput(reportLine("1: <03>"));
    // Destroyed with a launch failure and an event still queued. Advancing runs those tasks, and
    // none of them may reach the callbacks.
    monitor.reset();
    main.advance(10);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(runningChanges.empty());
}
