/*
 * Makes and removes the null sink and remapped source that form the virtual microphone, through
 * libpulse requests. A check runs whenever the connection becomes ready and whenever ensure()
 * finds no check running. The check looks up the source, then the sink, loads module-null-sink
 * only when the sink is missing, and then loads module-remap-source. Each step starts from the
 * previous request's callback on the loop thread. step_ follows this chain, and finish() records
 * where it ended and wakes the connection so that ensure(), waiting under the loop lock, sees
 * ready or failed. remove() works synchronously: it finds the module owning each device, source
 * before sink, and waits for each unload.
 */
#include "platform/linux/PulseVirtualMicrophone.h"

#include <vector>

namespace tovaro {

namespace {

void unref(pa_operation* operation)
{
    // Drops the reference to an operation and does nothing when no operation was returned.
    if (operation) pa_operation_unref(operation);
}

std::string describedAs(const char* key)
{
    // For "sink_properties" this yields sink_properties='device.description="Vendrel Remote Mic"'.
    // The single quotes keep the spaced description inside one module argument.
    return std::string(key) + "='device.description=\"" + PulseVirtualMicrophone::description + "\"'";
}

// What a synchronous look-up by name found: the module that owns the object.
struct Owner {
    PulseConnection* connection;
    // Stays PA_INVALID_INDEX both when nothing was found and when the object has no owner module;
    // found tells the two cases apart.
    uint32_t module = PA_INVALID_INDEX;
    bool found = false;
};

} // namespace

std::string PulseVirtualMicrophone::nullSinkArguments()
{
    // The sink is fixed at 48000 Hz mono float32. The remap source copies its mono layout from the
    // sink.
    return std::string("sink_name=") + sinkName + " format=float32le rate=48000 channels=1 channel_map=mono "
        + describedAs("sink_properties");
}

std::string PulseVirtualMicrophone::remapSourceArguments()
{
    // master names the sink's monitor, so whatever is played into the sink can be recorded from
    // this source.
    return std::string("source_name=") + sourceName + " master=" + sinkName + ".monitor channels=1 channel_map=mono "
        + describedAs("source_properties");
}

PulseVirtualMicrophone::PulseVirtualMicrophone(PulseConnection& connection, std::function<bool()> keepOnQuit)
    : connection_(connection)
    , keepOnQuit_(std::move(keepOnQuit))
{
    // Registration and the first check happen under the loop lock. When there is no context yet,
    // nothing is checked here, and connectionReady starts the check later.
    PulseConnection::Lock lock(connection_);
    connection_.addListener(this);
    if (pa_context* context = connection_.context()) check(context);
}

PulseVirtualMicrophone::~PulseVirtualMicrophone()
{
    // Devices are removed within 2 seconds unless keepOnQuit reports true. remove() takes the loop
    // lock itself, and the lock here is taken only after it returns.
    if (!(keepOnQuit_ && keepOnQuit_())) remove(2.0);
    PulseConnection::Lock lock(connection_);
    connection_.removeListener(this);
}

bool PulseVirtualMicrophone::ensure(double timeoutSeconds)
{
    PulseConnection::Lock lock(connection_);
    pa_context* context = connection_.context();
    if (!context) return false;
    // A check or load already under way is not restarted. Any other step, ready and failed
    // included, starts a fresh check, so a device removed since the last one is made again.
    if (step_ != Step::checking && step_ != Step::loading) check(context);
    // finish() wakes this wait. After a timeout the step may still be checking or loading, and the
    // result is then false.
    connection_.waitFor([this] { return step_ == Step::ready || step_ == Step::failed; }, timeoutSeconds);
    return step_ == Step::ready;
}

bool PulseVirtualMicrophone::remove(double timeoutSeconds)
{
    PulseConnection::Lock lock(connection_);
    pa_context* context = connection_.context();
    if (!context) return false;
    // Runs one look-up by name and blocks in complete() until it ends or times out. The callback
    // fills the Owner on this frame. libpulse also calls it once more with null info at the end of
    // the list, which changes nothing but still wakes the wait.
    const auto ownerOf = [&](bool source) {
        Owner owner{&connection_};
        pa_operation* operation = source ? pa_context_get_source_info_by_name(
                                      context, sourceName,
                                      [](pa_context*, const pa_source_info* info, int, void* userdata) {
                                          auto* o = static_cast<Owner*>(userdata);
                                          if (info) {
                                              o->module = info->owner_module;
                                              o->found = true;
                                          }
                                          o->connection->wake();
                                      },
                                      &owner)
                                         : pa_context_get_sink_info_by_name(
                                             context, sinkName,
                                             [](pa_context*, const pa_sink_info* info, int, void* userdata) {
                                                 auto* o = static_cast<Owner*>(userdata);
                                                 if (info) {
                                                     o->module = info->owner_module;
                                                     o->found = true;
                                                 }
                                                 o->connection->wake();
                                             },
                                             &owner);
        connection_.complete(operation, timeoutSeconds);
        return owner;
    };
    bool gone = true;
    // The source first: it records from the sink's monitor.
    for (bool source : {true, false}) {
        const Owner owner = ownerOf(source);
        // A device that is not there needs nothing and leaves gone unchanged.
        if (!owner.found) continue;
        if (owner.module == PA_INVALID_INDEX) {
            gone = false; // not made by a module: nothing here can remove it
            continue;
        }
        struct Done {
            PulseConnection* connection;
            bool success = false;
        } done{&connection_};
        pa_operation* operation = pa_context_unload_module(
            context, owner.module,
            [](pa_context*, int success, void* userdata) {
                auto* d = static_cast<Done*>(userdata);
                d->success = success != 0;
                d->connection->wake();
            },
            &done);
        // gone turns false when the unload could not be issued or finished in time, or the server
        // refused it. Once false it stays false through the sink pass; for example, source
        // unloaded and sink refused gives false.
        gone = connection_.complete(operation, timeoutSeconds) && done.success && gone;
    }
    // The step is reset whatever the result, so the next ensure() checks again instead of trusting
    // an earlier ready.
    step_ = Step::idle;
    return gone;
}

// ---- Loop thread

void PulseVirtualMicrophone::connectionReady(pa_context* context)
{
    // Each new connection checks again, so devices lost with a server restart are made again.
    check(context);
}

void PulseVirtualMicrophone::connectionLost()
{
    // Whatever the server had is gone with it; the next connection makes it again.
    step_ = Step::idle;
}

void PulseVirtualMicrophone::check(pa_context* context)
{
    step_ = Step::checking;
    // The callbacks only ever set found_, so it must start false. Its value at the final call
    // tells whether any entry came back.
    found_ = false;
    pa_operation* operation
        = pa_context_get_source_info_by_name(context, sourceName, &PulseVirtualMicrophone::sourceChecked, this);
    // When the request cannot be sent, the step fails at once and any waiter is woken.
    if (!operation) return finish(Step::failed);
    pa_operation_unref(operation);
}

void PulseVirtualMicrophone::sourceChecked(pa_context* context, const pa_source_info* info, int eol, void* self)
{
    auto* mic = static_cast<PulseVirtualMicrophone*>(self);
    if (info) mic->found_ = true;
    // Calls with eol == 0 carry an entry, and only the final call decides. A negative eol (an
    // error) arrives with null info and is treated like not found.
    if (eol == 0) return;
    // An existing source is used as it is, whoever made it, and the sink is not checked.
    if (mic->found_) return mic->finish(Step::ready);
    // The step becomes loading before the sink look-up, so an ensure() called meanwhile does not
    // restart the chain.
    mic->step_ = Step::loading;
    mic->found_ = false;
    unref(pa_context_get_sink_info_by_name(context, sinkName, &PulseVirtualMicrophone::sinkChecked, mic));
}

void PulseVirtualMicrophone::sinkChecked(pa_context* context, const pa_sink_info* info, int eol, void* self)
{
    auto* mic = static_cast<PulseVirtualMicrophone*>(self);
    if (info) mic->found_ = true;
    if (eol == 0) return;
    // An existing sink is kept, and only the remap source is loaded on top of it.
    if (mic->found_) return mic->loadSource(context);
    const std::string arguments = nullSinkArguments();
    pa_operation* operation = pa_context_load_module(
        context, "module-null-sink", arguments.c_str(), &PulseVirtualMicrophone::sinkLoaded, mic);
    if (!operation) return mic->finish(Step::failed);
    pa_operation_unref(operation);
}

void PulseVirtualMicrophone::sinkLoaded(pa_context* context, uint32_t index, void* self)
{
    auto* mic = static_cast<PulseVirtualMicrophone*>(self);
    // The load callback gets the new module's index, or PA_INVALID_INDEX when loading failed.
    if (index == PA_INVALID_INDEX) return mic->finish(Step::failed);
    mic->loadSource(context);
}

void PulseVirtualMicrophone::loadSource(pa_context* context)
{
    const std::string arguments = remapSourceArguments();
    pa_operation* operation = pa_context_load_module(
        context, "module-remap-source", arguments.c_str(), &PulseVirtualMicrophone::sourceLoaded, this);
    if (!operation) return finish(Step::failed);
    pa_operation_unref(operation);
}

void PulseVirtualMicrophone::sourceLoaded(pa_context*, uint32_t index, void* self)
{
    auto* mic = static_cast<PulseVirtualMicrophone*>(self);
    // Ready only once the remap source's module has loaded.
    mic->finish(index == PA_INVALID_INDEX ? Step::failed : Step::ready);
}

void PulseVirtualMicrophone::finish(Step step)
{
    // Every end of the chain passes through here. The step is set before the wake so that
    // ensure()'s waitFor sees the new step when it tests its condition again.
    step_ = step;
    connection_.wake();
}

} // namespace tovaro
