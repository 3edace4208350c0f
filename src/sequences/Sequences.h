#pragma once
// The sequence runners: one sequence's four command boxes run once as one I2C
// transaction or one Microwire run.
#include "bus/BusDriver.h"
#include "bus/SharedState.h"
#include "sequences/RunnerControls.h"

namespace vantorel::sequences {

class SequenceEngine {
public:
    SequenceEngine(bus::SharedState& state, bus::BusDriver& bus, RunnerControls& controls);

    void RunIicSequence1();
    void RunIicSequence2();
    void RunMwSequence1();
    void RunMwSequence2();

private:
    void RunIic(int sequence);
    void RunMw(int sequence);

    bus::SharedState& state_;
    bus::BusDriver& bus_;
    RunnerControls& controls_;
};

}  // namespace vantorel::sequences
