// The port, reset and timer dialogs.
#include <ostream>

#include <QImage>

#include "platform/QtPicture.h"
#include "WindowFixture.h"

namespace vantorel::window::testing {
namespace {

using Kind = testsupport::ToolkitCall::Kind;

// One answer typed into a dialog and the number it must leave.
struct AnswerCase {
    // What is typed before OK. An empty string means OK on an empty box; a Cancel is queued
    // separately with queueInputCancel.
    const char* text;
    int expected;
};

// Found by GoogleTest through argument-dependent lookup, so it must stay in the same namespace as
// AnswerCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << '"' << c.text << "\" gives " << c.expected; }

class DialogTest : public WindowTest {
protected:
    std::vector<testsupport::ToolkitCall> inputs() { return toolkit.callsOf(Kind::InputBox); }
    // The end state shared by the port tests, whether the port opened or not: window state, port
    // object and panel agree on n, and the power is off with the port closed.
    void expectPortDialogEnd(int n) {
        EXPECT_EQ(w().state().PortNumber, n);
        EXPECT_EQ(port.CommPort(), n);
        // NumberText puts a blank before a positive number, so 1 gives "Port: 1".
        EXPECT_EQ(panel(1), "Port:" + sequences::NumberText(std::int64_t{n}));
        EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
        EXPECT_EQ(w().PowerG->text(), "Power OFF");
        EXPECT_FALSE(port.PortOpen());
        // Compared with the menu check, not with a fixed value, because the dialog switches
        // observation off while it asks and must bring back what the user chose, on or off.
        EXPECT_EQ(w().state().ObservationOn, bus::ToVb(w().Anal_be->isChecked()));
    }
};

// --- port dialog ------------------------------------------------------------------------

TEST_F(DialogTest, PortDialogPromptAndTitle) {
    start();
    toolkit.queueInput("1");
    w().Mset_port_Click();
    ASSERT_EQ(inputs().size(), 1u);
    EXPECT_EQ(inputs()[0].prompt, "Serial Port (1,2,3,4)?\r\nActual: 1");
    EXPECT_EQ(inputs()[0].title, "Port Number Setting.");
    EXPECT_EQ(inputs()[0].defaultAnswer, "");
    EXPECT_EQ(toolkit.count(Kind::MsgBox), 0);
    expectPortDialogEnd(1);
}

// DialogTest already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class PortAnswerTest : public DialogTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PortAnswerTest, AnswerChoosesThePortTested) {
    // Gives port 3 a board, so that the answers read as 3 pass the port test at the first attempt
    // and no message box or second question follows.
    env["VANTOREL_PORT3"] = "testboard";
    start();
    toolkit.queueInput(GetParam().text);
    w().Mset_port_Click();
    EXPECT_EQ(toolkit.count(Kind::MsgBox), 0);
    EXPECT_EQ(inputs().size(), 1u);
    expectPortDialogEnd(GetParam().expected);
}

// Fractions are cut, not rounded (3.9 gives 3), and &H marks a hexadecimal number. Numbers outside
// 1 to 4, an empty answer and text that is no number fall back to port 1 without a message.
INSTANTIATE_TEST_SUITE_P(Answers, PortAnswerTest,
                         ::testing::Values(AnswerCase{"3", 3}, AnswerCase{"3.9", 3}, AnswerCase{"&H3", 3},
                                           AnswerCase{"0", 1}, AnswerCase{"5", 1}, AnswerCase{"", 1},
                                           AnswerCase{"-3", 1}, AnswerCase{"256", 1}, AnswerCase{"abc", 1}));

// Before any failure a Cancel acts like an empty answer: port 1 is tested and the dialog ends
// after one question.
TEST_F(DialogTest, PortDialogCancelBeforeAnyFailureTestsPortOne) {
    start();
    toolkit.queueInputCancel();
    w().Mset_port_Click();
    EXPECT_EQ(inputs().size(), 1u);
    expectPortDialogEnd(1);
}

TEST_F(DialogTest, PortDialogWithThePowerOnSwitchesItOffFirstAndDrawsNothing) {
    start();
    w().PowerG_Click();
    ASSERT_TRUE(port.PortOpen());
    // Taken after the power-on, so the comparison below covers just what the dialog and its port
    // test might draw.
    const QImage before = w().kep1Picture().image();
    std::string shownWhileAsking;
    // Starts as true so that the check below fails if the hook never ran.
    bool observationWhileAsking = true;
    toolkit.whileOpen = [&] {
        shownWhileAsking = w().PowerG->text().toStdString();
        observationWhileAsking = w().state().ObservationOn != 0;
    };
    toolkit.queueInput("1");
    w().Mset_port_Click();
    EXPECT_EQ(shownWhileAsking, "Power OFF");
    EXPECT_FALSE(observationWhileAsking);
    EXPECT_EQ(w().kep1Picture().image(), before);
    EXPECT_EQ(w().state().ObservationOn, bus::VbTrue);
    expectPortDialogEnd(1);
}

TEST_F(DialogTest, PortThatCannotBeOpenedAsksAgainWithPortOne) {
    start();
    toolkit.queueInput("2");   // port 2 does not exist here
    toolkit.queueInput("");    // then port 1, the board
    std::vector<std::string> panelWhileAsking;
    toolkit.whileOpen = [&] { panelWhileAsking.push_back(panel(1)); };
    w().Mset_port_Click();
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Error! Not free or valid Comm Port!"});
    ASSERT_EQ(inputs().size(), 2u);
    // The failed 2 is not kept as the actual port; the question comes back with port 1.
    EXPECT_EQ(inputs()[1].prompt, "Serial Port (1,2,3,4)?\r\nActual: 1");
    // Panel 1 keeps its former text while the dialog repeats.
    for (const auto& p : panelWhileAsking) EXPECT_EQ(p, "Port: 1");
    expectPortDialogEnd(1);
}

TEST_F(DialogTest, CancelAfterAFailedTestEndsTheDialog) {
    env["VANTOREL_PORT1"] = "/nonexistent/ttyX";   // no port opens at all
    // A stored port other than 1 makes the fall back to port 1 visible in the second prompt.
    store("Port", "3");
    // With observation stored as off, the dialog must leave it off at the end instead of switching
    // it on regardless.
    store("Analizis", "False");
    start();
    toolkit.queueInput("3");
    toolkit.queueInputCancel();
    w().Mset_port_Click();
    ASSERT_EQ(inputs().size(), 2u);
    EXPECT_EQ(inputs()[1].prompt, "Serial Port (1,2,3,4)?\r\nActual: 1");
    // One message for the failed 3 and none for the Cancel: after a failure, Cancel leaves without
    // another port test.
    EXPECT_EQ(toolkit.count(Kind::MsgBox), 1);
    expectPortDialogEnd(1);
    EXPECT_EQ(w().state().ObservationOn, bus::VbFalse);
}

TEST_F(DialogTest, EmptyOkAfterAFailedTestStillTestsPortOne) {
    env["VANTOREL_PORT1"] = "/nonexistent/ttyX";
    start();
    toolkit.queueInput("1");
    toolkit.queueInput("");          // an empty OK is no Cancel: port 1 again, fails again
    toolkit.queueInputCancel();      // the way out
    w().Mset_port_Click();
    EXPECT_EQ(inputs().size(), 3u);
    EXPECT_EQ(toolkit.count(Kind::MsgBox), 2);
    expectPortDialogEnd(1);
}

TEST_F(DialogTest, TickDuringThePortDialogFindsThePowerOff) {
    start();
    w().setCommandText(1, 1, "&hA0");
    w().PowerG_Click();
    w().Ns1->click();
    board().monitor().setEnabled(true);
    // Cleared after the power-on, so that the search below sees only the traffic from the dialog
    // onwards.
    board().monitor().clear();
    // A timer tick arriving while the box is open must find the power already off; otherwise the
    // non-stop run would send the A0 command in the middle of the port change.
    toolkit.whileOpen = [&] { timer.tick(); };
    toolkit.queueInput("1");
    w().Mset_port_Click();
    EXPECT_EQ(board().monitor().describe().find("A0"), std::string::npos);
}

// --- reset dialog ---------------------------------------------------------------------------

TEST_F(DialogTest, ResetDialogPromptTitleAndDefault) {
    start();
    toolkit.queueInput(" 9");   // confirming the default keeps the setting
    // Emptied first, so the text checked at the end proves that the dialog writes the panel even
    // when the setting stays the same.
    w().Status->setPanelText(11, "");
    w().Mset_reset_Click();
    ASSERT_EQ(inputs().size(), 1u);
    EXPECT_EQ(inputs()[0].prompt, "Reset Tension [_/T\\_] value (1-9), actual: 9 (3750" + decimalPoint() + "00 uS) ?");
    EXPECT_EQ(inputs()[0].title, "Mocrowire Reset Setting");
    EXPECT_EQ(inputs()[0].defaultAnswer, " 9");
    EXPECT_EQ(w().state().ResetTime, 9);
    EXPECT_EQ(panel(11), "3750" + decimalPoint() + "00 uS");
}

// Answers are given in order. Those before the last are refused, each with one message, and the
// last one ends the dialog, so messages is one less than the number of answers.
struct ResetCase {
    std::vector<const char*> answers;
    int result;
    int messages;
};

void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << "answers";
    for (const char* a : c.answers) *os << " \"" << a << '"';
    *os << " give " << c.result << " after " << c.messages << " message(s)";
}

