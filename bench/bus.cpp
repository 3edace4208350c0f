// layers: bus testboard
// The bus driver's cost with observation off: one line step through the driver against
// the bare call on the simulated board, and a full 256-address scan.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

#include "bus/BusDriver.h"
#include "bus/Picture.h"
#include "bus/SerialPort.h"
#include "bus/UiServices.h"
#include "testboard/TestBoard.h"

#include "BenchSupport.h"

namespace {

using namespace vantorel;

using benchsupport::NullPicture;
using benchsupport::NullUi;

struct Rig {
    Rig() {
        state.ObservationOn = bus::VbFalse;
        board.monitor().setEnabled(false);   // the decoded log would grow without bound
        bus.OpenPort(board);
        bus.IicStop();
    }
    bus::SharedState state;
    testboard::TestBoard board;
    NullPicture pic;
    NullUi ui;
    bus::BusDriver bus{state, board, pic, ui};
};

// One clock step each way per iteration, so the board sees real edges.
void BM_ClockStep_BareBoard(benchmark::State& st) {
    Rig rig;
    bus::SerialPort& port = rig.board;
    benchmark::DoNotOptimize(&port);
    for (auto _ : st) {
        port.setRTSEnable(false);
        port.setRTSEnable(true);
    }
    st.SetItemsProcessed(st.iterations() * 2);
}
BENCHMARK(BM_ClockStep_BareBoard);

void BM_ClockStep_Driver(benchmark::State& st) {
    Rig rig;
    for (auto _ : st) {
        rig.bus.ClockLow();
        rig.bus.ClockHigh();
    }
    st.SetItemsProcessed(st.iterations() * 2);
}
BENCHMARK(BM_ClockStep_Driver);

void BM_ReadData_BareBoard(benchmark::State& st) {
    Rig rig;
    bus::SerialPort& port = rig.board;
    benchmark::DoNotOptimize(&port);
    for (auto _ : st) benchmark::DoNotOptimize(port.CTSHolding());
}
BENCHMARK(BM_ReadData_BareBoard);

void BM_ReadData_Driver(benchmark::State& st) {
    Rig rig;
    for (auto _ : st) benchmark::DoNotOptimize(rig.bus.ReadData());
}
BENCHMARK(BM_ReadData_Driver);

// Device Detect's bus traffic: every byte value after a start condition, each followed by
// a stop condition.
void BM_AddressScan256(benchmark::State& st) {
    Rig rig;
    for (auto _ : st) {
        int acked = 0;
        for (int a = 0; a <= 255; ++a) {
            rig.bus.IicStart();
            std::int32_t copy = a;
            if (rig.bus.IicWriteByte(copy) == 0) ++acked;
            rig.bus.IicStop();
        }
        benchmark::DoNotOptimize(acked);
    }
}
BENCHMARK(BM_AddressScan256)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
