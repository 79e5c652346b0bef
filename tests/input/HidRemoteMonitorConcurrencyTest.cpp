// The HID channel lives on the main queue; owners on other threads reach it through start(),
// stop() (which run there and wait) and refreshBattery() (which is queued there).
#include "input/HidRemoteMonitor.h"

#include "core/RunLoop.h"
#include "platform/sim/SimHidBus.h"
#include "platform/sim/SimPowerSources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace tovaro;

namespace {

// Runs `body` on the loop's thread and returns its result.
template <typename Body> auto onLoop(RunLoop& loop, Body body) -> decltype(body())
{
    std::packaged_task<decltype(body())()> task(std::move(body));
    auto result = task.get_future();
    auto shared = std::make_shared<decltype(task)>(std::move(task));
    loop.post([shared] { (*shared)(); });
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the main queue did not run the task";
        std::abort();
    }
    return result.get();
}

} // namespace

TEST(HidRemoteMonitorThreads, CallsFromOtherThreadsRunOnTheMainQueue)
{
    RunLoop loop;
    std::thread mainThread([&] { loop.run(); });

    // The simulated machine and the monitor belong to the main queue like the real ones.
    std::unique_ptr<SimHidBus> bus;
    std::unique_ptr<SimPowerSources> power;
    std::unique_ptr<HidRemoteMonitor> monitor;
    std::shared_ptr<SimHidDevice> remote;
    int infoChanges = 0;
    onLoop(loop, [&] {
        bus = std::make_unique<SimHidBus>(loop);
        power = std::make_unique<SimPowerSources>(loop);
        power->setSources({SimPowerSources::accessory("Chromecast Remote", 40)});
        HidDeviceInfo info;
        info.vendorId = 0x18D1;
        info.productId = 0x9450;
        info.product = "Chromecast Remote";
        info.physicalDeviceID = "ab-cd";
        remote = bus->attach(info);
        monitor = std::make_unique<HidRemoteMonitor>(loop, *bus, *power, *power);
        monitor->onDeviceInfoChanged = [&](const RemoteDeviceInfo&) { ++infoChanges; };
        return 0;
    });

    monitor->start(); // returns once started on the main queue
    EXPECT_TRUE(onLoop(loop, [&] { return monitor->isDeviceOpened() && monitor->physicalUUID() == "AB-CD"; }));

    // Queued, not run here: the new level shows once the main queue has run it.
    onLoop(loop, [&] {
        power->setSources({SimPowerSources::accessory("Chromecast Remote", 70)});
        return 0;
    });
    std::thread other([&] { monitor->refreshBattery(); });
    other.join();
    EXPECT_EQ(onLoop(loop, [&] { return monitor->currentInfo().batteryPercent; }), std::optional<int>(70));

    monitor->stop();
    EXPECT_TRUE(onLoop(loop, [&] { return !remote->isOpen() && monitor->currentInfo() == RemoteDeviceInfo{}; }));
    EXPECT_EQ(onLoop(loop, [&] { return infoChanges; }), 3); // attached, battery, stopped

    onLoop(loop, [&] {
        monitor.reset();
        power.reset();
        bus.reset();
        return 0;
    });
    loop.quit();
    mainThread.join();
}
