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

// Six threads each post 300 down, move and up triples for their own key while a seventh stops the
// poster. Meanwhile the reader collects every packet the fake device receives, with untilClosed
// set, so it keeps reading until the stop closes the device.
TEST(UinputEventPoster, ThreadsPostingWhileItStopsLeaveWholeFramesAndNothingDown)
{
    FakeUinput device;
    auto poster = std::make_unique<UinputEventPoster>(device.takeDevice(), device.control());
    ASSERT_TRUE(poster->isCreated());

    std::vector<std::vector<input_event>> packets;
    std::thread reader([&] { packets = device.packets(/*untilClosed=*/true); });

    const Key keys[] = {Key::a, Key::s, Key::d, Key::leftMeta, Key::leftShift, Key::leftAlt};
    // Counted down once by each posting thread, so stop() runs only after every poster thread has
    // begun, and the stop really races with posting.
    std::latch started(std::size(keys));
    std::vector<std::thread> posters;
    for (Key key : keys) {
        posters.emplace_back([&, key] {
            started.count_down();
            for (int i = 0; i < 300; ++i) {
                poster->post(KeyStroke{key, true, {}});
                poster->post(PointerEvent{PointerEvent::Kind::move, {double(i), double(key)}, 0});
                poster->post(KeyStroke{key, false, {}});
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

    // Holds the last value written for each key code across all packets. The last record of each
    // packet is skipped because it must be the EV_SYN.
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
    // A key whose last recorded value is non-zero was still pressed after the stop.
    for (const auto& [code, value] : down) EXPECT_EQ(value, 0) << "key " << code << " left down";
}
