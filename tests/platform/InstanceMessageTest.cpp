/*
 * Checks the single-line JSON messages of instanceMessage. An argument list is encoded as an
 * object with version 1 and an arguments array, ended by one newline. Decoding must give back
 * exactly that list and refuse any other shape, type or version, and any line longer than maxSize.
 * isAcceptance accepts only version 1 with accepted set to the boolean true.
 */
#include "platform/InstanceMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovaro;
namespace message = tovaro::instanceMessage;

TEST(InstanceMessage, ArgumentsComeBackAsTheyWereSent)
{
    // The cases cover an empty list and plain flags. They also cover text with non-ASCII letters,
    // quotes, an empty argument, an embedded newline and a backslash, all of which must survive
    // the round trip.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"--open-settings", "--page", "diagnostics"},
        {"--config", "/home/李雷/配置 \"new\".json", "", "a\nb", "\\"},
    };
    for (const auto& arguments : cases) {
        const std::string line = message::encodeArguments(arguments);
        EXPECT_TRUE(line.ends_with('\n'));
        // One line, whatever the arguments hold.
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        EXPECT_EQ(message::decodeArguments(line), arguments);
    }
    // The newline is optional to the reader.
    EXPECT_EQ(message::decodeArguments(R"({"version":1,"arguments":["--open-popover"]})"),
        std::vector<std::string>{"--open-popover"});
}

TEST(InstanceMessage, AnythingElseIsRefused)
{
    const std::vector<std::string> cases{
        "",
        "\n",
        "not json\n",
        "[]\n",
        "\"--open-settings\"\n",
        R"({"arguments":["--open-settings"]})",
        R"({"version":2,"arguments":["--open-settings"]})",
        R"({"version":"1","arguments":["--open-settings"]})",
        R"({"version":1.5,"arguments":[]})",
        R"({"version":1})",
        R"({"version":1,"arguments":"--open-settings"})",
        R"({"version":1,"arguments":["--page",7]})",
        R"({"version":1,"arguments":[null]})",
        "{\"version\":1,\"arguments\":[]}\n{\"version\":1,\"arguments\":[]}\n",
        "{\"version\":1,\"arguments\":[\"\xff\"]}\n",
        R"({"version":1,"arguments":[])",
    };
    for (const std::string& line : cases) EXPECT_EQ(message::decodeArguments(line), std::nullopt) << line;
}

TEST(InstanceMessage, ALineOverTheLimitIsRefusedEvenWhenWellFormed)
{
    auto lineOfSize = [](std::size_t size) {
        // The frame is 30 characters, and inserting at size minus 3 puts the padding inside the
        // empty string, before its closing quote. For a size of 40 that is 40 - 30 - 1 = 9 x's,
        // plus the newline, giving exactly 40; size must be at least 31.
        const std::string frame = R"({"version":1,"arguments":[""]})";
        std::string line = frame;
        line.insert(frame.size() - 3, std::string(size - frame.size() - 1, 'x'));
        return line + "\n";
    };
    EXPECT_EQ(lineOfSize(message::maxSize).size(), message::maxSize);
    // maxSize includes the trailing newline. A line of exactly maxSize is accepted, while one byte
    // more is refused even though it is still valid JSON.
    EXPECT_TRUE(message::decodeArguments(lineOfSize(message::maxSize)));
    EXPECT_FALSE(message::decodeArguments(lineOfSize(message::maxSize + 1)));
}

TEST(InstanceMessage, OnlyAnAcceptanceOfThisVersionAccepts)
{
    EXPECT_TRUE(message::isAcceptance(message::encodeAcceptance()));
    EXPECT_TRUE(message::isAcceptance(R"({"version":1,"accepted":true})"));
    // Refused: empty text, non-JSON, accepted as false or as the string true, another or a missing
    // version, and an arguments message.
    for (const char* line : {"", "ok\n", R"({"version":1,"accepted":false})", R"({"version":1,"accepted":"true"})",
             R"({"version":2,"accepted":true})", R"({"accepted":true})", R"({"version":1,"arguments":[]})"})
        EXPECT_FALSE(message::isAcceptance(line)) << line;
}
