// The bus-function looks, the start bit command, the status bar double-clicks, the
// command chain, the Enter key and the Clear buttons.
#include <ostream>
#include <string>

#include <QLineEdit>
#include <QTest>
#include <gmock/gmock.h>

#include "WindowFixture.h"

namespace vantorel::window::testing {
namespace {

using Kind = testsupport::ToolkitCall::Kind;

class LooksTest : public WindowTest {
protected:
    std::vector<QLabel*> ackLabels() {
        return {w().Label4, w().Label6, w().Label7, w().Label11, w().Label12, w().Label13};
    }
    // Checks everything that must change together when Microwire is chosen. The start bit shows in
    // four places, the tool tips of both Start labels, panel 10 and the window's state, and all of
    // them must agree with startChecked.
    void expectMicrowireLook(bool startChecked) {
        EXPECT_TRUE(w().Mset_micro->isChecked());
        EXPECT_EQ(panel(9), "Microwire");
        for (QLabel* l : ackLabels()) {
            EXPECT_EQ(l->text(), "+") << l->objectName().toStdString();
            EXPECT_EQ(l->toolTip(), "");
        }
        for (QLabel* l : {w().Label8, w().Label14}) {
            EXPECT_EQ(l->text(), "Stop");
            EXPECT_EQ(l->toolTip(), "");
        }
        const char* tip = startChecked ? "Start bit ON (1)" : "Start bit OFF";
        EXPECT_EQ(w().Label3->toolTip(), tip);
        EXPECT_EQ(w().Label10->toolTip(), tip);
        EXPECT_EQ(w().Label3->text(), "Start");
        EXPECT_EQ(panel(10), startChecked ? "S:ON" : "S:OFF");
        EXPECT_TRUE(panelEnabled(10));
        EXPECT_TRUE(panelEnabled(11));
        EXPECT_TRUE(w().Mset_reset->isEnabled());
        EXPECT_TRUE(w().Mset_start->isEnabled());
        EXPECT_FALSE(w().Mset_Device->isEnabled());
        // The state holds the start bit as one of the Vb values and not as a bool, so the
        // expectation is converted before the two are compared.
        EXPECT_EQ(w().state().StartBit, bus::ToVb(startChecked));
    }
    // The counterpart for I2C. The start bit's text and state are not checked here, since the
    // panel keeps its last text while it is disabled; a test that cares about them checks them
    // itself.
    void expectIicLook() {
        EXPECT_FALSE(w().Mset_micro->isChecked());
        EXPECT_EQ(panel(9), "I2C");
        for (QLabel* l : ackLabels()) {
            EXPECT_EQ(l->text(), "A");
            EXPECT_EQ(l->toolTip(), "Acknowledge");
        }
        for (QLabel* l : {w().Label8, w().Label14}) {
            EXPECT_EQ(l->text(), "A Stop");
            EXPECT_EQ(l->toolTip(), "Acknowledge & Stop");
        }
        EXPECT_EQ(w().Label3->toolTip(), "");
        EXPECT_EQ(w().Label10->toolTip(), "");
        EXPECT_FALSE(panelEnabled(10));
        EXPECT_FALSE(panelEnabled(11));
        EXPECT_FALSE(w().Mset_reset->isEnabled());
        EXPECT_FALSE(w().Mset_start->isEnabled());
        EXPECT_TRUE(w().Mset_Device->isEnabled());
    }
};

TEST_F(LooksTest, SwitchToMicrowireAndBack) {
    start();
    expectIicLook();
    // The same handler switches in both directions, so the second call below leads back to I2C.
    w().Mset_micro_Click();
    expectMicrowireLook(false);
    w().Mset_micro_Click();
    expectIicLook();
    EXPECT_EQ(panel(10), "S:OFF");   // keeps its text, shown disabled
    EXPECT_EQ(w().state().StartBit, bus::VbFalse);
    EXPECT_FALSE(w().Mset_start->isChecked());
}

TEST_F(LooksTest, LabelsSizeToTheirCaptions) {
    start();
    // The width is taken while the label still reads "A Stop"; after the switch there would be
    // nothing wider to compare with.
    const int wide = w().Label8->width();
    w().Mset_micro_Click();
    EXPECT_LT(w().Label8->width(), wide);   // "Stop" is narrower than "A Stop"
    w().setAnalogBeSzCaption(" 255");
    EXPECT_GE(w().Analog_be_sz->width(), w().Analog_be_sz->fontMetrics().horizontalAdvance(" 255"));
}

TEST_F(LooksTest, StartBitCommand) {
    // The setting is stored before start() so that start-up finds it. The value "1" brings the
    // window up in Microwire with the start bit already on, without a click.
    store("Microwire", "1");
    start();
    expectMicrowireLook(true);
    w().Mset_start_Click();
    expectMicrowireLook(false);
    w().Mset_start_Click();
    expectMicrowireLook(true);
}

TEST_F(LooksTest, MenuItemFlipsItsCheckMarkOnce) {
    start();
    // If Qt flipped the mark as well as the handler, the two flips would cancel out and the item
    // would end unchecked. Calling the handler directly, as other tests do, would not show this.
    w().Mset_micro->trigger();   // as the user's pick: the handler sets the mark, Qt does not
    EXPECT_TRUE(w().Mset_micro->isChecked());
    w().Mset_start->trigger();
    EXPECT_TRUE(w().Mset_start->isChecked());
    EXPECT_EQ(w().state().StartBit, bus::VbTrue);
}

TEST_F(LooksTest, PowerOnDisablesTheFunctionSwitch) {
    start();
    w().PowerG_Click();
    EXPECT_FALSE(w().Mset_micro->isEnabled());
    // The double-click does not pass through the menu item, so disabling that item is not enough:
    // the handler has to respect the power state itself.
    w().Status_PanelDblClick(*w().Status->Panel(9));
    EXPECT_FALSE(w().Mset_micro->isChecked());   // nothing happens while the power is on
    w().PowerG_Click();
    w().Status_PanelDblClick(*w().Status->Panel(9));
    EXPECT_TRUE(w().Mset_micro->isChecked());
    w().Status_PanelDblClick(*w().Status->Panel(9));
    EXPECT_FALSE(w().Mset_micro->isChecked());
}

// --- panel double-clicks by text -----------------------------------------------------------

struct DblClickCase {
    int panel;
    const char* text;   // nullptr: the panel's own text
    Kind opens;         // Kind::Beep stands for "nothing opens"
    const char* title;
};

// gtest finds this function by its name and uses it to describe a failing case, for instance as:
// panel 8 showing " 999mS" opens nothing. Without it the raw bytes of the struct would be printed.
void PrintTo(const DblClickCase& c, std::ostream* os) {
    *os << "panel " << c.panel;
    if (c.text) *os << " showing \"" << c.text << '"';
    *os << (c.opens == Kind::InputBox ? " opens " : " opens nothing") << c.title;
}

class PanelDblClickTest : public LooksTest, public ::testing::WithParamInterface<DblClickCase> {};

TEST_P(PanelDblClickTest, ActsOnTheText) {
    const auto& c = GetParam();
    env["VANTOREL_PORT3"] = "testboard";
    start();
    if (c.text) w().Status->setPanelText(c.panel, c.text);
    // The answer is queued before the double-click because the handler asks for it while it runs.
    // Cases that open nothing leave it unused.
    toolkit.queueInput("1");
    w().Status_PanelDblClick(*w().Status->Panel(c.panel));
    const auto boxes = toolkit.callsOf(Kind::InputBox);
    if (c.opens == Kind::InputBox) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, c.title);
    } else {
        // Not one call of any kind may be recorded. Kind::Beep in the table is a mere marker, so a
        // real beep would fail the case too.
        EXPECT_TRUE(toolkit.calls.empty());
    }
}

