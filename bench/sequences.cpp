// layers: sequences testboard
// Cost of the sequence runners against the simulated board: one I2C run of four
// commands and one Microwire run, each next to the same line steps made bare through the
// bus driver (replayed from a log of the run), and the I2C run with observation on
// drawing on a picture that does nothing.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bus/BusDriver.h"
#include "bus/Picture.h"
#include "bus/SharedState.h"
#include "bus/UiServices.h"
#include "sequences/RunnerControls.h"
#include "sequences/Sequences.h"
#include "testboard/TestBoard.h"

#include "BenchSupport.h"

namespace {

using namespace vantorel;


using Rig = benchsupport::RunRig<benchsupport::NullPicture>;

const std::array<std::string, 4> kIicCommands{"&hA0", "16", "Potmeter", "&h43"};
const std::array<std::string, 4> kMwCommands{"&H85", "Dump1", "Dump1", "Stop"};

// The line operations one run makes, from the board's log.
std::vector<testboard::LineOp> LogOfOneRun(bool microwire) {
    Rig rig(microwire);
    rig.controls.boxes[0] = microwire ? kMwCommands : kIicCommands;
    rig.board.setLogging(true);
    microwire ? rig.engine.RunMwSequence1() : rig.engine.RunIicSequence1();
    return rig.board.log();
}

// The same line operations through the driver's line steps, without the runner.
void Replay(bus::BusDriver& bus, const std::vector<testboard::LineOp>& ops) {
    using K = testboard::LineOp::Kind;
    for (const auto& op : ops) {
        switch (op.kind) {
        case K::SetRts: op.level ? bus.ClockHigh() : bus.ClockLow(); break;
        case K::SetDtr: op.level ? bus.DataHigh() : bus.DataLow(); break;
        case K::ReadCts: benchmark::DoNotOptimize(bus.ReadData()); break;
        case K::ReadDsr: break;
        case K::Output: bus.MSComm1().Output(std::string_view(reinterpret_cast<const char*>(&op.ch), 1)); break;
        }
    }
}

void BM_IicRunObservationOff(benchmark::State& st) {
    Rig rig(false);
    rig.controls.boxes[0] = kIicCommands;
    for (auto _ : st) rig.engine.RunIicSequence1();
    st.counters["line_ops"] = static_cast<double>(LogOfOneRun(false).size());
}
BENCHMARK(BM_IicRunObservationOff);

void BM_IicBareLineSteps(benchmark::State& st) {
    const auto ops = LogOfOneRun(false);
    Rig rig(false);
    for (auto _ : st) Replay(rig.bus, ops);
    st.counters["line_ops"] = static_cast<double>(ops.size());
}
BENCHMARK(BM_IicBareLineSteps);

void BM_IicRunObservationOn(benchmark::State& st) {
    Rig rig(false);
    rig.state.ObservationOn = bus::VbTrue;
    rig.controls.boxes[0] = kIicCommands;
    for (auto _ : st) rig.engine.RunIicSequence1();
}
BENCHMARK(BM_IicRunObservationOn);

void BM_MwRunObservationOff(benchmark::State& st) {
    Rig rig(true);
    rig.controls.boxes[0] = kMwCommands;
    for (auto _ : st) rig.engine.RunMwSequence1();
    st.counters["line_ops"] = static_cast<double>(LogOfOneRun(true).size());
}
BENCHMARK(BM_MwRunObservationOff);

void BM_MwBareLineSteps(benchmark::State& st) {
    const auto ops = LogOfOneRun(true);
    Rig rig(true);
    for (auto _ : st) Replay(rig.bus, ops);
    st.counters["line_ops"] = static_cast<double>(ops.size());
}
BENCHMARK(BM_MwBareLineSteps);

}  // namespace

BENCHMARK_MAIN();
