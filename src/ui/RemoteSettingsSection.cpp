/*
 * Maps each settings section to its id string, display title, system symbol name and
 * blank-separated search words, each through a switch over the four sections.
 */
#include "ui/RemoteSettingsSection.h"

namespace tovaro {

std::string_view rawValue(RemoteSettingsSection section)
{
    switch (section) {
    case RemoteSettingsSection::audio:
        // Each id spells the enumerator's own name.
        return "audio";
    case RemoteSettingsSection::controls:
        return "controls";
    case RemoteSettingsSection::permissions:
        return "permissions";
    case RemoteSettingsSection::general:
        return "general";
    }
    // Reached only for a value outside the four enumerators; falls back to the audio id, while the
    // other three functions return an empty view.
    return "audio";
}

std::string_view title(RemoteSettingsSection section)
{
    switch (section) {
    case RemoteSettingsSection::audio:
        return "麦克风与声卡";
    case RemoteSettingsSection::controls:
        return "飞鼠与按键";
    case RemoteSettingsSection::permissions:
        return "权限设置";
    case RemoteSettingsSection::general:
        return "通用与外观";
    }
    return "";
}

std::string_view symbol(RemoteSettingsSection section)
{
    switch (section) {
    case RemoteSettingsSection::audio:
        return "mic";
    case RemoteSettingsSection::controls:
        return "cursorarrow.motionlines";
    case RemoteSettingsSection::permissions:
        return "shield";
    case RemoteSettingsSection::general:
        return "gearshape";
    }
    return "";
}

// The words mix Chinese and lowercase English terms, separated by single blanks.
std::string_view keywords(RemoteSettingsSection section)
{
    switch (section) {
    case RemoteSettingsSection::audio:
        return "麦克风 声卡 blackhole 增益 gain adpcm nibble 自动切换 回退 免提 音频";
    case RemoteSettingsSection::controls:
        return "飞鼠 按键 映射 长按 阈值 mouse delay ms";
    case RemoteSettingsSection::permissions:
        return "权限 辅助功能 蓝牙 输入监控 atvv iohid 描述文件 mobileconfig 虚拟麦 驱动 设备管理 短包 ax postevent";
    case RemoteSettingsSection::general:
        return "通用 外观 浅色 深色 主题 开机 启动 导入 导出 json 配置 恢复 默认";
    }
    return "";
}

} // namespace tovaro
