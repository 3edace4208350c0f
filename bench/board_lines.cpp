// layers: bus testboard
// Cost of the simulated board on its own: one line change, one read, and a whole
// 256-address scan (start, address byte, acknowledge, stop) bit-banged on the bare board.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "testboard/TestBoard.h"

namespace {

using vantorel::testboard::TestBoard;

void BM_BoardClockToggle(benchmark::State& state) {
    TestBoard board;
    board.setPortOpen(true);
    board.monitor().setEnabled(false);
    bool level = false;
    for (auto _ : state) {
        board.setRTSEnable(level);
        level = !level;
    }
}
BENCHMARK(BM_BoardClockToggle);

void BM_BoardReadCts(benchmark::State& state) {
    TestBoard board;
    board.setPortOpen(true);
    for (auto _ : state) benchmark::DoNotOptimize(board.CTSHolding());
}
BENCHMARK(BM_BoardReadCts);

void scan(TestBoard& b, int& found) {
    for (int a = 0; a < 256; ++a) {
        b.setDTREnable(true);   // start
        b.setRTSEnable(true);
        b.setDTREnable(false);
        for (int i = 7; i >= 0; --i) {
            b.setRTSEnable(false);
            b.setDTREnable(((a >> i) & 1) != 0);
            b.setRTSEnable(true);
            b.setRTSEnable(false);
        }
        b.setDTREnable(true);   // acknowledge bit
        b.setRTSEnable(false);
        b.setRTSEnable(true);
        if (!b.CTSHolding()) ++found;
        b.setRTSEnable(false);
        b.setDTREnable(false);  // stop
        b.setRTSEnable(true);
        b.setDTREnable(true);
    }
}

// Arg 0: monitor off; 1: monitor on (cleared each pass).
void BM_BoardScan256(benchmark::State& state) {
    TestBoard board;
    board.setPortOpen(true);
    board.monitor().setEnabled(state.range(0) != 0);
    int found = 0;
    for (auto _ : state) {
        scan(board, found);
        board.monitor().clear();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_BoardScan256)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
