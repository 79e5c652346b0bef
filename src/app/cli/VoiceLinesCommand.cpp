// `tovaro voice-lines IN.wav START ...`: writes the scenario lines of a push-to-talk utterance:
// the remote's audio start, the recording as voice audio notifications (IMA ADPCM, 20 bytes each,
// paced at the codec's rate) and the audio stop, for `tovaro simulate` scenarios.

#include "app/cli/Command.h"

#include "atvv/IMAADPCMEncoder.h"
#include "core/Hex.h"
#include "voice/WavFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace tovaro::cli {

namespace {

// At four bits per IMA ADPCM sample, 20 bytes hold 40 samples; this is the perNotification count
// below.
constexpr size_t notificationBytes = 20;

struct Options {
    std::string input;
    double start = 0;
    double from = 0;
    double seconds = -1; // to the end
    int streamID = 1;
};

// from_chars must consume the whole text and yield a finite value of at least zero. For example,
// "1.5" passes, while "1.5s", "-2", "inf" and an empty string all throw with the option's name.
double decimal(const std::string& option, const std::string& text)
{
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0) {
        throw UsageError(option + ": not a non-negative number: '" + text + "'");
    }
    return value;
}

Options readOptions(const Arguments& arguments)
{
    Options o;
    std::vector<std::string> positional;
    OptionReader reader(arguments);
    while (!reader.done()) {
        const std::string& a = reader.next();
        if (a == "--from") {
            o.from = decimal(a, reader.value(a));
        } else if (a == "--seconds") {
            o.seconds = decimal(a, reader.value(a));
        } else if (a == "--stream") {
            const double id = decimal(a, reader.value(a));
            // --stream goes through the same parser, so it must also be a whole number of at most
            // 255; "3.0" is accepted as 3.
            if (id > 255 || id != std::floor(id)) throw UsageError("--stream must be 0…255");
            o.streamID = int(id);
        } else if (a.starts_with("--")) {
            throw UsageError("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) throw UsageError("needs a WAV file and a start time");
    o.input = positional[0];
    o.start = decimal("START", positional[1]);
    return o;
}

// Four fixed decimals; e.g. 0.0025 prints as "0.0025" and 1 as "1.0000".
std::string time(double t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", t);
    return text;
}

int runVoiceLines(const Arguments& arguments, Io& io)
{
    const Options o = readOptions(arguments);
    std::string error;
    auto wav = WavFile::read(o.input, &error);
    if (!wav) throw UsageError("cannot read " + o.input + ": " + error);
    if (wav->channels != 1 || (wav->sampleRate != 16000 && wav->sampleRate != 8000)) {
        throw UsageError(o.input + ": needs mono audio at 16000 or 8000 Hz");
    }
    const uint8_t codec = wav->sampleRate == 16000 ? 0x02 : 0x01;
    // Seconds are rounded to sample offsets and clamped to the recording. For example, --from 0.5
    // at 16000 Hz starts at sample 8000, and a --from past the end gives an empty range.
    const size_t first = std::min(wav->samples.size(), size_t(std::llround(o.from * wav->sampleRate)));
    size_t last = wav->samples.size();
    if (o.seconds >= 0) last = std::min(last, first + size_t(std::llround(o.seconds * wav->sampleRate)));

    std::vector<int16_t> pcm;
    for (size_t i = first; i < last; ++i) {
        // Samples are clamped to [-1, 32767/32768] before scaling by 32768, so the product stays
        // in [-32768, 32767] and fits int16_t.
        pcm.push_back(int16_t(std::lround(std::clamp(wav->samples[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f)));
    }
    const size_t perNotification = notificationBytes * 2;
    // Pads with zeros up to a multiple of 40 samples so every notification is full; e.g. 100
    // samples become 120, which is three notifications. An empty range stays empty and produces no
    // audio lines.
    pcm.resize((pcm.size() + perNotification - 1) / perNotification * perNotification, 0);

    IMAADPCMEncoder encoder;
    // One notification's duration: 40 samples take 0.0025 s at 16000 Hz and 0.005 s at 8000 Hz.
    const double period = double(perNotification) / wav->sampleRate;
    char startPacket[16];
    std::snprintf(startPacket, sizeof startPacket, "04 01 %02X %02X", codec, o.streamID);
    io.out << "{\"t\":" << time(o.start) << ",\"atvvCtl\":\"" << startPacket << "\"}\n";
    double t = o.start;
    for (size_t i = 0; i < pcm.size(); i += perNotification) {
        t += period; // a notification leaves once its audio is recorded
        const auto bytes = encoder.encode(std::span<const int16_t>(pcm.data() + i, perNotification));
        io.out << "{\"t\":" << time(t) << ",\"atvvAudio\":\"" << hex::format(bytes) << "\"}\n";
    }
    // The stop line comes one period after the last audio line, or one period after the start when
    // there was no audio.
    io.out << "{\"t\":" << time(t + period) << ",\"atvvCtl\":\"00 02\"}\n";
    return 0;
}

CommandRegistration registration("voice-lines",
    "voice-lines IN.wav START [--from S] [--seconds D] [--stream ID]  scenario lines of a push-to-talk utterance "
    "from a mono 16 or 8 kHz recording: audio start at START, IMA ADPCM notifications, audio stop",
    runVoiceLines);

} // namespace

} // namespace tovaro::cli
