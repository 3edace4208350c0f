// The observation recorder on a recording strip: where the traces and marks are drawn,
// and how a full strip stops with "More Time!".
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FakePort.h"
#include "bus/BusDriver.h"
#include "support/RecordingPicture.h"

namespace vantorel::bustest {
namespace {

using bus::BusDriver;
using testsupport::DrawOp;
using testsupport::RecordingPicture;

// Drives PlotObservation on a 667 by 47 strip that logs what is drawn, and compares the log and
// the state in bus.Plot with coordinates worked out by hand. A trace record moves the shared step
// ObsX on by 5, draws from that trace's own last x at its old level, and adds an upright edge if
// the level changed. Data and clock so share one time axis but keep separate positions and levels.
// Marks are placed from the data trace and leave this state alone. Once the step reaches the
// strip's width, a record prints "More Time!" instead of drawing.
const double kDataY = double{0.2f * 47.0f};
// Both heights are multiplied in float and only then widened, the same product the fixture stores
// in bus.Plot. Multiplied in double, 0.2 * 47 differs by more than EXPECT_DOUBLE_EQ tolerates.
const double kClockY = double{0.66f * 47.0f};

class ObservationTest : public ::testing::Test {
protected:
    ObservationTest() {
        state.ObservationOn = bus::VbTrue;
        bus.Plot.DataTraceY = 0.2f * 47.0f;
        bus.Plot.ClockTraceY = 0.66f * 47.0f;
    }

    // Mode 0 asks for a trace record; modes 1 and 2 draw marks instead (see MarkTest).
    void Record(const std::string& line, std::uint8_t level) { bus.PlotObservation(line, level, 0); }

    static void ExpectLine(const DrawOp& op, double x1, double y1, double x2, double y2, bus::Colour colour) {
        EXPECT_EQ(op.kind, DrawOp::Kind::Line);
        EXPECT_DOUBLE_EQ(op.x1, x1);
        EXPECT_DOUBLE_EQ(op.y1, y1);
        EXPECT_DOUBLE_EQ(op.x2, x2);
        EXPECT_DOUBLE_EQ(op.y2, y2);
        EXPECT_EQ(op.colour, colour);
        EXPECT_EQ(op.style, bus::DrawStyle::Solid);
    }

    // The driver is built from the four members above it, so it must stay declared last: members
    // are constructed in order of declaration.
    bus::SharedState state;
    FakePort port;
    RecordingPicture pic;
    FakeUi ui;
    BusDriver bus{state, port, pic, ui};
};

// The start condition makes three records but four lines. The first two draw no edge because the
// levels already stand at 1; the third takes data from 1 to 0 and so adds the drop at x 15.
TEST_F(ObservationTest, FirstRecordsOfAnI2cRun) {
    port.open = true;
    bus.BusComm = &port;
    bus.IicStart();   // levels 1; data high at 5, clock high at 10, data low at 15
    const auto ops = pic.ops;
    ASSERT_EQ(ops.size(), 4u);
    ExpectLine(ops[0], 0, kDataY, 5, kDataY, bus::kDataTraceColour);
    ExpectLine(ops[1], 0, kClockY, 10, kClockY, bus::kClockTraceColour);
    ExpectLine(ops[2], 5, kDataY, 15, kDataY, bus::kDataTraceColour);
    ExpectLine(ops[3], 15, kDataY, 15, kDataY + 10, bus::kDataTraceColour);
    EXPECT_EQ(bus.Plot.ObsX, 15);
    EXPECT_EQ(bus.Plot.ObsDataX, 15);
    EXPECT_EQ(bus.Plot.ObsClockX, 10);
    EXPECT_EQ(bus.Plot.ObsDataLevel, 0);
    EXPECT_EQ(bus.Plot.ObsClockLevel, 1);
}

// One change of level on one trace; gtest runs the test below once for each.
struct EdgeCase {
    const char* line;
    int from;        // level of the trace's previous record
    int to;          // level of the new record
    bool edge;       // an edge at the new x
};

// Lets gtest name a failing case in words instead of dumping the struct's bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.line << " " << c.from << " to " << c.to; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TraceEdgeTest : public ObservationTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(TraceEdgeTest, SegmentAtTheOldLevelThenTheEdge) {
    const auto& c = GetParam();
    const bool data = std::string(c.line) == "data";
    const double y = data ? kDataY : kClockY;
    const bus::Colour colour = data ? bus::kDataTraceColour : bus::kClockTraceColour;
    // The step stands at 20 and the trace's last record at 10, so the new record lands on 25 and
    // its segment must start at 10, not at 20.
    bus.Plot.ObsX = 20;
    (data ? bus.Plot.ObsDataX : bus.Plot.ObsClockX) = 10;
    (data ? bus.Plot.ObsDataLevel : bus.Plot.ObsClockLevel) = static_cast<std::uint8_t>(c.from);

    Record(c.line, static_cast<std::uint8_t>(c.to));

