/*
 * Tests Published, a value holder that notifies observers when its value changes, and the
 * Subscription tokens that observe returns. Together they pin down that set, modify and mutate
 * notify only on a real change and report whether one happened, that observers read the new value
 * from inside their callback and run in subscription order, and that observers may cancel or add
 * others during a notification. A subscription ends on cancel, on destruction, on move assignment
 * or through a SubscriptionSet, and a token may outlive its property.
 */
#include "ui/Published.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovaro;

TEST(Published, StartsWithItsInitialValueAndNotifiesOnlyRealChanges)
{
    Published<int> count(3);
    std::vector<int> seen;
    // The token has to stay alive for the observer to keep hearing changes; a later test shows
    // that destroying it ends the subscription.
    auto token = count.observe([&](const int& value) { seen.push_back(value); });

    EXPECT_EQ(count.get(), 3);
    // Setting the value already stored returns false and notifies nobody, so 3 never appears in
    // seen.
    EXPECT_FALSE(count.set(3));
    EXPECT_TRUE(count.set(4));
    EXPECT_FALSE(count.set(4));
    EXPECT_TRUE(count.set(5));
    EXPECT_EQ(seen, (std::vector<int>{4, 5}));
}

TEST(Published, ObserversSeeTheStoredValue)
{
    Published<std::string> text("a");
    std::string readInside;
    auto token = text.observe([&](const std::string&) { readInside = text.get(); });
    text.set("b");
    EXPECT_EQ(readInside, "b");
}

TEST(Published, ModifyNotifiesOnlyWhenTheEditChangedSomething)
{
    Published<std::vector<int>> list(std::vector<int>{1, 2});
    int calls = 0;
    auto token = list.observe([&](const std::vector<int>&) { ++calls; });

    // Writing 1 where 1 already sits leaves the vector equal, so modify returns false and no
    // observer runs.
    EXPECT_FALSE(list.modify([](std::vector<int>& v) { v[0] = 1; }));
    EXPECT_TRUE(list.modify([](std::vector<int>& v) { v.push_back(3); }));
    // mutate takes the edit's own return value as whether anything changed.
    EXPECT_FALSE(list.mutate([](std::vector<int>&) { return false; }));
    EXPECT_TRUE(list.mutate([](std::vector<int>& v) {
        v.clear();
        return true;
    }));
    EXPECT_EQ(calls, 2);
    // operator-> reaches the stored vector directly.
    EXPECT_TRUE(list->empty());
}

TEST(Published, CancelledOrDestroyedSubscriptionsHearNothing)
{
    Published<int> value(0);
    int first = 0, second = 0;
    auto a = value.observe([&](const int&) { ++first; });
    {
        auto b = value.observe([&](const int&) { ++second; });
        value.set(1);
    }
    a.cancel();
    value.set(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(value.observerCount(), 0u);
    EXPECT_FALSE(a.active());
}

TEST(Published, ObserversRunInSubscriptionOrderAndMayCancelEachOtherDuringANotification)
{
    Published<int> value(0);
    std::vector<std::string> order;
    // second is declared before the first observer so that observer can capture it and cancel it.
    Subscription second;
    auto first = value.observe([&](const int&) {
        order.push_back("first");
        second.cancel();
    });
    second = value.observe([&](const int&) { order.push_back("second"); });
    auto third = value.observe([&](const int&) { order.push_back("third"); });

    value.set(1);
    // first cancels second during this very notification, so second is skipped while third still
    // runs.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "third"}));
}

TEST(Published, AnObserverAddedDuringANotificationStartsWithTheNextChange)
{
    Published<int> value(0);
    std::vector<Subscription> added;
    int lateCalls = 0;
    auto adder = value.observe([&](const int&) {
        // The guard adds one late observer only; it misses the set(1) in progress and hears
        // set(2).
        if (added.empty()) added.push_back(value.observe([&](const int&) { ++lateCalls; }));
    });
    value.set(1);
    EXPECT_EQ(lateCalls, 0);
    value.set(2);
    EXPECT_EQ(lateCalls, 1);
}

TEST(Published, ASubscriptionMayOutliveItsProperty)
{
    Subscription token;
    {
        Published<int> value(0);
        token = value.observe([](const int&) {});
        EXPECT_TRUE(token.active());
    }
    // Once the property is destroyed, the token reports inactive and cancel has nothing left to
    // do.
    EXPECT_FALSE(token.active());
    token.cancel(); // nothing left to cancel, and no crash
}

TEST(Published, SubscriptionSetCancelsAllItHolds)
{
    Published<int> a(0), b(0);
    int calls = 0;
    SubscriptionSet set;
    set.add(a.observe([&](const int&) { ++calls; }));
    set.add(b.observe([&](const int&) { ++calls; }));
    a.set(1);
    b.set(1);
    set.cancelAll();
    a.set(2);
    b.set(2);
    EXPECT_EQ(calls, 2);
}

TEST(Published, MoveAssigningASubscriptionCancelsTheOneItReplaces)
{
    Published<int> value(0);
    int first = 0, second = 0;
    Subscription token = value.observe([&](const int&) { ++first; });
    // Move assignment cancels the first subscription, so only the second hears the change.
    token = value.observe([&](const int&) { ++second; });
    value.set(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}
