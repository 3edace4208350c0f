// Microwire runs against the simulated board's 93C46: the monitor lists the reset
// character ("R" and its code) and every bit clocked into the chip.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "sequences/RunRig.h"

namespace vantorel::sequences {
namespace {

using testsupport::Bits;
using testsupport::BusKind;
using Boxes = std::array<std::string, 4>;

// Two byte reads take sixteen clocks. The monitor lists the level on DI at each of them, so a read
// shows up as ones whatever the chip puts out.
const std::string kSixteenReads = Bits("1111111111111111");   // DI stays high while reading

class MwRun : public ::testing::Test {
protected:
    // The constructor body runs after the members are built, so the rig exists here although it is
    // declared below. Every test of this fixture begins with 1234 hex in word 5.
    MwRun() { rig.board.microwire()[5] = 0x1234; }
    testsupport::RunRig rig{BusKind::Mw};
    testsupport::FakeControls& ui = rig.controls;
};

// READ of word 5 (0x1234): after the address the chip puts out a dummy 0, then D15 first,
// so the two bytes read are 0 0001001 (09) and 00011010 (1A). They go to the boxes of
// the keyword in either sequence.
struct ReadCase {
    const char* name;
    bool startBit;
    Boxes boxes;
    // The bits clocked in before the two reads, start bit included, whichever box or setting they
    // come from.
    std::string bits;
    std::string wiresAtRewrite;   // what had gone out when the constant was rewritten; "" none
    int sequence = 1;
    bool dump2 = false;           // the reads are Dump2's
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// The shared fixture already derives from Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class MwRead : public MwRun, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(MwRead, ReadsAWordThroughBitsOrBytes) {
    const ReadCase& c = GetParam();
    rig.state.StartBit = c.startBit ? bus::VbTrue : bus::VbFalse;
    std::string wiresAtRewrite;
    ui.onCall = [&](const std::string& call) {
        if (call.rfind("rewrite", 0) == 0) wiresAtRewrite = rig.Wires();
    };
    rig.Run(c.sequence, c.boxes);
    EXPECT_EQ(rig.Wires(), "RFF " + Bits(c.bits) + " " + kSixteenReads);
    // For "&H85" the start bit is already out at the rewrite but none of the constant's own bits,
    // so the box changes before its byte is sent. Rows with bit strings alone keep the text empty,
    // as no rewrite happens.
    EXPECT_EQ(wiresAtRewrite, c.wiresAtRewrite);
    // 1234 hex is 0001001000110100. The dummy 0 takes the first clock, so the first byte holds D15
    // to D9, the second D8 to D1, and D0 is not clocked out.
    EXPECT_EQ(ui.result(c.dump2 ? ResultBox::Hex2 : ResultBox::Hex1), "09 1A ");
    EXPECT_EQ(ui.result(c.dump2 ? ResultBox::Dump2 : ResultBox::Dump1), "009 026 ");
    EXPECT_EQ(ui.result(c.dump2 ? ResultBox::Hex1 : ResultBox::Hex2), "");
    EXPECT_EQ(ui.result(c.dump2 ? ResultBox::Dump1 : ResultBox::Dump2), "");
    // Microwire has no acknowledge, so all four panels read NA, including those of slots that were
    // not run.
    EXPECT_EQ(ui.acks(), "NA|NA|NA|NA");
    EXPECT_EQ(ui.panels[static_cast<std::size_t>(c.sequence + 1)], "Sequence " + std::to_string(c.sequence) + ": Stop");
    EXPECT_TRUE(ui.msgBoxes.empty());
}

// The bits 1 10 000101 are the start bit, the READ opcode and address 5. "&H85" is 10000101, so it
// supplies everything but the start bit, which must come from the setting or from a box such as
// "x1".
INSTANTIATE_TEST_SUITE_P(
    Forms, MwRead,
    ::testing::Values(
        ReadCase{"BitStringWithStartBit", true, {"X10000101", "Dump1", "Dump1", "Stop"}, "110000101", ""},
        ReadCase{"ByteWithStartBit", true, {"&H85", "Dump1", "Dump1", "Stop"}, "110000101", "RFF 1"},
        ReadCase{"StartBitAsBitString", false, {"x1", "&H85", "Dump1", "Dump1"}, "110000101", "RFF 1"},
        ReadCase{"SplitBitStrings", false, {"x110", "x000101", "Dump1", "Dump1"}, "110000101", ""},
        ReadCase{"Dump2InSequence1", true, {"X10000101", "Dump2", "Dump2", "Stop"}, "110000101", "", 1, true},
        ReadCase{"Dump1InSequence2", true, {"&H85", "Dump1", "Dump1", "Stop"}, "110000101", "RFF 1", 2, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MwRun, ByteCommandIsRewrittenAndReadsUseTheKeywordsBoxes) {
    rig.state.StartBit = bus::VbTrue;
    rig.Run(2, {"&H85", "Dump2", "Indicator", "Stop"});
    EXPECT_EQ(ui.box(2, 1), " 133");
    EXPECT_EQ(ui.result(ResultBox::Hex2), "09 ");
    EXPECT_EQ(ui.result(ResultBox::Dump2), "009 ");
    EXPECT_EQ(ui.result(ResultBox::Hex1), "");
    // The second byte, 1A hex or 26, goes to the indicator alone. Dump2's boxes keep just the
    // first entry.
    EXPECT_EQ(ui.analogBeSz, " 26");
    EXPECT_EQ(ui.panels[3], "Sequence 2: Stop");
    EXPECT_EQ(ui.panels[2], "");
}

// The chip programs the word when the next run's reset pulse lets chip select fall.
TEST_F(MwRun, WriteAfterEnableStoresTheWordFromTheNextReset) {
    const Boxes nothing{"Stop", "Stop", "Stop", "Stop"};
    rig.state.StartBit = bus::VbTrue;
    // 30 hex is 00110000: opcode 00 with an address beginning 11, which enables writing. The
    // enable outlasts the run, so both WRITE commands below depend on this one.
    rig.Run(1, {"&H30", "Stop", "Stop", "Stop"});   // EWEN
    EXPECT_TRUE(rig.board.microwireWriteEnabled());
    rig.board.monitor().clear();
    // 45 hex is 01000101, the WRITE opcode 01 and address 5; the two bytes after it are the word
    // 5678, high byte first.
    rig.Run(1, {"&H45", "&H56", "&H78", "Stop"});   // WRITE word 5
    EXPECT_EQ(rig.Wires(), "RFF " + Bits("1" "01000101" "01010110" "01111000"));
    EXPECT_EQ(rig.board.microwire()[5], 0x1234);
    EXPECT_EQ(ui.boxes[0], (Boxes{" 69", " 86", " 120", "Stop"}));
    // A run made up of "Stop" boxes still sends the reset, and that is all the chip needs to begin
    // programming.
    rig.Run(1, nothing);
    EXPECT_EQ(rig.board.microwire()[5], 0x5678);
    // The chip has to finish programming word 5 before it can take the next command.
    rig.board.advanceClock(testboard::TestBoard::kMicrowireWriteTime);

    // The same by bit strings with the start bit off.
    rig.state.StartBit = bus::VbFalse;
    // With the setting off the start bit has to come from the first box. 01 000110 is WRITE to
    // word 6, and the sixteen characters in the third box are 5678 hex.
    rig.Run(1, {"x1", "X01000110", "x0101011001111000", "Stop"});   // WRITE word 6
    rig.Run(1, nothing);
    EXPECT_EQ(rig.board.microwire()[6], 0x5678);
}

TEST_F(MwRun, EachBitStringCharacterIsOneBit) {
    rig.Run(1, {"X1010", "x", "x0", "Stop"});
    // "X1010" gives 1010, "x" alone gives no bit and "x0" gives 0, together 10100. The x itself is
    // never clocked in.
    EXPECT_EQ(rig.Wires(), "RFF " + Bits("10100"));
    EXPECT_EQ(ui.box(1, 1), "X1010");   // bit strings are not rewritten
    EXPECT_TRUE(ui.rewrites.empty());
}

TEST_F(MwRun, PotmeterAndConstantsAreEightBitsMostSignificantFirst) {
    ui.analogKi = 200;
    // The blank in front of " x101" makes it a constant instead of a bit string. It reads as 0 and
    // sends eight zero bits, as does "stop", which is no keyword in lower case.
    rig.Run(1, {"Potmeter", "255.9", " x101", "stop"});
    EXPECT_EQ(rig.Wires(), "RFF " + Bits("11001000" "11111111" "00000000" "00000000"));
    EXPECT_EQ(ui.boxes[0], (Boxes{"Potmeter", " 255", " 0", " 0"}));
}

struct MwFailure {
    const char* name;
    Boxes boxes;
    std::string message;
    std::string bitsBeforeBox;   // what had gone out when the message was shown
    int sequence = 1;
};
void PrintTo(const MwFailure& c, std::ostream* os) { *os << c.name; }

class MwError : public MwRun, public ::testing::WithParamInterface<MwFailure> {};

TEST_P(MwError, ShowsTheMessageThenEndsAndSelectsOff) {
    const int seq = GetParam().sequence;
    const auto panel = static_cast<std::size_t>(seq + 1);
    const std::string name = "Sequence " + std::to_string(seq);
    std::string wiresInBox;
    std::string panelInBox;
    ui.whileMsgBoxOpen = [&] {
        wiresInBox = rig.Wires();
        panelInBox = ui.panels[panel];
    };
    rig.board.setLogging(true);
    std::size_t logAtMessage = 0;
    ui.onCall = [&](const std::string& call) {
        // The log's length at the message splits it in two: whatever comes after this index was
        // done to the lines once the box had been shown.
        if (call.rfind("msgbox", 0) == 0) logAtMessage = rig.board.log().size();
    };
    const Boxes before = GetParam().boxes;
    rig.Run(seq, before);

    ASSERT_EQ(ui.msgBoxes.size(), 1u);
    EXPECT_EQ(ui.msgBoxes[0].prompt, GetParam().message);
    EXPECT_EQ(ui.msgBoxes[0].buttons, bus::kMbOkOnly);
    // With the start bit off, a failure in the first box leaves just the reset on the monitor,
    // with no blank and no bits behind it.
    EXPECT_EQ(wiresInBox, "RFF" + (GetParam().bitsBeforeBox.empty() ? "" : " " + Bits(GetParam().bitsBeforeBox)));
    EXPECT_EQ(panelInBox, name + ": Run");
    // Nothing more is clocked in; the end state is set after the box: clock high, data high,
    // clock high, data high.
    EXPECT_EQ(rig.Wires(), wiresInBox);
    using K = testboard::LineOp::Kind;
    const std::vector<testboard::LineOp> after(rig.board.log().begin() + static_cast<std::ptrdiff_t>(logAtMessage),
                                               rig.board.log().end());
    EXPECT_EQ(after, (std::vector<testboard::LineOp>{{K::SetRts, true}, {K::SetDtr, true},
                                                     {K::SetRts, true}, {K::SetDtr, true}}));
    const std::vector<std::string> tail(ui.calls.end() - 3, ui.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"msgbox " + GetParam().message,
                                              "panel " + std::to_string(panel) + "=" + name + ": Stop", "noff"}));
    // The status panels are 2 and 3, so 5 - panel gives the other one.
    EXPECT_EQ(ui.panels[5 - panel], "");   // the other sequence's panel
    // This comparison of all four boxes works because no row has a valid constant in front of the
    // failing box; such a constant would have been rewritten.
    EXPECT_EQ(ui.boxes[static_cast<std::size_t>(seq - 1)], before);   // the failing box keeps its text; later slots not run
    EXPECT_EQ(ui.acks(), "NA|NA|NA|NA");
}

// Characters are checked one at a time as they are sent: "x10a1" has put out 1 and 0 before it
// fails at the a, while "x 101" fails at its blank and leaves only the 1 of the first box. A
// constant is checked whole, so none of its bits go out.
INSTANTIATE_TEST_SUITE_P(
    Texts, MwError,
    ::testing::Values(
        MwFailure{"IllegalLetter", {"x10a1", "X11", "Stop", "Stop"}, testsupport::kIllegalCharacterMessage, "10"},
        MwFailure{"BlankFirst", {"X1", "x 101", "X11", "Stop"}, testsupport::kIllegalCharacterMessage, "1"},
        MwFailure{"Constant256", {"X1", "256", "X11", "Stop"}, testsupport::kConstantMessageMw, "1"},
        MwFailure{"ConstantMinus1", {"-1", "X11", "Stop", "Stop"}, testsupport::kConstantMessageMw, ""},
        MwFailure{"ConstantTooLarge", {"1e400", "X11", "Stop", "Stop"}, testsupport::kConstantMessageMw, ""},
        MwFailure{"Constant256InSequence2", {"X1", "256", "X11", "Stop"}, testsupport::kConstantMessageMw, "1", 2}),
    [](const auto& p) { return std::string(p.param.name); });

// The start bit belongs to the opening of the run and goes out before the first box is looked at,
// so even a leading "Stop" does not hold it back.
TEST_F(MwRun, StopInTheFirstBoxSendsResetAndStartBitOnly) {
    rig.state.StartBit = bus::VbTrue;
    rig.Run(1, {"Stop", "X11", "Dump1", "5"});
    EXPECT_EQ(rig.Wires(), "RFF 1");
    EXPECT_EQ(ui.panels[2], "Sequence 1: Stop");
    EXPECT_EQ(ui.acks(), "NA|NA|NA|NA");
    // The status text first, then the four panels in order, then the stop text.
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"panel 2=Sequence 1: Run", "panel 4=NA", "panel 5=NA",
                                                  "panel 6=NA", "panel 7=NA", "panel 2=Sequence 1: Stop"}));
}

