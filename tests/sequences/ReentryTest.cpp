// A run asked for while another run drives the bus (from MwReset's pending-events pass
// or from inside an error's message box) is dropped; the outer run finishes intact.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sequences/RunRig.h"

namespace vantorel::sequences {
namespace {

using testsupport::BusKind;
using Boxes = std::array<std::string, 4>;

void AllRunners(SequenceEngine& engine) {
    engine.RunIicSequence1();
    engine.RunIicSequence2();
    engine.RunMwSequence1();
    engine.RunMwSequence2();
}

// What a run leaves behind, for comparing a disturbed run with an undisturbed one.
struct Outcome {
    std::string wires;
    std::vector<std::string> calls;
    std::array<std::array<std::string, 4>, 2> boxes;
    std::array<std::string, 4> results;
    std::vector<testboard::LineOp> log;
    bool operator==(const Outcome&) const = default;
};

Outcome RunOnce(BusKind kind, const Boxes& seq1, const Boxes& seq2,
                const std::function<void(testsupport::RunRig&)>& disturb) {
    testsupport::RunRig rig(kind);
    rig.state.StartBit = bus::VbTrue;
    rig.board.microwire()[5] = 0x1234;
    rig.board.setLogging(true);
    rig.controls.setBoxes(2, seq2);
    if (disturb) disturb(rig);
    rig.Run(1, seq1);
    EXPECT_FALSE(rig.bus.Busy());
    return {rig.Wires(), rig.controls.calls, rig.controls.boxes, rig.controls.results, rig.board.log()};
}

TEST(Reentry, RunsFromMwResetsPendingEventsAreDropped) {
    const Boxes seq1{"&H85", "Dump1", "Dump1", "Stop"};
    const Boxes seq2{"X111", "Dump2", "200", "-5"};
    const Outcome plain = RunOnce(BusKind::Mw, seq1, seq2, nullptr);
    int nestedCalls = 0;
    const Outcome disturbed = RunOnce(BusKind::Mw, seq1, seq2, [&](testsupport::RunRig& rig) {
        rig.ui.onDoEvents = [&rig, &nestedCalls] {
            if (nestedCalls++ == 0) AllRunners(rig.engine);   // once, so a fault cannot recurse
        };
    });
    EXPECT_EQ(nestedCalls, 1);
    EXPECT_EQ(disturbed, plain);
    EXPECT_EQ(plain.results[0], "09 1A ");
}

TEST(Reentry, RunsFromAnErrorsMessageBoxAreDropped) {
    for (BusKind kind : {BusKind::Iic, BusKind::Mw}) {
        const Boxes seq1{"&hA0", "256", "Dump1", "Stop"};
        const Boxes seq2{"&hA0", "7", "-1", "Dump2"};
        const Outcome plain = RunOnce(kind, seq1, seq2, nullptr);
        int boxes = 0;
        const Outcome disturbed = RunOnce(kind, seq1, seq2, [&boxes](testsupport::RunRig& rig) {
            rig.controls.whileMsgBoxOpen = [&rig, &boxes] {
                if (boxes++ == 0) AllRunners(rig.engine);   // once, so a fault cannot recurse
            };
        });
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(disturbed, plain);
        // One message only: the nested runs would have shown their own.
        EXPECT_EQ(std::count_if(plain.calls.begin(), plain.calls.end(),
                                [](const std::string& c) { return c.rfind("msgbox", 0) == 0; }),
                  1);
    }
}

TEST(Reentry, ARunWorksAgainAfterTheOuterOneEnds) {
    testsupport::RunRig rig(BusKind::Mw);
    bool nested = false;
    rig.ui.onDoEvents = [&] {
        if (!std::exchange(nested, true)) rig.engine.RunMwSequence2();
    };
    rig.Run(1, {"X1", "Stop", "Stop", "Stop"});
    EXPECT_EQ(rig.controls.panels[3], "");
    rig.ui.onDoEvents = nullptr;
    rig.controls.setBoxes(2, {"X0", "Stop", "Stop", "Stop"});
    rig.Run(2);
    EXPECT_EQ(rig.controls.panels[3], "Sequence 2: Stop");
}

TEST(Reentry, ARunWhileAnotherToolHoldsTheBusDoesNothing) {
    for (BusKind kind : {BusKind::Iic, BusKind::Mw}) {
        testsupport::RunRig rig(kind);
        rig.board.setLogging(true);
        const bus::BusDriver::BusyScope detect(rig.bus);
        AllRunners(rig.engine);
        EXPECT_TRUE(rig.controls.calls.empty());
        EXPECT_TRUE(rig.board.log().empty());
        EXPECT_TRUE(rig.controls.picture.ops.empty());
    }
}

TEST(Reentry, TheBusIsReleasedWhenAControlThrows) {
    // A control that fails mid-run (a window going away) must not leave the bus marked busy.
    struct Boom {};
    testsupport::RunRig rig(BusKind::Iic);
    rig.controls.whileMsgBoxOpen = [] { throw Boom{}; };
    EXPECT_THROW(rig.Run(1, {"300", "Stop", "Stop", "Stop"}), Boom);
    EXPECT_FALSE(rig.bus.Busy());
}

}  // namespace
}  // namespace vantorel::sequences
