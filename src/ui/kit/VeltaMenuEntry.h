#pragma once

#include <QString>

#include <functional>
#include <string>

namespace tovaro {

// One row of a dropdown: an item (title, optional symbol, checked / disabled / destructive, and
// its action) or a separator.
struct VeltaMenuEntry {
    enum class Kind { item, separator };

    Kind kind = Kind::item;
    QString id;
    QString title;
    std::string systemImage;
    bool checked = false;
    bool disabled = false;
    bool destructive = false;
    std::function<void()> action;

    static VeltaMenuEntry item(QString id, QString title, std::string systemImage, std::function<void()> action,
        bool checked = false, bool disabled = false, bool destructive = false)
    {
        return VeltaMenuEntry{Kind::item, std::move(id), std::move(title), std::move(systemImage), checked, disabled,
            destructive, std::move(action)};
    }
    static VeltaMenuEntry separator(QString id)
    {
        VeltaMenuEntry entry;
        entry.kind = Kind::separator;
        entry.id = std::move(id);
        return entry;
    }

    bool isSelectable() const { return kind == Kind::item && !disabled; }
};

// select: 34-point rows with a check column; action: 32-point rows.
enum class VeltaDropdownStyle { select, action };

} // namespace tovaro