class ResetAnswerTest : public DialogTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetAnswerTest, RoundsAndAsksAgain) {
    const auto& c = GetParam();
    start();
    // The setting that an answer read as zero must leave in place.
    w().state().ResetTime = 4;
    for (const char* a : c.answers) toolkit.queueInput(a);
    w().Mset_reset_Click();
    EXPECT_EQ(w().state().ResetTime, c.result);
    // The dialog asked once for each queued answer, so none was left over and none was missing.
    EXPECT_EQ(inputs().size(), c.answers.size());
    EXPECT_EQ(toolkit.count(Kind::MsgBox), c.messages);
    for (const auto& m : toolkit.msgBoxPrompts()) EXPECT_EQ(m, "Wrong value!\r\nValid range 1-9 !");
    EXPECT_EQ(panel(11), ResetTimeText(static_cast<std::uint8_t>(c.result), decimalPoint()));
}

// Halves round to the even number: 1.5 and 2.5 both give 2, 3.5 gives 4. Zero keeps the setting,
// and so do an empty answer, "abc", 0.4 and 0.5, which rounds to 0. The range is checked after
// rounding, so 9.5 becomes 10 and is refused. Huge values such as 1e300 get the same message
// instead of an overflow.
INSTANTIATE_TEST_SUITE_P(Answers, ResetAnswerTest,
                         ::testing::Values(ResetCase{{"3"}, 3, 0}, ResetCase{{"1.5"}, 2, 0},
                                           ResetCase{{"2.5"}, 2, 0}, ResetCase{{"3.5"}, 4, 0},
                                           ResetCase{{"0"}, 4, 0}, ResetCase{{""}, 4, 0},
                                           ResetCase{{"0.4"}, 4, 0}, ResetCase{{"0.5"}, 4, 0},
                                           ResetCase{{"abc"}, 4, 0}, ResetCase{{"10", "7"}, 7, 1},
                                           ResetCase{{"9.5", "-1", "1"}, 1, 2},
                                           ResetCase{{"40000", "1e300", "9"}, 9, 2}));

