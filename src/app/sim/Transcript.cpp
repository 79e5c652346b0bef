#include "app/sim/Transcript.h"

#include "core/Hex.h"
#include "core/Text.h"
#include "model/AppConfig.h"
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
    return r == 0 ? 0 : r;
}

std::string_view keyboardType(KeyboardEvent::Type type)
{
    switch (type) {
    case KeyboardEvent::Type::keyDown:
        return "keyDown";
    case KeyboardEvent::Type::keyUp:
        return "keyUp";
    case KeyboardEvent::Type::flagsChanged:
        return "flagsChanged";
    }
    return "keyUp";
}

ordered_json keyboard(const KeyboardEvent& event)
{
    if (!event.unicodeString.empty()) {
        if (!event.keyDown) return nullptr;
        return ordered_json{
            {"type", "text"}, {"utf16", event.unicodeString.size()}, {"text", text::fromUTF16(event.unicodeString)}};
    }
    return ordered_json{{"type", keyboardType(event.type)}, {"keyCode", event.keyCode}, {"flags", event.flags}};
}

ordered_json media(const SystemDefinedEvent& event)
{
    // data1 = (NX key type << 16) | (0xA00 press, 0xB00 release).
    auto nx = (event.data1 >> 16) & 0xFFFF;
    bool down = ((event.data1 >> 8) & 0xFF) == 0x0A;
    return ordered_json{{"type", "media"}, {"nx", nx}, {"down", down}};
}

ordered_json mouse(const MouseEvent& event)
{
    switch (event.type) {
    case MouseEvent::Type::mouseMoved:
        return ordered_json{{"type", "mouseMove"}, {"x", rounded(event.location.x)}, {"y", rounded(event.location.y)}};
    case MouseEvent::Type::leftMouseDown:
        return ordered_json{{"type", "click"}, {"button", "left"}};
    case MouseEvent::Type::rightMouseDown:
        return ordered_json{{"type", "click"}, {"button", "right"}};
    case MouseEvent::Type::leftMouseUp:
    case MouseEvent::Type::rightMouseUp:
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
    if (text == "-0.000") text = "0.000";
    return text;
}

ordered_json Transcript::postValue(const SimEventPoster::Event& event)
{
    if (auto* k = std::get_if<KeyboardEvent>(&event)) return keyboard(*k);
    if (auto* s = std::get_if<SystemDefinedEvent>(&event)) return media(*s);
    if (auto* m = std::get_if<MouseEvent>(&event)) return mouse(*m);
    if (auto* w = std::get_if<ScrollWheelEvent>(&event)) return ordered_json{{"type", "scroll"}, {"lines", w->lines}};
    return nullptr;
}

void Transcript::post(double t, const SimEventPoster::Event& event)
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
    std::lock_guard lock(mutex_);
    out_ << line;
    if (flushEachLine_) out_.flush();
    ++lines_;
}

} // namespace tovaro::sim
