#pragma once

#include "core/Lifetime.h"
#include "platform/AudioHardware.h"
#include "platform/linux/PulseConnection.h"
#include "platform/linux/PulseServerState.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovaro {

class MainQueue;
class PulseAudioOutputUnit;

// The AudioHardware port over a sound server reached with libpulse. Sources are input devices,
// sinks output devices (a sink's monitor is no microphone and is not listed); each gets an
// object id that stays the same for its server name for as long as this object lives, so a
// device that goes and comes back (or a server restart) keeps its id. Names are descriptions,
// UIDs the servers' names. The default input is the default source; setting it asks the server
// and waits for its answer, then shows the new default at once: PipeWire reports the change
// only later, so the old value it may still report meanwhile does not count. Process objects
// stand for the clients that record (source outputs) or play (sink inputs), by the process id
// the client gives; a corked stream does not run. Output units play into sinks (see
// PulseAudioOutputUnit).
//
// Threads: every AudioHardware call and every callback below on the main queue, which sees a
// copy of the server's state that changes only in main-queue tasks (each change the server's
// subscription reports is re-read on the loop thread and then handed over). The loop thread
// keeps the live state under the loop lock.
class PulseAudioHardware final : public AudioHardware, private PulseConnection::Listener {
public:
    struct Options {
        PulseConnection::Options connection;
        // How long the constructor waits for the server and its first lists.
        double startTimeoutSeconds = 2.0;
        // How long a default source just set wins over what the server reports.
        double defaultChangeSeconds = 2.0;
    };

    PulseAudioHardware(MainQueue& queue, Options options);
    ~PulseAudioHardware() override;
    PulseAudioHardware(const PulseAudioHardware&) = delete;
    PulseAudioHardware& operator=(const PulseAudioHardware&) = delete;

    bool isConnected() const { return state_.connected; }
    PulseConnection& connection() { return connection_; }
    // The state this side sees (main queue).
    const PulseServerState& state() const { return state_; }
    // Whether the server is PipeWire's pulse server.
    bool isPipeWire() const;

    // Main queue, after the copy changed: the default source (its id and name; 0 and "" for
    // none or a monitor), the device list, the clients and their streams, the connection.
    std::function<void(coreaudio::AudioObjectID id, const std::string& name)> onDefaultInputChanged;
    std::function<void()> onDevicesChanged;
    std::function<void()> onProcessesChanged;
    std::function<void(bool connected)> onConnectionChanged;
    // Main queue: an output unit made here started (true) or stopped playing into `device`, as
    // the simulated audio system reports it for the transcript's bridge lines.
    std::function<void(coreaudio::AudioObjectID device, bool running)> onOutputUnitRunningChanged;

    // ---- AudioHardware
    std::optional<uint32_t> propertyDataSize(
        coreaudio::AudioObjectID object, const coreaudio::AudioObjectPropertyAddress& address) const override;
    std::optional<std::vector<uint8_t>> propertyData(coreaudio::AudioObjectID object,
        const coreaudio::AudioObjectPropertyAddress& address, uint32_t capacity) const override;
    std::optional<std::string> stringProperty(
        coreaudio::AudioObjectID object, const coreaudio::AudioObjectPropertyAddress& address) const override;
    coreaudio::OSStatus setPropertyData(coreaudio::AudioObjectID object,
        const coreaudio::AudioObjectPropertyAddress& address, std::span<const uint8_t> data) override;
    std::unique_ptr<AudioOutputUnit> newOutputUnit(const coreaudio::AudioComponentDescription& description) override;
    // Not macOS: no version to compare; the process list is there all the same.
    OperatingSystemVersion operatingSystemVersion() const override { return {}; }
    bool hasProcessObjects() const override { return true; }
    int32_t currentProcessId() const override;

    // Underruns the server reported on every output unit made here (any thread).
    uint64_t outputUnderruns() const { return outputUnderruns_.load(std::memory_order_relaxed); }

    // Main queue: waits until the server's state holds the source (input) or sink of that name,
    // then shows it at once; true when it does.
    bool waitForDevice(const std::string& name, bool input, double timeoutSeconds);

    // ---- For the output units (main queue)
    // The sink behind an output device id; nullopt for anything else.
    std::optional<PulseServerState::Device> sinkDevice(coreaudio::AudioObjectID id) const;

private:
    friend class PulseAudioOutputUnit;

    struct DeviceEntry {
        coreaudio::AudioObjectID id = 0;
        coreaudio::AudioObjectID stream = 0;
        bool input = false;
        PulseServerState::Device device;
    };
    struct ProcessEntry {
        coreaudio::AudioObjectID id = 0;
        int32_t pid = 0;
        std::string binary;
        bool runningInput = false;
        bool runningOutput = false;
    };
    struct Value {
        coreaudio::OSStatus status = coreaudio::noErr;
        std::vector<uint8_t> data;
        std::optional<std::string> string;
    };
    // The user data of the server's answers: which of them make the first complete picture.
    struct QueryTag {
        PulseAudioHardware* hardware;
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
    coreaudio::AudioObjectID idFor(const std::string& key);
    const DeviceEntry* deviceById(coreaudio::AudioObjectID id) const;
    const DeviceEntry* deviceNamed(const std::string& name, bool input) const;
    const ProcessEntry* processById(coreaudio::AudioObjectID id) const;
    Value lookup(coreaudio::AudioObjectID object, const coreaudio::AudioObjectPropertyAddress& address) const;
    Value systemValue(const coreaudio::AudioObjectPropertyAddress& address) const;
    Value deviceValue(const DeviceEntry& device, const coreaudio::AudioObjectPropertyAddress& address) const;
    Value processValue(const ProcessEntry& process, const coreaudio::AudioObjectPropertyAddress& address) const;
    coreaudio::OSStatus setDefault(const DeviceEntry& device);

    MainQueue& queue_;
    const Options options_;
    PulseConnection connection_;

    // Loop thread, under the loop lock.
    PulseServerState live_;
    int pendingLists_ = 0;
    bool synced_ = false;
    std::string pendingDefaultSource_; // just set here, not yet reported by the server
    pa_usec_t pendingDefaultUntil_ = 0;
    pa_time_event* pendingTimer_ = nullptr; // asks the server again when the wait is over
    std::vector<PulseAudioOutputUnit*> units_;
    std::atomic<bool> publishQueued_{false};
    std::atomic<uint64_t> outputUnderruns_{0};
    QueryTag initialTag_{this, true};
    QueryTag eventTag_{this, false};

    // Main queue.
    PulseServerState state_;
    std::map<std::string, coreaudio::AudioObjectID> ids_; // "source:NAME", "sink:NAME", "pid:N"
    coreaudio::AudioObjectID nextId_ = 40;
    std::vector<DeviceEntry> devices_; // sources, then sinks, each in the server's order
    std::vector<ProcessEntry> processes_;
    coreaudio::AudioObjectID defaultInput_ = coreaudio::kAudioObjectUnknown;
    coreaudio::AudioObjectID defaultOutput_ = coreaudio::kAudioObjectUnknown;
    Lifetime life_;
};

} // namespace tovaro
