/*
 * Converts UTF-8 text to QString. The string_view overload passes data and size explicitly, so the
 * text needs no terminating null.
 */
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace tovaro {

inline QString qtText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline QString qtText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace tovaro
