#pragma once

#include <pulse/error.h>
#include <pulse/simple.h>

#include <string>
#include <vector>

namespace tovaro::test {

// A recording application on a source, as a browser or a dictation tool would be: libpulse's
// simple API, mono float at the rate asked for, small fragments. read() blocks until that much
// audio has been recorded, so it is also the test's clock.
class PulseRecorder {
public:
    PulseRecorder(const std::string& server, const std::string& source, uint32_t rate)
        : rate_(rate)
    {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, 1};
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(-1);
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        attributes.fragsize = uint32_t(pa_usec_to_bytes(5000, &spec));
        int error = 0;
        simple_ = pa_simple_new(server.c_str(), "Recorder", PA_STREAM_RECORD, source.empty() ? nullptr : source.c_str(),
            "voice", &spec, nullptr, &attributes, &error);
        if (!simple_) error_ = pa_strerror(error);
    }
    ~PulseRecorder()
    {
        if (simple_) pa_simple_free(simple_);
    }
    PulseRecorder(const PulseRecorder&) = delete;
    PulseRecorder& operator=(const PulseRecorder&) = delete;

    bool isOpen() const { return simple_ != nullptr; }
    const std::string& error() const { return error_; }
    uint32_t rate() const { return rate_; }

    // The next `frames` samples; empty when the stream failed.
    std::vector<float> read(size_t frames)
    {
        std::vector<float> samples(frames);
        int error = 0;
        if (!simple_ || pa_simple_read(simple_, samples.data(), frames * sizeof(float), &error) < 0) return {};
        return samples;
    }

private:
    pa_simple* simple_ = nullptr;
    uint32_t rate_;
    std::string error_;
};

} // namespace tovaro::test
