/*
 * Checks the simulated HID bus and power sources. Their callbacks are queued on a ManualMainQueue
 * and run only when the test calls runPending or advance. Watches hear arrivals and removals of
 * matching devices, including devices attached before the watch, and open handles receive input
 * reports cut to the length asked. Ending a watch, closing a handle or removing a device drops
 * anything already queued, and errors carry fixed result codes. SimPowerSources answers tool
 * queries after a delay with the output set at that moment.
 */
#include "platform/sim/SimHidBus.h"
#include "platform/sim/SimPowerSources.h"

#include "core/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tovaro;

namespace {

// One delivery heard by a watch: true for an arrival, false for a removal, with the device's path.
struct Seen {
    bool arrival;
    std::string path;
    bool operator==(const Seen&) const = default;
};

class SimHidBusTest : public ::testing::Test {
protected:
    // Starts a watch whose callbacks append to seen, and fails the test if the bus returns an
    // error.
    std::unique_ptr<HidWatch> watch(uint16_t vendorId, uint16_t productId)
    {
        auto result = bus.watch(
            vendorId, productId,
            [this](const HidDeviceInfo& device) {
                seen.push_back({true, device.path});
            },
            [this](const HidDeviceInfo& device) {
                seen.push_back({false, device.path});
            });
        EXPECT_FALSE(result.error);
        return std::move(result.watch);
    }

    ManualMainQueue main;
    SimHidBus bus{main};
    std::vector<Seen> seen;
};

HidDeviceInfo ids(uint16_t vendorId, uint16_t productId, std::optional<std::string> product = std::nullopt)
{
    HidDeviceInfo info;
    info.vendorId = vendorId;
    info.productId = productId;
    info.product = std::move(product);
    return info;
}

// The IDs the fixture's watches look for, with no product name.
const HidDeviceInfo remoteIDs = ids(0x18D1, 0x9450);

} // namespace

TEST_F(SimHidBusTest, WatchesHearOfMatchingDevicesLaterOnTheMainQueue)
{
    auto present = bus.attach(ids(0x18D1, 0x9450, "A"));
    auto keyboard = bus.attach(ids(0x05AC, 0x9450));
    auto watching = watch(0x18D1, 0x9450);
    // present was attached before the watch, yet its arrival comes only on the next runPending.
    EXPECT_TRUE(seen.empty()) << "nothing is delivered inside watch()";
    ASSERT_EQ(bus.enumerate(0x18D1, 0x9450).size(), 1u);
    EXPECT_EQ(bus.enumerate(0x18D1, 0x9450)[0], present->info());
    EXPECT_EQ(bus.enumerate(0, 0x9450).size(), 2u) << "0 matches any vendor";
    EXPECT_NE(present->path(), keyboard->path());

    main.runPending();
    EXPECT_EQ(seen, (std::vector<Seen>{{true, present->path()}}));

    auto later = bus.attach(remoteIDs);
    // Same vendor, other product, so this watch never hears of it; the keyboard's removal below
    // goes unheard as well, since its vendor differs.
    bus.attach(ids(0x18D1, 0x0001));
    main.runPending();
    bus.remove(later);
    bus.remove(keyboard);
    main.runPending();
    EXPECT_EQ(seen, (std::vector<Seen>{{true, present->path()}, {true, later->path()}, {false, later->path()}}));
    // Only present is left: later was removed, and the other device has a different product.
    EXPECT_EQ(bus.enumerate(0x18D1, 0x9450).size(), 1u);
}

TEST_F(SimHidBusTest, EndedWatchesHearNothing)
{
    auto watching = watch(0x18D1, 0x9450);
    bus.attach(remoteIDs);
    // The arrival is already queued, but the watch ends first, so nothing is delivered and
    // watchCount drops to 0.
    watching.reset(); // the arrival is queued already
    main.runPending();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(bus.watchCount(), 0u);

    bus.setWatchError(HidError::Kind::accessDenied);
    // With a watch error set, watch() returns that error and no watch, and nothing is counted.
    auto refused = bus.watch(0x18D1, 0x9450, nullptr, nullptr);
    EXPECT_FALSE(refused.watch);
    EXPECT_EQ(refused.error, (HidError{HidError::Kind::accessDenied, "-536870174"}));
    EXPECT_EQ(bus.watchCount(), 0u);
}

TEST_F(SimHidBusTest, ADeviceRemovedBeforeItsArrivalWasDeliveredIsNeverAnnounced)
{
    auto watching = watch(0x18D1, 0x9450);
    auto device = bus.attach(remoteIDs);
    // Removed before runPending: the queued arrival is withdrawn, so the watch hears neither an
    // arrival nor a removal.
    bus.remove(device);
    main.runPending();
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(device->isAttached());
    // Opening the path of a removed device fails with noDevice.
    auto opened = bus.open(device->path(), 64, nullptr);
    EXPECT_FALSE(opened.device);
    EXPECT_EQ(opened.error, (HidError{HidError::Kind::noDevice, "-536870208"}));
}

