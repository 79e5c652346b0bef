/*
 * Keeps a copy of a sound server's sources, sinks, clients, and their recording and playing
 * streams, and answers the port's device, default-input and recording queries from that copy. On
 * the loop thread, connectionReady subscribes to changes and sends six initial list requests. Each
 * list's end counts down to synced_; after that, each event either erases an entry or re-reads it
 * by index. Every change after sync schedules one takeState() on the main queue, which copies the
 * live state under the loop lock; apply() then compares it with the previous copy and fires the
 * change callbacks. Setting the default input waits for the server's answer and keeps the new name
 * pending for a while. The playback streams in streams_ are told when a sink arrives or the
 * connection drops.
 */
#include "platform/linux/PulseAudioSystem.h"

#include "core/MainQueue.h"
#include "platform/linux/PulsePlaybackStream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unistd.h>

namespace tovaro {

namespace {

std::string property(const pa_proplist* properties, const char* key)
{
    // A missing property list or key gives "".
    const char* value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? value : "";
}

PulseServerState::Device deviceFrom(
    const char* name, const char* description, const pa_sample_spec& spec, const pa_proplist* properties, bool hardware)
{
    PulseServerState::Device device;
    device.name = name ? name : "";
    // A missing or empty description falls back to the device's name.
    device.description = description && *description ? description : device.name;
    device.rate = spec.rate;
    device.isVirtual
        = pulseDeviceIsVirtual(property(properties, "device.bus"), property(properties, "device.api"), hardware);
    return device;
}

AudioDevice portDevice(const PulseServerState::Device& device)
{
    return AudioDevice{device.name, device.description, double(device.rate), device.isVirtual, device.isMonitor};
}

bool playable(const PlaybackFormat& format)
{
    // Allows only mono or stereo at a finite rate from 1 Hz up to the library's maximum.
    return (format.channels == 1 || format.channels == 2) && std::isfinite(format.sampleRate) && format.sampleRate >= 1
        && format.sampleRate <= PA_RATE_MAX;
}

} // namespace

// ---- Life

PulseAudioSystem::PulseAudioSystem(MainQueue& queue, Options options)
    : queue_(queue)
    , options_(std::move(options))
    , connection_(options_.connection)
    , processId_(int32_t(::getpid()))
{
    {
        // The listener is added before start(), so the first ready callback from the loop thread
        // reaches this object.
        PulseConnection::Lock lock(connection_);
        connection_.addListener(this);
    }
    // Waits for the initial lists only if the server answered in time, and waits up to the same
    // timeout again. Either way, takeState then publishes whatever is known, which may be a
    // disconnected state.
    if (connection_.start(options_.startTimeoutSeconds)) {
        PulseConnection::Lock lock(connection_);
        connection_.waitFor([this] { return synced_; }, options_.startTimeoutSeconds);
    }
    takeState();
}

PulseAudioSystem::~PulseAudioSystem()
{
    // Ends the lifetime that guards the posted takeState tasks first. Then, under the lock, it
    // detaches the listener, the timer and the subscription callback, so the loop thread stops
    // calling into this object.
    life_.end();
    PulseConnection::Lock lock(connection_);
    connection_.removeListener(this);
    cancelPendingTimer();
    if (pa_context* context = connection_.context()) pa_context_set_subscribe_callback(context, nullptr, nullptr);
}

bool PulseAudioSystem::isPipeWire() const
{
    // serverName holds the server's name and version joined by a space, so this is a substring
    // match.
    return state_.serverName.find("PipeWire") != std::string::npos;
}

// ---- Loop thread: keeping the live state

void PulseAudioSystem::connectionReady(pa_context* context)
{
    // Each connection starts from an empty state with six lists pending: server info, sources,
    // sinks, clients, source outputs and sink inputs.
    live_ = PulseServerState{};
    live_.connected = true;
    synced_ = false;
    pendingLists_ = 6;
    pendingDefaultSource_.clear();
    // Subscribe first, then list: a change between the two is not lost.
    pa_context_set_subscribe_callback(context, &PulseAudioSystem::subscriptionEvent, this);
    const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
        | PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT | PA_SUBSCRIPTION_MASK_CLIENT
        | PA_SUBSCRIPTION_MASK_SERVER);
    auto unref = [](pa_operation* operation) {
        if (operation) pa_operation_unref(operation);
    };
    // The subscription's own answer is not used; only its operation reference is dropped.
    unref(pa_context_subscribe(context, mask, nullptr, nullptr));
    unref(pa_context_get_server_info(context, &PulseAudioSystem::serverInfo, &initialTag_));
    unref(pa_context_get_source_info_list(context, &PulseAudioSystem::sourceInfo, &initialTag_));
    unref(pa_context_get_sink_info_list(context, &PulseAudioSystem::sinkInfo, &initialTag_));
    unref(pa_context_get_client_info_list(context, &PulseAudioSystem::clientInfo, &initialTag_));
    unref(pa_context_get_source_output_info_list(context, &PulseAudioSystem::sourceOutputInfo, &initialTag_));
    unref(pa_context_get_sink_input_info_list(context, &PulseAudioSystem::sinkInputInfo, &initialTag_));
}