    // The low level is drawn 10 below the high one. For data going from 1 to 0 this gives a line
    // from (10, y) to (25, y), then the edge from (25, y) to (25, y + 10).
    const double fromY = c.from == 1 ? y : y + 10;
    const double toY = c.to == 1 ? y : y + 10;
    ASSERT_EQ(pic.ops.size(), c.edge ? 2u : 1u);
    ExpectLine(pic.ops[0], 10, fromY, 25, fromY, colour);
    if (c.edge) ExpectLine(pic.ops[1], 25, fromY, 25, toY, colour);
    EXPECT_EQ(data ? bus.Plot.ObsDataX : bus.Plot.ObsClockX, 25);
    EXPECT_EQ(data ? bus.Plot.ObsDataLevel : bus.Plot.ObsClockLevel, c.to);
    // the other trace is untouched
    EXPECT_EQ(data ? bus.Plot.ObsClockX : bus.Plot.ObsDataX, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, TraceEdgeTest,
                         ::testing::Values(EdgeCase{"data", 1, 0, true}, EdgeCase{"data", 0, 1, true},
                                           EdgeCase{"data", 1, 1, false}, EdgeCase{"data", 0, 0, false},
                                           EdgeCase{"clock", 1, 0, true}, EdgeCase{"clock", 0, 1, true},
                                           EdgeCase{"clock", 1, 1, false}, EdgeCase{"clock", 0, 0, false}));

TEST_F(ObservationTest, OtherLineTextsOnlyMoveTheStep) {
    // Names must match exactly: a capital letter, a trailing blank or a cut-off word names no
    // trace. The four records still use up time, 4 * 5 = 20.
    for (const char* text : {"", "Data", "clock ", "dat"}) Record(text, 1);
    EXPECT_TRUE(pic.ops.empty());
    EXPECT_EQ(bus.Plot.ObsX, 20);
    Record("data", 0);
    ASSERT_EQ(pic.ops.size(), 1u);
    // The data trace was last recorded at x 0, so its next segment spans the time the unnamed
    // records took, from 0 to 25.
    ExpectLine(pic.ops[0], 0, kDataY + 10, 25, kDataY + 10, bus::kDataTraceColour);
}

TEST_F(ObservationTest, FullStripPrintsMoreTimeAndDrawsNothingElse) {
    // Data and clock take turns, and i / 2 % 2 flips the level of each at its every new record.
    // 133 records end at 133 * 5 = 665, still short of 667.
    for (int i = 0; i < 133; ++i) Record(i % 2 ? "clock" : "data", static_cast<std::uint8_t>(i / 2 % 2));
    EXPECT_EQ(bus.Plot.ObsX, 665);
    EXPECT_TRUE(pic.prints().empty());
    const auto before = bus.Plot;
    const std::size_t opsBefore = pic.ops.size();

    // The step would go to 670, past the width of 667: the message is printed and ObsX parks at
    // 667.
    Record("data", 0);   // the 134th
    ASSERT_EQ(pic.ops.size(), opsBefore + 1);
    const auto& print = pic.ops.back();
    EXPECT_EQ(print.kind, DrawOp::Kind::Print);
    EXPECT_EQ(print.text, "More Time!");
    // The text starts 75 left of the right edge, 667 - 75 = 592, and a third of the way down, 47 /
    // 3 = 15.67.
    EXPECT_DOUBLE_EQ(print.x1, 592);
    EXPECT_NEAR(print.y1, 15.67, 0.005);
    EXPECT_EQ(bus.Plot.ObsX, 667);
    EXPECT_EQ(bus.Plot.ObsDataX, before.ObsDataX);
    EXPECT_EQ(bus.Plot.ObsClockX, before.ObsClockX);
    EXPECT_EQ(bus.Plot.ObsDataLevel, before.ObsDataLevel);
    EXPECT_EQ(bus.Plot.ObsClockLevel, before.ObsClockLevel);

    // On a full strip the line's name no longer matters: even "other", which draws nothing on a
    // strip with room, prints the message.
    for (const char* line : {"clock", "data", "other"}) Record(line, 1);
    const auto prints = pic.prints();
    ASSERT_EQ(prints.size(), 4u);
    for (const auto& p : prints) {
        EXPECT_EQ(p.text, "More Time!");
        EXPECT_DOUBLE_EQ(p.x1, 592);
        EXPECT_DOUBLE_EQ(p.y1, 47.0 / 3);
    }
    // Everything logged before the strip filled was a line, so an equal count means none was added
    // since.
    EXPECT_EQ(pic.lines().size(), opsBefore);
    EXPECT_EQ(bus.Plot.ObsX, 667);
}

struct WidthCase {
    double width;
    int drawnRecords;     // records drawn before the strip is full
    double parkedX;       // ObsX once full
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << "width " << c.width; }

class StripWidthTest : public ObservationTest, public ::testing::WithParamInterface<WidthCase> {};

// Reaching the width exactly counts as full: at width 670 the 134th record would land on 670 and
// prints. From the parked 667 the next step is 672, which is again past 670.
TEST_P(StripWidthTest, StaysFullOnceFull) {
    const auto& c = GetParam();
    pic.width = c.width;
    for (int i = 0; i < c.drawnRecords; ++i) Record("data", 1);
    EXPECT_TRUE(pic.prints().empty());
    const std::size_t lines = pic.lines().size();
    // Five further records show that parking holds: a step that slipped back below the width would
    // draw a line here.
    for (int i = 0; i < 5; ++i) Record("data", 1);
    EXPECT_EQ(pic.prints().size(), 5u);
    EXPECT_EQ(pic.lines().size(), lines);
    EXPECT_EQ(bus.Plot.ObsX, c.parkedX);
    EXPECT_DOUBLE_EQ(pic.prints().front().x1, c.width - 75);
}

// 533 is the strip at 96 dots per inch; wider than 672 pixels the strip would draw again
// from 667, so it parks at its own width.
INSTANTIATE_TEST_SUITE_P(Widths, StripWidthTest,
                         ::testing::Values(WidthCase{667, 133, 667}, WidthCase{533, 106, 667},
                                           WidthCase{670, 133, 667}, WidthCase{800, 159, 800}));

// A mark's mode, the x of the last data record it is placed from, and whether it still fits on the
// strip.
struct MarkCase {
    std::uint8_t mode;
    std::int16_t dataX;
    bool drawn;
};

// The mode is widened to int because a std::uint8_t would be streamed as a character.
void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << "mode " << int{c.mode} << " at ObsDataX " << c.dataX << (c.drawn ? "" : ", not drawn");
}

class MarkTest : public ObservationTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkTest, PlacedFromTheLastDataRecord) {
    const auto& c = GetParam();
    // The step and the clock trace stand elsewhere, so a mark placed from either of them would
    // show up at the wrong x.
    bus.Plot.ObsX = 400;
    bus.Plot.ObsDataX = c.dataX;
    bus.Plot.ObsClockX = 395;
    bus.Plot.ObsDataLevel = 1;
    pic.setDrawStyle(bus::DrawStyle::Dot);   // a mark starts from whatever style was left
    const auto before = bus.Plot;