TEST_F(SimHidBusTest, ErrorsCarryTheMacsResultCodes)
{
    struct Row {
        HidError::Kind kind;
        const char* message;
    } rows[] = {{HidError::Kind::accessDenied, "-536870174"}, {HidError::Kind::noDevice, "-536870208"},
        {HidError::Kind::busy, "-536870203"}, {HidError::Kind::failed, "-536870212"}};
    // macError maps each kind to its own fixed code string, the same strings the errors above
    // carry.
    for (const auto& row : rows) EXPECT_EQ(SimHidBus::macError(row.kind), (HidError{row.kind, row.message}));
}

TEST_F(SimHidBusTest, ReportsReachOnlyAnOpenDeviceAndAreCutToTheLengthAsked)
{
    auto device = bus.attach(remoteIDs);
    std::vector<std::pair<size_t, std::vector<uint8_t>>> reports;
    std::vector<uint32_t> ids;
    const auto onReport = [&](const HidInputReport& report) {
        reports.push_back({report.length, report.bytes});
        ids.push_back(report.reportId);
    };
    // A report sent before any open reaches no handler.
    bus.sendInputReport(device, 1, {0x01, 0x03});
    main.runPending();
    EXPECT_TRUE(reports.empty()) << "not open yet";

    // A forced open error makes open() fail; the attempt still counts, which is why openCalls() is
    // 2 below.
    device->setOpenError(HidError::Kind::accessDenied);
    auto refused = bus.open(device->path(), 4, onReport);
    EXPECT_FALSE(refused.device);
    EXPECT_EQ(refused.error, (HidError{HidError::Kind::accessDenied, "-536870174"}));
    EXPECT_FALSE(device->isOpen());
    device->setOpenError(std::nullopt);
    auto opened = bus.open(device->path(), 4, onReport);
    ASSERT_TRUE(opened.device);
    EXPECT_EQ(opened.device->path(), device->path());
    EXPECT_EQ(device->openCalls(), 2);
    // The length given to open() becomes the device's maximum report length.
    EXPECT_EQ(device->maxReportLength(), 4u);

    bus.sendInputReport(device, 2, {0x02, 0xE9, 0x00});
    // Six bytes against a maximum of 4: the handler gets length 6 but only the first 4 bytes.
    bus.sendInputReport(device, 2, {1, 2, 3, 4, 5, 6});
    main.runPending();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], (std::pair<size_t, std::vector<uint8_t>>{3, {0x02, 0xE9, 0x00}}));
    EXPECT_EQ(reports[1], (std::pair<size_t, std::vector<uint8_t>>{6, {1, 2, 3, 4}})) << "full length, bytes cut";
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 2}));

    // A report already on its way when the handle goes is dropped.
    bus.sendInputReport(device, 1, {0x03});
    // Dropping the handle closes the device once, and the queued report never reaches the handler.
    opened.device.reset();
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(device->closeCalls(), 1);
    main.runPending();
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(SimHidBusTest, ADeviceRemovedWhileOpenGoesQuiet)
{
    auto device = bus.attach(remoteIDs);
    int reports = 0;
    auto opened = bus.open(device->path(), 64, [&](const HidInputReport&) { ++reports; });
    ASSERT_TRUE(opened.device);
    bus.sendInputReport(device, 1, {0x03});
    // Removed while open with a report queued: the report is dropped and the device is no longer
    // open.
    bus.remove(device);
    main.runPending();
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(device->isOpen());
    opened.device.reset(); // closing a removed device is harmless
    EXPECT_EQ(device->closeCalls(), 1);
}

TEST(SimPowerSources, AnswersToolQueriesLaterWithTheOutputOfThatMoment)
{
    ManualMainQueue main;
    SimPowerSources power(main);
    // Two slots: an accessory named Remote with a max capacity of 90, and an empty slot, which the
    // snapshot shows as an empty optional.
    power.setSources({SimPowerSources::accessory("Remote", 45, 90), std::nullopt});
    auto snapshot = power.snapshot();
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(std::get<std::string>(snapshot[0]->at("Name")), "Remote");
    EXPECT_EQ(std::get<int64_t>(snapshot[0]->at("Max Capacity")), 90);
    EXPECT_FALSE(snapshot[1]);
    // Without the third argument the accessory has no Max Capacity key.
    EXPECT_FALSE(SimPowerSources::accessory("Remote", 45).contains("Max Capacity"));

    std::vector<std::optional<std::string>> answers;
    power.setToolDelay(1);
    power.setToolOutput("first");
    // With a 1 second delay the query stays running; its answer uses the output set when the delay
    // ends.
    power.queryAccessoryPower([&](std::optional<std::string> output) { answers.push_back(output); });
    EXPECT_EQ(power.toolQueriesRunning(), 1);
    power.setToolOutput(std::nullopt);
    main.advance(1);
    // The output was cleared before the delay ran out, so the answer is nullopt, not "first".
    EXPECT_EQ(answers, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_EQ(power.toolQueriesRunning(), 0);
    EXPECT_EQ(power.toolQueriesStarted(), 1);
}
