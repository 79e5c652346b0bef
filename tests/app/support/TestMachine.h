#pragma once

#include "app/sim/SimulatedMachine.h"
#include "core/ManualMainQueue.h"
#include "support/TempDir.h"

namespace tovaro::test {

// What a test's machine stands on: its home folder and its main queue in virtual time. A base
// class of TestMachine, so that both exist before the machine is built on them.
struct TestMachineGround {
    TempDir dir;
    ManualMainQueue queue;
};

// The simulated machine of a test, in virtual time, at home in a temporary folder that holds the
// configuration file ("mappings.json") and goes with the test. A Mac: the delegate's tests were
// written on one (its loopback and favourite microphones, the logging profile's files, the
// bundle); a test of the Linux desktop's ways says so.
class TestMachine : public TestMachineGround, public sim::SimulatedMachine {
public:
    explicit TestMachine(DesktopFlavour desktop = DesktopFlavour::macOS)
        : SimulatedMachine(queue, {.home = dir.path(), .configFile = dir / "mappings.json", .desktop = desktop})
    {
    }
};

} // namespace tovaro::test
