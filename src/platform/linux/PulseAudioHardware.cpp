/*
 * Mirrors a PulseAudio-protocol server's sources, sinks, clients and streams, and answers Core
 * Audio-style property queries from that mirror. Callbacks on the connection's loop thread keep
 * live_ current: on connect they subscribe, then list six kinds of object and count the lists down
 * to synced_; later events erase or requery single entries. Each change after sync posts at most
 * one takeState to the main queue, which copies live_ under the lock, and apply() turns the copy
 * into devices_, processes_ and default ids with stable AudioObjectIDs before firing change
 * callbacks. Property reads and writes work from that copy, while setDefault asks the server and
 * waits for its answer.
 */
#include "platform/linux/PulseAudioHardware.h"

#include "core/MainQueue.h"
#include "platform/linux/PulseAudioOutputUnit.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unistd.h>

namespace tovaro {

using namespace coreaudio;

namespace {

// Property data goes out as raw bytes, so a value is copied as its object representation,
// sizeof(T) bytes long.
template <typename T> std::vector<uint8_t> bytesOf(const T& value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// Ids are packed back to back; an empty list gives no bytes, and the guard keeps memcpy away from
// an empty vector's data pointer.
std::vector<uint8_t> bytesOf(const std::vector<AudioObjectID>& ids)
{
    std::vector<uint8_t> bytes(ids.size() * sizeof(AudioObjectID));
    if (!ids.empty()) std::memcpy(bytes.data(), ids.data(), bytes.size());
    return bytes;
}

// A missing proplist and a missing key both give an empty string, so callers need no null checks.
std::string property(const pa_proplist* properties, const char* key)
{
    const char* value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? value : "";
}

// A null or empty description falls back to the name, so every device has a display name; the
// transport type is derived from the bus, api and form factor properties plus the hardware flag.
PulseServerState::Device deviceFrom(
    const char* name, const char* description, const pa_sample_spec& spec, const pa_proplist* properties, bool hardware)
{
    PulseServerState::Device device;
    device.name = name ? name : "";
    device.description = description && *description ? description : device.name;
    device.rate = spec.rate;
    device.transportType = pulseTransportType(property(properties, "device.bus"), property(properties, "device.api"),
        property(properties, "device.form_factor"), hardware);
    return device;
}

} // namespace

// ---- Life

PulseAudioHardware::PulseAudioHardware(MainQueue& queue, Options options)
    : queue_(queue)
    , options_(std::move(options))
    , connection_(options_.connection)
{
    {
        // Registered while the connection lock is held, so the loop thread cannot run callbacks
        // against a half-registered listener.
        PulseConnection::Lock lock(connection_);
        connection_.addListener(this);
    }
    // Waits up to startTimeoutSeconds for the connection, then up to as long again for the six
    // initial lists; either can time out, and takeState still publishes whatever arrived, possibly
    // an unconnected state.
    if (connection_.start(options_.startTimeoutSeconds)) {
        PulseConnection::Lock lock(connection_);
        connection_.waitFor([this] { return synced_; }, options_.startTimeoutSeconds);
    }
    takeState();
}

PulseAudioHardware::~PulseAudioHardware()
{
    // Ended first, so takeState calls posted through life_.guard no longer reach this object once
    // destruction starts.
    life_.end();
    PulseConnection::Lock lock(connection_);
    connection_.removeListener(this);
    cancelPendingTimer();
    // The subscription callback holds this as userdata; it is detached while the lock keeps the
    // loop thread out.
    if (pa_context* context = connection_.context()) pa_context_set_subscribe_callback(context, nullptr, nullptr);
}

int32_t PulseAudioHardware::currentProcessId() const
{
    return int32_t(::getpid());
}

bool PulseAudioHardware::isPipeWire() const
{
    // Judged from serverName, which serverInfo builds from the server's name and version.
    return state_.serverName.find("PipeWire") != std::string::npos;
}

// ---- Loop thread: keeping the live state

void PulseAudioHardware::connectionReady(pa_context* context)
{
    // Each connection starts from an empty state; six lists (server, sources, sinks, clients,
    // source outputs, sink inputs) must end before synced_ turns true.
    live_ = PulseServerState{};
    live_.connected = true;
    synced_ = false;
    pendingLists_ = 6;
    pendingDefaultSource_.clear();
    // Subscribe first, then list: a change between the two is not lost.
    pa_context_set_subscribe_callback(context, &PulseAudioHardware::subscriptionEvent, this);
    const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
        | PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT | PA_SUBSCRIPTION_MASK_CLIENT
        | PA_SUBSCRIPTION_MASK_SERVER);
    // Results arrive through the callbacks, not the operation, so each operation handle is
    // released at once.
    auto unref = [](pa_operation* operation) {
        if (operation) pa_operation_unref(operation);
    };
    unref(pa_context_subscribe(context, mask, nullptr, nullptr));
    // initialTag_ marks these answers as part of the initial listing, so their ends count down
    // pendingLists_.
    unref(pa_context_get_server_info(context, &PulseAudioHardware::serverInfo, &initialTag_));
    unref(pa_context_get_source_info_list(context, &PulseAudioHardware::sourceInfo, &initialTag_));
    unref(pa_context_get_sink_info_list(context, &PulseAudioHardware::sinkInfo, &initialTag_));
    unref(pa_context_get_client_info_list(context, &PulseAudioHardware::clientInfo, &initialTag_));
    unref(pa_context_get_source_output_info_list(context, &PulseAudioHardware::sourceOutputInfo, &initialTag_));
    unref(pa_context_get_sink_input_info_list(context, &PulseAudioHardware::sinkInputInfo, &initialTag_));
}

void PulseAudioHardware::connectionLost()
{
    // Iterates a copy so the loop stays valid if a unit's handler changes units_.
    const auto units = units_;
    for (PulseAudioOutputUnit* unit : units) unit->connectionLost();
    // Unlike a listing, the disconnected state is published at once, so the main queue learns of
    // the loss without waiting for a sync.
    live_ = PulseServerState{};
    synced_ = false;
    pendingLists_ = 0;
    pendingDefaultSource_.clear();
    cancelPendingTimer();
    publishSoon();
}

void PulseAudioHardware::listFinished()
{
    // Ends that arrive once synced_ is set, or after connectionLost zeroed the count, change
    // nothing.
    if (synced_ || pendingLists_ <= 0) return;
    if (--pendingLists_ > 0) return;
    // The sixth end marks the mirror complete; the wake lets the constructor's waitFor return.
    synced_ = true;
    publishSoon();
    connection_.wake();
}

void PulseAudioHardware::publishSoon()
{
    // Wakes any waitFor on the loop lock, such as waitForDevice, so it rechecks live_.
    connection_.wake();
    // A burst of changes posts one takeState; takeState clears the flag before it copies, so a
    // change after the copy posts again.
    if (publishQueued_.exchange(true)) return;
    queue_.post(life_.guard([this] { takeState(); }));
}

void PulseAudioHardware::subscriptionEvent(
    pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self)
{
    auto* hardware = static_cast<PulseAudioHardware*>(self);
    const uint32_t facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    // A removal needs no query: the entry is erased by index. Any other event asks the server for
    // that single object.
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
        PulseServerState& live = hardware->live_;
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
        // Removals of other facilities change nothing in the mirror and publish nothing.
        default:
            return;
        }
        // Before sync, the end of the initial listing publishes instead.
        if (hardware->synced_) hardware->publishSoon();
        return;
    }
    hardware->requery(context, facility, index);
}

