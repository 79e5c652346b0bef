#pragma once

#include "app/sim/Scenario.h"
#include "core/Lifetime.h"
#include "core/Timer.h"

#include <cstddef>
#include <functional>

namespace tovaro {
class MainQueue;
}

namespace tovaro::sim {
class ScenarioPlayer;
}

namespace tovaro::run {

// Plays a scenario in real time on a main queue, so that the running application meets a
// simulated remote: each event of the device side (the remote, Bluetooth, other processes
// recording) is applied through the player when the queue's clock reaches origin + t, in the
// scenario's order. The user's side (ui and config events) is left to the person in front of
// the application and only counted; a scenario cannot press the person's buttons or rewrite
// their configuration. The end event raises onEnd; a scenario without one leaves the
// application running after its last event.
//
// Main queue only.
class RealTimeScenarioPlayer {
public:
    // The queue and the player must outlive this object.
    RealTimeScenarioPlayer(MainQueue& queue, sim::ScenarioPlayer& player, sim::Scenario scenario);
    ~RealTimeScenarioPlayer();
    RealTimeScenarioPlayer(const RealTimeScenarioPlayer&) = delete;
    RealTimeScenarioPlayer& operator=(const RealTimeScenarioPlayer&) = delete;

    // Starts playing; `origin` is the queue time of the scenario's t = 0. Once only.
    void start(double origin);
    // Nothing more is played.
    void stop();

    std::function<void()> onEnd;

    // The ui and config events of the whole scenario, which are not played.
    std::size_t userEventCount() const { return userEvents_; }
    bool hasEnded() const { return ended_; }

private:
    void playDue();
    void scheduleNext();

    MainQueue& queue_;
    sim::ScenarioPlayer& player_;
    const sim::Scenario scenario_;
    std::size_t next_ = 0;
    std::size_t userEvents_ = 0;
    double origin_ = 0;
    bool started_ = false;
    bool stopped_ = false;
    bool ended_ = false;
    Timer timer_;
    Lifetime life_;
};

} // namespace tovaro::run