    bus.PlotObservation("", 0, c.mode);

    // Drawing a mark leaves the style at Solid for the traces that follow; a mark that is not
    // drawn does not touch it.
    EXPECT_EQ(pic.drawStyle(), c.drawn ? bus::DrawStyle::Solid : bus::DrawStyle::Dot);
    if (!c.drawn) {
        EXPECT_TRUE(pic.ops.empty());
    } else {
        ASSERT_EQ(pic.ops.size(), 1u);
        const auto& op = pic.ops[0];
        // Mode 1 marks the data record itself, mode 2 the place one step later. For both the last
        // x drawn is 661: mode 1 from 661, mode 2 from 656 + 5.
        const double x = c.mode == 1 ? c.dataX : c.dataX + 5;
        EXPECT_DOUBLE_EQ(op.x1, x);
        EXPECT_DOUBLE_EQ(op.x2, x);
        EXPECT_DOUBLE_EQ(op.y1, 0);
        EXPECT_DOUBLE_EQ(op.y2, 47);
        EXPECT_EQ(op.colour, c.mode == 1 ? bus::kSolidMarkColour : bus::kDottedMarkColour);
        EXPECT_EQ(op.style, c.mode == 1 ? bus::DrawStyle::Solid : bus::DrawStyle::Dot);
    }
    EXPECT_EQ(bus.Plot.ObsX, before.ObsX);
    EXPECT_EQ(bus.Plot.ObsDataX, before.ObsDataX);
    EXPECT_EQ(bus.Plot.ObsClockX, before.ObsClockX);
    EXPECT_EQ(bus.Plot.ObsDataLevel, before.ObsDataLevel);
}

INSTANTIATE_TEST_SUITE_P(Modes, MarkTest,
                         ::testing::Values(MarkCase{1, 100, true}, MarkCase{1, 661, true},
                                           MarkCase{1, 662, false}, MarkCase{1, 665, false},
                                           MarkCase{2, 100, true}, MarkCase{2, 656, true},
                                           MarkCase{2, 657, false}, MarkCase{2, 665, false},
                                           MarkCase{3, 100, false}, MarkCase{255, 100, false}));

// Mode 3 and above is "nothing at all": a line text that names a trace makes no record.
TEST_F(ObservationTest, UnknownModesChangeNothing) {
    for (int mode : {3, 4, 100, 255}) bus.PlotObservation("data", 0, static_cast<std::uint8_t>(mode));
    EXPECT_TRUE(pic.ops.empty());
    // Mode 0 would have moved the step on by 5 here even without a drawn line.
    EXPECT_EQ(bus.Plot.ObsX, 0);
    EXPECT_EQ(bus.Plot.ObsDataLevel, 0);
}

}  // namespace
}  // namespace vantorel::bustest
