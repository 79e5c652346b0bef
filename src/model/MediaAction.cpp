/*
 * Keeps one constant table row per media action, pairing the case with its stored raw value, its
 * label and the MediaKey posted for it. Every lookup indexes that table by the enumeration's
 * value, and allCases returns the case column in table order.
 */
#include "model/MediaAction.h"

#include <array>

namespace tovaro {

namespace {

struct Row {
    MediaAction media;
    std::string_view raw;
    std::string_view label;
    MediaKey key;
};

constexpr std::array<Row, 6> rows{{
    {MediaAction::volumeUp, "volume_up", "音量加", MediaKey::volumeUp},
    {MediaAction::volumeDown, "volume_down", "音量减", MediaKey::volumeDown},
    {MediaAction::mute, "mute", "静音", MediaKey::mute},
    {MediaAction::playPause, "play_pause", "播放 / 暂停", MediaKey::playPause},
    {MediaAction::nextTrack, "next", "下一曲", MediaKey::nextTrack},
    {MediaAction::previousTrack, "previous", "上一曲", MediaKey::previousTrack},
}};

// The table is indexed by the enumeration's value.
static_assert([] {
    for (size_t i = 0; i < rows.size(); ++i)
        if (static_cast<size_t>(rows[i].media) != i) return false;
    return true;
}());

// Built from the table's first column, so allCases lists the cases in row order, which the
// static_assert above makes the enumeration's order.
constexpr std::array<MediaAction, rows.size()> cases = [] {
    std::array<MediaAction, rows.size()> out{};
    for (size_t i = 0; i < rows.size(); ++i) out[i] = rows[i].media;
    return out;
}();

const Row& row(MediaAction media)
{
    return rows[static_cast<size_t>(media)];
}

} // namespace

std::string_view rawValue(MediaAction media)
{
    return row(media).raw;
}
std::string_view label(MediaAction media)
{
    return row(media).label;
}
MediaKey mediaKey(MediaAction media)
{
    return row(media).key;
}

template <> std::span<const MediaAction> allCases<MediaAction>()
{
    return cases;
}

} // namespace tovaro
