#include "app/run/RealTimeScenarioPlayer.h"

#include "app/sim/ScenarioPlayer.h"
#include "core/MainQueue.h"

namespace tovaro::run {

namespace {

constexpr double timeTolerance = 1e-6;

} // namespace

RealTimeScenarioPlayer::RealTimeScenarioPlayer(MainQueue& queue, sim::ScenarioPlayer& player, sim::Scenario scenario)
    : queue_(queue)
    , player_(player)
    , scenario_(std::move(scenario))
{
    for (const sim::ScenarioEvent& event : scenario_.events)
        if (std::holds_alternative<sim::UiCall>(event.action)
            || std::holds_alternative<sim::ConfigChange>(event.action))
            ++userEvents_;
}

RealTimeScenarioPlayer::~RealTimeScenarioPlayer()
{
    timer_.cancel();
}

void RealTimeScenarioPlayer::start(double origin)
{
    if (started_) return;
    started_ = true;
    origin_ = origin;
    playDue();
}

void RealTimeScenarioPlayer::stop()
{
    stopped_ = true;
    timer_.cancel();
}

void RealTimeScenarioPlayer::playDue()
{
    // Everything whose time has come, in order: a late wake-up plays the events it missed at once
    // rather than dropping them. A timer may wake a hair before its time (its delay went through
    // a subtraction); what is due within that hair is due now, or the wake-ups would never end.
    const double horizon = queue_.now() + timeTolerance;
    while (!stopped_ && next_ < scenario_.events.size() && origin_ + scenario_.events[next_].t <= horizon) {
        const sim::ScenarioEvent& event = scenario_.events[next_++];
        if (std::holds_alternative<sim::End>(event.action)) {
            stopped_ = true;
            ended_ = true;
            if (onEnd) onEnd();
            return;
        }
        if (sim::ScenarioPlayer::isDeviceSide(event.action)) player_.apply(event);
    }
    scheduleNext();
}

void RealTimeScenarioPlayer::scheduleNext()
{
    if (stopped_ || next_ >= scenario_.events.size()) return;
    const double wait = origin_ + scenario_.events[next_].t - queue_.now();
    timer_ = queue_.after(wait, life_.guard([this] { playDue(); }));
}

} // namespace tovaro::run
