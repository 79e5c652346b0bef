// The uinput poster used from several threads at once, and stopped while they post: every write
// stays one whole frame, and nothing is left down once it has stopped.
#include "platform/linux/UinputEventPoster.h"

#include "support/FakeUinput.h"

#include <gtest/gtest.h>

#include <latch>
#include <map>
#include <thread>
#include <vector>

using namespace tovaro;
using test::FakeUinput;

TEST(UinputEventPoster, ThreadsPostingWhileItStopsLeaveWholeFramesAndNothingDown)
{
    FakeUinput device;
    auto poster = std::make_unique<UinputEventPoster>(device.takeDevice(), device.control());
    ASSERT_TRUE(poster->isCreated());

    std::vector<std::vector<input_event>> packets;
    std::thread reader([&] { packets = device.packets(/*untilClosed=*/true); });

    const uint16_t keys[] = {0, 1, 2, 55, 56, 58};
    std::latch started(std::size(keys));
    std::vector<std::thread> posters;
    for (uint16_t key : keys) {
        posters.emplace_back([&, key] {
            started.count_down();
            for (int i = 0; i < 300; ++i) {
                if (auto down = poster->createKeyboardEvent(key, true)) poster->post(*down);
                if (auto move = poster->createMouseEvent(MouseEvent::Type::mouseMoved, {double(i), double(key)}))
                    poster->post(*move);
                if (auto up = poster->createKeyboardEvent(key, false)) poster->post(*up);
            }
        });
    }
    std::thread stopper([&] {
        started.wait();
        poster->stop();
    });
    for (auto& t : posters) t.join();
    stopper.join();
    reader.join();

    std::map<uint16_t, int> down;
    ASSERT_FALSE(packets.empty());
    for (const auto& packet : packets) {
        ASSERT_FALSE(packet.empty()) << "a packet that is not whole records";
        EXPECT_EQ(packet.back().type, EV_SYN);
        for (size_t i = 0; i + 1 < packet.size(); ++i) {
            if (packet[i].type != EV_KEY) continue;
            down[packet[i].code] = packet[i].value;
        }
    }
    for (const auto& [code, value] : down) EXPECT_EQ(value, 0) << "key " << code << " left down";
}