void PulseAudioSystem::connectionLost()
{
    // Loops over a copy, so a stream's handler can change streams_ without breaking the loop.
    const auto streams = streams_;
    for (PulsePlaybackStream* stream : streams) stream->connectionLost();
    // Everything from the old connection is dropped, and publishSoon lets the main queue see
    // connected == false.
    live_ = PulseServerState{};
    synced_ = false;
    pendingLists_ = 0;
    pendingDefaultSource_.clear();
    cancelPendingTimer();
    publishSoon();
}

void PulseAudioSystem::listFinished()
{
    // Ignores ends that arrive after sync or after connectionLost zeroed the count. When the sixth
    // end brings the count from 1 to 0, synced_ is set, the state is published, and the
    // constructor's wait is woken.
    if (synced_ || pendingLists_ <= 0) return;
    if (--pendingLists_ > 0) return;
    synced_ = true;
    publishSoon();
    connection_.wake();
}

void PulseAudioSystem::publishSoon()
{
    // Wakes waiters on every call but posts at most one task until takeState clears the flag, so a
    // burst of events becomes a single copy on the main queue.
    connection_.wake();
    if (publishQueued_.exchange(true)) return;
    queue_.post(life_.guard([this] { takeState(); }));
}

void PulseAudioSystem::subscriptionEvent(
    pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self)
{
    auto* system = static_cast<PulseAudioSystem*>(self);
    const uint32_t facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    // Removals are applied directly; every other event type leads to a re-read of that entry.
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
        PulseServerState& live = system->live_;
        switch (facility) {
        case PA_SUBSCRIPTION_EVENT_SOURCE:
            live.sources.erase(index);
            break;
        case PA_SUBSCRIPTION_EVENT_SINK:
            live.sinks.erase(index);
            break;
        case PA_SUBSCRIPTION_EVENT_CLIENT:
            live.clients.erase(index);
            break;
        case PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT:
            live.sourceOutputs.erase(index);
            break;
        case PA_SUBSCRIPTION_EVENT_SINK_INPUT:
            live.sinkInputs.erase(index);
            break;
        default:
            // Removals in any other facility change nothing and publish nothing.
            return;
        }
        // Before sync, changes are not published; the sync itself publishes them all.
        if (system->synced_) system->publishSoon();
        return;
    }
    system->requery(context, facility, index);
}

void PulseAudioSystem::requery(pa_context* context, uint32_t facility, uint32_t index)
{
    // Re-reads use the event tag, so their answers never count toward the initial lists. An
    // unknown facility sends no request.
    pa_operation* operation = nullptr;
    switch (facility) {
    case PA_SUBSCRIPTION_EVENT_SOURCE:
        operation = pa_context_get_source_info_by_index(context, index, &PulseAudioSystem::sourceInfo, &eventTag_);
        break;
    case PA_SUBSCRIPTION_EVENT_SINK:
        operation = pa_context_get_sink_info_by_index(context, index, &PulseAudioSystem::sinkInfo, &eventTag_);
        break;
    case PA_SUBSCRIPTION_EVENT_CLIENT:
        operation = pa_context_get_client_info(context, index, &PulseAudioSystem::clientInfo, &eventTag_);
        break;
    case PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT:
        operation = pa_context_get_source_output_info(context, index, &PulseAudioSystem::sourceOutputInfo, &eventTag_);
        break;
    case PA_SUBSCRIPTION_EVENT_SINK_INPUT:
        operation = pa_context_get_sink_input_info(context, index, &PulseAudioSystem::sinkInputInfo, &eventTag_);
        break;
    case PA_SUBSCRIPTION_EVENT_SERVER:
        operation = pa_context_get_server_info(context, &PulseAudioSystem::serverInfo, &eventTag_);
        break;
    default:
        break;
    }
    if (operation) pa_operation_unref(operation);
}

