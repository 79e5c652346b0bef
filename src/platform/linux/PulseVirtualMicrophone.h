#pragma once

#include "platform/linux/PulseConnection.h"

#include <functional>
#include <string>

namespace tovaro {

// The virtual microphone on the sound server, "Vendrel Remote Mic": a null sink that the voice
// bridge plays into, and a mono source remapped from the sink's monitor that other programs
// record from (a real source, not a monitor, since browsers leave monitors out; and a remap,
// since PipeWire has no virtual-source module). The application makes them when it starts and
// whenever the server comes back, and removes them when it quits unless `keepOnQuit` says the
// user-level drop-in is installed, in which case the server makes them at each start itself.
// Devices of these names that are already there (the drop-in's, or a run before) are used as
// they are.
//
// Threads: construction, ensure() and destruction on the main queue (not the loop thread);
// the rest on the loop thread, loop locked. The connection must outlive this object.
class PulseVirtualMicrophone final : private PulseConnection::Listener {
public:
    static constexpr const char* sinkName = "com.vendrel.audio.virtual-mic.sink";
    static constexpr const char* sourceName = "com.vendrel.audio.virtual-mic.device";
    static constexpr const char* description = "Vendrel Remote Mic";

    // The arguments of the two modules, as the server's load-module takes them (and the
    // drop-in files write them).
    static std::string nullSinkArguments();
    static std::string remapSourceArguments();

    PulseVirtualMicrophone(PulseConnection& connection, std::function<bool()> keepOnQuit);
    ~PulseVirtualMicrophone() override;
    PulseVirtualMicrophone(const PulseVirtualMicrophone&) = delete;
    PulseVirtualMicrophone& operator=(const PulseVirtualMicrophone&) = delete;

    // Makes what is missing and waits for it; true when the source exists.
    bool ensure(double timeoutSeconds);
    // Removes both devices now (waiting at most `timeoutSeconds`); true when they are gone.
    bool remove(double timeoutSeconds);

private:
    enum class Step { idle, checking, loading, ready, failed };

    void connectionReady(pa_context* context) override;
    void connectionLost() override;
    void check(pa_context* context); // loop locked
    static void sourceChecked(pa_context* context, const pa_source_info* info, int eol, void* self);
    static void sinkChecked(pa_context* context, const pa_sink_info* info, int eol, void* self);
    static void sinkLoaded(pa_context* context, uint32_t index, void* self);
    static void sourceLoaded(pa_context* context, uint32_t index, void* self);
    void loadSource(pa_context* context);
    void finish(Step step);

    PulseConnection& connection_;
    std::function<bool()> keepOnQuit_;
    // Guarded by the loop lock.
    Step step_ = Step::idle;
    bool found_ = false; // the object asked for exists
};

} // namespace tovaro
