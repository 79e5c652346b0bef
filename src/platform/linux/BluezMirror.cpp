/*
 * Keeps a BluezObjectTree in step with BlueZ over its own BluezBus. The constructor loads the
 * object list unless connecting failed, handle applies each signal, and loadSerial_ lets only the
 * newest load's answer land. Each path ends by raising onChanged, with the signal or with null
 * after a load.
 */
#include "platform/linux/BluezMirror.h"

namespace tovaro {

BluezMirror::BluezMirror(MainQueue& main, const std::string& busAddress)
{
    bus_
        = std::make_unique<BluezBus>(main, busAddress, life_.guard([this](const BluezEvent& event) { handle(event); }));
    if (const auto& error = bus_->connectError()) {
        // A failed connection never delivers anything, so reach is final here and no load is
        // started.
        reach_ = error->isAccessDenied() ? BluezReach::denied : BluezReach::absent;
        return;
    }
    load();
}

BluezMirror::~BluezMirror()
{
    // Ending life_ before the bus is closed keeps the guarded handlers from reaching this mirror
    // while the bus shuts down.
    life_.end();
    bus_.reset();
}

void BluezMirror::load()
{
    // Each load takes a new serial. For example, a reply for serial 1 that arrives after a restart
    // has raised the count to 3 is dropped.
    const uint64_t serial = ++loadSerial_;
    bus_->getManagedObjects(life_.guard([this, serial](BluezResult error, const BluezObjectMap& objects) {
        if (serial != loadSerial_) return; // a newer load is on its way
        if (error) {
            tree_.clear();
            reach_ = error->isAccessDenied() ? BluezReach::denied : BluezReach::absent;
        } else {
            tree_.reset(objects);
            reach_ = BluezReach::loaded;
        }
        if (onChanged) onChanged(nullptr);
    }));
}

void BluezMirror::handle(const BluezEvent& event)
{
    if (auto added = std::get_if<bluezEvent::InterfacesAdded>(&event)) {
        tree_.addInterfaces(added->path, added->interfaces);
    } else if (auto removed = std::get_if<bluezEvent::InterfacesRemoved>(&event)) {
        tree_.removeInterfaces(removed->path, removed->interfaces);
    } else if (auto changed = std::get_if<bluezEvent::PropertiesChanged>(&event)) {
        tree_.changeProperties(changed->path, changed->interface, changed->changed, changed->invalidated);
    } else if (auto owner = std::get_if<bluezEvent::ServiceOwnerChanged>(&event)) {
        // The daemon left or restarted: what it said before no longer holds.
        tree_.clear();
        reach_ = BluezReach::absent;
        // Bumping the serial drops any load still in flight, whose answer would describe the
        // departed daemon.
        ++loadSerial_;
        if (owner->present) load();
    } else if (std::holds_alternative<bluezEvent::BusLost>(event)) {
        tree_.clear();
        reach_ = BluezReach::absent;
        ++loadSerial_;
    }
    if (onChanged) onChanged(&event);
}

} // namespace tovaro
