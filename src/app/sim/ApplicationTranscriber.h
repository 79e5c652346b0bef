#pragma once

#include "app/sim/Transcript.h"
#include "platform/EventPoster.h"
#include "platform/sim/SimBlePeripheral.h"
#include "ui/Published.h"

#include <string>

namespace tovaro {
class AppDelegate;
class MainQueue;
} // namespace tovaro

namespace tovaro::sim {

class TranscribingAudioSystem;

// Writes what an application does into a transcript as it happens: the rows of its signal log
// and its status line, each configuration it saves, the default input and the bridge's playback
// as the audio system reports them, what it writes to the remote's voice service and the events it posts.
// Times are the queue's, counted from `origin` (the start of the run).
//
// Main queue only, except post(), which takes events from any thread.
class ApplicationTranscriber {
public:
    ApplicationTranscriber(Transcript& transcript, const MainQueue& queue, double origin = 0);
    ~ApplicationTranscriber();
    ApplicationTranscriber(const ApplicationTranscriber&) = delete;
    ApplicationTranscriber& operator=(const ApplicationTranscriber&) = delete;

    // Before the launch: saved configurations, and the audio system's changes when it is given.
    void attach(AppDelegate& delegate, TranscribingAudioSystem* audio);
    // The audio system's changes alone: the default input and the bridge's playback.
    void transcribeAudio(TranscribingAudioSystem* audio);
    // After the launch: the rows and status line from now on; those of the launch are written
    // first, in order.
    void observeLaunched();
    // Lets go of the delegate and the audio system; call while both still exist.
    void detach();

    // `time` is a reading of the queue's clock.
    void post(double time, const PostedEvent& event);
    void voiceServiceWrite(const SimBlePeripheral::Write& write);

    // The queue's time now, counted from the origin.
    double now() const;
    // Counts from `origin` from now on (a run whose services took a while to start begins when
    // the application launches). Before anything is written.
    void setOrigin(double origin) { origin_ = origin; }

private:
    void transcribeNewRows();
    double relative(double time) const { return time - origin_; }

    Transcript& transcript_;
    const MainQueue& queue_;
    double origin_;
    AppDelegate* delegate_ = nullptr;
    TranscribingAudioSystem* audio_ = nullptr;
    SubscriptionSet subscriptions_;
    std::string lastRowID_;
};

} // namespace tovaro::sim
