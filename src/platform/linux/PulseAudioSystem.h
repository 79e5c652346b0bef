#pragma once

#include "core/Lifetime.h"
#include "platform/AudioSystem.h"
#include "platform/linux/PulseConnection.h"
#include "platform/linux/PulseServerState.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

class MainQueue;
class PulsePlaybackStream;

// The AudioSystem port over a sound server reached with libpulse. Sources are inputs (the
// monitors of sinks among them, marked), sinks outputs; a device's id is its server name, which
// stays when the device goes and comes back (or the server restarts), its description what
// people read. The default input is the default source; setting it asks the server and waits
// for its answer, then shows the new default at once: PipeWire reports the change only later,
// so the old value it may still report meanwhile does not count. Recordings are the source
// outputs of clients other than this process, by the process id the client gives; a corked
// stream does not record. Playback streams play into sinks (see PulsePlaybackStream).
//
// Threads: every AudioSystem call and every callback below on the main queue, which sees a
// copy of the server's state that changes only in main-queue tasks (each change the server's
// subscription reports is re-read on the loop thread and then handed over). The loop thread
// keeps the live state under the loop lock.
class PulseAudioSystem final : public AudioSystem, private PulseConnection::Listener {
public:
    struct Options {
        PulseConnection::Options connection;
        // How long the constructor waits for the server and its first lists.
        double startTimeoutSeconds = 2.0;
        // How long a default source just set wins over what the server reports.
        double defaultChangeSeconds = 2.0;
    };

    PulseAudioSystem(MainQueue& queue, Options options);
    ~PulseAudioSystem() override;
    PulseAudioSystem(const PulseAudioSystem&) = delete;
    PulseAudioSystem& operator=(const PulseAudioSystem&) = delete;

    bool isConnected() const { return state_.connected; }
    PulseConnection& connection() { return connection_; }
    // The state this side sees (main queue).
    const PulseServerState& state() const { return state_; }
    // Whether the server is PipeWire's pulse server.
    bool isPipeWire() const;

    // Main queue, after the copy changed: the clients and their streams, the connection.
    std::function<void()> onRecordingsChanged;
    std::function<void(bool connected)> onConnectionChanged;

    // ---- AudioSystem
    std::vector<AudioDevice> inputs() const override;
    std::vector<AudioDevice> outputs() const override;
    std::optional<std::string> defaultInput() const override;
    bool setDefaultInput(const std::string& id) override;
    // Nothing to tell while the server is away.
    std::optional<std::vector<AudioRecording>> recordings() const override;
    std::unique_ptr<PlaybackStream> openPlayback(
        const std::string& output, const PlaybackFormat& format, PlaybackStream::Render render) override;

    // Underruns the server reported on every stream made here (any thread).
    uint64_t outputUnderruns() const { return outputUnderruns_.load(std::memory_order_relaxed); }

    // Main queue: waits until the server's state holds the source (input) or sink of that name,
    // then shows it at once; true when it does.
    bool waitForDevice(const std::string& name, bool input, double timeoutSeconds);

private:
    friend class PulsePlaybackStream;

    // The user data of the server's answers: which of them make the first complete picture.
    struct QueryTag {
        PulseAudioSystem* system;
        bool initial;
    };

    // Loop thread.
    void connectionReady(pa_context* context) override;
    void connectionLost() override;
    void requery(pa_context* context, uint32_t facility, uint32_t index);
    void listFinished();
    void publishSoon();
    static void subscriptionEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self);
    static void serverInfo(pa_context* context, const pa_server_info* info, void* self);
    static void sourceInfo(pa_context* context, const pa_source_info* info, int eol, void* self);
    static void sinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self);
    static void clientInfo(pa_context* context, const pa_client_info* info, int eol, void* self);
    static void sourceOutputInfo(pa_context* context, const pa_source_output_info* info, int eol, void* self);
    static void sinkInputInfo(pa_context* context, const pa_sink_input_info* info, int eol, void* self);
    void sinkArrived(const std::string& name);
    void expectDefaultSource(const std::string& name);
    void cancelPendingTimer();

    // Main queue.
    void takeState();
    void apply(PulseServerState next);
    const PulseServerState::Device* sourceNamed(const std::string& name) const;
    const PulseServerState::Device* sinkNamed(const std::string& name) const;

    MainQueue& queue_;
    const Options options_;
    PulseConnection connection_;
    const int32_t processId_;

    // Loop thread, under the loop lock.
    PulseServerState live_;
    int pendingLists_ = 0;
    bool synced_ = false;
    std::string pendingDefaultSource_; // just set here, not yet reported by the server
    pa_usec_t pendingDefaultUntil_ = 0;
    pa_time_event* pendingTimer_ = nullptr; // asks the server again when the wait is over
    std::vector<PulsePlaybackStream*> streams_;
    std::atomic<bool> publishQueued_{false};
    std::atomic<uint64_t> outputUnderruns_{0};
    QueryTag initialTag_{this, true};
    QueryTag eventTag_{this, false};

    // Main queue.
    PulseServerState state_;
    Lifetime life_;
};

} // namespace tovaro
