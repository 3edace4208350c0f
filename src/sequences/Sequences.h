#pragma once
// The sequence runners: one sequence's four command boxes run once as one I2C
// transaction or one Microwire run.
//
// A run marks the bus busy while it drives it. A run asked for while the bus is busy
// (from a message box or a pending-events pass inside another run, Device Detect, the
// Line Test or the port test) does nothing at all.
#include <array>
#include <cstdint>
#include <string>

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

    // A mark on the observation strip (1 solid, 2 dotted), only while observation is on.
    void Mark(std::uint8_t mode);
    // The start of every run: the sequence's "Run" text, the four acknowledge panels set to
    // ackText, then Kep1 cleared, the plot positions back to 0 and the traces labelled.
    void BeginRun(int sequence, const std::string& ackText);
    void ShowIndicator(std::int32_t value);
    void AppendDump(ResultBox hexBox, ResultBox decBox, std::int32_t value);

    const std::string& RunText(int sequence) const;
    const std::string& StopText(int sequence) const;

    bus::SharedState& state_;
    bus::BusDriver& bus_;
    RunnerControls& controls_;
    // The fixed texts, made once: a run on the non-stop timer allocates nothing for them.
    const std::array<std::string, 2> runText_;
    const std::array<std::string, 2> stopText_;
    const std::string noText_;
    const std::string notApplicable_;
    const std::string acknowledged_;
};

}  // namespace vantorel::sequences
