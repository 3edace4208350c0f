// The power button, the run buttons and the non-stop timer on the simulated board.
#include <ostream>

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <gmock/gmock.h>

#include "platform/QtPicture.h"
#include "WindowFixture.h"

namespace vantorel::window::testing {
namespace {

// Exercises the power switch, the run buttons and the non-stop timer of the main window against a
// simulated board. The tests put settings or environment values in place first, then call
// startOnBoard, because start-up reads them, and fill the command boxes afterwards. Traffic is
// judged by the text of the board's monitor, which is cleared just before the action of interest
// so that nothing earlier mixes in. Time passes only when a test calls timer.tick(), whose result
// tells whether the timer was running.
class PowerTest : public WindowTest {
protected:
    // The bus mode has to be in the store before start(), since the window reads it there. The
    // monitor is switched on and emptied afterwards, so bus() begins with what the test itself
    // causes.
    void startOnBoard(bool microwire = false) {
        if (microwire) store("Microwire", "1");
        start();
        board().monitor().setEnabled(true);
        board().monitor().clear();
    }
    QColor powerColour() { return w().PowerG->palette().color(QPalette::Button); }
    // In the text S is a start condition, P a stop condition and R a Microwire reset pulse. A byte
    // is followed by + when it was acknowledged and by - when it was not, so "S A1+ 5A- P" is one
    // complete read of a single byte.
    std::string bus() { return board().monitor().describe(); }
    void setBox(int seq, int slot, const std::string& text) { w().setCommandText(seq, slot, text); }
};

TEST_F(PowerTest, OnAndOffInIic) {
    startOnBoard();
    // Taken before the first click, so the picture after power-on and the one after power-off are
    // both compared with the same starting point.
    const QImage before = w().kep1Picture().image();
    w().PowerG_Click();
    EXPECT_EQ(w().state().PowerOn, bus::VbTrue);
    EXPECT_EQ(w().PowerG->text(), "Power ON");
    EXPECT_EQ(powerColour(), QColor(255, 128, 128));
    EXPECT_FALSE(w().Mset_micro->isEnabled());
    EXPECT_TRUE(port.PortOpen());
    // Both lines high is the idle state of an I2C bus, so a run can begin with a proper start
    // condition.
    EXPECT_TRUE(board().sda());
    EXPECT_TRUE(board().scl());
    EXPECT_EQ(w().state().ObservationOn, bus::VbTrue);   // Anal_be is checked
    EXPECT_EQ(w().kep1Picture().image(), before);       // the switch draws nothing

    w().PowerG_Click();
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
    EXPECT_EQ(w().PowerG->text(), "Power OFF");
    EXPECT_EQ(powerColour(), QColor(128, 255, 128));
    EXPECT_TRUE(w().Mset_micro->isEnabled());
    EXPECT_FALSE(port.PortOpen());
    // Switching off leaves observation as it was; only switching on sets it, from the menu tick.
    EXPECT_EQ(w().state().ObservationOn, bus::VbTrue);
    EXPECT_EQ(w().kep1Picture().image(), before);
    EXPECT_TRUE(toolkit.calls.empty());
}

TEST_F(PowerTest, OnInMicrowireLeavesDataHighClockLow) {
    // With the analysis stored as off, power-on must set ObservationOn to false rather than just
    // leave the true value it has by default.
    store("Analizis", "False");
    startOnBoard(true);
    w().PowerG_Click();
    EXPECT_TRUE(port.PortOpen());
    EXPECT_TRUE(board().sda());
    // Unlike I2C, Microwire rests with the clock low.
    EXPECT_FALSE(board().scl());
    EXPECT_EQ(bus(), "");   // nothing more is sent in Microwire mode
    EXPECT_EQ(w().state().ObservationOn, bus::VbFalse);
}

TEST_F(PowerTest, OnAndOffInMicrowireDrawNothing) {
    startOnBoard(true);
    const QImage before = w().kep1Picture().image();
    w().PowerG_Click();
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(w().PowerG->text(), "Power ON");
    EXPECT_FALSE(w().Mset_micro->isEnabled());
    EXPECT_EQ(w().state().ObservationOn, bus::VbTrue);   // Anal_be is checked
    EXPECT_EQ(w().kep1Picture().image(), before);
    w().PowerG_Click();
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(w().PowerG->text(), "Power OFF");
    EXPECT_EQ(powerColour(), QColor(128, 255, 128));
    EXPECT_TRUE(w().Mset_micro->isEnabled());
    EXPECT_EQ(w().state().ObservationOn, bus::VbTrue);
    EXPECT_EQ(w().kep1Picture().image(), before);
    EXPECT_TRUE(toolkit.calls.empty());
}

TEST_F(PowerTest, FailedOpenLeavesThePowerOnWithTheMessage) {
    // Makes the open of port 1 fail, as the device path does not exist.
    env["VANTOREL_PORT1"] = "/nonexistent/ttyX";
    startOnBoard();
    w().PowerG_Click();
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Error! Not foung free Comm Port!"});
    EXPECT_EQ(toolkit.calls.back().buttons, bus::kMbOkOnly);
    // A failed open does not undo the power-on. PowerOn and PortOpen can therefore disagree, and
    // code that needs an open port must not conclude it from PowerOn.
    EXPECT_EQ(w().state().PowerOn, bus::VbTrue);
    EXPECT_EQ(w().PowerG->text(), "Power ON");
    EXPECT_FALSE(w().Mset_micro->isEnabled());
    EXPECT_FALSE(port.PortOpen());
    // A run on the closed port ends normally; the next click switches off as usual.
    w().Go1_Click();
    EXPECT_EQ(panel(2), "Sequence 1: Stop");
    w().PowerG_Click();
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
    EXPECT_TRUE(w().Mset_micro->isEnabled());
}

TEST_F(PowerTest, FailedOpenInMicrowireKeepsThePowerOn) {
    env["VANTOREL_PORT1"] = "/nonexistent/ttyX";
    startOnBoard(true);
    w().PowerG_Click();
    ASSERT_EQ(toolkit.count(testsupport::ToolkitCall::Kind::MsgBox), 1);
    EXPECT_EQ(w().state().PowerOn, bus::VbTrue);
    EXPECT_EQ(w().PowerG->text(), "Power ON");
}

TEST_F(PowerTest, GoWithThePowerOffSwitchesItOnAndRuns) {
    startOnBoard();
    // The byte that sequence 2 fetches further down.
    board().eeprom()[0] = 0x5A;
    setBox(1, 1, "&hA0");
    setBox(1, 2, "&h00");
    setBox(1, 3, "Stop");
    w().Go1_Click();
    EXPECT_EQ(w().state().PowerOn, bus::VbTrue);
    EXPECT_TRUE(port.PortOpen());
    // The power-on's stop condition, then the run as one transaction.
    EXPECT_THAT(bus(), ::testing::EndsWith("P S A0+ 00+ P"));
    // A run rewrites the box in decimal with a blank in the sign's place: &hA0 is 160 and becomes
    // " 160".
    EXPECT_EQ(w().CommandText(1, 1), " 160");
    EXPECT_EQ(panel(4), "A");
    EXPECT_EQ(panel(2), "Sequence 1: Stop");

    // Sequence 2 reads the byte back into Dump1 and Hex1.
    board().monitor().clear();
    setBox(2, 1, "&hA1");
    setBox(2, 2, "Dump1");
    setBox(2, 3, "Stop");
    w().Go2_Click();
    // The earlier write of 00 left the EEPROM's address at 0, so this read returns the 5A placed
    // there. The last byte read is not acknowledged, which tells the device to let go of the data
    // line before the stop.
    EXPECT_EQ(bus(), "S A1+ 5A- P");
    EXPECT_EQ(w().Hex1->text(), "5A ");
    // The same byte in decimal: 5A is 90, padded to three digits and followed by a blank.
    EXPECT_EQ(w().Dump1->text(), "090 ");
    EXPECT_EQ(w().state().PowerOn, bus::VbTrue);
}

// The power is off at first here too, so Go2 has to switch it on and then choose the Microwire
// runner instead of the I2C one.
TEST_F(PowerTest, GoUsesTheRunnerOfTheBusFunction) {
    startOnBoard(true);
    setBox(2, 1, "x101");
    setBox(2, 2, "Stop");
    w().Go2_Click();
    for (int i = 4; i <= 7; ++i) EXPECT_EQ(panel(i), "NA");
    EXPECT_EQ(panel(3), "Sequence 2: Stop");
    EXPECT_NE(bus().find('R'), std::string::npos);   // a Microwire reset pulse went out
    EXPECT_EQ(bus().find('S'), std::string::npos);   // no I2C start condition
}

TEST_F(PowerTest, NonStopOptions) {
    startOnBoard();
    struct Case {
        QRadioButton* option;
        void (MainWindow::*handler)();
        int mode;
        bool running;
    };
    // Noff comes last on purpose: the timer still runs from Ns12 then, so finding it stopped
    // proves that the handler stopped it.
    const Case cases[] = {{w().Ns1, &MainWindow::Ns1_Click, 1, true},
                          {w().Ns2, &MainWindow::Ns2_Click, 2, true},
                          {w().Ns12, &MainWindow::Ns12_Click, 12, true},
                          {w().Noff, &MainWindow::Noff_Click, 0, false}};
    for (const auto& c : cases) {
        c.option->click();   // the user's click runs the handler
        EXPECT_TRUE(c.option->isChecked());
        EXPECT_EQ(w().state().NonStopMode, c.mode);
        EXPECT_EQ(timer.Enabled(), c.running);
    }
    // Selecting Noff from code runs its handler even when it is already selected.
    w().Ns1->click();
    w().setNoffValue(true);
    // No option sets mode 5, and the timer is turned on by hand, so the 0 and the stopped timer
    // below can only come from Noff's handler having run again.
    w().state().NonStopMode = 5;
    timer.setEnabled(true);
    w().SelectNoff();
    EXPECT_EQ(w().state().NonStopMode, 0);
    EXPECT_FALSE(timer.Enabled());
    // A handler whose option is not selected leaves the mode but still switches the timer.
    w().state().NonStopMode = 2;
    // Noff is still the selected option, so this handler must not write its 1 over the 2.
    w().Ns1_Click();
    EXPECT_EQ(w().state().NonStopMode, 2);
    EXPECT_TRUE(timer.Enabled());
}

TEST_F(PowerTest, NoffFalseClearsTheSelection) {
    startOnBoard();
    // Leaves the group with no option selected, a state that clicking cannot produce. The click on
    // Ns2 below checks that the group still accepts a choice afterwards.
    w().setNoffValue(false);
    EXPECT_FALSE(w().Noff->isChecked());
    EXPECT_FALSE(w().Ns1->isChecked() || w().Ns2->isChecked() || w().Ns12->isChecked());
    w().Ns2->click();
    EXPECT_TRUE(w().Ns2->isChecked());
}

struct TickCase {
    bool microwire;
    // A pointer to member, because the cases are built before any window exists; the test applies
    // it to its own window.
    QRadioButton* MainWindow::*option;
    std::vector<int> sequences;   // what one tick runs, in order
};

// GoogleTest finds this by its name and uses it to describe a case in its output, instead of
// dumping the bytes of the struct.
void PrintTo(const TickCase& c, std::ostream* os) {
    *os << (c.microwire ? "Microwire" : "I2C") << ", a tick runs sequence";
    for (int seq : c.sequences) *os << ' ' << seq;
}

class TickTest : public PowerTest, public ::testing::WithParamInterface<TickCase> {};

// The expected traffic is not written down but recorded: the runners are called directly first,
// then one tick has to produce exactly the same text.
TEST_P(TickTest, OneTickRunsTheChosenSequences) {
    const auto& c = GetParam();
    startOnBoard(c.microwire);
    setBox(1, 1, c.microwire ? "x1100" : "&hA0");
    setBox(2, 1, c.microwire ? "x1010" : "&h90");
    // Powered on before recording, because power-on in I2C sends a stop condition of its own and a
    // tick without power does nothing.
    w().PowerG_Click();

    // What the runners send when called directly.
    board().monitor().clear();
    for (int seq : c.sequences) {
        if (c.microwire)
            seq == 1 ? w().engine().RunMwSequence1() : w().engine().RunMwSequence2();
        else
            seq == 1 ? w().engine().RunIicSequence1() : w().engine().RunIicSequence2();
    }
    const std::string expected = bus();
    // Without this check two empty recordings would compare equal and the test would pass with
    // nothing sent.
    ASSERT_FALSE(expected.empty());

    board().monitor().clear();
    (w().*c.option)->click();
    ASSERT_TRUE(timer.tick());
    EXPECT_EQ(bus(), expected);
    EXPECT_EQ(w().state().PowerOn, bus::VbTrue);
}

INSTANTIATE_TEST_SUITE_P(Modes, TickTest,
                         ::testing::Values(TickCase{false, &MainWindow::Ns1, {1}},
                                           TickCase{false, &MainWindow::Ns2, {2}},
                                           TickCase{false, &MainWindow::Ns12, {1, 2}},
                                           TickCase{true, &MainWindow::Ns1, {1}},
                                           TickCase{true, &MainWindow::Ns2, {2}},
                                           TickCase{true, &MainWindow::Ns12, {1, 2}}));

TEST_F(PowerTest, TickWithModeZeroRunsNothing) {
    startOnBoard();
    w().PowerG_Click();
    board().monitor().clear();
    // The timer is enabled directly, since selecting Noff to get mode 0 would also stop it and no
    // tick would arrive.
    timer.setEnabled(true);
    w().state().NonStopMode = 0;
    timer.tick();
    // Mode 3 belongs to no option; a tick has to ignore it and not treat it as 1 and 2 together.
    w().state().NonStopMode = 3;
    timer.tick();
    EXPECT_EQ(bus(), "");
}

TEST_F(PowerTest, Seq12WhoseFirstRunFailsStillRunsTheSecond) {
    startOnBoard();
    setBox(1, 1, "&hA0");
    // One above the largest byte value. It is found only when the run reaches this slot, after A0
    // has already gone out.
    setBox(1, 2, "256");
    setBox(2, 1, "&h90");
    w().PowerG_Click();
    board().monitor().clear();
    w().Ns12->click();
    ASSERT_TRUE(timer.tick());
    EXPECT_EQ(toolkit.msgBoxPrompts(),
              std::vector<std::string>{"Error! Wrong Constans value!\r\nValid value 0...255 or &h0...&hFF"});
    // The failed run still closes its transaction with a stop, so the bus is free for sequence 2,
    // which follows in the same tick.
    EXPECT_EQ(bus(), "S A0+ P S 90+ P");
    // The error also selects Noff, which sets the mode to 0 and stops the timer. Otherwise the
    // same message box would come back with the next tick.
    EXPECT_TRUE(w().Noff->isChecked());
    EXPECT_EQ(w().state().NonStopMode, 0);
    EXPECT_FALSE(timer.tick());   // no tick after it
}

TEST_F(PowerTest, TicksWithThePowerOffChangeNothing) {
    startOnBoard();
    setBox(1, 1, "&hA0");
    setBox(2, 1, "Dump1");
    // The timer starts although the power is off, so the ticks below really fire and it is the run
    // that has to hold back.
    w().Ns12->click();
    const QImage before = w().kep1Picture().image();
    std::vector<std::string> panels;
    for (int i = 1; i <= 11; ++i) panels.push_back(panel(i));
    // Logging begins after the click, so an empty log means that the ticks moved no line of the
    // port.
    board().setLogging(true);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(timer.tick());
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(panel(i), panels[static_cast<std::size_t>(i - 1)]) << i;
    EXPECT_EQ(w().kep1Picture().image(), before);
    EXPECT_TRUE(board().log().empty());
    // A run would have turned this text into " 160".
    EXPECT_EQ(w().CommandText(1, 1), "&hA0");
    EXPECT_EQ(w().Dump1->text(), "");
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
}

TEST_F(PowerTest, TickInsideARunsMessageBoxIsDropped) {
    startOnBoard();
    setBox(1, 1, "&hA0");
    // Too large for a byte, so the run opens its message box in the middle of a transaction, after
    // A0.
    setBox(1, 2, "300");
    w().PowerG_Click();
    w().Ns1->click();
    int ticks = 0;
    // Called while the message box is open. A tick counts when the timer fired, even if the run it
    // asked for was dropped.
    toolkit.whileOpen = [&] { ticks += timer.tick() ? 1 : 0; };
    board().monitor().clear();
    w().Go1_Click();
    EXPECT_EQ(ticks, 1);                 // the tick came, and found the bus busy
    EXPECT_EQ(bus(), "S A0+ P");         // one transaction, not two interleaved
    // A second run would have met the same 300 and opened a second box.
    EXPECT_EQ(toolkit.count(testsupport::ToolkitCall::Kind::MsgBox), 1);
}

}  // namespace
}  // namespace vantorel::window::testing

