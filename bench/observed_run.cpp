// layers: sequences testboard platform
// A whole observed run through the sequence engine, drawn on the Qt strip: the I2C run of
// four commands and a Microwire run, on the simulated board, with the labels, every line
// record and the marks going into the 667 x 47 picture.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include <QGuiApplication>
#include <QtGlobal>

#include "bus/BusDriver.h"
#include "bus/SharedState.h"
#include "bus/UiServices.h"
#include "platform/QtPicture.h"
#include "sequences/RunnerControls.h"
#include "sequences/Sequences.h"
#include "testboard/TestBoard.h"

namespace {

using namespace vantorel;

class NullUi : public bus::UiServices {
public:
    int MsgBox(std::string_view, int) override { return bus::kMbResultOk; }
    void DoEvents() override {}
};

// Controls that keep the command texts, forget what is appended and draw on a real strip.
class StripControls : public sequences::RunnerControls {
public:
    std::array<std::array<std::string, 4>, 2> boxes{};
    platform::QtPicture picture;
    float bar = 0;

    std::string CommandText(int sequence, int slot) override { return Box(sequence, slot); }
    void setCommandText(int sequence, int slot, const std::string& text) override { Box(sequence, slot) = text; }
    void AppendText(sequences::ResultBox, std::string_view) override {}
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
        bus.Plot.DataTraceY = static_cast<float>(controls.picture.ScaleHeight() * 0.2);
        bus.Plot.ClockTraceY = static_cast<float>(controls.picture.ScaleHeight() * 0.66);
        state.PowerOn = bus::VbTrue;
        state.ObservationOn = bus::VbTrue;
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
    StripControls controls;
    NullUi ui;
    bus::BusDriver bus{state, board, controls.picture, ui};
    sequences::SequenceEngine engine{state, bus, controls};
};

void BM_ObservedIicRunOnQtStrip(benchmark::State& st) {
    Rig rig(false);
    rig.controls.boxes[0] = {"&hA0", "16", "Potmeter", "&h43"};
    for (auto _ : st) rig.engine.RunIicSequence1();
}
BENCHMARK(BM_ObservedIicRunOnQtStrip)->Unit(benchmark::kMicrosecond);

void BM_ObservedMwRunOnQtStrip(benchmark::State& st) {
    Rig rig(true);
    rig.controls.boxes[0] = {"&H85", "Dump1", "Dump1", "Stop"};
    for (auto _ : st) rig.engine.RunMwSequence1();
}
BENCHMARK(BM_ObservedMwRunOnQtStrip)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);   // fonts for the trace labels
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