// Fetches one object through the same info callbacks as the initial listing, but with eventTag_,
// so its ends never count down pendingLists_; index is ignored for the server facility, and an
// unknown facility sends nothing.
void PulseAudioHardware::requery(pa_context* context, uint32_t facility, uint32_t index)
{
    pa_operation* operation = nullptr;
    switch (facility) {
    case PA_SUBSCRIPTION_EVENT_SOURCE:
        operation = pa_context_get_source_info_by_index(context, index, &PulseAudioHardware::sourceInfo, &eventTag_);
        break;
    case PA_SUBSCRIPTION_EVENT_SINK:
        operation = pa_context_get_sink_info_by_index(context, index, &PulseAudioHardware::sinkInfo, &eventTag_);
        break;
    case PA_SUBSCRIPTION_EVENT_CLIENT:
        operation = pa_context_get_client_info(context, index, &PulseAudioHardware::clientInfo, &eventTag_);
        break;
    case PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT:
        operation
            = pa_context_get_source_output_info(context, index, &PulseAudioHardware::sourceOutputInfo, &eventTag_);
        break;
    case PA_SUBSCRIPTION_EVENT_SINK_INPUT:
        operation = pa_context_get_sink_input_info(context, index, &PulseAudioHardware::sinkInputInfo, &eventTag_);
        break;
    case PA_SUBSCRIPTION_EVENT_SERVER:
        operation = pa_context_get_server_info(context, &PulseAudioHardware::serverInfo, &eventTag_);
        break;
    default:
        break;
    }
    if (operation) pa_operation_unref(operation);
}

