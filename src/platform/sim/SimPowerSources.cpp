/*
 * Keeps the simulated power sources and answers tool queries. Each query bumps the started and
 * running counts in a shared record. A detached main-queue task later reads the output current at
 * that moment and decrements running.
 */
#include "platform/sim/SimPowerSources.h"

namespace tovaro {

SimPowerSources::SimPowerSources(MainQueue& main)
    : main_(main)
{
}

PropertyDictionary SimPowerSources::accessory(const std::string& name, int64_t current, std::optional<int64_t> max)
{
    PropertyDictionary source{{kPowerSourceNameKey, name}, {kPowerSourceCurrentCapacityKey, current}};
    if (max) source[kPowerSourceMaxCapacityKey] = *max;
    return source;
}

void SimPowerSources::setToolOutput(std::optional<std::string> output)
{
    shared_->output = std::move(output);
}

std::vector<std::optional<PropertyDictionary>> SimPowerSources::snapshot()
{
    ++snapshots_;
    // Returns a copy, so later setSources calls don't change a snapshot already taken.
    return sources_;
}

void SimPowerSources::queryAccessoryPower(Completion completion)
{
    ++shared_->started;
    ++shared_->running;
    // The shared state outlives this object, so an answer still arrives after it is gone.
    main_
        .after(toolDelay_,
            [shared = shared_, completion = std::move(completion)] {
                --shared->running;
                if (completion) completion(shared->output);
            })
        .detach();
}

} // namespace tovaro
