#include "actions/ActionDispatcher.h"

#include "core/RunLoop.h"
#include "platform/sim/SimEventPoster.h"
#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimWorkspace.h"
#include "support/ActionBuilders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace tovaro;
using namespace tovaro::test::actions;

// The main queue is a real run loop on this thread, running the delayed modifier steps and the
// cursor loop, while a second thread triggers actions directly and the loop triggers others.
TEST(ActionDispatcherConcurrency, TriggersFromTwoThreadsWhileStepsAndTheCursorLoopRun)
{
    RunLoop loop;
    SimEventPoster poster{loop.clock()};
    SimProcessLauncher launcher;
    SimWorkspace workspace;
    ActionDispatcher dispatcher{poster, launcher, workspace, loop};

    std::mutex mutex;
    std::condition_variable changed;
    int moves = 0, controlReleases = 0;
    poster.setOnPost([&](const SimEventPoster::Posted& p) {
        std::lock_guard lock(mutex);
        if (auto* m = std::get_if<PointerEvent>(&p.event); m && m->kind == PointerEvent::Kind::move) ++moves;
        if (auto* k = std::get_if<KeyStroke>(&p.event);
            k && k->modifierChange && k->key == Key::leftControl && !k->down)
            ++controlReleases;
        changed.notify_all();
    });

    const MappedAction holdShift = withModifier(ActionKind::modifierHold, "shift");
    bool sawTimedWork = false;
    std::thread worker([&] {
        dispatcher.handleMouseModePress("0x0045");
        for (int i = 0; i < 150; ++i) {
            dispatcher.trigger(combo(static_cast<uint16_t>(i % 50), {"command", "shift"}));
            dispatcher.trigger(withModifier(i % 2 ? ActionKind::modifierTap : ActionKind::doubleModifier, "option"));
            dispatcher.trigger(chord({"fn", "shift"}));
            dispatcher.beginHold(holdShift);
            dispatcher.endHold(holdShift);
            loop.post([&] {
                dispatcher.trigger(combo(8, {"command"}));
                dispatcher.beginHold(holdShift);
                dispatcher.handleMouseModePress("0x0042");
                dispatcher.handleMouseModeRelease("0x0042");
                dispatcher.endHold(holdShift);
            });
        }
        // A tap of a modifier nothing else uses: its release can only come from a delayed step.
        dispatcher.trigger(withModifier(ActionKind::modifierTap, "control"));
        {
            std::unique_lock lock(mutex);
            sawTimedWork
                = changed.wait_for(lock, std::chrono::seconds(60), [&] { return moves >= 3 && controlReleases >= 1; });
        }
        loop.post([&] {
            dispatcher.releaseAllHeld();
            loop.quit();
        });
    });
    loop.run();
    worker.join();

    EXPECT_TRUE(sawTimedWork);
    EXPECT_FALSE(dispatcher.isMouseLoopRunning());
    EXPECT_EQ(dispatcher.modifierState(), ActionDispatcher::ModifierState{});
    // Every modifier press was followed by its release, and no key went down twice.
    std::set<Key> down;
    for (const auto& p : poster.posted()) {
        auto* k = std::get_if<KeyStroke>(&p.event);
        if (!k || !k->modifierChange) continue;
        if (k->down)
            EXPECT_TRUE(down.insert(k->key).second) << int(k->key);
        else
            EXPECT_EQ(down.erase(k->key), 1u) << int(k->key);
    }
    EXPECT_TRUE(down.empty());
}