// The cases hold the match to be exact: a small "p" or a missing leading blank opens nothing, and
// neither do ports 0 and 7. A timer text in panel 3 opens the timer setting, which shows that the
// panel's number does not matter.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelDblClickTest,
    ::testing::Values(DblClickCase{1, nullptr, Kind::InputBox, "Port Number Setting."},
                      DblClickCase{1, "Port: 3", Kind::InputBox, "Port Number Setting."},
                      DblClickCase{1, "Port: 4", Kind::InputBox, "Port Number Setting."},
                      DblClickCase{1, "Port: 7", Kind::Beep, ""},
                      DblClickCase{1, "Port: 0", Kind::Beep, ""},
                      DblClickCase{1, "port: 1", Kind::Beep, ""},
                      DblClickCase{8, nullptr, Kind::InputBox, "Timer Setting."},
                      DblClickCase{8, "1000mS", Kind::Beep, ""},   // without the blank of the Number text
                      DblClickCase{8, " 999mS", Kind::Beep, ""},
                      DblClickCase{3, " 1000mS", Kind::InputBox, "Timer Setting."},   // by text, not place
                      DblClickCase{2, nullptr, Kind::Beep, ""}, DblClickCase{4, nullptr, Kind::Beep, ""},
                      DblClickCase{10, nullptr, Kind::Beep, ""}, DblClickCase{11, nullptr, Kind::Beep, ""}));

