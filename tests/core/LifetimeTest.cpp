/*
 * Tests `Lifetime::guard`. A guarded callable forwards its arguments and result while its
 * `Lifetime` lives. Once the `Lifetime` is destroyed or ended, it does nothing and returns an
 * empty value.
 */
#include "core/Lifetime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace tovaro {
namespace {

TEST(Lifetime, GuardedWorkRunsWhileTheOwnerLivesAndPassesArgumentsThrough)
{
    auto life = std::make_unique<Lifetime>();
    int sum = 0;
    std::function<void(int, int)> add = life->guard([&sum](int a, int b) { sum += a + b; });
    add(2, 3);
    EXPECT_EQ(sum, 5);
    // Destroying the `Lifetime` leaves `add` callable, but the call no longer reaches the lambda.
    life.reset();
    add(7, 7);
    EXPECT_EQ(sum, 5);
}

TEST(Lifetime, AGuardedQueryAnswersTheEmptyValueOnceTheOwnerIsGone)
{
    Lifetime life;
    std::function<bool()> active = life.guard([] { return true; });
    std::function<std::optional<int>()> count = life.guard([] { return std::optional<int>(3); });
    EXPECT_TRUE(active());
    EXPECT_EQ(count(), 3);
    // `end()` silences guards just as destruction does, while the object itself still exists.
    life.end();
    EXPECT_FALSE(life.isAlive());
    EXPECT_FALSE(active());
    // After the end, a guarded query returns a value-initialised result: false for `bool`, nullopt
    // for `optional`.
    EXPECT_EQ(count(), std::nullopt);
}

TEST(Lifetime, GuardsMadeAfterTheEndDoNothing)
{
    Lifetime life;
    life.end();
    bool ran = false;
    life.guard([&ran] { ran = true; })();
    EXPECT_FALSE(ran);
}

TEST(Lifetime, AGuardedMutableLambdaKeepsItsState)
{
    Lifetime life;
    // The mutable lambda's counter persists between calls through the guard, giving 1 and then 2.
    auto counter = life.guard([n = 0]() mutable { return ++n; });
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(counter(), 2);
}

} // namespace
} // namespace tovaro
