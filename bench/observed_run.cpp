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

#include "BenchSupport.h"

namespace {

using namespace vantorel;


// The engine's rig with observation on.
struct Rig : benchsupport::RunRig<platform::QtPicture> {
    explicit Rig(bool microwire) : RunRig(microwire) { state.ObservationOn = bus::VbTrue; }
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
