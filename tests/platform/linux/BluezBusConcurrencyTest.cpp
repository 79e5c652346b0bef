// The thread boundary of the BlueZ client: the bus thread owns the connection and hands results
// and signals to the main queue; the owner may go away while they are on their way.

#include "platform/linux/BluezBus.h"

#include "platform/linux/support/BluezStandin.h"
#include "platform/linux/support/PrivateSystemBus.h"
#include "support/WaitableManualQueue.h"

#include <gtest/gtest.h>

using namespace tovaro;

namespace {

// One private bus and one standin with an empty reply map are shared by the clients each test
// makes, since these tests only read objects and signals.
class BluezBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().empty());
        standin
            = std::make_unique<test::BluezStandin>(bus.address(), std::map<std::string, std::vector<std::string>>{});
        ASSERT_FALSE(standin->devicePath().empty());
    }

    test::PrivateSystemBus bus;
    std::unique_ptr<test::BluezStandin> standin;
    test::WaitableManualQueue queue;
};

} // namespace

TEST_F(BluezBusTest, CallsAndSignalsAreDeliveredOnTheMainQueueInOrder)
{
    std::vector<std::string> seen;
    // The handler checks that it runs on the queue's thread and records only the interface of each
    // property change, in arrival order.
    BluezBus client(queue, bus.address(), [&](const BluezEvent& event) {
        EXPECT_TRUE(queue.isCurrent());
        if (auto changed = std::get_if<bluezEvent::PropertiesChanged>(&event)) seen.push_back(changed->interface);
    });
    ASSERT_FALSE(client.connectError());
    BluezObjectMap objects;
    bool answered = false;
    client.getManagedObjects([&](BluezResult error, const BluezObjectMap& result) {
        EXPECT_TRUE(queue.isCurrent());
        EXPECT_FALSE(error);
        objects = result;
        answered = true;
    });
    ASSERT_TRUE(queue.runUntil([&] { return answered; }));
    ASSERT_TRUE(objects.count(standin->devicePath()));
    EXPECT_EQ(
        std::get<std::string>(objects[standin->devicePath()][bluez::deviceInterface]["Name"]), "Chromecast Remote");

    ASSERT_EQ(standin->ask({{"cmd", "battery"}, {"percent", 30}}), "ok");
    ASSERT_EQ(standin->ask({{"cmd", "disconnect"}}), "ok");
    // The battery change and the disconnect must arrive in the order they were made: battery
    // interface first, device interface last.
    ASSERT_TRUE(queue.runUntil([&] { return seen.size() >= 2 && seen.back() == bluez::deviceInterface; }));
    EXPECT_EQ(seen.front(), bluez::batteryInterface);

    std::optional<BluezResult> refused;
    // An unknown method comes back on the queue like any answer, with a BluezResult that tests
    // true and carries a non-empty error name.
    client.call(standin->devicePath(), bluez::deviceInterface, "NoSuchMethod", [&](BluezResult r) { refused = r; });
    ASSERT_TRUE(queue.runUntil([&] { return refused.has_value(); }));
    ASSERT_TRUE(*refused);
    EXPECT_FALSE((*refused)->name.empty());
}

TEST_F(BluezBusTest, NothingIsDeliveredAfterTheClientIsGone)
{
    int delivered = 0;
    size_t postedBefore = 0;
    {
        BluezBus client(queue, bus.address(), [&](const BluezEvent&) { ++delivered; });
        // Twenty calls, so that when the client is destroyed some answers are still on the bus
        // thread and some are already posted.
        for (int i = 0; i < 20; ++i) {
            client.getManagedObjects([&](BluezResult, const BluezObjectMap&) { ++delivered; });
        }
        // Some answers are on their way or already queued when the client goes.
        queue.waitForPosted(1);
        postedBefore = queue.postedCount();
    }
    // Running the posted tasks after the client is gone must call neither the handler nor any
    // callback. postedBefore shows there really were tasks to run.
    queue.runPending();
    EXPECT_EQ(delivered, 0);
    EXPECT_GE(postedBefore, 1u);
}

TEST_F(BluezBusTest, ClientsComeAndGoWhileBluezSignals)
{
    // Each of five rounds creates a client, sees at least one signal, and destroys the client with
    // more possibly in flight. The new battery value each round guarantees a change to signal.
    for (int round = 0; round < 5; ++round) {
        int events = 0;
        auto client = std::make_unique<BluezBus>(queue, bus.address(), [&](const BluezEvent&) { ++events; });
        ASSERT_EQ(standin->ask({{"cmd", "battery"}, {"percent", 40 + round}}), "ok");
        ASSERT_TRUE(queue.runUntil([&] { return events > 0; }));
        client.reset();
        queue.runPending();
    }
}
