/*
 * Feeds a Transcript from a running application by hooking its callbacks: attach() sets the config
 * store's onSaved handler and the audio observer, observeLaunched() subscribes to the view model's
 * log rows and status line, and detach() undoes each hook. Every time is shifted by the origin
 * through relative(). Signal-log rows arrive newest first, so transcribeNewRows() remembers the id
 * of the newest row written and writes only the rows in front of it, oldest first.
 */
#include "app/sim/ApplicationTranscriber.h"

#include "app/AppDelegate.h"
#include "app/sim/TranscribingPorts.h"
#include "atvv/ATVVServiceUUIDs.h"
#include "core/MainQueue.h"
#include "core/Text.h"
#include "ui/RemoteBarViewModel.h"

namespace tovaro::sim {

ApplicationTranscriber::ApplicationTranscriber(Transcript& transcript, const MainQueue& queue, double origin)
    : transcript_(transcript)
    , queue_(queue)
    , origin_(origin)
{
}

ApplicationTranscriber::~ApplicationTranscriber()
{
    // The subscriptions' lambdas capture this, so they are cancelled before the object goes away.
    subscriptions_.cancelAll();
}

double ApplicationTranscriber::now() const
{
    return relative(queue_.now());
}

void ApplicationTranscriber::attach(AppDelegate& delegate, TranscribingAudioSystem* audio)
{
    delegate_ = &delegate;
    // Replaces whatever onSaved handler the store had; detach() sets it back to null.
    delegate.configStore().onSaved = [this](const AppConfig& config) { transcript_.config(now(), config); };
    transcribeAudio(audio);
}

void ApplicationTranscriber::transcribeAudio(TranscribingAudioSystem* audio)
{
    audio_ = audio;
    if (!audio_) return;
    audio_->setObserver({
        .defaultInputChanged = [this](const std::string& name) { transcript_.defaultInput(now(), name); },
        // The audio bridge is the application's only playback stream.
        .playbackChanged =
            [this](bool playing, const std::string& output) {
                transcript_.bridge(now(), playing ? "start:" + output : std::string("stop"));
            },
    });
}

void ApplicationTranscriber::observeLaunched()
{
    // Without a delegate (attach() not yet called) or a view model, nothing is observed.
    RemoteBarViewModel* vm = delegate_ ? delegate_->vm() : nullptr;
    if (!vm) return;
    subscriptions_.add(vm->logs.observe([this](const std::vector<SignalLogEntry>&) { transcribeNewRows(); }));
    subscriptions_.add(
        vm->lastSignalText.observe([this](const std::string& text) { transcript_.status(now(), text); }));
    // An empty status line is not written.
    if (!vm->lastSignalText->empty()) transcript_.status(now(), vm->lastSignalText.get());
    // Launch rows and status came before the observers: transcribe them now, in order.
    transcribeNewRows();
}

void ApplicationTranscriber::detach()
{
    // Cancelling first keeps the observers from running while the delegate and audio system are
    // let go.
    subscriptions_.cancelAll();
    if (audio_) {
        audio_->setObserver({});
        audio_ = nullptr;
    }
    if (delegate_) delegate_->configStore().onSaved = nullptr;
    delegate_ = nullptr;
}

void ApplicationTranscriber::post(double time, const PostedEvent& event)
{
    // Only subtracts the origin: with origin 100 and time 102.5 the event is written at 2.5.
    transcript_.post(relative(time), event);
}

// Only writes to the ATVV transmit characteristic reach the transcript; writes to any other
// characteristic are dropped.
void ApplicationTranscriber::voiceServiceWrite(const SimBlePeripheral::Write& write)
{
    // UUIDs compare without case: BlueZ writes them in lower case.
    if (text::caseInsensitiveEquals(write.characteristicUUID, atvv::txCharUUID))
        transcript_.atvvWrite(relative(write.time), write.value);
}

void ApplicationTranscriber::transcribeNewRows()
{
    RemoteBarViewModel* vm = delegate_ ? delegate_->vm() : nullptr;
    if (!vm) return;
    const std::vector<SignalLogEntry>& rows = vm->logs.get();
    // Newest first: the rows before the last one written are new.
    size_t fresh = 0;
    while (fresh < rows.size() && rows[fresh].id != lastRowID_) ++fresh;
    // Counts down from fresh-1 to 0. With rows [c, b, a] and lastRowID_ b, fresh is 1 and only c
    // is written; when lastRowID_ is not found, every row is written.
    for (size_t i = fresh; i-- > 0;) transcript_.row(now(), rows[i]);
    // An empty log resets the marker, so the next rows are all treated as new.
    lastRowID_ = rows.empty() ? std::string() : rows.front().id;
}

} // namespace tovaro::sim
