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
// configuration file ("mappings.json") and goes with the test.
class TestMachine : public TestMachineGround, public sim::SimulatedMachine {
public:
    TestMachine()
        : SimulatedMachine(queue, {.home = dir.path(), .configFile = dir / "mappings.json"})
    {
    }
};

} // namespace tovaro::test
