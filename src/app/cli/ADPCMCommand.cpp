// `tovaro adpcm IN OUT.wav ...`: decodes recorded voice audio notifications into a 32-bit float
// WAV file, as the application would decode them, and prints a summary.

#include "app/cli/Command.h"

#include "core/FileDescriptor.h"
#include "core/Hex.h"
#include "voice/ATVVADPCMDecoder.h"
#include "voice/WavFloat32Writer.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <ostream>
#include <system_error>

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

// Input is read, and output written, in blocks of about this size, so that memory stays flat
// however long the recording is.
constexpr size_t blockBytes = 64 * 1024;

// Decodes the notifications in order and writes the samples to the WAV file as they come,
// keeping the figures of the summary.
class StreamingDecode {
public:
    StreamingDecode(const Options& o, WavFloat32Writer& wav)
        : o_(o)
        , wav_(wav)
        , version_(o.version.value_or(ATVVVersion::v10))
        , frameSize_(o.frameSize.value_or(version_ == ATVVVersion::v04 ? defaultV04FrameSize : 0))
    {
        decoder_.highNibbleFirst = !o.lowNibbleFirst;
    }

    // Bytes of the current notification.
    void bytes(std::span<const uint8_t> piece)
    {
        current_.insert(current_.end(), piece.begin(), piece.end());
        // Only a notification of exactly the frame size has a header, so a longer one can be
        // decoded as it arrives.
        if (current_.size() >= blockBytes && !mayHaveHeader()) {
            decodeData(current_);
            current_.clear();
            split_ = true;
        }
    }

    void endNotification()
    {
        ++notifications_;
        if (split_) {
            decodeData(current_);
        } else {
            headerFrames_ += ATVVADPCMDecoder::usesHeader(current_.size(), version_, frameSize_);
            add(decoder_.decode(current_, version_, frameSize_, o_.gain).samples);
        }
        current_.clear();
        split_ = false;
    }

    void finish()
    {
        flush();
        std::string error;
        if (!wav_.finish(&error)) throw UsageError(o_.output + ": " + error);
    }

    nlohmann::ordered_json summary() const
    {
        return {
            {"output", o_.output},
            {"notifications", notifications_},
            {"headerFrames", headerFrames_},
            {"samples", samples_},
            {"sampleRate", o_.rate},
            {"seconds", static_cast<double>(samples_) / o_.rate},
            {"rms", samples_ == 0 ? 0.0 : std::sqrt(squares_ / static_cast<double>(samples_))},
        };
    }

private:
    bool mayHaveHeader() const
    {
        return version_ == ATVVVersion::v04 && current_.size() <= static_cast<size_t>(frameSize_);
    }

    // Every byte is data: the v1.0 layout.
    void decodeData(std::span<const uint8_t> data) { add(decoder_.decode(data, ATVVVersion::v10, 0, o_.gain).samples); }

    void add(const std::vector<float>& samples)
    {
        for (float s : samples) squares_ += double(s) * s;
        samples_ += samples.size();
        pending_.insert(pending_.end(), samples.begin(), samples.end());
        if (pending_.size() * sizeof(float) >= blockBytes) flush();
    }

    void flush()
    {
        std::string error;
        if (!wav_.append(pending_, &error)) throw UsageError(o_.output + ": " + error);
        pending_.clear();
    }

    const Options& o_;
    WavFloat32Writer& wav_;
    const ATVVVersion version_;
    const int frameSize_;
    ATVVADPCMDecoder decoder_;
    std::vector<uint8_t> current_; // of the notification being read
    bool split_ = false; // part of the current notification was decoded already
    std::vector<float> pending_; // decoded, not yet written
    size_t notifications_ = 0;
    size_t headerFrames_ = 0;
    size_t samples_ = 0;
    double squares_ = 0;
};

int run(const Arguments& arguments, Io& io)
{
    const Options o = readOptions(arguments);
    auto cannotRead = [&](int error) {
        return UsageError("cannot read " + o.input + " (" + std::generic_category().message(error) + ")");
    };
    FileDescriptor input(::open(o.input.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.valid()) throw cannotRead(errno);

    std::string writeError;
    auto wav = WavFloat32Writer::create(o.output, o.rate, 1, &writeError);
    if (!wav) throw UsageError(o.output + ": " + writeError);

    StreamingDecode decode(o, *wav);
    // One notification per line, as hex bytes (blanks allowed); empty lines and lines starting
    // with '#' are skipped. With --raw the whole input is one notification.
    hex::LineReader lines;
    lines.onBytes = [&](std::span<const uint8_t> piece) { decode.bytes(piece); };
    lines.onLineEnd = [&] { decode.endNotification(); };
    auto malformed
        = [&] { return UsageError("line " + std::to_string(lines.errorLine()) + ": not hexadecimal bytes"); };

    std::vector<char> block(blockBytes);
    while (true) {
        const ssize_t n = ::read(input.get(), block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw cannotRead(errno);
        if (n == 0) break;
        const std::string_view text(block.data(), static_cast<size_t>(n));
        if (o.raw) {
            decode.bytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        } else if (!lines.feed(text)) {
            throw malformed();
        }
    }
    if (o.raw) {
        decode.endNotification();
    } else if (!lines.finish()) {
        throw malformed();
    }
    decode.finish();
    io.out << decode.summary().dump() << "\n";
    return 0;
}

const CommandRegistration registration("adpcm",
    "adpcm IN OUT.wav [--version v0.4|v1.0] [--frame-size N] [--gain G] [--low-nibble-first] [--rate 8000|16000] "
    "[--raw]   decode voice audio notifications (one hex line each; --raw: a binary v1.0 stream) to a float WAV",
    run);

} // namespace

} // namespace tovaro::cli