void PulseAudioSystem::serverInfo(pa_context*, const pa_server_info* info, void* tag)
{
    // The tag tells whether this answer belongs to the first complete picture.
    auto [system, initial] = *static_cast<QueryTag*>(tag);
    if (info) {
        PulseServerState& live = system->live_;
        live.serverName = info->server_name ? info->server_name : "";
        if (info->server_version) live.serverName += std::string(" ") + info->server_version;
        const std::string reported = info->default_source_name ? info->default_source_name : "";
        std::string& pending = system->pendingDefaultSource_;
        // The pending name is dropped once the server reports it or its deadline has passed; until
        // then it hides the reported default. For example, with "mic" pending and the server still
        // reporting "old", defaultSource stays "mic".
        if (!pending.empty() && (reported == pending || pa_rtclock_now() > system->pendingDefaultUntil_)) {
            pending.clear();
        }
        // A default just set here stands until the server reports it (or the wait is over).
        live.defaultSource = pending.empty() ? reported : pending;
        live.defaultSink = info->default_sink_name ? info->default_sink_name : "";
        if (system->synced_) system->publishSoon();
    }
    // The initial server info counts as one finished list even when info is null.
    if (initial) system->listFinished();
    system->connection_.wake();
}

void PulseAudioSystem::sourceInfo(pa_context*, const pa_source_info* info, int eol, void* tag)
{
    auto [system, initial] = *static_cast<QueryTag*>(tag);
    // A nonzero eol ends the list, whether on success or on error, and counts toward the initial
    // lists only for initial queries.
    if (eol != 0) {
        if (initial) system->listFinished();
        return;
    }
    if (!info) return;
    PulseServerState::Device device = deviceFrom(
        info->name, info->description, info->sample_spec, info->proplist, info->flags & PA_SOURCE_HARDWARE);
    // A source that monitors a sink is marked so that it can be told apart from a microphone.
    device.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    system->live_.sources[info->index] = std::move(device);
    if (system->synced_) system->publishSoon();
}

void PulseAudioSystem::sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* tag)
{
    auto [system, initial] = *static_cast<QueryTag*>(tag);
    if (eol != 0) {
        if (initial) system->listFinished();
        return;
    }
    if (!info) return;
    auto& sinks = system->live_.sinks;
    // Only an index not present yet counts as an arrival, so a sink that merely changed does not
    // make the streams reopen.
    const bool arrived = sinks.find(info->index) == sinks.end();
    sinks[info->index]
        = deviceFrom(info->name, info->description, info->sample_spec, info->proplist, info->flags & PA_SINK_HARDWARE);
    if (arrived) system->sinkArrived(sinks[info->index].name);
    if (system->synced_) system->publishSoon();
}

