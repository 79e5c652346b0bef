/*
 * Maps each page to its raw id, its displayed title and a system symbol name through switches over
 * every enum value.
 */
#include "ui/RemoteBarPage.h"

namespace tovaro {

std::string_view rawValue(RemoteBarPage page)
{
    switch (page) {
    case RemoteBarPage::overview:
        return "overview";
    case RemoteBarPage::mappings:
        return "mappings";
    case RemoteBarPage::diagnostics:
        return "diagnostics";
    case RemoteBarPage::settings:
        return "settings";
    }
    // Reached only for a value outside the enum; the raw value then falls back to the overview id.
    return "overview";
}

std::string_view title(RemoteBarPage page)
{
    switch (page) {
    case RemoteBarPage::overview:
        return "键位总览";
    case RemoteBarPage::mappings:
        return "按键映射";
    case RemoteBarPage::diagnostics:
        return "实时诊断";
    case RemoteBarPage::settings:
        return "设置";
    }
    // Out-of-range pages get an empty title and, below, an empty symbol.
    return "";
}

std::string_view symbol(RemoteBarPage page)
{
    switch (page) {
    case RemoteBarPage::overview:
        return "appletvremote.gen3";
    case RemoteBarPage::mappings:
        return "slider.horizontal.3";
    case RemoteBarPage::diagnostics:
        return "waveform.path.ecg";
    case RemoteBarPage::settings:
        return "gearshape";
    }
    return "";
}

bool hasSublist(RemoteBarPage page)
{
    return page == RemoteBarPage::settings;
}

} // namespace tovaro