TEST_F(MwRun, SequenceTwoSendsWhatSequenceOneSends) {
    rig.state.StartBit = bus::VbTrue;
    const Boxes boxes{"&H85", "Dump1", "x101", "7"};
    rig.Run(1, boxes);
    const std::string one = rig.Wires();
    rig.board.monitor().clear();
    rig.Run(2, boxes);
    EXPECT_EQ(rig.Wires(), one);
    EXPECT_EQ(ui.panels[3], "Sequence 2: Stop");
}

TEST_F(MwRun, ResetSettingChoosesTheCharacter) {
    // The settings 0, 10 and 255 lie outside 1 to 9 and give the same character as setting 1.
    const std::vector<std::pair<std::uint8_t, std::uint8_t>> cases = {
        {1, 0x00}, {2, 0x80}, {9, 0xFF}, {0, 0x00}, {10, 0x00}, {255, 0x00}};
    for (const auto& [setting, code] : cases) {
        rig.board.monitor().clear();
        rig.state.ResetTime = setting;
        // The transmitted characters pile up over the runs of this loop, so the count before each
        // run is needed to show that it adds exactly one.
        const std::size_t sent = rig.board.txd().size();
        rig.Run(1, {"Stop", "Stop", "Stop", "Stop"});
        // The setting is a byte, which a stream would print as a character; the cast to int makes
        // it readable as a number.
        ASSERT_EQ(rig.board.txd().size(), sent + 1) << int(setting);
        EXPECT_EQ(rig.board.txd().back(), code) << int(setting);
    }
    // Each run lets pending events through once, during its reset.
    EXPECT_EQ(rig.ui.doEventsPasses, static_cast<int>(cases.size()));
}

}  // namespace
}  // namespace vantorel::sequences
