// layers: sequences testboard platform
// A four-command I2C run through the real-device path of the port control (QSerialPort on
// a pseudo-terminal, the modem lines by ioctl) against the simulated board behind the
// emulated adapter, with a round-trip latency of 0, 100 us and 1 ms added to every
// modem-line call, as a USB adapter adds it. Reported: the adapter calls of one run
// against its line steps, and the run's time against (calls x latency).
//
// The adapter is a preloaded library; run by hand, the benchmark starts itself again with
// it in LD_PRELOAD.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

#include <QCoreApplication>

#include "AdapterControl.h"
#include "BenchSupport.h"
#include "platform/PortControl.h"
#include "support/Pty.h"

namespace {

using namespace vantorel;
using adaptertest::Adapter;

const std::array<std::string, 4> kIicCommands{"&hA0", "16", "Potmeter", "&h43"};

// Port 1 on a pseudo-terminal behind the adapter, powered on in I2C mode, with the engine
// on top.
struct AdapterRig {
    AdapterRig() {
        state.PowerOn = bus::VbTrue;
        controls.boxes[0] = kIicCommands;
        port.setCommPort(1);
        if (bus.OpenPort(port) != 0) std::fprintf(stderr, "bench_adapter: the port did not open\n");
        bus.IicStop();
    }
    testsupport::Pty pty;
    platform::PortControl port{[this](const std::string& name) -> std::optional<std::string> {
        if (name == "VANTOREL_PORT1") return pty.device();
        return std::string("/nonexistent/ttyX");
    }};
    bus::SharedState state;
    benchsupport::BenchControls<benchsupport::NullPicture> controls;
    benchsupport::NullUi ui;
    bus::BusDriver bus{state, port, controls.picture, ui};
    sequences::SequenceEngine engine{state, bus, controls};
};

// The line steps of the same run on the bare board (its line log).
double LineStepsOfOneRun() {
    benchsupport::RunRig<benchsupport::NullPicture> rig(false);
    rig.controls.boxes[0] = kIicCommands;
    rig.board.setLogging(true);
    rig.engine.RunIicSequence1();
    return static_cast<double>(rig.board.log().size());
}

void BM_AdapterIicRun(benchmark::State& st) {
    const long latencyUs = st.range(0);
    AdapterRig rig;
    if (!rig.port.PortOpen()) {
        st.SkipWithError("the port did not open");
        return;
    }
    Adapter().setLatencyUs(0);
    Adapter().clearCounts();
    rig.engine.RunIicSequence1();
    const auto calls = static_cast<double>(Adapter().lineCalls());

    Adapter().setLatencyUs(latencyUs);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : st) rig.engine.RunIicSequence1();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - begin;
    Adapter().setLatencyUs(0);

    const double steps = LineStepsOfOneRun();
    st.counters["calls"] = calls;
    st.counters["line_steps"] = steps;
    st.counters["calls_per_step"] = calls / steps;
    if (latencyUs > 0) {
        const double perRun = spent.count() / static_cast<double>(st.iterations());
        st.counters["vs_calls_x_latency"] = perRun / (calls * static_cast<double>(latencyUs));
    }
}
BENCHMARK(BM_AdapterIicRun)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AdapterIicRun)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_AdapterIicRun)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (!Adapter().loaded()) {
        // Once only: a second start without the adapter means the library is not there.
        if (std::getenv("VANTOREL_BENCH_ADAPTER_STARTED")) {
            std::fprintf(stderr, "bench_adapter: the emulated adapter did not load (%s)\n", VANTOREL_ADAPTER_PRELOAD);
            return 1;
        }
        setenv("VANTOREL_BENCH_ADAPTER_STARTED", "1", 1);
        setenv("LD_PRELOAD", VANTOREL_ADAPTER_PRELOAD, 1);
        execv("/proc/self/exe", argv);
        std::perror("bench_adapter: exec");
        return 1;
    }
    QCoreApplication app(argc, argv);   // QSerialPort's notifiers need it
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
