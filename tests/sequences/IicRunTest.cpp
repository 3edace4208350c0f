// I2C runs against the simulated board; the board's monitor shows what went over the wires.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "sequences/RunRig.h"

namespace vantorel::sequences {
namespace {

using testsupport::BusKind;
using testsupport::kConstantMessageIic;
using Boxes = std::array<std::string, 4>;

// GoogleTest builds a new fixture for each test, so every test starts with its own rig and board.
// The ui reference points into rig and therefore has to stay declared after it.
class IicRun : public ::testing::Test {
protected:
    testsupport::RunRig rig{BusKind::Iic};
    testsupport::FakeControls& ui = rig.controls;
};

TEST_F(IicRun, WorkedExampleAddressReadStop) {
    // In the wire text S is the start condition, P the stop, and the sign after a byte tells
    // whether the ninth clock found an acknowledge. The master withholds its own acknowledge
    // before a "Stop", so the plus after FF comes from the EEPROM, which takes the byte as
    // written.
    rig.Run(1, {"&hA0", "Dump1", "Stop", "Stop"});

    // The address goes out acknowledged; the EEPROM, addressed for writing, does not
    // drive the read, so the byte reads as FF (and the EEPROM takes it as its pointer).
    EXPECT_EQ(rig.Wires(), "S A0+ FF+ P");
    EXPECT_EQ(ui.box(1, 1), " 160");
    // The four fields are the panels of slots 1 to 4. Only a write slot reports an acknowledge, so
    // the read in slot 2 leaves its panel empty although the wire shows FF+.
    EXPECT_EQ(ui.acks(), "A|||");
    EXPECT_EQ(ui.result(ResultBox::Hex1), "FF ");
    EXPECT_EQ(ui.result(ResultBox::Dump1), "255 ");
    EXPECT_EQ(ui.panels[2], "Sequence 1: Stop");
    EXPECT_EQ(ui.panels[3], "");
    EXPECT_EQ(ui.msgBoxes.size(), 0u);
    EXPECT_EQ(ui.noffSelected, 0);
    // The status text and the acknowledge panels at the start, in this order.
    const std::vector<std::string> head(ui.calls.begin(), ui.calls.begin() + 5);
    EXPECT_EQ(head, (std::vector<std::string>{"panel 2=Sequence 1: Run", "panel 4=", "panel 5=",
                                              "panel 6=", "panel 7="}));
}

TEST_F(IicRun, EepromWriteThenReadBackInSeparateTransactions) {
    rig.Run(1, {"&hA0", "16", "&h42", "&h43"});
    EXPECT_EQ(rig.Wires(), "S A0+ 10+ 42+ 43+ P");
    // 10 on the wire is 16 decimal, the EEPROM's pointer. The pointer moves on by one after each
    // data byte, so 42 lands in cell 16 and 43 in cell 17.
    EXPECT_EQ(rig.board.eeprom()[16], 0x42);
    EXPECT_EQ(rig.board.eeprom()[17], 0x43);
    EXPECT_EQ(ui.acks(), "A|A|A|A");
    EXPECT_EQ(ui.boxes[0], (Boxes{" 160", " 16", " 66", " 67"}));

    // Until its write cycle is over the EEPROM does not answer.
    rig.board.monitor().clear();
    rig.Run(1, {"&hA0", "16", "Stop", "Stop"});
    EXPECT_EQ(rig.Wires(), "S A0- 10- P");
    // The stop condition of the first run began the write cycle, and the runs below need it to be
    // over, or the address would again come back as A0-.
    rig.board.advanceClock(testboard::TestBoard::kEepromWriteTime);

    // Set the pointer back, then read from it with Sequence 2.
    rig.board.monitor().clear();
    // Address and pointer without a data byte only move the pointer. No write cycle begins, which
    // is why Sequence 2 can read straight afterwards without the clock being advanced.
    rig.Run(1, {"&hA0", "16", "Stop", "Stop"});
    EXPECT_EQ(rig.Wires(), "S A0+ 10+ P");
    rig.board.monitor().clear();
    // A1 is the same chip address with the read bit set. Reading starts at the pointer, 16; the
    // first byte is acknowledged to ask for another, the second is not because "Stop" follows.
    rig.Run(2, {"&hA1", "Dump1", "Dump1", "Stop"});
    EXPECT_EQ(rig.Wires(), "S A1+ 42+ 43- P");
    EXPECT_EQ(ui.result(ResultBox::Hex1), "42 43 ");
    EXPECT_EQ(ui.result(ResultBox::Dump1), "066 067 ");
    // Sequence 2's run emptied the panels Sequence 1 had set.
    EXPECT_EQ(ui.acks(), "A|||");
    EXPECT_EQ(ui.panels[3], "Sequence 2: Stop");
    EXPECT_EQ(ui.panels[2], "Sequence 1: Stop");
}

TEST_F(IicRun, SequenceTwoSendsWhatSequenceOneSends) {
    const Boxes boxes{"&hA0", "7", "&h99", "Stop"};
    rig.Run(1, boxes);
    const std::string one = rig.Wires();
    rig.board.monitor().clear();
    // The first run stored 99 in cell 7. Without this step the EEPROM would still be busy and the
    // second run would show missing acknowledges, so the two wire texts would differ.
    rig.board.advanceClock(testboard::TestBoard::kEepromWriteTime);
    // Sequence 1's stop text would otherwise still stand in panel 2, and the check that Sequence 2
    // leaves that panel alone could not pass.
    ui.panels = {};
    rig.Run(2, boxes);
    EXPECT_EQ(rig.Wires(), one);
    EXPECT_EQ(ui.panels[3], "Sequence 2: Stop");
    EXPECT_EQ(ui.panels[2], "");
    EXPECT_EQ(ui.boxes[1], (Boxes{" 160", " 7", " 153", "Stop"}));
}

struct AckCase {
    const char* name;
    Boxes boxes;
    const char* wires;
};
// GoogleTest finds this overload through the argument's namespace and prints the row's name
// instead of its raw bytes when a case fails.
void PrintTo(const AckCase& c, std::ostream* os) { *os << c.name; }

class IicReadAcknowledge : public ::testing::TestWithParam<AckCase> {};

TEST_P(IicReadAcknowledge, LastByteBeforeStopOrInSlotFourIsNotAcknowledged) {
    testsupport::RunRig rig(BusKind::Iic);
    // Cell n holds n + 1, so the reads from cell 0 give 01, 02, 03 and each byte tells which cell
    // it came from. Cell 255 wraps round to 0 in the cast.
    for (int i = 0; i < 256; ++i) rig.board.eeprom()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    rig.Run(1, GetParam().boxes);
    EXPECT_EQ(rig.Wires(), GetParam().wires);
}

// A read in slot 2 or 3 is acknowledged unless the next box is exactly "Stop"; a read in slot 4
// never is. Where slot 4 or an empty box writes 00, the minus has another cause: the EEPROM is in
// read mode and does not answer a written byte.
INSTANTIATE_TEST_SUITE_P(
    Slots, IicReadAcknowledge,
    ::testing::Values(
        AckCase{"Slot2BeforeStop", {"&hA1", "Dump1", "Stop", "Stop"}, "S A1+ 01- P"},
        AckCase{"Slot2And3And4", {"&hA1", "Dump1", "Dump2", "Indicator"}, "S A1+ 01+ 02+ 03- P"},
        AckCase{"IndicatorBeforeStop", {"&hA1", "Indicator", "Stop", "Dump1"}, "S A1+ 01- P"},
        // Lower-case 'stop' is no keyword: the read is acknowledged and slot 4 writes 0.
        AckCase{"LowerCaseStopNext", {"&hA1", "Dump1", "Dump1", "stop"}, "S A1+ 01+ 02+ 00- P"},
        // An empty next box is no "Stop": acknowledged, and the empty box writes 0.
        AckCase{"BeforeEmptyBox", {"&hA1", "Dump2", "", "Stop"}, "S A1+ 01+ 00- P"},
        AckCase{"Slot3BeforeStop", {"&hA1", "Dump1", "Dump1", "Stop"}, "S A1+ 01+ 02- P"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(IicRun, DumpEntriesGoToTheBoxesOfTheKeyword) {
    rig.board.eeprom()[0] = 10;
    rig.board.eeprom()[1] = 255;
    rig.board.eeprom()[2] = 0;
    // Text already in the box shows that a read appends: 255 turns "77 " into "77 FF ".
    ui.result(ResultBox::Hex2) = "77 ";
    // Running Sequence 2 shows that the keyword, not the sequence, picks the boxes. Cells 0 and 2
    // (10 and 0) go to Dump1's pair, cell 1 (255) to Dump2's.
    rig.Run(2, {"&hA1", "Dump1", "Dump2", "Dump1"});
    EXPECT_EQ(ui.result(ResultBox::Hex1), "0A 00 ");
    EXPECT_EQ(ui.result(ResultBox::Dump1), "010 000 ");
    EXPECT_EQ(ui.result(ResultBox::Hex2), "77 FF ");
    EXPECT_EQ(ui.result(ResultBox::Dump2), "255 ");
    // The hex entry of a read goes in first, then its decimal entry.
    std::vector<std::string> appends;
    for (const auto& c : ui.calls)
        if (c.rfind("append", 0) == 0) appends.push_back(c);
    EXPECT_EQ(appends, (std::vector<std::string>{"append 0=0A ", "append 1=010 ", "append 2=FF ",
                                                 "append 3=255 ", "append 0=00 ", "append 1=000 "}));
}

// The converter sends the conversion of the read before: the indicator shows the output
// one read late, and 128 first after power-up.
TEST_F(IicRun, PotmeterWritesTheConverterAndIndicatorShowsTheReadingBefore) {
    const Boxes write{"&h90", "&h40", "Potmeter", "Stop"};
    const Boxes read{"&h91", "Indicator", "Stop", "Stop"};
    // 200 is C8 in hex, the third byte on the wire below.
    ui.analogKi = 200;
    rig.Run(1, write);
    EXPECT_EQ(rig.Wires(), "S 90+ 40+ C8+ P");
    EXPECT_EQ(rig.board.converterOutput(), 200);
    EXPECT_EQ(ui.acks(), "A|A|A|");
    EXPECT_EQ(ui.box(1, 3), "Potmeter");

    rig.board.monitor().clear();
    rig.Run(2, read);
    EXPECT_EQ(rig.Wires(), "S 91+ 80- P");
    EXPECT_EQ(ui.analogBe, 128.0f);
    EXPECT_EQ(ui.analogBeSz, " 128");
    rig.board.monitor().clear();
    rig.Run(2, read);
    EXPECT_EQ(rig.Wires(), "S 91+ C8- P");
    EXPECT_EQ(ui.analogBeSz, " 200");

    ui.analogKi = 0;
    rig.Run(1, write);
    // This read still shows 200, the conversion made during the read before the new write. It
    // converts the new output of 0 on the way, and the following read shows that.
    rig.Run(2, read);
    EXPECT_EQ(ui.analogBeSz, " 200");
    rig.Run(2, read);
    EXPECT_EQ(ui.analogBe, 0.0f);
    EXPECT_EQ(ui.analogBeSz, " 0");
}

TEST_F(IicRun, StopInTheFirstBoxIsStartThenStop) {
    rig.Run(1, {"Stop", "&hA0", "Dump1", "Dump1"});
    EXPECT_EQ(rig.Wires(), "S P");
    EXPECT_EQ(ui.panels[2], "Sequence 1: Stop");
    EXPECT_EQ(ui.acks(), "|||");
    // Boxes behind the ending slot are not looked at: a constant that had been run would read "
    // 160" here.
    EXPECT_EQ(ui.box(1, 2), "&hA0");
}

TEST_F(IicRun, MissingAcknowledgeLeavesThePanelEmptyAndTheRunGoesOn) {
    // This run puts an A in the first two panels, so the empty panels checked below prove that the
    // next run cleared them and did not set them again.
    rig.Run(1, {"&hA0", "3", "Stop", "Stop"});
    rig.board.monitor().clear();
    rig.Run(1, {"&h22", "&hA0", "3", "&h44"});
    // 22 is nobody's address; the later bytes of this transaction find no listener.
    EXPECT_EQ(rig.Wires(), "S 22- A0- 03- 44- P");
    EXPECT_EQ(ui.acks(), "|||");
    EXPECT_EQ(ui.panels[2], "Sequence 1: Stop");
}

struct AcceptedConstant {
    std::string text;
    std::string rewritten;
    const char* byte;
};
void PrintTo(const AcceptedConstant& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class IicAcceptedConstant : public ::testing::TestWithParam<AcceptedConstant> {};

TEST_P(IicAcceptedConstant, IsRewrittenAsNumberTextThenSent) {
    testsupport::RunRig rig(BusKind::Iic);
    auto& ui = rig.controls;
    std::string wiresAtRewrite;
    // The hook runs inside the recorded call, so it catches the wire text at the moment the box is
    // rewritten, between the start condition and the first byte.
    ui.onCall = [&](const std::string& call) {
        if (call.rfind("rewrite", 0) == 0) wiresAtRewrite = rig.Wires();
    };
    rig.Run(1, {GetParam().text, "Stop", "Stop", "Stop"});
    EXPECT_EQ(ui.box(1, 1), GetParam().rewritten);
    EXPECT_EQ(wiresAtRewrite, "S");   // the box is rewritten before anything is sent
    // The constant stands in the address position and no chip on the board has one of these values
    // as its address, hence the minus in each row.
    EXPECT_EQ(rig.Wires(), std::string("S ") + GetParam().byte + "- P");
    EXPECT_TRUE(ui.msgBoxes.empty());
}

// The number at the front of the text is read, cut down to its whole part and must then lie in 0
// to 255: "255.9" gives 255, "2.5E2" gives 250 (FA). Blanks inside a number are skipped, and text
// that does not begin with a number counts as 0. Keywords must match exactly, so "Stop " and
// "stop" are constants too.
INSTANTIATE_TEST_SUITE_P(
    Texts, IicAcceptedConstant,
    ::testing::Values(AcceptedConstant{"255.9", " 255", "FF"}, AcceptedConstant{"2.5E2", " 250", "FA"},
                      AcceptedConstant{"&hff", " 255", "FF"}, AcceptedConstant{"&O377", " 255", "FF"},
                      AcceptedConstant{"  12", " 12", "0C"}, AcceptedConstant{"1 2", " 12", "0C"},
                      AcceptedConstant{"12abc", " 12", "0C"}, AcceptedConstant{"Constans", " 0", "00"},
                      AcceptedConstant{"", " 0", "00"}, AcceptedConstant{"x101", " 0", "00"},
                      AcceptedConstant{"Stop ", " 0", "00"}, AcceptedConstant{"stop", " 0", "00"},
                      AcceptedConstant{"A0", " 0", "00"}, AcceptedConstant{"1F", " 1", "01"},
                      AcceptedConstant{"+5", " 5", "05"}, AcceptedConstant{"-0", " 0", "00"},
                      AcceptedConstant{"0.5", " 0", "00"}, AcceptedConstant{"1e-400", " 0", "00"}));

struct ErrorText {
    std::string text;
    // A short name for a text too long to read in a test's name; other rows go by number.
    const char* name = nullptr;
    int sequence = 1;
};
void PrintTo(const ErrorText& e, std::ostream* os) {
    if (e.name)
        *os << e.name << " (" << e.text.size() << " characters)";
    else
        *os << '"' << e.text << '"';
}

class IicConstantError : public ::testing::TestWithParam<ErrorText> {};

TEST_P(IicConstantError, ShowsTheMessageThenStopsAndSelectsOff) {
    testsupport::RunRig rig(BusKind::Iic);
    auto& ui = rig.controls;
    std::string wiresInBox;
    std::string panelInBox;
    // Starting from -1 makes the later check for 0 also prove that the hook ran while the box was
    // open.
    int noffInBox = -1;
    const int seq = GetParam().sequence;
    // The status panel is the sequence number plus one: panel 2 for Sequence 1, panel 3 for
    // Sequence 2.
    const std::string stopCall = "panel " + std::to_string(seq + 1) + "=Sequence " + std::to_string(seq) + ": Stop";
    std::string wiresAtStopText;
    ui.onCall = [&](const std::string& call) {
        if (call == stopCall) wiresAtStopText = rig.Wires();
    };
    ui.whileMsgBoxOpen = [&] {
        wiresInBox = rig.Wires();
        panelInBox = ui.panels[static_cast<std::size_t>(seq + 1)];
        noffInBox = ui.noffSelected;
    };

    const std::string& text = GetParam().text;
    rig.Run(seq, {"&hA0", text, "Dump1", "5"});

    // An assertion that ends the test is needed here, because the next lines index the first
    // message box.
    ASSERT_EQ(ui.msgBoxes.size(), 1u);
    EXPECT_EQ(ui.msgBoxes[0].prompt, kConstantMessageIic);
    EXPECT_EQ(ui.msgBoxes[0].buttons, bus::kMbOkOnly);
    // While the box is open nothing of the constant went out and the stop is still to come.
    EXPECT_EQ(wiresInBox, "S A0+");
    EXPECT_EQ(panelInBox, "Sequence " + std::to_string(seq) + ": Run");
    EXPECT_EQ(noffInBox, 0);
    // Then the stop condition, the stop text and Noff, in that order.
    EXPECT_EQ(wiresAtStopText, "S A0+ P");
    EXPECT_EQ(rig.Wires(), "S A0+ P");
    const std::vector<std::string> tail(ui.calls.end() - 3, ui.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"msgbox " + std::string(kConstantMessageIic), stopCall, "noff"}));
    // 4 - seq gives the other status panel: 3 when Sequence 1 runs, 2 when Sequence 2 does.
    EXPECT_EQ(ui.panels[static_cast<std::size_t>(4 - seq)], "");   // the other sequence's panel
    EXPECT_EQ(ui.box(seq, 2), text);
    EXPECT_EQ(ui.box(seq, 4), "5");   // later slots are not run
    EXPECT_EQ(ui.result(ResultBox::Hex1), "");
    EXPECT_EQ(ui.acks(), "A|||");
}

// The rows fail on both sides of 0 to 255. "-0.5" has the whole part -1, "&hFFFF" is read as a
// signed 16-bit value, also -1, and 200000 ones with e-150000 still leave a number of about 50000
// digits.
INSTANTIATE_TEST_SUITE_P(Texts, IicConstantError,
                         ::testing::Values(ErrorText{"256"}, ErrorText{"-1"}, ErrorText{"&h100"},
                                           ErrorText{"&hFFFF"}, ErrorText{"-0.5"}, ErrorText{"1e10"},
                                           ErrorText{"1e400"}, ErrorText{"&H100000000"},
                                           ErrorText{"&H80000000"}, ErrorText{"-1e400"},
                                           ErrorText{std::string(500, '9'), "Nines_500"},
                                           ErrorText{std::string(200000, '1') + "e-150000",
                                                     "Ones_200000_e_minus150000"},
                                           ErrorText{"256", "Sequence2_256", 2}),
                         [](const ::testing::TestParamInfo<ErrorText>& row) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so texts such as "-0.5" cannot serve and the row's index
                             // stands in.
                             return row.param.name ? std::string(row.param.name) : std::to_string(row.index);
                         });

TEST(IicPowerOff, ARunChangesNothing) {
    testsupport::RunRig rig(BusKind::Iic);
    rig.state.PowerOn = bus::VbFalse;
    rig.state.ObservationOn = bus::VbTrue;
    rig.board.setLogging(true);
    // A run that got past the power check would set this position back to 0, so 300 surviving
    // shows that not even the picture was prepared.
    rig.bus.Plot.ObsX = 300;
    // The boxes would cause rewrites, a message box, dump entries and wire traffic if any slot
    // were run, so each check below has something to catch.
    rig.controls.setBoxes(1, {"&hA0", "256", "Dump1", "x1"});
    rig.controls.setBoxes(2, {"&hA0", "256", "Dump1", "x1"});
    rig.engine.RunIicSequence1();
    rig.engine.RunIicSequence2();
    rig.engine.RunMwSequence1();
    rig.engine.RunMwSequence2();
    EXPECT_TRUE(rig.controls.calls.empty());
    EXPECT_TRUE(rig.controls.picture.ops.empty());
    EXPECT_TRUE(rig.board.log().empty());
    EXPECT_TRUE(rig.board.txd().empty());
    EXPECT_EQ(rig.Wires(), "");
    EXPECT_EQ(rig.bus.Plot.ObsX, 300);
    EXPECT_EQ(rig.ui.doEventsPasses, 0);
}

}  // namespace
}  // namespace vantorel::sequences
