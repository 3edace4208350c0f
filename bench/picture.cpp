// layers: bus testboard sequences platform
// Observation on the Qt picture: whole observed I2C transactions drawn through the bus
// driver onto the 667 x 47 strip, on the simulated board behind the port control.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include <QGuiApplication>
#include <QtGlobal>

#include "bus/BusDriver.h"
#include "bus/SharedState.h"
#include "bus/UiServices.h"
#include "platform/PortControl.h"
#include "platform/QtPicture.h"
#include "sequences/Sequences.h"

#include "BenchSupport.h"

namespace {

using namespace vantorel;

class NoUi : public bus::UiServices {
public:
    int MsgBox(std::string_view, int) override { return bus::kMbResultOk; }
    void DoEvents() override {}
};

// The program's set-up: port 1 on the test board, powered on, observation on, the trace
// heights of a 47-pixel strip.
struct Rig {
    bus::SharedState state;
    platform::PortControl port{[](const std::string&) -> std::optional<std::string> { return "testboard"; }};
    platform::QtPicture picture;
    NoUi ui;
    bus::BusDriver driver{state, port, picture, ui};

    Rig() {
        port.setCommPort(1);
        driver.OpenPort(port);
        driver.IicStop();
        state.ObservationOn = bus::VbTrue;
        driver.Plot.DataTraceY = static_cast<float>(picture.ScaleHeight() * 0.2);
        driver.Plot.ClockTraceY = static_cast<float>(picture.ScaleHeight() * 0.66);
    }

    // What a run does before its first command: a clear strip and the positions at 0.
    void startRun() {
        picture.Cls();
        driver.Plot.ObsX = driver.Plot.ObsDataX = driver.Plot.ObsClockX = 0;
    }
    std::int16_t write(std::int32_t value) { return driver.IicWriteByte(value); }

    // Start, three bytes written, three bits read and the stop: 3 + 3 x 37 + 3 x 5 + 5 = 134
    // records with observation on.
    void transaction134() {
        driver.IicStart();
        write(0xA0);
        write(0x10);
        write(0x5A);
        for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(driver.IicReadBit());
        driver.IicStop();
    }
};

// The strip's capacity: 133 records drawn and the last one printing "More Time!".
void BM_Observed134Records(benchmark::State& s) {
    Rig rig;
    for (auto _ : s) {
        rig.startRun();
        rig.transaction134();
    }
    if (rig.driver.Plot.ObsX != 667) s.SkipWithError("the strip is not exactly full");
    s.counters["records"] = 134;
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()) * 134);
}
BENCHMARK(BM_Observed134Records)->Unit(benchmark::kMicrosecond);

// A run as the sequence runner makes it: the strip cleared, "D" and "C" printed, start,
// three bytes each followed by its solid and dotted marks, stop (119 records).
void BM_ObservedWriteRun(benchmark::State& s) {
    Rig rig;
    const std::string none;
    const std::uint8_t zero = 0, solid = 1, dotted = 2;
    for (auto _ : s) {
        rig.startRun();
        rig.picture.setCurrentX(0);
        rig.picture.setCurrentY(rig.driver.Plot.DataTraceY);
        rig.picture.Print("D");
        rig.picture.setCurrentX(0);
        rig.picture.setCurrentY(rig.driver.Plot.ClockTraceY);
        rig.picture.Print("C");
        rig.driver.IicStart();
        for (const std::int32_t b : {0xA0, 0x10, 0x5A}) {
            rig.write(b);
            rig.driver.PlotObservation(none, zero, solid);
            rig.driver.PlotObservation(none, zero, dotted);
        }
        rig.driver.IicStop();
    }
    s.counters["records"] = 119;
}
BENCHMARK(BM_ObservedWriteRun)->Unit(benchmark::kMicrosecond);

// The same 134 records with observation off, for the cost of the bus alone.
void BM_Unobserved134Records(benchmark::State& s) {
    Rig rig;
    rig.state.ObservationOn = bus::VbFalse;
    for (auto _ : s) rig.transaction134();
}
BENCHMARK(BM_Unobserved134Records)->Unit(benchmark::kMicrosecond);

// Controls that keep the command texts and draw on the rig's strip.
class StripControls : public benchsupport::BenchControls<benchsupport::NullPicture> {
public:
    explicit StripControls(bus::Picture& strip) : strip_(strip) {}
    bus::Picture& Kep1() override { return strip_; }

private:
    bus::Picture& strip_;
};

// RunIicSequence1 of '&hA0', '16', "Potmeter", '&h43' with observation on: the labels, 156
// records (the strip is full after 133, so the last 23 each print "More Time!") and the marks.
void BM_ObservedFourCommandRun(benchmark::State& s) {
    Rig rig;
    rig.state.PowerOn = bus::VbTrue;
    StripControls controls(rig.picture);
    controls.boxes[0] = {"&hA0", "16", "Potmeter", "&h43"};
    sequences::SequenceEngine engine{rig.state, rig.driver, controls};
    for (auto _ : s) engine.RunIicSequence1();
    if (rig.driver.Plot.ObsX != 667) s.SkipWithError("the strip is not full");
}
BENCHMARK(BM_ObservedFourCommandRun)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);   // fonts for the printed texts
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
