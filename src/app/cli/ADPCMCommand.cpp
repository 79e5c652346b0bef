// `tovaro adpcm IN OUT.wav ...`: decodes recorded voice audio notifications into a 32-bit float
// WAV file, as the application would decode them, and prints a summary.

#include "app/cli/Command.h"

#include "core/Files.h"
#include "core/Hex.h"
#include "voice/ATVVADPCMDecoder.h"
#include "voice/WavFile.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <ostream>

namespace tovaro::cli {

namespace {

constexpr int defaultV04FrameSize = 134;

struct Options {
    std::string input;
    std::string output;
    std::optional<ATVVVersion> version;
    std::optional<int> frameSize;
    float gain = 1.0f;
    bool lowNibbleFirst = false;
    uint32_t rate = 16000;
    bool raw = false;
};

template <typename T> T number(const std::string& option, const std::string& text)
{
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw UsageError(option + ": not a number: '" + text + "'");
    }
    return value;
}

Options readOptions(const Arguments& arguments)
{
    Options o;
    OptionReader reader(arguments);
    std::vector<std::string> positional;
    while (!reader.done()) {
        const std::string& a = reader.next();
        if (a == "--version") {
            const std::string raw = reader.value(a);
            o.version = fromRawValue<ATVVVersion>(raw);
            if (!o.version) throw UsageError("unknown version '" + raw + "' (v0.4 or v1.0)");
        } else if (a == "--frame-size") {
            o.frameSize = number<int>(a, reader.value(a));
            if (*o.frameSize < 0) throw UsageError("--frame-size must not be negative");
        } else if (a == "--gain") {
            o.gain = number<float>(a, reader.value(a));
            if (!std::isfinite(o.gain)) throw UsageError("--gain must be a finite number");
        } else if (a == "--rate") {
            o.rate = number<uint32_t>(a, reader.value(a));
            if (o.rate != 8000 && o.rate != 16000) throw UsageError("--rate must be 8000 or 16000");
        } else if (a == "--low-nibble-first") {
            o.lowNibbleFirst = true;
        } else if (a == "--raw") {
            o.raw = true;
        } else if (a.starts_with("--")) {
            throw UsageError("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) throw UsageError("needs an input file and an output WAV file");
    o.input = positional[0];
    o.output = positional[1];
    if (o.raw && (o.version || o.frameSize)) {
        throw UsageError("--raw decodes one continuous v1.0 stream; --version and --frame-size do not apply");
    }
    return o;
}

// One notification per line, as hex bytes (blanks allowed); empty lines and lines starting
// with '#' are skipped.
std::vector<std::vector<uint8_t>> readNotifications(const std::string& text)
{
    std::vector<std::vector<uint8_t>> notifications;
    size_t lineNumber = 0, start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#') continue;
        auto bytes = hex::parse(line);
        if (!bytes) throw UsageError("line " + std::to_string(lineNumber) + ": not hexadecimal bytes");
        notifications.push_back(std::move(*bytes));
    }
    return notifications;
}

int run(const Arguments& arguments, Io& io)
{
    const Options o = readOptions(arguments);
    std::error_code readError;
    auto content = files::read(o.input, &readError);
    if (!content) throw UsageError("cannot read " + o.input + " (" + readError.message() + ")");

    std::vector<std::vector<uint8_t>> notifications;
    if (o.raw) {
        notifications.emplace_back(content->begin(), content->end());
    } else {
        notifications = readNotifications(*content);
    }

    const ATVVVersion version = o.version.value_or(ATVVVersion::v10);
    const int frameSize = o.frameSize.value_or(version == ATVVVersion::v04 ? defaultV04FrameSize : 0);
    ATVVADPCMDecoder decoder;
    decoder.highNibbleFirst = !o.lowNibbleFirst;
    WavFile wav{o.rate, 1, {}};
    size_t headerFrames = 0;
    for (const auto& bytes : notifications) {
        headerFrames += ATVVADPCMDecoder::usesHeader(bytes.size(), version, frameSize);
        auto result = decoder.decode(bytes, version, frameSize, o.gain);
        wav.samples.insert(wav.samples.end(), result.samples.begin(), result.samples.end());
    }

    std::string writeError;
    if (!wav.writeFloat32(o.output, &writeError)) throw UsageError(o.output + ": " + writeError);

    double squares = 0;
    for (float s : wav.samples) squares += double(s) * s;
    nlohmann::ordered_json summary{
        {"output", o.output},
        {"notifications", notifications.size()},
        {"headerFrames", headerFrames},
        {"samples", wav.samples.size()},
        {"sampleRate", o.rate},
        {"seconds", wav.duration()},
        {"rms", wav.samples.empty() ? 0.0 : std::sqrt(squares / double(wav.samples.size()))},
    };
    io.out << summary.dump() << "\n";
    return 0;
}

const CommandRegistration registration("adpcm",
    "adpcm IN OUT.wav [--version v0.4|v1.0] [--frame-size N] [--gain G] [--low-nibble-first] [--rate 8000|16000] "
    "[--raw]   decode voice audio notifications (one hex line each; --raw: a binary v1.0 stream) to a float WAV",
    run);

} // namespace

} // namespace tovaro::cli
