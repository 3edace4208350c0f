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

namespace {

using namespace vantorel;

class NullPicture : public bus::Picture {
public:
    double ScaleWidth() const override { return 667; }
    double ScaleHeight() const override { return 47; }
    void Cls() override {}
    void Line(double, double, double, double, bus::Colour) override {}
    void setDrawStyle(bus::DrawStyle) override {}
    bus::DrawStyle drawStyle() const override { return bus::DrawStyle::Solid; }
    double CurrentX() const override { return 0; }
    double CurrentY() const override { return 0; }
    void setCurrentX(double) override {}
    void setCurrentY(double) override {}
    void Print(std::string_view) override {}
};

class NullUi : public bus::UiServices {
public:
    int MsgBox(std::string_view, int) override { return bus::kMbResultOk; }
    void DoEvents() override {}
};

// Controls that hold the command texts and forget what is appended, so that a long
// benchmark does not grow the result boxes.
class BenchControls : public sequences::RunnerControls {
public:
    std::array<std::array<std::string, 4>, 2> boxes{};
    NullPicture picture;
    std::size_t appended = 0;
    float bar = 0;

    std::string CommandText(int sequence, int slot) override { return Box(sequence, slot); }
    void setCommandText(int sequence, int slot, const std::string& text) override { Box(sequence, slot) = text; }
    void AppendText(sequences::ResultBox, std::string_view entry) override { appended += entry.size(); }
    void setAnalogBeValue(float value) override { bar = value; }
    float AnalogBeValue() override { return bar; }
    void setAnalogBeSzCaption(const std::string&) override {}
    int AnalogKiValue() override { return 200; }
    void setStatusPanelText(int, const std::string&) override {}
    bus::Picture& Kep1() override { return picture; }
    void SelectNoff() override {}
    int MsgBox(std::string_view, int) override { return bus::kMbResultOk; }

private:
    std::string& Box(int sequence, int slot) {
        return boxes[static_cast<std::size_t>(sequence - 1)][static_cast<std::size_t>(slot - 1)];
    }
};

struct Rig {
    explicit Rig(bool microwire) {
        bus.Plot.DataTraceY = 9.4f;
        bus.Plot.ClockTraceY = 31.02f;
        state.PowerOn = bus::VbTrue;
        state.ResetTime = 9;
        state.StartBit = bus::VbTrue;
        if (microwire)
            bus.MwOpenPort(board);
        else
            bus.OpenPort(board);
        board.monitor().setEnabled(false);
    }
    bus::SharedState state;
    testboard::TestBoard board;
    BenchControls controls;
    NullUi ui;
    bus::BusDriver bus{state, board, controls.picture, ui};
    sequences::SequenceEngine engine{state, bus, controls};
};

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
