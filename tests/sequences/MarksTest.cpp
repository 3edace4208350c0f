// The marks, labels and plot positions a run puts on the observation strip.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "sequences/RunRig.h"

namespace vantorel::sequences {
namespace {

using testsupport::BusKind;
using testsupport::DrawOp;
using Boxes = std::array<std::string, 4>;

// The run's marks in order: "s" solid, "d" dotted, each with its x: "d20 s195 d200".
std::string Marks(const testsupport::RecordingPicture& pic) {
    std::string out;
    for (const DrawOp& op : pic.lines()) {
        const bool fullHeight = op.x1 == op.x2 && op.y1 == 0 && op.y2 == pic.height;
        if (!fullHeight) continue;
        if (!out.empty()) out += ' ';
        if (op.colour == bus::kSolidMarkColour && op.style == bus::DrawStyle::Solid)
            out += 's';
        else if (op.colour == bus::kDottedMarkColour && op.style == bus::DrawStyle::Dot)
            out += 'd';
        else
            out += '?';
        out += std::to_string(static_cast<int>(op.x1));
    }
    return out;
}

struct MarkCase {
    const char* name;
    BusKind kind;
    bool startBit;
    Boxes boxes;
    const char* marks;   // kinds only, x left out
};
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class RunMarks : public ::testing::TestWithParam<MarkCase> {};

std::string KindsOnly(const std::string& marks) {
    std::string out;
    for (char c : marks)
        if (c == 's' || c == 'd' || c == '?' || c == ' ') out += c;
    return out;
}

TEST_P(RunMarks, DottedBetweenStepsSolidAfterWritesNoneForTheEndingSlot) {
    const auto& c = GetParam();
    testsupport::RunRig rig(c.kind);
    rig.controls.picture.width = 4000;   // room for every mark of four commands
    rig.state.ObservationOn = bus::VbTrue;
    rig.state.StartBit = c.startBit ? bus::VbTrue : bus::VbFalse;
    rig.Run(1, c.boxes);
    EXPECT_EQ(KindsOnly(Marks(rig.controls.picture)), c.marks);
    EXPECT_EQ(rig.controls.picture.drawStyle(), bus::DrawStyle::Solid);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunMarks,
    ::testing::Values(
        MarkCase{"IicWorkedExample", BusKind::Iic, false, {"&hA0", "Dump1", "Stop", "Stop"}, "d s d d"},
        MarkCase{"IicStopFirst", BusKind::Iic, false, {"Stop", "&hA0", "Dump1", "Dump1"}, "d"},
        MarkCase{"IicFourCommands", BusKind::Iic, false, {"&hA0", "Potmeter", "Indicator", "Dump2"},
                 "d s d s d d d"},
        MarkCase{"IicConstantError", BusKind::Iic, false, {"&hA0", "256", "Dump1", "Dump1"}, "d s d"},
        MarkCase{"MwStartBit", BusKind::Mw, true, {"X1", "Dump1", "Stop", "Stop"}, "d s d d"},
        MarkCase{"MwNoStartBit", BusKind::Mw, false, {"X1", "Dump1", "Stop", "Stop"}, "d d d"},
        MarkCase{"MwWritesHaveNoSolidMark", BusKind::Mw, false, {"5", "Potmeter", "x", "Dump2"}, "d d d d d"},
        MarkCase{"MwStopFirst", BusKind::Mw, true, {"Stop", "X1", "X1", "X1"}, "d s"},
        MarkCase{"MwIllegalCharacter", BusKind::Mw, false, {"x1", "x12", "x1", "x1"}, "d d"},
        MarkCase{"MwConstantError", BusKind::Mw, false, {"x1", "-1", "x1", "x1"}, "d d"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RunPicture, IicMarksStandAtTheDataRecords) {
    testsupport::RunRig rig(BusKind::Iic);
    rig.state.ObservationOn = bus::VbTrue;
    rig.Run(1, {"&hA0", "Stop", "Stop", "Stop"});
    // Start: data 5, clock 10, data 15 -> dotted at 20. Eight bits (32 records) to 175;
    // the acknowledge read is the data record at 195 -> solid there, dotted at 200.
    EXPECT_EQ(Marks(rig.controls.picture), "d20 s195 d200");

    // Positions go back to 0 at each run start: the second run draws the same marks.
    rig.Run(1);
    EXPECT_EQ(Marks(rig.controls.picture), "d20 s195 d200 d20 s195 d200");
}

TEST(RunPicture, MwStartBitMarksAroundTheBit) {
    testsupport::RunRig rig(BusKind::Mw);
    rig.state.ObservationOn = bus::VbTrue;
    rig.state.StartBit = bus::VbTrue;
    rig.Run(1, {"Stop", "Stop", "Stop", "Stop"});
    // Reset: data 5, clock 10, data 15 -> dotted at 20; start bit: clock 20, data 25,
    // clock 30 -> solid at the data record 25.
    EXPECT_EQ(Marks(rig.controls.picture), "d20 s25");
}

TEST(RunPicture, EachRunClearsAndLabelsTheTraces) {
    testsupport::RunRig rig(BusKind::Iic);
    auto& pic = rig.controls.picture;
    rig.state.ObservationOn = bus::VbTrue;
    pic.setCurrentX(100);
    rig.Run(1, {"Stop", "Stop", "Stop", "Stop"});
    ASSERT_GE(pic.ops.size(), 3u);
    EXPECT_EQ(pic.ops[0].kind, DrawOp::Kind::Cls);
    const auto prints = pic.prints();
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].text, "D");
    EXPECT_EQ(prints[0].x1, 0);
    EXPECT_EQ(prints[0].y1, static_cast<double>(rig.bus.Plot.DataTraceY));
    EXPECT_EQ(prints[1].text, "C");
    EXPECT_EQ(prints[1].x1, 0);
    EXPECT_EQ(prints[1].y1, static_cast<double>(rig.bus.Plot.ClockTraceY));
    EXPECT_EQ(pic.ops[1].kind, DrawOp::Kind::Print);
    EXPECT_EQ(pic.ops[2].kind, DrawOp::Kind::Print);
}

TEST(RunPicture, ObservationOffClearsAndResetsPositionsButDrawsNothing) {
    for (BusKind kind : {BusKind::Iic, BusKind::Mw}) {
        testsupport::RunRig rig(kind);
        rig.state.StartBit = bus::VbTrue;
        rig.bus.Plot.ObsX = 300;
        rig.bus.Plot.ObsDataX = 295;
        rig.bus.Plot.ObsClockX = 290;
        rig.Run(1, {"&hA0", "Dump1", "Potmeter", "x1"});
        ASSERT_EQ(rig.controls.picture.ops.size(), 1u);
        EXPECT_EQ(rig.controls.picture.ops[0].kind, DrawOp::Kind::Cls);
        EXPECT_EQ(rig.bus.Plot.ObsX, 0);
        EXPECT_EQ(rig.bus.Plot.ObsDataX, 0);
        EXPECT_EQ(rig.bus.Plot.ObsClockX, 0);
    }
}

TEST(RunPicture, ObservationSwitchedOnInsideTheResetPassIsHonoured) {
    // The flag is read afresh before every mark: switched on during MwReset's pending
    // events, the marks of the rest of the run appear (no labels: they came before).
    testsupport::RunRig rig(BusKind::Mw);
    rig.ui.onDoEvents = [&] { rig.state.ObservationOn = bus::VbTrue; };
    rig.Run(1, {"X1", "Stop", "Stop", "Stop"});
    EXPECT_TRUE(rig.controls.picture.prints().empty());
    EXPECT_EQ(KindsOnly(Marks(rig.controls.picture)), "d d");
}

}  // namespace
}  // namespace vantorel::sequences
