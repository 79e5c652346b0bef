// Starts at the same moment, each on a thread of its own as each would be a process of its own.
#include "platform/qt/SingleInstance.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <sys/stat.h>
#include <thread>

using namespace tovaro;
using Outcome = SingleInstance::Outcome;

TEST(SingleInstanceConcurrency, OfStartsAtTheSameMomentExactlyOneListens)
{
    for (int round = 0; round < 5; ++round) {
        test::TempDir dir;
        const auto folder = dir / "runtime";
        ::mkdir(folder.c_str(), 0700);
        constexpr int starts = 4;
        std::vector<Outcome> outcomes(starts, Outcome::unguarded);
        std::latch ready(starts);
        // Every instance stays until all have decided, as running processes would.
        std::latch decided(starts);
        std::vector<std::thread> threads;
        for (int i = 0; i < starts; ++i)
            threads.emplace_back([&, i] {
                SingleInstance instance(folder, 0.5);
                ready.arrive_and_wait();
                outcomes[i] = instance.start({"--open-settings"});
                decided.arrive_and_wait();
            });
        for (auto& thread : threads) thread.join();
        // The one that listens has no loop running here, so the others get no answer; none of
        // them took the place as well.
        EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Outcome::listening), 1) << "round " << round;
        EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Outcome::noAnswer), starts - 1) << "round " << round;
    }
}