namespace vantorel::window::testing {
namespace {

// Events that arrive while a run drives the bus (here inside the Microwire reset step's
// pending-events pass) and would drive or switch it are dropped; the run ends intact.
TEST_F(PowerTest, EventsInsideARunAreDropped) {
    startOnBoard(true);
    setBox(1, 1, "x1100");
    w().PowerG_Click();
    w().Ns1->click();
    QWidget* keyboard = keyboardFocusIn(w().C1);
    board().monitor().clear();
    settings.writes.clear();
    int passes = 0;
    toolkit.onDoEvents = [&] {
        // Only the first pass sends the events, but later ones are still counted: a second
        // Microwire run would pass here again and raise the count above 1.
        if (passes++) return;
        w().PowerG->click();
        w().Go1->click();
        w().Go2->click();
        timer.tick();
        // Would ask for a port in an input box, so the count of 0 input boxes below shows that it
        // was dropped.
        w().Mset_port->trigger();
        QTest::keyClick(keyboard, Qt::Key_Return);
        // Unlike the others this request is not lost but kept, and carried out once the bus is
        // free.
        w().close();
    };
    w().Go1_Click();
    EXPECT_EQ(passes, 1);   // one pass: nothing started a second run
    EXPECT_EQ(w().state().PowerOn, bus::VbTrue);
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(toolkit.count(testsupport::ToolkitCall::Kind::InputBox), 0);
    EXPECT_TRUE(settings.writes.empty());   // the close waits while the run goes on
    EXPECT_EQ(panel(2), "Sequence 1: Stop");
    // Afterwards the same events work again, and the close that was kept goes through
    // after the first of them.
    toolkit.onDoEvents = nullptr;
    w().PowerG->click();
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
    // Unloading writes five settings, so five entries mean that the kept close went through
    // exactly once.
    EXPECT_EQ(settings.writes.size(), 5u);
    w().close();
    EXPECT_EQ(settings.writes.size(), 5u);   // unloaded once
}

}  // namespace
}  // namespace vantorel::window::testing