TEST_F(DialogTest, ResetDialogAfterAFileSetTwelveAsksUntilAValidAnswer) {
    start();
    w().state().ResetTime = 12;
    // Cancel keeps the setting, but the kept 12 is itself out of range, so the message appears and
    // the question returns. Only a valid answer, here 5, gets out.
    toolkit.queueInputCancel();
    toolkit.queueInput("5");
    w().Mset_reset_Click();
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Wrong value!\r\nValid range 1-9 !"});
    ASSERT_EQ(inputs().size(), 2u);
    EXPECT_EQ(inputs()[1].prompt, inputs()[0].prompt);   // the same prompt, setting unchanged
    EXPECT_EQ(inputs()[0].defaultAnswer, " 12");
    EXPECT_EQ(w().state().ResetTime, 5);
}

// --- timer dialog -------------------------------------------------------------------------------

TEST_F(DialogTest, TimerDialogPromptAndTitle) {
    start();
    toolkit.queueInput("500");
    w().Mset_timer_Click();
    ASSERT_EQ(inputs().size(), 1u);
    EXPECT_EQ(inputs()[0].prompt, "Non-Stop Timer Setting\r\nActual: 1000mS");
    EXPECT_EQ(inputs()[0].title, "Timer Setting.");
    EXPECT_EQ(inputs()[0].defaultAnswer, "");
    EXPECT_EQ(timer.Interval(), 500);
    EXPECT_EQ(panel(8), " 500mS");
    EXPECT_FALSE(timer.Enabled());   // the dialog does not start the timer
}

class TimerAnswerTest : public DialogTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(TimerAnswerTest, Interval) {
    start();
    // Differs from the fallback of 1000, so a kept interval can be told from a replaced one.
    timer.setInterval(1234);
    toolkit.queueInput(GetParam().text);
    w().Mset_timer_Click();
    EXPECT_EQ(timer.Interval(), GetParam().expected);
    EXPECT_EQ(panel(8), sequences::NumberText(std::int64_t{GetParam().expected}) + "mS");
}

// Only a truly empty answer keeps the interval; blanks count as zero and give 1000. The fraction
// is cut before the range of 1 to 2000 applies, so 2000.9 passes as 2000 while 2001 falls back to
// 1000, as does 1e400, which is too large for a double.
INSTANTIATE_TEST_SUITE_P(Answers, TimerAnswerTest,
                         ::testing::Values(AnswerCase{"", 1234}, AnswerCase{"   ", 1000}, AnswerCase{"0", 1000},
                                           AnswerCase{"2000", 2000}, AnswerCase{"2000.9", 2000},
                                           AnswerCase{"2001", 1000}, AnswerCase{"1.5", 1}, AnswerCase{"-5", 1000},
                                           AnswerCase{"abc", 1000}, AnswerCase{"1e400", 1000}));

TEST_F(DialogTest, TimerDialogCancelKeepsTheInterval) {
    start();
    // Set directly on the timer, so the panel text below shows that the dialog writes the kept
    // interval even after a Cancel.
    timer.setInterval(777);
    toolkit.queueInputCancel();
    w().Mset_timer_Click();
    EXPECT_EQ(timer.Interval(), 777);
    EXPECT_EQ(panel(8), " 777mS");
}

}  // namespace
}  // namespace vantorel::window::testing
