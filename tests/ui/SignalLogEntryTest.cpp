/*
 * Tests how SignalChannel maps between cases, raw values and case names, and how SignalLogEntry is
 * built and told apart. Each SignalLogEntry takes a new id from makeId when constructed. Two
 * entries with identical fields therefore compare unequal, while a copy, which keeps the id,
 * compares equal.
 */
#include "ui/SignalLogEntry.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace tovaro;

TEST(SignalChannel, RawValuesAndCaseNames)
{
    struct Row {
        SignalChannel channel;
        const char* raw;
        const char* name;
    };
    // Raw values differ from case names, completely for btleLog and only in letter case for the
    // others, so both mappings are checked for every row.
    for (auto row : {Row{SignalChannel::iohid, "IOHID", "iohid"}, Row{SignalChannel::btleLog, "BTLEServer", "btleLog"},
             Row{SignalChannel::atvv, "ATVV", "atvv"}, Row{SignalChannel::system, "System", "system"}}) {
        EXPECT_EQ(rawValue(row.channel), row.raw);
        EXPECT_EQ(caseName(row.channel), row.name);
        EXPECT_EQ(fromRawValue<SignalChannel>(row.raw), row.channel);
    }
    // fromRawValue matches raw values only, and case-sensitively, so a case name is rejected.
    EXPECT_FALSE(fromRawValue<SignalChannel>("iohid"));
}

TEST(SignalLogEntry, KeepsEveryGivenFieldAndMakesAFreshId)
{
    WallTime when = std::chrono::sys_days{std::chrono::year{2025} / 1 / 31} + std::chrono::hours{8};
    SignalLogEntry a(
        when, SignalChannel::btleLog, "ID #1", "<private>", "报文被脱敏", "安装蓝牙调试描述文件后可解码", true);
    SignalLogEntry b(
        when, SignalChannel::btleLog, "ID #1", "<private>", "报文被脱敏", "安装蓝牙调试描述文件后可解码", true);

    EXPECT_EQ(a.timestamp, when);
    EXPECT_EQ(a.channel, SignalChannel::btleLog);
    EXPECT_EQ(a.code, "ID #1");
    EXPECT_EQ(a.rawHex, "<private>");
    EXPECT_EQ(a.event, "报文被脱敏");
    EXPECT_EQ(a.actionSummary, "安装蓝牙调试描述文件后可解码");
    EXPECT_TRUE(a.isWarning);
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a, b); // rows are told apart by their identity
    SignalLogEntry copy = a;
    EXPECT_EQ(copy, a);
}

TEST(SignalLogEntry, IdsAreVersion4UuidTextsAndDoNotRepeat)
{
    // Uppercase hex in the layout of a random version 4 UUID: the version digit 4 starts the third
    // group, and 8, 9, A or B starts the fourth.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        auto id = SignalLogEntry::makeId();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    // A thousand inserts leaving a thousand set members means no id repeated.
    EXPECT_EQ(seen.size(), 1000u);
}
