#include "model/MediaAction.h"

#include <array>

namespace tovaro {

namespace {

struct Row {
    MediaAction media;
    std::string_view raw;
    std::string_view label;
    int nxKeyType;
};

constexpr std::array<Row, 6> rows{{
    {MediaAction::volumeUp, "volume_up", "音量加", 0}, // NX_KEYTYPE_SOUND_UP
    {MediaAction::volumeDown, "volume_down", "音量减", 1}, // NX_KEYTYPE_SOUND_DOWN
    {MediaAction::mute, "mute", "静音", 7}, // NX_KEYTYPE_MUTE
    {MediaAction::playPause, "play_pause", "播放 / 暂停", 16}, // NX_KEYTYPE_PLAY
    {MediaAction::nextTrack, "next", "下一曲", 17}, // NX_KEYTYPE_NEXT
    {MediaAction::previousTrack, "previous", "上一曲", 18}, // NX_KEYTYPE_PREVIOUS
}};

// The table is indexed by the enumeration's value.
static_assert([] {
    for (size_t i = 0; i < rows.size(); ++i)
        if (static_cast<size_t>(rows[i].media) != i) return false;
    return true;
}());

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
int nxKeyType(MediaAction media)
{
    return row(media).nxKeyType;
}

template <> std::span<const MediaAction> allCases<MediaAction>()
{
    return cases;
}

} // namespace tovaro
