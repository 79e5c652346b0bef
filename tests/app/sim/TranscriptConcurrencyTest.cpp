/*
 * Has four threads write 500 status lines each into one Transcript at the same time. It checks
 * that the counter and the number of output lines both come to 2000, and that every line is a
 * complete object that starts with the time and ends with a closing brace.
 */
#include "app/sim/Transcript.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace tovaro;
using namespace tovaro::sim;

// Events may be posted from other threads than the main queue's: every effect still comes out
// as one whole line.
TEST(TranscriptConcurrency, LinesFromSeveralThreadsNeverInterleave)
{
    std::ostringstream out;
    Transcript transcript(out);
    constexpr int threads = 4;
    constexpr int perThread = 500;
    std::vector<std::thread> writers;
    for (int w = 0; w < threads; ++w) {
        // w is copied into each thread because the loop variable moves on before the thread runs.
        writers.emplace_back([&, w] {
            for (int i = 0; i < perThread; ++i) transcript.status(i * 0.001, "writer " + std::to_string(w));
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(transcript.linesWritten(), static_cast<size_t>(threads * perThread));
    std::istringstream lines(out.str());
    size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        // Any interleaving of two writes would break a line's start, its status key or its final
        // brace.
        ASSERT_EQ(line.rfind("{\"t\":", 0), 0u) << line;
        ASSERT_NE(line.find(",\"status\":\"writer "), std::string::npos) << line;
        ASSERT_EQ(line.back(), '}') << line;
    }
    EXPECT_EQ(count, static_cast<size_t>(threads * perThread));
}