void PulseAudioHardware::serverInfo(pa_context*, const pa_server_info* info, void* tag)
{
    // The tag carries the object and whether this answer belongs to the initial listing.
    auto [hardware, initial] = *static_cast<QueryTag*>(tag);
    if (info) {
        PulseServerState& live = hardware->live_;
        live.serverName = info->server_name ? info->server_name : "";
        if (info->server_version) live.serverName += std::string(" ") + info->server_version;
        const std::string reported = info->default_source_name ? info->default_source_name : "";
        std::string& pending = hardware->pendingDefaultSource_;
        // A pending default is dropped once the server reports the same name or its deadline
        // passes; e.g. after source "A" is set, a report still naming "B" keeps "A" until
        // pendingDefaultUntil_.
        if (!pending.empty() && (reported == pending || pa_rtclock_now() > hardware->pendingDefaultUntil_)) {
            pending.clear();
        }
        // A default just set here stands until the server reports it (or the wait is over).
        live.defaultSource = pending.empty() ? reported : pending;
        live.defaultSink = info->default_sink_name ? info->default_sink_name : "";
        if (hardware->synced_) hardware->publishSoon();
    }
    // Server info has one answer, not a list, so this answer itself ends its share of the listing.
    if (initial) hardware->listFinished();
    // Wakes waiters even when info is null, so a waitFor rechecks after a failed query.
    hardware->connection_.wake();
}

void PulseAudioHardware::sourceInfo(pa_context*, const pa_source_info* info, int eol, void* tag)
{
    auto [hardware, initial] = *static_cast<QueryTag*>(tag);
    // A nonzero eol ends the list (or reports its failure) and carries no info.
    if (eol != 0) {
        if (initial) hardware->listFinished();
        return;
    }
    if (!info) return;
    // Monitors of sinks are left out, and removed if an earlier answer stored them, so only real
    // inputs become devices.
    if (info->monitor_of_sink != PA_INVALID_INDEX) {
        hardware->live_.sources.erase(info->index);
        return;
    }
    hardware->live_.sources[info->index] = deviceFrom(
        info->name, info->description, info->sample_spec, info->proplist, info->flags & PA_SOURCE_HARDWARE);
    if (hardware->synced_) hardware->publishSoon();
}

void PulseAudioHardware::sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* tag)
{
    auto [hardware, initial] = *static_cast<QueryTag*>(tag);
    if (eol != 0) {
        if (initial) hardware->listFinished();
        return;
    }
    if (!info) return;
    auto& sinks = hardware->live_.sinks;
    // Checked before the write: only an index not seen before tells the output units that a sink
    // arrived.
    const bool arrived = sinks.find(info->index) == sinks.end();
    sinks[info->index]
        = deviceFrom(info->name, info->description, info->sample_spec, info->proplist, info->flags & PA_SINK_HARDWARE);
    if (arrived) hardware->sinkArrived(sinks[info->index].name);
    if (hardware->synced_) hardware->publishSoon();
}

