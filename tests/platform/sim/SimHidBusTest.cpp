#include "platform/sim/SimHidBus.h"
#include "platform/sim/SimPowerSources.h"

#include "core/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tovaro;

namespace {

struct Seen {
    bool arrival;
    std::shared_ptr<HidDevice> device;
};

class SimHidBusTest : public ::testing::Test {
protected:
    std::unique_ptr<HidManager> openManager(PropertyDictionary matching)
    {
        auto manager = bus.createManager();
        manager->setDeviceMatching(matching);
        manager->registerDeviceMatchingCallback([this](IOReturn result, const std::shared_ptr<HidDevice>& device) {
            EXPECT_EQ(result, kIOReturnSuccess);
            seen.push_back({true, device});
        });
        manager->registerDeviceRemovalCallback([this](IOReturn, const std::shared_ptr<HidDevice>& device) {
            seen.push_back({false, device});
        });
        manager->scheduleWithMainQueue();
        EXPECT_EQ(manager->open(0), kIOReturnSuccess);
        return manager;
    }

    ManualMainQueue main;
    SimHidBus bus{main};
    std::vector<Seen> seen;
};

const PropertyDictionary remoteIDs{{"VendorID", int64_t{0x18D1}}, {"ProductID", int64_t{0x9450}}};

} // namespace

TEST_F(SimHidBusTest, ManagersHearOfMatchingDevicesLaterOnTheMainQueue)
{
    auto present
        = bus.attach({{"VendorID", int64_t{0x18D1}}, {"ProductID", int64_t{0x9450}}, {"Product", std::string("A")}});
    bus.attach({{"VendorID", int64_t{0x05AC}}, {"ProductID", int64_t{0x9450}}});
    auto manager = openManager(remoteIDs);
    EXPECT_TRUE(seen.empty()) << "nothing is delivered inside open()";
    EXPECT_EQ(manager->copyDevices().size(), 1u);

    main.runPending();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].device, present);

    // A number given as floating point matches the same integer.
    auto later = bus.attach({{"VendorID", 6353.0}, {"ProductID", int64_t{37968}}});
    main.runPending();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].device, later);

    bus.remove(later);
    main.runPending();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[2].arrival);
    EXPECT_EQ(manager->copyDevices().size(), 1u);
}

TEST_F(SimHidBusTest, ClosedOrUnscheduledManagersHearNothing)
{
    auto manager = openManager(remoteIDs);
    manager->unscheduleFromMainQueue();
    bus.attach(remoteIDs);
    main.runPending();
    EXPECT_TRUE(seen.empty());

    manager->scheduleWithMainQueue();
    manager->close(0);
    bus.attach(remoteIDs);
    main.runPending();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(manager->copyDevices().empty());
    EXPECT_EQ(bus.openManagerCount(), 0u);
}

TEST_F(SimHidBusTest, ADeviceRemovedBeforeItsArrivalWasDeliveredIsNeverAnnounced)
{
    auto manager = openManager(remoteIDs);
    auto device = bus.attach(remoteIDs);
    bus.remove(device);
    main.runPending();
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(device->isAttached());
    EXPECT_EQ(device->open(0), kIOReturnNoDevice);
}

TEST_F(SimHidBusTest, ReportsReachOnlyAnOpenDeviceAndAreCutToTheBuffer)
{
    auto device = bus.attach(remoteIDs);
    uint8_t buffer[4] = {};
    std::vector<std::pair<size_t, std::vector<uint8_t>>> reports;
    device->registerInputReportCallback(
        buffer, sizeof buffer, [&](IOReturn, HidReportType, uint32_t, const uint8_t* report, size_t length) {
            reports.push_back({length, std::vector<uint8_t>(report, report + std::min(length, sizeof buffer))});
        });
    bus.sendInputReport(device, 1, {0x01, 0x03});
    main.runPending();
    EXPECT_TRUE(reports.empty()) << "not open yet";

    device->setOpenResult(kIOReturnNotPermitted);
    EXPECT_EQ(device->open(0), kIOReturnNotPermitted);
    EXPECT_FALSE(device->isOpen());
    device->setOpenResult(kIOReturnSuccess);
    ASSERT_EQ(device->open(0), kIOReturnSuccess);

    bus.sendInputReport(device, 2, {0x02, 0xE9, 0x00});
    bus.sendInputReport(device, 2, {1, 2, 3, 4, 5, 6});
    main.runPending();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], (std::pair<size_t, std::vector<uint8_t>>{3, {0x02, 0xE9, 0x00}}));
    EXPECT_EQ(reports[1], (std::pair<size_t, std::vector<uint8_t>>{6, {1, 2, 3, 4}})) << "full length, bytes cut";

    device->registerInputReportCallback(buffer, sizeof buffer, nullptr);
    EXPECT_FALSE(device->hasInputReportCallback());
    bus.sendInputReport(device, 1, {0x03});
    main.runPending();
    EXPECT_EQ(reports.size(), 2u);
}

TEST(SimPowerSources, AnswersToolQueriesLaterWithTheOutputOfThatMoment)
{
    ManualMainQueue main;
    SimPowerSources power(main);
    power.setSources({SimPowerSources::accessory("Remote", 45, 90), std::nullopt});
    auto snapshot = power.snapshot();
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(std::get<std::string>(snapshot[0]->at("Name")), "Remote");
    EXPECT_EQ(std::get<int64_t>(snapshot[0]->at("Max Capacity")), 90);
    EXPECT_FALSE(snapshot[1]);
    EXPECT_FALSE(SimPowerSources::accessory("Remote", 45).contains("Max Capacity"));

    std::vector<std::optional<std::string>> answers;
    power.setToolDelay(1);
    power.setToolOutput("first");
    power.queryAccessoryPower([&](std::optional<std::string> output) { answers.push_back(output); });
    EXPECT_EQ(power.toolQueriesRunning(), 1);
    power.setToolOutput(std::nullopt);
    main.advance(1);
    EXPECT_EQ(answers, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_EQ(power.toolQueriesRunning(), 0);
    EXPECT_EQ(power.toolQueriesStarted(), 1);
}
