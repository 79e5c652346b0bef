/*
 * Checks that JsonFileUserDefaults keeps every key when three threads write to one instance at
 * once. The inner block destroys that instance before another one reopens the file, so the checks
 * read what reached disk.
 */
#include "platform/JsonFileUserDefaults.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace tovaro;

TEST(JsonFileUserDefaults, WritersOnSeveralThreadsLoseNoKey)
{
    test::TempDir dir;
    auto file = dir / "defaults.json";
    {
        JsonFileUserDefaults defaults(file);
        std::vector<std::thread> writers;
        for (int t = 0; t < 3; ++t) {
            writers.emplace_back([&defaults, t] {
                for (int i = 0; i < 10; ++i) {
                    defaults.setString("writer" + std::to_string(t), std::to_string(i));
                    defaults.setBool("flag" + std::to_string(t), i % 2 == 0);
                    (void)defaults.stringValue("writer" + std::to_string((t + 1) % 3));
                }
            });
        }
        for (auto& writer : writers) writer.join();
    }
    JsonFileUserDefaults reopened(file);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(reopened.stringValue("writer" + std::to_string(t)), "9");
        // Each thread's last pass has i = 9, so its string ends as 9 and its flag as 9 % 2 == 0,
        // which is false.
        EXPECT_EQ(reopened.boolValue("flag" + std::to_string(t)), false);
    }
}