void PulseAudioHardware::clientInfo(pa_context*, const pa_client_info* info, int eol, void* tag)
{
    auto [hardware, initial] = *static_cast<QueryTag*>(tag);
    if (eol != 0) {
        if (initial) hardware->listFinished();
        return;
    }
    if (!info) return;
    PulseServerState::Client client;
    const std::string pid = property(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    int32_t value = 0;
    // The process id is text; it is used only when it starts with a positive number, e.g. "1234"
    // gives 1234, while "abc" or "0" leaves pid as the struct starts it.
    if (std::from_chars(pid.data(), pid.data() + pid.size(), value).ec == std::errc() && value > 0) client.pid = value;
    client.binary = property(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
    // Without a reported binary, the client's name stands in.
    if (client.binary.empty()) client.binary = info->name ? info->name : "";
    hardware->live_.clients[info->index] = client;
    if (hardware->synced_) hardware->publishSoon();
}

void PulseAudioHardware::sourceOutputInfo(pa_context*, const pa_source_output_info* info, int eol, void* tag)
{
    auto [hardware, initial] = *static_cast<QueryTag*>(tag);
    if (eol != 0) {
        if (initial) hardware->listFinished();
        return;
    }
    if (!info) return;
    // A stream keeps only its client index and whether it is corked, which later decides whether
    // its process counts as running.
    hardware->live_.sourceOutputs[info->index] = {info->client, info->corked != 0};
    if (hardware->synced_) hardware->publishSoon();
}

void PulseAudioHardware::sinkInputInfo(pa_context*, const pa_sink_input_info* info, int eol, void* tag)
{
    auto [hardware, initial] = *static_cast<QueryTag*>(tag);
    if (eol != 0) {
        if (initial) hardware->listFinished();
        return;
    }
    if (!info) return;
    hardware->live_.sinkInputs[info->index] = {info->client, info->corked != 0};
    if (hardware->synced_) hardware->publishSoon();
}

void PulseAudioHardware::sinkArrived(const std::string& name)
{
    const auto units = units_;
    for (PulseAudioOutputUnit* unit : units) unit->sinkArrived(name);
}

// ---- Main queue: the copy the port answers from

void PulseAudioHardware::takeState()
{
    PulseServerState next;
    {
        PulseConnection::Lock lock(connection_);
        // Cleared under the lock before the copy: a change that lands after this posts a new
        // takeState instead of being lost.
        publishQueued_.store(false);
        // Copied under the lock because the loop thread writes live_.
        next = live_;
    }
    apply(std::move(next));
}

// Blocks the calling thread until a source (input) or sink with that name is in live_ or the
// timeout passes, then publishes either way, so a found device is normally in devices_ on return.
bool PulseAudioHardware::waitForDevice(const std::string& name, bool input, double timeoutSeconds)
{
    bool found = false;
    {
        PulseConnection::Lock lock(connection_);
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

AudioObjectID PulseAudioHardware::idFor(const std::string& key)
{
    // Each key gets an id once and keeps it, so a device that leaves and comes back under the same
    // name gets its old id; e.g. the first new key gets nextId_, the next one nextId_ + 1.
    auto [it, added] = ids_.try_emplace(key, nextId_);
    if (added) ++nextId_;
    return it->second;
}

void PulseAudioHardware::apply(PulseServerState next)
{
    std::vector<DeviceEntry> devices;
    for (const auto& [index, device] : next.sources) {
        // Each device gets two ids, one for the device and one for its single stream, both keyed
        // by name rather than by server index.
        devices.push_back({idFor("source:" + device.name), idFor("source-stream:" + device.name), true, device});
    }
    for (const auto& [index, device] : next.sinks) {
        devices.push_back({idFor("sink:" + device.name), idFor("sink-stream:" + device.name), false, device});
    }

    std::map<AudioObjectID, ProcessEntry> byId;
    const auto note = [&](const PulseServerState::Stream& stream, bool input) {
        auto client = next.clients.find(stream.client);
        if (client == next.clients.end()) return; // a module's stream, or a client not listed yet
        // Streams of one process merge under its pid; without a pid they group by client index,
        // e.g. "pid:1234" versus "client:7".
        const std::string key = client->second.pid > 0 ? "pid:" + std::to_string(client->second.pid)
                                                       : "client:" + std::to_string(stream.client);
        // byId is a map, so processes_ comes out ordered by id, which keeps the comparison below
        // stable.
        ProcessEntry& process = byId[idFor(key)];
        process.id = idFor(key);
        process.pid = client->second.pid;
        process.binary = client->second.binary;
        (input ? process.runningInput : process.runningOutput) |= !stream.corked;
    };
    for (const auto& [index, stream] : next.sourceOutputs) note(stream, true);
    for (const auto& [index, stream] : next.sinkInputs) note(stream, false);
    std::vector<ProcessEntry> processes;
    for (auto& [id, process] : byId) processes.push_back(std::move(process));

    // Compared element by element with the previous list, so the same devices in another order
    // also count as a change.
    const auto devicesChanged = devices.size() != devices_.size()
        || !std::equal(devices.begin(), devices.end(), devices_.begin(),
            [](const auto& a, const auto& b) { return a.id == b.id && a.device == b.device; });
    // Only ids and running flags count; a changed binary alone does not fire onProcessesChanged.
    const auto processesChanged = processes.size() != processes_.size()
        || !std::equal(processes.begin(), processes.end(), processes_.begin(), [](const auto& a, const auto& b) {
               return a.id == b.id && a.runningInput == b.runningInput && a.runningOutput == b.runningOutput;
           });
    const bool connectionChanged = next.connected != state_.connected;

    state_ = std::move(next);
    devices_ = std::move(devices);
    processes_ = std::move(processes);
    // Defaults are resolved after devices_ is replaced, because deviceNamed searches the new list;
    // a default that is not a known device gives kAudioObjectUnknown.
    const AudioObjectID previousInput = defaultInput_;
    const DeviceEntry* input = deviceNamed(state_.defaultSource, true);
    const DeviceEntry* output = deviceNamed(state_.defaultSink, false);
    defaultInput_ = input ? input->id : kAudioObjectUnknown;
    defaultOutput_ = output ? output->id : kAudioObjectUnknown;

    // Callbacks run only after every member is updated, so they read a consistent state; only the
    // default input has a change callback.
    if (connectionChanged && onConnectionChanged) onConnectionChanged(state_.connected);
    if (devicesChanged && onDevicesChanged) onDevicesChanged();
    if (processesChanged && onProcessesChanged) onProcessesChanged();
    if (defaultInput_ != previousInput && onDefaultInputChanged) {
        onDefaultInputChanged(defaultInput_, input ? input->device.description : std::string());
    }
}

const PulseAudioHardware::DeviceEntry* PulseAudioHardware::deviceById(AudioObjectID id) const
{
    auto found = std::find_if(devices_.begin(), devices_.end(), [&](const DeviceEntry& d) { return d.id == id; });
    return found == devices_.end() ? nullptr : &*found;
}

const PulseAudioHardware::DeviceEntry* PulseAudioHardware::deviceNamed(const std::string& name, bool input) const
{
    // An empty name matches nothing, not even a device whose name is empty.
    if (name.empty()) return nullptr;
    auto found = std::find_if(devices_.begin(), devices_.end(),
        [&](const DeviceEntry& d) { return d.input == input && d.device.name == name; });
    return found == devices_.end() ? nullptr : &*found;
}

const PulseAudioHardware::ProcessEntry* PulseAudioHardware::processById(AudioObjectID id) const
{
    auto found = std::find_if(processes_.begin(), processes_.end(), [&](const ProcessEntry& p) { return p.id == id; });
    return found == processes_.end() ? nullptr : &*found;
}

std::optional<PulseServerState::Device> PulseAudioHardware::sinkDevice(AudioObjectID id) const
{
    const DeviceEntry* device = deviceById(id);
    if (!device || device->input) return std::nullopt;
    return device->device;
}

PulseAudioHardware::Value PulseAudioHardware::lookup(
    AudioObjectID object, const AudioObjectPropertyAddress& address) const
{
    // Only the main element holds values; any other element is an unknown property.
    if (address.mElement != kAudioObjectPropertyElementMain) return {kAudioHardwareUnknownPropertyError, {}, {}};
    if (object == kAudioObjectSystemObject) return systemValue(address);
    if (const DeviceEntry* device = deviceById(object)) return deviceValue(*device, address);
    if (const ProcessEntry* process = processById(object)) return processValue(*process, address);
    return {kAudioHardwareBadObjectError, {}, {}};
}

PulseAudioHardware::Value PulseAudioHardware::systemValue(const AudioObjectPropertyAddress& address) const
{
    switch (address.mSelector) {
    case kAudioHardwarePropertyDevices: {
        std::vector<AudioObjectID> ids;
        for (const DeviceEntry& device : devices_) ids.push_back(device.id);
        return {noErr, bytesOf(ids), {}};
    }
    case kAudioHardwarePropertyDefaultInputDevice:
        return {noErr, bytesOf(defaultInput_), {}};
    case kAudioHardwarePropertyDefaultOutputDevice:
        return {noErr, bytesOf(defaultOutput_), {}};
    case kAudioHardwarePropertyProcessObjectList: {
        // Without a connection the process list is an unknown property rather than an empty list.
        if (!state_.connected) break;
        std::vector<AudioObjectID> ids;
        for (const ProcessEntry& process : processes_) ids.push_back(process.id);
        return {noErr, bytesOf(ids), {}};
    }
    case kAudioObjectPropertyName:
        // Falls back to "PulseAudio" until the server has named itself.
        return {noErr, {}, state_.serverName.empty() ? std::string("PulseAudio") : state_.serverName};
    }
    return {kAudioHardwareUnknownPropertyError, {}, {}};
}

PulseAudioHardware::Value PulseAudioHardware::deviceValue(
    const DeviceEntry& device, const AudioObjectPropertyAddress& address) const
{
    switch (address.mSelector) {
    case kAudioObjectPropertyName:
        return {noErr, {}, device.device.description};
    case kAudioDevicePropertyDeviceUID:
        return {noErr, {}, device.device.name};
    case kAudioDevicePropertyTransportType:
        return {noErr, bytesOf(device.device.transportType), {}};
    case kAudioDevicePropertyNominalSampleRate:
        // The sample-spec rate is an integer, handed out as a double.
        return {noErr, bytesOf(double(device.device.rate)), {}};
    case kAudioDevicePropertyStreams: {
        // Global scope lists the stream of any device; input scope matches only sources, and any
        // other scope only sinks; a mismatch gives empty data with noErr.
        const bool wanted = address.mScope == kAudioObjectPropertyScopeGlobal
            || (address.mScope == kAudioObjectPropertyScopeInput) == device.input;
        return {noErr, wanted ? bytesOf(device.stream) : std::vector<uint8_t>{}, {}};
    }
    }
    return {kAudioHardwareUnknownPropertyError, {}, {}};
}

PulseAudioHardware::Value PulseAudioHardware::processValue(
    const ProcessEntry& process, const AudioObjectPropertyAddress& address) const
{
    switch (address.mSelector) {
    case kAudioProcessPropertyPID:
        return {noErr, bytesOf(process.pid), {}};
    case kAudioProcessPropertyBundleID:
        return {noErr, {}, process.binary};
    case kAudioProcessPropertyIsRunningInput:
        return {noErr, bytesOf(uint32_t(process.runningInput)), {}};
    case kAudioProcessPropertyIsRunningOutput:
        return {noErr, bytesOf(uint32_t(process.runningOutput)), {}};
    }
    return {kAudioHardwareUnknownPropertyError, {}, {}};
}

std::optional<uint32_t> PulseAudioHardware::propertyDataSize(
    AudioObjectID object, const AudioObjectPropertyAddress& address) const
{
    const Value value = lookup(object, address);
    if (value.status != noErr) return std::nullopt;
    // A string property reports the size of a pointer; its text comes through stringProperty, not
    // as bytes.
    return value.string ? uint32_t(sizeof(void*)) : uint32_t(value.data.size());
}

std::optional<std::vector<uint8_t>> PulseAudioHardware::propertyData(
    AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t capacity) const
{
    Value value = lookup(object, address);
    // String properties have no raw bytes, so they give nothing here.
    if (value.status != noErr || value.string) return std::nullopt;
    // Longer data is cut to capacity, e.g. a three-id device list with room for two ids returns
    // the first two.
    if (value.data.size() > capacity) value.data.resize(capacity);
    return std::move(value.data);
}

std::optional<std::string> PulseAudioHardware::stringProperty(
    AudioObjectID object, const AudioObjectPropertyAddress& address) const
{
    Value value = lookup(object, address);
    if (value.status != noErr) return std::nullopt;
    return std::move(value.string);
}

OSStatus PulseAudioHardware::setPropertyData(
    AudioObjectID object, const AudioObjectPropertyAddress& address, std::span<const uint8_t> data)
{
    if (address.mElement != kAudioObjectPropertyElementMain) return kAudioHardwareUnknownPropertyError;
    if (object == kAudioObjectSystemObject) {
        const bool input = address.mSelector == kAudioHardwarePropertyDefaultInputDevice;
        if (!input && address.mSelector != kAudioHardwarePropertyDefaultOutputDevice) {
            // Any other known system property is read-only; an unknown one stays unknown.
            return systemValue(address).status == noErr ? kAudioHardwareIllegalOperationError
                                                        : kAudioHardwareUnknownPropertyError;
        }
        // The value must be exactly one AudioObjectID.
        if (data.size() != sizeof(AudioObjectID)) return kAudioHardwareBadPropertySizeError;
        AudioObjectID id;
        std::memcpy(&id, data.data(), sizeof id);
        const DeviceEntry* device = deviceById(id);
        if (!device) return kAudioHardwareBadObjectError;
        // A sink cannot become the default input, nor a source the default output.
        if (device->input != input) return kAudioHardwareIllegalOperationError;
        return setDefault(*device);
    }
    if (const DeviceEntry* device = deviceById(object)) {
        // The server decides a device's rate; nothing of a device is set from here.
        return deviceValue(*device, address).status == noErr ? kAudioHardwareUnsupportedOperationError
                                                             : kAudioHardwareUnknownPropertyError;
    }
    // Processes have nothing that can be set.
    if (processById(object)) return kAudioHardwareIllegalOperationError;
    return kAudioHardwareBadObjectError;
}

OSStatus PulseAudioHardware::setDefault(const DeviceEntry& device)
{
    // answered fills this struct and wakes the waiter in complete().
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
        // Without a context there is no connection, so nothing is sent.
        if (!context) return kAudioHardwareNotRunningError;
        const std::string name = device.device.name;
        // Pending from the request on: the server's report of it may come before its answer.
        const std::string previousPending = pendingDefaultSource_;
        if (device.input) expectDefaultSource(name);
        pa_operation* operation = device.input ? pa_context_set_default_source(context, name.c_str(), answered, &answer)
                                               : pa_context_set_default_sink(context, name.c_str(), answered, &answer);
        // Fails when the wait of defaultChangeSeconds runs out or the server refuses; the mirrored
        // default then stays as it was.
        if (!connection_.complete(operation, options_.defaultChangeSeconds) || !answer.success) {
            if (device.input) pendingDefaultSource_ = previousPending;
            return kAudioHardwareUnspecifiedError;
        }
        (device.input ? live_.defaultSource : live_.defaultSink) = name;
        next = live_;
    }
    // apply runs outside the lock, as it fires callbacks.
    apply(std::move(next));
    return noErr;
}

void PulseAudioHardware::expectDefaultSource(const std::string& name)
{
    // The pending name overrides the server's reports until the deadline; e.g. 2 seconds gives a
    // deadline 2,000,000 µs from now.
    pendingDefaultSource_ = name;
    pendingDefaultUntil_ = pa_rtclock_now() + pa_usec_t(options_.defaultChangeSeconds * PA_USEC_PER_SEC);
    // When the wait is over the server's word counts again: ask for it then.
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(connection_.loop());
    // A new request replaces the timer of the one before.
    if (pendingTimer_) api->time_free(pendingTimer_);
    struct timeval when;
    pa_gettimeofday(&when);
    // Set a millisecond past the deadline, so the server info fetched then is past the pending
    // window and the server's default is used again.
    pa_timeval_add(&when, pa_usec_t(options_.defaultChangeSeconds * PA_USEC_PER_SEC) + 1000);
    pendingTimer_ = api->time_new(
        api, &when,
        [](pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self) {
            auto* hardware = static_cast<PulseAudioHardware*>(self);
            // The timer fires once: it frees itself and clears the member, so cancelPendingTimer
            // cannot free it a second time.
            api->time_free(event);
            hardware->pendingTimer_ = nullptr;
            if (pa_context* context = hardware->connection_.context()) {
                hardware->requery(context, PA_SUBSCRIPTION_EVENT_SERVER, 0);
            }
        },
        this);
}

void PulseAudioHardware::cancelPendingTimer()
{
    // Called from the destructor and from connectionLost, so a timer never fires after either.
    if (!pendingTimer_) return;
    pa_threaded_mainloop_get_api(connection_.loop())->time_free(pendingTimer_);
    pendingTimer_ = nullptr;
}

// ---- Output units

std::unique_ptr<AudioOutputUnit> PulseAudioHardware::newOutputUnit(const AudioComponentDescription& description)
{
    // Only the HAL output description gets a unit; every other component gives null.
    const bool halOutput = description.componentType == kAudioUnitType_Output
        && description.componentSubType == kAudioUnitSubType_HALOutput
        && description.componentManufacturer == kAudioUnitManufacturer_Apple;
    if (!halOutput) return nullptr;
    return std::make_unique<PulseAudioOutputUnit>(*this);
}

} // namespace tovaro