void PulseAudioSystem::clientInfo(pa_context*, const pa_client_info* info, int eol, void* tag)
{
    auto [system, initial] = *static_cast<QueryTag*>(tag);
    if (eol != 0) {
        if (initial) system->listFinished();
        return;
    }
    if (!info) return;
    PulseServerState::Client client;
    const std::string pid = property(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    int32_t value = 0;
    // Keeps only a positive number parsed from the process-id property; otherwise client.pid stays
    // as constructed.
    if (std::from_chars(pid.data(), pid.data() + pid.size(), value).ec == std::errc() && value > 0) client.pid = value;
    client.binary = property(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
    // Without a binary property, the client's own name is used.
    if (client.binary.empty()) client.binary = info->name ? info->name : "";
    system->live_.clients[info->index] = client;
    if (system->synced_) system->publishSoon();
}

void PulseAudioSystem::sourceOutputInfo(pa_context*, const pa_source_output_info* info, int eol, void* tag)
{
    auto [system, initial] = *static_cast<QueryTag*>(tag);
    if (eol != 0) {
        if (initial) system->listFinished();
        return;
    }
    if (!info) return;
    // Stores the owning client's index, the source's index, and whether the stream is corked.
    system->live_.sourceOutputs[info->index] = {info->client, info->source, info->corked != 0};
    if (system->synced_) system->publishSoon();
}

void PulseAudioSystem::sinkInputInfo(pa_context*, const pa_sink_input_info* info, int eol, void* tag)
{
    auto [system, initial] = *static_cast<QueryTag*>(tag);
    if (eol != 0) {
        if (initial) system->listFinished();
        return;
    }
    if (!info) return;
    system->live_.sinkInputs[info->index] = {info->client, info->sink, info->corked != 0};
    if (system->synced_) system->publishSoon();
}

void PulseAudioSystem::sinkArrived(const std::string& name)
{
    // Loops over a copy, for the same reason as in connectionLost.
    const auto streams = streams_;
    for (PulsePlaybackStream* stream : streams) stream->sinkArrived(name);
}

// ---- Main queue: the copy the port answers from

void PulseAudioSystem::takeState()
{
    PulseServerState next;
    {
        PulseConnection::Lock lock(connection_);
        // The flag is cleared under the same lock as the copy, so any event after this point posts
        // a new task.
        publishQueued_.store(false);
        next = live_;
    }
    apply(std::move(next));
}

bool PulseAudioSystem::waitForDevice(const std::string& name, bool input, double timeoutSeconds)
{
    bool found = false;
    {
        PulseConnection::Lock lock(connection_);
        // Waits on live_, because only the loop thread moves it; takeState then shows the result,
        // even after a timeout.
        found = connection_.waitFor(
            [&] {
                const auto& devices = input ? live_.sources : live_.sinks;
                return std::any_of(
                    devices.begin(), devices.end(), [&](const auto& entry) { return entry.second.name == name; });
            },
            timeoutSeconds);
    }
    takeState();
    return found;
}

void PulseAudioSystem::apply(PulseServerState next)
{
    const auto devicesOf = [](const PulseServerState& state) {
        std::vector<PulseServerState::Device> devices;
        for (const auto& [index, device] : state.sources) devices.push_back(device);
        for (const auto& [index, device] : state.sinks) devices.push_back(device);
        return devices;
    };
    // Device lists are compared in order, sources first and then sinks. Only source outputs and
    // clients count as recording changes.
    const bool devicesChanged = devicesOf(next) != devicesOf(state_);
    const bool recordingsChanged = next.sourceOutputs != state_.sourceOutputs || next.clients != state_.clients;
    const bool connectionChanged = next.connected != state_.connected;
    // Compares through defaultInput(), so a default that is named but not listed counts as none
    // both before and after.
    const std::optional<std::string> previousInput = defaultInput();

    state_ = std::move(next);
    const std::optional<std::string> input = defaultInput();

    // The callbacks run after state_ has been replaced, so any query they make sees the new state.
    if (connectionChanged && onConnectionChanged) onConnectionChanged(state_.connected);
    if (devicesChanged && onDevicesChanged) onDevicesChanged();
    if (recordingsChanged && onRecordingsChanged) onRecordingsChanged();
    if (input != previousInput && onDefaultInputChanged) {
        // A default that has vanished, or that was never listed, is passed as nullopt.
        const PulseServerState::Device* device = input ? sourceNamed(*input) : nullptr;
        onDefaultInputChanged(device ? std::optional(portDevice(*device)) : std::nullopt);
    }
}

const PulseServerState::Device* PulseAudioSystem::sourceNamed(const std::string& name) const
{
    for (const auto& [index, device] : state_.sources) {
        if (device.name == name) return &device;
    }
    return nullptr;
}

const PulseServerState::Device* PulseAudioSystem::sinkNamed(const std::string& name) const
{
    for (const auto& [index, device] : state_.sinks) {
        if (device.name == name) return &device;
    }
    return nullptr;
}

std::vector<AudioDevice> PulseAudioSystem::inputs() const
{
    std::vector<AudioDevice> devices;
    for (const auto& [index, device] : state_.sources) devices.push_back(portDevice(device));
    return devices;
}

std::vector<AudioDevice> PulseAudioSystem::outputs() const
{
    std::vector<AudioDevice> devices;
    for (const auto& [index, device] : state_.sinks) devices.push_back(portDevice(device));
    return devices;
}

std::optional<std::string> PulseAudioSystem::defaultInput() const
{
    // A default the server names but does not list (yet) is none.
    if (state_.defaultSource.empty() || !sourceNamed(state_.defaultSource)) return std::nullopt;
    return state_.defaultSource;
}

std::optional<std::vector<AudioRecording>> PulseAudioSystem::recordings() const
{
    // nullopt means disconnected, which keeps that case apart from an empty list.
    if (!state_.connected) return std::nullopt;
    std::vector<AudioRecording> recordings;
    for (const auto& [index, stream] : state_.sourceOutputs) {
        if (stream.corked) continue;
        auto client = state_.clients.find(stream.client);
        if (client == state_.clients.end()) continue; // a module's stream, or a client not listed yet
        // Streams of this process itself are left out.
        if (client->second.pid == processId_) continue;
        // A source that is not listed gives an empty device name.
        auto source = state_.sources.find(stream.device);
        recordings.push_back({client->second.pid, client->second.binary,
            source == state_.sources.end() ? std::string() : source->second.name});
    }
    return recordings;
}

bool PulseAudioSystem::setDefaultInput(const std::string& id)
{
    if (!sourceNamed(id)) return false;
    // The answer callback writes into this stack object and wakes the lock's waiters.
    struct Answer {
        PulseConnection* connection;
        bool success = false;
    } answer{&connection_};
    const auto answered = [](pa_context*, int success, void* userdata) {
        auto* a = static_cast<Answer*>(userdata);
        a->success = success != 0;
        a->connection->wake();
    };
    PulseServerState next;
    {
        PulseConnection::Lock lock(connection_);
        pa_context* context = connection_.context();
        if (!context) return false;
        // Pending from the request on: the server's report of it may come before its answer.
        const std::string previousPending = pendingDefaultSource_;
        expectDefaultSource(id);
        pa_operation* operation = pa_context_set_default_source(context, id.c_str(), answered, &answer);
        if (!connection_.complete(operation, options_.defaultChangeSeconds) || !answer.success) {
            pendingDefaultSource_ = previousPending;
            return false;
        }
        // Set directly, so the new default shows at once instead of waiting for the next server
        // info.
        live_.defaultSource = id;
        next = live_;
    }
    apply(std::move(next));
    return true;
}

void PulseAudioSystem::expectDefaultSource(const std::string& name)
{
    pendingDefaultSource_ = name;
    // The deadline is on the realtime clock, the same clock serverInfo compares against.
    pendingDefaultUntil_ = pa_rtclock_now() + pa_usec_t(options_.defaultChangeSeconds * PA_USEC_PER_SEC);
    // When the wait is over the server's word counts again: ask for it then.
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(connection_.loop());
    // A newer request replaces the earlier timer.
    if (pendingTimer_) api->time_free(pendingTimer_);
    struct timeval when;
    pa_gettimeofday(&when);
    // Fires 1 ms after the deadline, so serverInfo's now > until check clears the pending name.
    // With 2 s, it fires at about 2.001 s.
    pa_timeval_add(&when, pa_usec_t(options_.defaultChangeSeconds * PA_USEC_PER_SEC) + 1000);
    pendingTimer_ = api->time_new(
        api, &when,
        [](pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self) {
            auto* system = static_cast<PulseAudioSystem*>(self);
            // The timer is one-shot: it frees itself and clears the field before re-reading the
            // server info.
            api->time_free(event);
            system->pendingTimer_ = nullptr;
            if (pa_context* context = system->connection_.context()) {
                system->requery(context, PA_SUBSCRIPTION_EVENT_SERVER, 0);
            }
        },
        this);
}

void PulseAudioSystem::cancelPendingTimer()
{
    // Freeing the timer under the loop lock keeps it from firing into this object.
    if (!pendingTimer_) return;
    pa_threaded_mainloop_get_api(connection_.loop())->time_free(pendingTimer_);
    pendingTimer_ = nullptr;
}

// ---- Playback

std::unique_ptr<PlaybackStream> PulseAudioSystem::openPlayback(
    const std::string& output, const PlaybackFormat& format, PlaybackStream::Render render)
{
    // An unknown sink or an unplayable format gives nullptr instead of a stream.
    if (!sinkNamed(output) || !playable(format)) return nullptr;
    return std::make_unique<PulsePlaybackStream>(*this, output, format, std::move(render));
}

} // namespace tovaro
