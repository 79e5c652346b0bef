/*
 * Checks how a splitter turns byte chunks into lines. Each line that ends in a line feed goes to a
 * callback without the line feed, and an unfinished tail is held back until a later feed call
 * finishes it. Table-driven cases run each list of chunks through a fresh splitter using feedAll
 * and compare the collected lines. Further tests check four rules: a line longer than limit() is
 * dropped whole while isDiscardingLine() is true, bufferedBytes() and bufferCapacity() never pass
 * the limit, a line of exactly the limit survives, and reset() clears both the held tail and the
 * skipping state.
 */
#include "macos/input/LogLineSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tovaro::LogLineSplitter;

namespace {

// Feeds every chunk in order into the same splitter, so a line cut across chunks is joined. Each
// line is copied into an owned string because the test compares the lines after feed has returned.
std::vector<std::string> feedAll(LogLineSplitter& splitter, const std::vector<std::string>& chunks)
{
    std::vector<std::string> lines;
    for (auto& chunk : chunks) splitter.feed(chunk, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

} // namespace

TEST(LogLineSplitter, HandsOutEachLineOnceAfterItsLineFeedHoweverItIsChunked)
{
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    };
    // Example, "byte by byte": x and y are held, the first "\n" emits "xy", the second "\n" with
    // nothing held emits an empty line, and "z","\n" emits "z". In "unfinished line is kept back",
    // "de" never gets its line feed, so only "abc" comes out.
    const Case cases[] = {
        {"one chunk", {"a\nbb\n"}, {"a", "bb"}},
        {"split inside a line", {"ab", "c\nd", "\n"}, {"abc", "d"}},
        {"split at the line feed", {"abc", "\n", "def\n"}, {"abc", "def"}},
        {"byte by byte", {"x", "y", "\n", "\n", "z", "\n"}, {"xy", "", "z"}},
        {"empty lines", {"\n\n\n"}, {"", "", ""}},
        {"unfinished line is kept back", {"abc\nde"}, {"abc"}},
        {"carriage return stays part of the line", {"a\r\n"}, {"a\r"}},
        {"empty chunks change nothing", {"", "a", "", "\n", ""}, {"a"}},
    };
    for (auto& c : cases) {
        // A fresh splitter per case, so no held tail or skipping state leaks from one case into
        // the next.
        LogLineSplitter splitter;
        EXPECT_EQ(feedAll(splitter, c.chunks), c.lines) << c.name;
    }
}

TEST(LogLineSplitter, SkipsLinesLongerThanTheLimitWholeAndKeepsTheNext)
{
    // atLimit is exactly limit bytes and overLimit one more, so the cases pin the boundary between
    // kept and skipped.
    const size_t limit = LogLineSplitter::defaultLimit;
    const std::string atLimit(limit, 'a');
    const std::string overLimit(limit + 1, 'b');
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    };
    // In "over by the last chunk", the held atLimit bytes plus "c" make limit + 1, so the whole
    // line is dropped even though no single chunk was too long.
    const Case cases[] = {
        {"a line of exactly the limit is kept", {atLimit + "\nnext\n"}, {atLimit, "next"}},
        {"one byte more is skipped", {overLimit + "\nnext\n"}, {"next"}},
        {"skipped across chunks", {overLimit.substr(0, 10), overLimit.substr(10), "\nnext\n"}, {"next"}},
        {"the limit reached across chunks", {atLimit.substr(0, 100), atLimit.substr(100) + "\n"}, {atLimit}},
        {"over by the last chunk", {atLimit, "c\n", "next\n"}, {"next"}},
        {"line feed of a skipped line in its own chunk", {overLimit, "\n", "next\n"}, {"next"}},
    };
    for (auto& c : cases) {
        LogLineSplitter splitter;
        EXPECT_EQ(feedAll(splitter, c.chunks), c.lines) << c.name;
        // Once the skipped line's line feed has been seen, the splitter must leave the discarding
        // state, or "next" would be lost too.
        EXPECT_FALSE(splitter.isDiscardingLine()) << c.name;
    }
}

TEST(LogLineSplitter, AnEndlessLineNeverHoldsMoreThanTheLimit)
{
    LogLineSplitter splitter;
    // About 800 chunks of 65543 bytes are fed, 50 MiB in all, with no line feed anywhere.
    const std::string chunk(64 * 1024 + 7, 'x'); // odd size so chunk ends fall anywhere
    size_t fed = 0;
    int lines = 0;
    auto count = [&](std::string_view) { ++lines; };
    while (fed < 50u * 1024 * 1024) {
        splitter.feed(chunk, count);
        fed += chunk.size();
        // ASSERT rather than EXPECT, so the loop stops at the first chunk that shows memory
        // growing past the limit.
        ASSERT_LE(splitter.bufferedBytes(), splitter.limit());
        ASSERT_LE(splitter.bufferCapacity(), splitter.limit());
    }
    EXPECT_EQ(lines, 0);
    EXPECT_TRUE(splitter.isDiscardingLine());

    std::vector<std::string> after;
    // Text before the first line feed still belongs to the endless line and is dropped, and only
    // "next line" comes out.
    splitter.feed("tail of the endless line\nnext line\n", [&](std::string_view line) { after.emplace_back(line); });
    EXPECT_EQ(after, std::vector<std::string>{"next line"});
}

TEST(LogLineSplitter, ResetForgetsTheUnfinishedLineAndTheSkipping)
{
    // With a limit of 4, "abcdef" is six bytes without a line feed, so the splitter is already
    // discarding.
    LogLineSplitter splitter(4);
    EXPECT_EQ(feedAll(splitter, {"abcdef"}), std::vector<std::string>{});
    EXPECT_TRUE(splitter.isDiscardingLine());
    splitter.reset();
    // Without the reset, "gh\n" would be read as the end of the skipped line and dropped.
    EXPECT_EQ(feedAll(splitter, {"gh\n"}), std::vector<std::string>{"gh"});

    // "ab" stays held as a 2-byte unfinished line; the reset drops it so that "cd" is not joined
    // onto it.
    EXPECT_EQ(feedAll(splitter, {"ab"}), std::vector<std::string>{});
    EXPECT_EQ(splitter.bufferedBytes(), 2u);
    splitter.reset();
    EXPECT_EQ(splitter.bufferedBytes(), 0u);
    EXPECT_EQ(feedAll(splitter, {"cd\n"}), std::vector<std::string>{"cd"});
}

TEST(LogLineSplitter, MemoryForAGrowingLineStaysWithinTheLimit)
{
    LogLineSplitter splitter;
    const size_t limit = splitter.limit();
    // Steps that would make a doubling buffer overshoot the limit.
    for (size_t step : {size_t(1000), size_t(39000), limit - 40000}) {
        splitter.feed(std::string(step, 'y'), [](std::string_view) {});
        EXPECT_LE(splitter.bufferCapacity(), limit);
    }
    EXPECT_EQ(splitter.bufferedBytes(), limit);
    std::vector<size_t> lengths;
    splitter.feed("\n", [&](std::string_view line) { lengths.push_back(line.size()); });
    // A line of exactly the limit is still handed out whole once its line feed arrives.
    EXPECT_EQ(lengths, std::vector<size_t>{limit});
}
