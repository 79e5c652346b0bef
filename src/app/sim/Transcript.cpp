/*
 * Turns each effect of a simulated run into a JSON value and writes it through write() as one
 * line: the time to three decimals, then the effect's key and its compact JSON. Posted events go
 * through postValue(), which picks a converter by the event's variant alternative and yields null
 * for release halves; post() then drops those. The mutex covers only the stream write, the flush
 * and the line counter, so lines from different threads never interleave and linesWritten() counts
 * what reached the stream.
 */
#include "app/sim/Transcript.h"

#include "core/Hex.h"
#include "core/Text.h"
#include "model/AppConfig.h"
#include "model/MacKeyCodes.h"
#include "platform/sim/PostedEventNumbers.h"
#include "ui/SignalLogEntry.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace tovaro::sim {

namespace {

using nlohmann::ordered_json;

// Cursor positions are fractions of points; three decimals keep transcripts readable and stable.
double rounded(double value)
{
    double r = std::round(value * 1000) / 1000;
    // Comparing equal to zero also catches -0.0, so a tiny negative such as -0.0004, which rounds
    // to -0, is written as 0.
    return r == 0 ? 0 : r;
}

ordered_json keyStroke(const KeyStroke& stroke)
{
    // A modifier change is written as flagsChanged whatever its down flag says.
    const std::string_view type = stroke.modifierChange ? "flagsChanged" : stroke.down ? "keyDown" : "keyUp";
    return ordered_json{{"type", type}, {"keyCode", macKeyCode(stroke.key)}, {"flags", flagsWord(stroke.modifiers)}};
}

ordered_json typedText(const TypedText& text)
{
    // "utf16" is the size of the text's UTF-16 storage, given beside the text converted for
    // reading.
    return ordered_json{{"type", "text"}, {"utf16", text.text.size()}, {"text", text::fromUTF16(text.text)}};
}

ordered_json mediaKeyStroke(const MediaKeyStroke& stroke)
{
    return ordered_json{{"type", "media"}, {"nx", mediaKeyType(stroke.key)}, {"down", stroke.down}};
}

ordered_json pointer(const PointerEvent& event)
{
    switch (event.kind) {
    case PointerEvent::Kind::move:
        return ordered_json{{"type", "mouseMove"}, {"x", rounded(event.location.x)}, {"y", rounded(event.location.y)}};
    case PointerEvent::Kind::leftDown:
        return ordered_json{{"type", "click"}, {"button", "left"}};
    case PointerEvent::Kind::rightDown:
        return ordered_json{{"type", "click"}, {"button", "right"}};
    case PointerEvent::Kind::leftUp:
    case PointerEvent::Kind::rightUp:
        // Releases give null, so post() writes no line for them.
        return nullptr;
    }
    return nullptr;
}

} // namespace

Transcript::Transcript(std::ostream& out, bool flushEachLine)
    : out_(out)
    , flushEachLine_(flushEachLine)
{
}

std::string Transcript::formatTime(double t)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.3f", t);
    std::string text = buffer;
    // A small negative time such as -0.0004 prints as "-0.000"; this makes it read the same as
    // zero.
    if (text == "-0.000") text = "0.000";
    return text;
}

ordered_json Transcript::postValue(const PostedEvent& event)
{
    if (auto* k = std::get_if<KeyStroke>(&event)) return keyStroke(*k);
    if (auto* t = std::get_if<TypedText>(&event)) return typedText(*t);
    if (auto* m = std::get_if<MediaKeyStroke>(&event)) return mediaKeyStroke(*m);
    if (auto* p = std::get_if<PointerEvent>(&event)) return pointer(*p);
    if (auto* w = std::get_if<ScrollEvent>(&event)) return ordered_json{{"type", "scroll"}, {"lines", w->lines}};
    // Anything not matched above also yields null and is dropped by post().
    return nullptr;
}

void Transcript::post(double t, const PostedEvent& event)
{
    ordered_json value = postValue(event);
    if (!value.is_null()) write(t, "post", value);
}

void Transcript::run(double t, const std::string& path, const std::vector<std::string>& arguments)
{
    write(t, "run", ordered_json{{"path", path}, {"args", arguments}});
}

void Transcript::open(double t, std::string_view kind, const std::string& target)
{
    write(t, "open", ordered_json{{"kind", kind}, {"target", target}});
}

void Transcript::row(double t, const SignalLogEntry& entry)
{
    write(t, "row",
        ordered_json{{"channel", caseName(entry.channel)}, {"code", entry.code}, {"raw", entry.rawHex},
            {"event", entry.event}, {"summary", entry.actionSummary}, {"warning", entry.isWarning}});
}

void Transcript::status(double t, const std::string& text)
{
    write(t, "status", text);
}

void Transcript::config(double t, const AppConfig& config)
{
    write(t, "config", ordered_json(config.toJSON()));
}

void Transcript::atvvWrite(double t, std::span<const std::uint8_t> bytes)
{
    write(t, "atvvWrite", hex::format(bytes, " "));
}

void Transcript::defaultInput(double t, const std::string& name)
{
    write(t, "defaultInput", name);
}

void Transcript::bridge(double t, const std::string& text)
{
    write(t, "bridge", text);
}

size_t Transcript::linesWritten() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

void Transcript::write(double t, std::string_view key, const ordered_json& value)
{
    // The time goes in by hand: a JSON number would not keep three decimals ("0.100").
    std::string line = "{\"t\":" + formatTime(t) + "," + ordered_json(key).dump() + ":"
        + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}\n";
    // The line is built before taking the lock, and dump() replaces invalid UTF-8 instead of
    // throwing, so only the stream write and the count are serialized.
    std::lock_guard lock(mutex_);
    out_ << line;
    if (flushEachLine_) out_.flush();
    ++lines_;
}

} // namespace tovaro::sim
