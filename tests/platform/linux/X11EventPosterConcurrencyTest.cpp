// The X11 poster used from several threads at once, and stopped while they post: the connection
// is only ever used by one of them at a time, and nothing is left down in the server.
#include "platform/linux/X11EventPoster.h"

#include "core/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "support/PrivateXServer.h"
#include "support/XRecorder.h"

using namespace tovaro;

TEST(X11EventPoster, ThreadsPostingWhileItStopsLeaveNothingDownInTheServer)
{
    test::PrivateXServer server;
    ASSERT_TRUE(server.isRunning()) << server.error();
    test::XRecorder recorder(server.display());
    ASSERT_TRUE(recorder.isOpen());
    ManualMainQueue queue;
    X11EventPoster poster(server.display(), &queue);
    ASSERT_TRUE(poster.isConnected()) << poster.failure();

    const Key keys[] = {Key::a, Key::s, Key::leftMeta, Key::leftShift, Key::leftAlt, Key::leftControl};
    std::latch started(std::size(keys) + 1);
    std::vector<std::thread> threads;
    for (Key key : keys) {
        threads.emplace_back([&, key] {
            started.count_down();
            for (int i = 0; i < 200; ++i) {
                poster.post(KeyStroke{key, true, {}});
                poster.post(PointerEvent{PointerEvent::Kind::leftDown, {double(i), double(key)}, 1});
                poster.post(KeyStroke{key, false, {}});
            }
        });
    }
    threads.emplace_back([&] {
        started.count_down();
        for (int i = 0; i < 50; ++i) poster.typeText(u"你好");
    });
    started.wait();
    poster.stop();
    for (auto& t : threads) t.join();

    EXPECT_FALSE(poster.isConnected());
    EXPECT_TRUE(recorder.keysDown().empty());
    EXPECT_FALSE(recorder.anyButtonDown());
}
