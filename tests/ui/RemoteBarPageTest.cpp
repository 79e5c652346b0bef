/*
 * Checks that the four bar pages come in a fixed order, each with a fixed raw value, title, symbol
 * and sublist flag, and that each raw value parses back to its page. The primary list is the first
 * three pages, without settings. Settings is the one page the table expects to have a sublist.
 */
#include "ui/RemoteBarPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovaro;

TEST(RemoteBarPage, CasesHaveTheirRawValuesTitlesAndSymbolsInOrder)
{
    struct Row {
        RemoteBarPage page;
        const char* raw;
        const char* title;
        const char* symbol;
    };
    const std::vector<Row> rows{
        {RemoteBarPage::overview, "overview", "键位总览", "appletvremote.gen3"},
        {RemoteBarPage::mappings, "mappings", "按键映射", "slider.horizontal.3"},
        {RemoteBarPage::diagnostics, "diagnostics", "实时诊断", "waveform.path.ecg"},
        {RemoteBarPage::settings, "settings", "设置", "gearshape"},
    };
    ASSERT_EQ(allRemoteBarPages.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(allRemoteBarPages[i], rows[i].page);
        EXPECT_EQ(rawValue(rows[i].page), rows[i].raw);
        EXPECT_EQ(title(rows[i].page), rows[i].title);
        EXPECT_EQ(symbol(rows[i].page), rows[i].symbol);
        EXPECT_EQ(hasSublist(rows[i].page), rows[i].page == RemoteBarPage::settings);
        EXPECT_EQ(fromRawValue<RemoteBarPage>(rows[i].raw), rows[i].page);
    }
    EXPECT_EQ(primaryRemoteBarPages,
        (std::array{RemoteBarPage::overview, RemoteBarPage::mappings, RemoteBarPage::diagnostics}));
}

TEST(RemoteBarPage, AnyOtherTextNamesNoPage)
{
    // Parsing is exact: an empty string, other capitalization, a trailing space or an unknown word
    // each yield no page.
    for (std::string raw : {"", "Overview", "settings ", "keymap"}) {
        EXPECT_FALSE(fromRawValue<RemoteBarPage>(raw)) << raw;
    }
}