TEST_F(LooksTest, DoubleClickOnAPanelWidgetReachesTheHandler) {
    start();
    // Sends a real mouse event to the panel's widget, where the tests above call the handler
    // themselves. It covers the path from the widget to the handler.
    QTest::mouseDClick(w().Status->Panel(9), Qt::LeftButton);
    EXPECT_TRUE(w().Mset_micro->isChecked());
}

// --- command chain -------------------------------------------------------------------------------

class ChainTest : public WindowTest {
protected:
    // Gives the enabled state of the four boxes in order, so element 0 is box 1.
    std::vector<bool> enabled(int seq) {
        std::vector<bool> out;
        for (int slot = 1; slot <= 4; ++slot) out.push_back(w().CommandBox(seq, slot)->isEnabled());
        return out;
    }
};

TEST_F(ChainTest, ConstantDumpStop) {
    start();
    w().setCommandText(1, 1, "&hA0");
    w().setCommandText(1, 2, "Dump1");
    w().setCommandText(1, 3, "Stop");
    // The first box is always open here, and each later one needs every box before it to hold
    // something other than "Stop". The third box says "Stop", so it is itself enabled and the
    // fourth is not.
    EXPECT_EQ(enabled(1), (std::vector<bool>{true, true, true, false}));
    w().setCommandText(1, 1, "Stop");
    // With "Stop" in the first box the second one's "Dump1" no longer counts: a disabled box does
    // not open the box after it.
    EXPECT_EQ(enabled(1), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(w().CommandText(1, 2), "Dump1");   // texts stay
    EXPECT_EQ(w().CommandText(1, 3), "Stop");
}

TEST_F(ChainTest, OnlyTheExactWordStops) {
    start();
    // The first box needs some command other than "Stop", or the second would be disabled and its
    // text could not decide about the third.
    w().setCommandText(1, 1, "5");
    for (const char* text : {"stop", "Stop ", " Stop", "STOP"}) {
        w().setCommandText(1, 2, text);
        EXPECT_TRUE(w().C3->isEnabled()) << text;
    }
}

TEST_F(ChainTest, BoxFourChangesNothing) {
    start();
    w().setCommandText(2, 1, "1");
    w().setCommandText(2, 2, "2");
    w().setCommandText(2, 3, "3");
    // None of the first three texts is "Stop", so all four boxes are enabled at this point. Both
    // ways of changing the fourth, from code and by typing, must leave it so.
    const auto before = enabled(2);
    w().setCommandText(2, 4, "Stop");
    QTest::keyClicks(keyboardFocusIn(w().D4), "x");
    EXPECT_EQ(enabled(2), before);
}

TEST_F(ChainTest, AChangeInOneSequenceRecomputesTheOther) {
    start();
    {
        // Texts set behind the handlers' back: nothing recomputed yet.
        const QSignalBlocker b(w().D1);
        w().D1->setEditText("9");
    }
    EXPECT_FALSE(w().D2->isEnabled());
    // The changed box belongs to sequence 1, yet the handler works out both sequences anew and now
    // finds the "9" in D1, which opens D2.
    w().setCommandText(1, 1, "1");
    EXPECT_TRUE(w().D2->isEnabled());
}

TEST_F(ChainTest, TypingAndPickingRunTheChain) {
    start();
    QWidget* c1 = keyboardFocusIn(w().C1);
    // Selecting the old text makes the typed keys replace it; otherwise they would be added to the
    // "Stop" that is already there.
    w().C1->lineEdit()->selectAll();
    QTest::keyClicks(c1, "12");
    EXPECT_EQ(w().CommandText(1, 1), "12");
    EXPECT_TRUE(w().C2->isEnabled());
    // Picking "Stop" from the list.
    w().C1->setCurrentIndex(0);
    // Qt sends activated() only when a user picks an entry, not for setCurrentIndex(), so the test
    // sends it itself to stand in for the pick.
    emit w().C1->activated(0);
    EXPECT_EQ(w().CommandText(1, 1), "Stop");
    EXPECT_FALSE(w().C2->isEnabled());
    // A list position set from code runs the Click handler.
    w().setCommandListIndex(1, 1, 1);
    EXPECT_EQ(w().CommandText(1, 1), "Dump1");
    EXPECT_TRUE(w().C2->isEnabled());
}

TEST_F(ChainTest, TypedTextStaysAsTyped) {
    start();
    // Nothing is completed from the list: "D" is no "Dump1", "s" no "Stop".
    QWidget* c1 = keyboardFocusIn(w().C1);
    // "D" and "Po" begin entries of the list, and "s" and "dump2" match entries except for case,
    // so a completer would change each of them.
    for (const char* typed : {"D", "s", "Po", "dump2"}) {
        w().C1->lineEdit()->selectAll();
        QTest::keyClicks(c1, typed);
        EXPECT_EQ(w().CommandText(1, 1), typed);
    }
    EXPECT_TRUE(w().C2->isEnabled());   // "dump2" is not "Stop"
    // The Enter key reaches the box after the run and leaves its text as typed (the run
    // stops at the first box's wrong constant and never reaches the second).
    w().setCommandText(1, 1, "256");
    QWidget* c2 = keyboardFocusIn(w().C2);
    w().C2->lineEdit()->selectAll();
    QTest::keyClicks(c2, "dump2");
    QTest::keyClick(c2, Qt::Key_Return);
    // 256 is one more than a byte can hold, so the run ends there with one message. A second
    // message would mean that it had gone on to "dump2".
    EXPECT_EQ(toolkit.count(Kind::MsgBox), 1);
    EXPECT_EQ(w().CommandText(1, 2), "dump2");
}

TEST_F(ChainTest, RewrittenConstantKeepsTheChain) {
    start();
    w().setCommandText(1, 1, "&hA0");
    w().setCommandText(1, 2, "Stop");
    w().Go1_Click();
    // The run writes the constant back in decimal with a leading blank: &hA0 is 10 * 16 = 160.
    // This changes the text of a box, so the chain is worked out again, and the next check shows
    // that it came out the same.
    EXPECT_EQ(w().CommandText(1, 1), " 160");
    EXPECT_EQ(enabled(1), (std::vector<bool>{true, true, false, false}));
}

// --- Enter key --------------------------------------------------------------------------------------

// Keys are typed where the keyboard's focus is (the box, which hands them on to its line
// edit), as a real keyboard types them.
TEST_F(ChainTest, EnterInABoxRunsItsSequenceWithThePowerSwitchedOnFirst) {
    start();
    board().monitor().setEnabled(true);
    w().setCommandText(2, 1, "&h91");
    w().setCommandText(2, 2, "Dump2");
    w().setCommandText(2, 3, "Stop");
    // What the bus had seen when the key reached the line edit.
    std::string busWhenTheKeyArrived = "the key never arrived";
    // The text is copied at the moment the line edit gets the key. Had the key come before the
    // run, the copy would lack the transfer; had it not come at all, the starting text above would
    // remain.
    QObject::connect(w().D3->lineEdit(), &QLineEdit::returnPressed,
                     [&] { busWhenTheKeyArrived = board().monitor().describe(); });
    // Cleared after the setup, so that what is recorded from here on was caused by the key.
    board().monitor().clear();
    QTest::keyClick(keyboardFocusIn(w().D3), Qt::Key_Return);
    EXPECT_EQ(w().state().PowerOn, bus::VbTrue);
    // The address 91 is odd and so asks for a read. The device answers with 80, which is not
    // acknowledged because it is the last byte, and the stop follows. Only the end is compared,
    // since this run also switches the power on; the next test does that beforehand and compares
    // the whole record.
    EXPECT_THAT(board().monitor().describe(), ::testing::EndsWith("S 91+ 80- P"));
    EXPECT_EQ(w().Hex2->text(), "80 ");
    // The run came first, inside the key event; then the key reached the box and changed nothing.
    EXPECT_THAT(busWhenTheKeyArrived, ::testing::EndsWith("S 91+ 80- P"));
    EXPECT_EQ(w().CommandText(2, 3), "Stop");
}

// Return and the keypad's Enter (both character code 13) in any of the eight boxes run that
// box's sequence, and each key still reaches the box.
TEST_F(ChainTest, ReturnAndKeypadEnterInEveryBoxRunItsSequence) {
    start();
    board().monitor().setEnabled(true);
    // The sequences send different bytes, so the bus record tells which of them ran. "Stop" stands
    // in the fourth boxes only, which keeps all eight enabled and able to take the focus.
    const char* const texts[2][4] = {{"&hA0", "1", "2", "Stop"}, {"&hA0", "3", "4", "Stop"}};
    int keysArrived = 0;
    for (int seq = 1; seq <= 2; ++seq)
        for (int slot = 1; slot <= 4; ++slot) {
            w().setCommandText(seq, slot, texts[seq - 1][slot - 1]);
            QObject::connect(w().CommandBox(seq, slot)->lineEdit(), &QLineEdit::returnPressed,
                             [&] { ++keysArrived; });
        }
    w().PowerG_Click();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    };
    // The two keys differ for Qt in key code and modifier although they give the same character,
    // so a handler that looked for Key_Return alone would fail in the second half.
    for (const Key& key : {Key{Qt::Key_Return, Qt::NoModifier, "Return"},
                           Key{Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"}})
        for (int seq = 1; seq <= 2; ++seq)
            for (int slot = 1; slot <= 4; ++slot) {
                SCOPED_TRACE(std::string(key.name) + " in box " + std::to_string(slot) + " of sequence " +
                             std::to_string(seq));
                QWidget* focus = keyboardFocusIn(w().CommandBox(seq, slot));
                board().monitor().clear();
                // Each run writes to the EEPROM, which does not answer during its write cycle.
                // Without moving the clock on, the A0 of the next run would go unacknowledged and
                // the record would differ.
                board().advanceClock(testboard::TestBoard::kEepromWriteTime);   // the last run's write cycle
                const int arrivedBefore = keysArrived;
                QTest::keyClick(focus, key.key, key.modifiers);
                EXPECT_EQ(board().monitor().describe(), seq == 1 ? "S A0+ 01+ 02+ P" : "S A0+ 03+ 04+ P");
                // Exactly one more: the run must neither swallow the key nor let it arrive twice.
                EXPECT_EQ(keysArrived, arrivedBefore + 1);
            }
}

TEST_F(ChainTest, OtherKeysRunNothing) {
    start();
    QTest::keyClicks(keyboardFocusIn(w().C1), "ab");
    // Enter switches the power on before it runs a sequence, so power that is still off shows that
    // no run was begun.
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
    int key = 'a';
    w().C1_KeyPress(key);
    // The handler gets the key code as a variable, and for an ordinary key the code must come back
    // unchanged.
    EXPECT_EQ(key, 'a');
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
}

// --- Clear buttons ---------------------------------------------------------------------------------

TEST_F(ChainTest, ClearButtonsEmptyTheirPair) {
    start();
    // Each pair holds the same byte in decimal and in hex, 010 with 0A and 255 with FF. Both pairs
    // are filled before the first click, so that a button clearing too much would be noticed.
    w().AppendText(sequences::ResultBox::Dump1, "010 ");
    w().AppendText(sequences::ResultBox::Hex1, "0A ");
    w().AppendText(sequences::ResultBox::Dump2, "255 ");
    w().AppendText(sequences::ResultBox::Hex2, "FF ");
    w().Cl1->click();
    EXPECT_EQ(w().Dump1->text(), "");
    EXPECT_EQ(w().Hex1->text(), "");
    EXPECT_EQ(w().Dump2->text(), "255 ");
    EXPECT_EQ(w().Hex2->text(), "FF ");
    w().Cl2->click();
    EXPECT_EQ(w().Dump2->text(), "");
    EXPECT_EQ(w().Hex2->text(), "");
}

}  // namespace
}  // namespace vantorel::window::testing
