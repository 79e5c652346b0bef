#pragma once

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/linux/BluezBus.h"
#include "platform/linux/BluezObjects.h"

#include <functional>
#include <memory>
#include <string>

namespace tovaro {

// How far a client got in reaching BlueZ.
enum class BluezReach {
    loading, // connected, the object list not answered yet
    loaded, // the object list is known and kept current
    absent, // no bus, or no BlueZ on it
    denied, // the bus refused access to BlueZ
};

// BlueZ's objects as one client sees them: a bus connection of its own, the object list loaded
// at start and again whenever BlueZ (re)appears on the bus, and kept current with its signals.
// Main queue only.
class BluezMirror {
public:
    BluezMirror(MainQueue& main, const std::string& busAddress);
    ~BluezMirror();
    BluezMirror(const BluezMirror&) = delete;
    BluezMirror& operator=(const BluezMirror&) = delete;

    // Raised after the mirror took in a signal (`event`), or when a load ended (`event` null).
    // Not raised from the constructor: a bus that could not be reached shows in reach() at once.
    std::function<void(const BluezEvent* event)> onChanged;

    BluezReach reach() const { return reach_; }
    const BluezObjectTree& tree() const { return tree_; }
    BluezBus& bus() { return *bus_; }

private:
    void load();
    void handle(const BluezEvent& event);

    BluezObjectTree tree_;
    BluezReach reach_ = BluezReach::loading;
    uint64_t loadSerial_ = 0;
    Lifetime life_;
    std::unique_ptr<BluezBus> bus_;
};

} // namespace tovaro
