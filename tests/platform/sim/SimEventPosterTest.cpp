/*
 * Checks SimEventPoster, which records posted input events rather than delivering them. Each
 * record is stamped with the ManualClock's time at posting, and per-kind views filter the records.
 * Pointer moves update a simulated cursor, access and readiness are switches the test flips, and
 * an observer hears each post.
 */
#include "platform/sim/SimEventPoster.h"

#include "core/Clock.h"

#include <gtest/gtest.h>

using namespace tovaro;

TEST(SimEventPoster, RecordsEveryEventWithItsTimeInOrder)
{
    // The clock starts at 2, so the first event is stamped 2 and, after advance(0.5), later ones
    // 2.5.
    ManualClock clock(2);
    SimEventPoster poster(clock);
    poster.post(KeyStroke{Key::c, true, {Key::leftMeta}});
    clock.advance(0.5);
    poster.post(MediaKeyStroke{MediaKey::nextTrack, true});
    poster.post(TypedText{u"ok", {}});
    poster.post(ScrollEvent{-4});

    auto posted = poster.posted();
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_DOUBLE_EQ(posted[0].time, 2);
    EXPECT_EQ(std::get<KeyStroke>(posted[0].event), (KeyStroke{Key::c, true, {Key::leftMeta}}));
    EXPECT_DOUBLE_EQ(posted[1].time, 2.5);
    EXPECT_EQ(poster.mediaKeyStrokes(), (std::vector<MediaKeyStroke>{{MediaKey::nextTrack, true}}));
    EXPECT_EQ(poster.typedTexts(), (std::vector<TypedText>{{u"ok", {}}}));
    // Each per-kind list holds only its own kind; the key stroke shows up in posted() alone.
    EXPECT_EQ(poster.scrollEvents(), std::vector<ScrollEvent>{{-4}});
    poster.clear();
    EXPECT_TRUE(poster.posted().empty());
}

TEST(SimEventPoster, PointerEventsMoveTheCursorWhichStartsAt500By500)
{
    ManualClock clock;
    SimEventPoster poster(clock);
    EXPECT_EQ(poster.cursorPosition(), (ScreenPoint{500, 500}));
    poster.post(PointerEvent{PointerEvent::Kind::move, {510.5, 490}, 0});
    EXPECT_EQ(poster.cursorPosition(), (ScreenPoint{510.5, 490}));
    // A scroll is no pointer move, so the cursor stays where the move left it.
    poster.post(ScrollEvent{4});
    EXPECT_EQ(poster.cursorPosition(), (ScreenPoint{510.5, 490}));
}

TEST(SimEventPoster, AccessAndReadinessCanBeSwitchedOff)
{
    ManualClock clock;
    SimEventPoster poster(clock);
    EXPECT_EQ(poster.access(), (EventAccess{true, true}));
    EXPECT_TRUE(poster.access().allowed());
    poster.setEffective(false);
    // access() is {granted, effective}; allowed() needs both, so turning off either one refuses.
    EXPECT_EQ(poster.access(), (EventAccess{true, false}));
    EXPECT_FALSE(poster.access().allowed());
    poster.setGranted(false);
    EXPECT_EQ(poster.access(), (EventAccess{false, false}));

    EXPECT_TRUE(poster.isReady());
    poster.setEventCreationFails(true);
    EXPECT_FALSE(poster.isReady());
    // Once event creation fails, cursorPosition() holds no value.
    EXPECT_FALSE(poster.cursorPosition());
}

TEST(SimEventPoster, ReportsEachPostedEventToItsObserver)
{
    ManualClock clock(1);
    SimEventPoster poster(clock);
    std::vector<SimEventPoster::Posted> seen;
    poster.setOnPost([&](const SimEventPoster::Posted& p) { seen.push_back(p); });
    poster.post(ScrollEvent{4});
    ASSERT_EQ(seen.size(), 1u);
    // The observer gets the same record posted() would hold: clock time 1 and the event.
    EXPECT_EQ(seen[0], (SimEventPoster::Posted{1, ScrollEvent{4}}));
}
