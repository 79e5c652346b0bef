#include "platform/sim/SimEventPoster.h"

#include "core/Clock.h"

#include <gtest/gtest.h>

using namespace tovaro;

TEST(SimEventPoster, RecordsEveryEventWithItsTimeInOrder)
{
    ManualClock clock(2);
    SimEventPoster poster(clock);
    auto down = poster.createKeyboardEvent(8, true);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->type, KeyboardEvent::Type::keyDown);
    down->flags = eventFlags::nonCoalesced | eventFlags::command;
    poster.post(*down);
    clock.advance(0.5);
    poster.post(*poster.createSystemDefinedEvent(0x10A00));
    poster.post(*poster.createScrollWheelEvent(-4));

    auto posted = poster.posted();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_DOUBLE_EQ(posted[0].time, 2);
    EXPECT_EQ(std::get<KeyboardEvent>(posted[0].event).flags, 0x100100u);
    EXPECT_DOUBLE_EQ(posted[1].time, 2.5);
    EXPECT_EQ(std::get<SystemDefinedEvent>(posted[1].event), (SystemDefinedEvent{8, 0x10A00, -1}));
    EXPECT_EQ(poster.scrollWheelEvents(), std::vector<ScrollWheelEvent>{{-4}});
    poster.clear();
    EXPECT_TRUE(poster.posted().empty());
}

TEST(SimEventPoster, MouseEventsMoveTheCursorWhichStartsAt500By500)
{
    ManualClock clock;
    SimEventPoster poster(clock);
    EXPECT_EQ(poster.cursorPosition(), (ScreenPoint{500, 500}));
    poster.post(*poster.createMouseEvent(MouseEvent::Type::mouseMoved, {510.5, 490}));
    EXPECT_EQ(poster.cursorPosition(), (ScreenPoint{510.5, 490}));
    poster.post(ScrollWheelEvent{4});
    EXPECT_EQ(poster.cursorPosition(), (ScreenPoint{510.5, 490}));
}

TEST(SimEventPoster, PermissionsAndEventCreationCanBeSwitchedOff)
{
    ManualClock clock;
    SimEventPoster poster(clock);
    EXPECT_TRUE(poster.isAccessibilityTrusted());
    EXPECT_TRUE(poster.preflightPostEventAccess());
    poster.setAccessibilityTrusted(false);
    poster.setPostEventAccess(false);
    EXPECT_FALSE(poster.isAccessibilityTrusted());
    EXPECT_FALSE(poster.preflightPostEventAccess());

    poster.setEventCreationFails(true);
    EXPECT_FALSE(poster.createKeyboardEvent(0, true));
    EXPECT_FALSE(poster.createSystemDefinedEvent(0));
    EXPECT_FALSE(poster.createMouseEvent(MouseEvent::Type::leftMouseDown, {}));
    EXPECT_FALSE(poster.createScrollWheelEvent(1));
    EXPECT_FALSE(poster.cursorPosition());
}

TEST(SimEventPoster, ReportsEachPostedEventToItsObserver)
{
    ManualClock clock(1);
    SimEventPoster poster(clock);
    std::vector<SimEventPoster::Posted> seen;
    poster.setOnPost([&](const SimEventPoster::Posted& p) { seen.push_back(p); });
    poster.post(ScrollWheelEvent{4});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (SimEventPoster::Posted{1, ScrollWheelEvent{4}}));
}
