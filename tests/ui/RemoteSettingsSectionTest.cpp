/*
 * Checks each RemoteSettingsSection case, in the order allRemoteSettingsSections lists them,
 * against its raw value, title, symbol name and search keywords. It also checks that fromRawValue
 * turns each raw value back into its case.
 */
#include "ui/RemoteSettingsSection.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tovaro;

TEST(RemoteSettingsSection, CasesHaveTheirTextsInOrder)
{
    struct Row {
        RemoteSettingsSection section;
        const char* raw;
        const char* title;
        const char* symbol;
        const char* keywords;
    };
    // The row order is the expected order of allRemoteSettingsSections, so adding or reordering a
    // case means editing this table too. Keyword strings are compared whole, spaces included.
    const std::vector<Row> rows{
        {RemoteSettingsSection::audio, "audio", "麦克风与声卡", "mic",
            "麦克风 声卡 blackhole 增益 gain adpcm nibble 自动切换 回退 免提 音频"},
        {RemoteSettingsSection::controls, "controls", "飞鼠与按键", "cursorarrow.motionlines",
            "飞鼠 按键 映射 长按 阈值 mouse delay ms"},
        {RemoteSettingsSection::permissions, "permissions", "权限设置", "shield",
            "权限 辅助功能 蓝牙 输入监控 atvv iohid 描述文件 mobileconfig 虚拟麦 驱动 设备管理 短包 ax postevent"},
        {RemoteSettingsSection::general, "general", "通用与外观", "gearshape",
            "通用 外观 浅色 深色 主题 开机 启动 导入 导出 json 配置 恢复 默认"},
    };
    // Asserted rather than expected, because the loop indexes allRemoteSettingsSections by row
    // position and would read past its end if it were shorter.
    ASSERT_EQ(allRemoteSettingsSections.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(allRemoteSettingsSections[i], rows[i].section);
        EXPECT_EQ(rawValue(rows[i].section), rows[i].raw);
        EXPECT_EQ(title(rows[i].section), rows[i].title);
        EXPECT_EQ(symbol(rows[i].section), rows[i].symbol);
        EXPECT_EQ(keywords(rows[i].section), rows[i].keywords);
        EXPECT_EQ(fromRawValue<RemoteSettingsSection>(rows[i].raw), rows[i].section);
    }
    // Parsing is case-sensitive: a capitalised raw value gives an empty result, not the audio
    // case.
    EXPECT_FALSE(fromRawValue<RemoteSettingsSection>("Audio"));
}
