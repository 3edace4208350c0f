// What desktop users expect of the window: Enter clicks the focused button, the wheel
// changes only the command box that holds the focus, the first key typed replaces
// "Stop", a control without a tool tip shows none, the dump values can be copied, the
// strip shows when it has the focus, and a close during a run waits for it.
#include <functional>
#include <utility>

#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QToolTip>
#include <QWheelEvent>

#include "platform/QtPicture.h"
#include "WindowFixture.h"

namespace vantorel::window::testing {
namespace {

class DesktopHabitsTest : public WindowTest {
protected:
    // Shows the window and makes it the active one, so that it has a keyboard focus.
    void showActive() {
        w().show();
        w().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    }
    // One notch of the wheel (down: towards the end of the list) over the middle of a box,
    // as the mouse sends it: to the window, marked as coming from the window system (which
    // sendEvent would unmark), so that the window hands it to the widget under the pointer
    // and the application gives the focus to a widget that takes it by the wheel.
    static void wheel(QWidget* box, bool down = true) {
        QWidget* top = box->window();
        const QPointF at = box->mapTo(top, QPointF(box->width() / 2.0, box->height() / 2.0));
        QWheelEvent event(at, top->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(top->windowHandle(), &event);
    }
    // The tool tip a control shows when the mouse rests on it ("" for none). The tip of
    // the control before is hidden first, so only this one's can show.
    static QString tipShownOver(QWidget* control) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QPoint at(control->width() / 2, control->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, control->mapToGlobal(at));
        QApplication::sendEvent(control, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

// --- Enter on a focused button ----------------------------------------------------------------

TEST_F(DesktopHabitsTest, EnterAndKeypadEnterClickTheFocusedButton) {
    start();
    showActive();
    for (QPushButton* button : {w().Go1, w().Go2, w().Cl1, w().Cl2, w().Note, w().PowerG}) {
        SCOPED_TRACE(button->objectName().toStdString());
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button);
        QSignalSpy clicks(button, &QPushButton::clicked);
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(clicks.count(), 2);
    }
}

TEST_F(DesktopHabitsTest, EnterOnThePowerButtonSwitchesThePower) {
    start();
    showActive();
    w().PowerG->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w().PowerG, Qt::Key_Return);
    EXPECT_EQ(w().state().PowerOn, bus::VbTrue);
    EXPECT_EQ(w().PowerG->text().toStdString(), "Power ON");
    QTest::keyClick(w().PowerG, Qt::Key_Return);
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
}

// --- the wheel ------------------------------------------------------------------------------------

TEST_F(DesktopHabitsTest, WheelChangesOnlyTheBoxWithTheFocus) {
    start();
    showActive();
    w().D1->setFocus(Qt::TabFocusReason);
    wheel(w().C1);   // the mouse rests over C1, the focus is in D1
    EXPECT_EQ(QApplication::focusWidget(), w().D1);   // the wheel takes no focus
    EXPECT_EQ(w().C1->currentText().toStdString(), "Stop");
    EXPECT_FALSE(w().C2->isEnabled());

    w().C1->setFocus(Qt::TabFocusReason);
    wheel(w().C1);
    EXPECT_EQ(w().C1->currentText().toStdString(), "Dump1");
    EXPECT_TRUE(w().C2->isEnabled());   // the pick ran the chain
    wheel(w().C1, false);
    EXPECT_EQ(w().C1->currentText().toStdString(), "Stop");
    EXPECT_FALSE(w().C2->isEnabled());
}

// --- the focus at start-up -----------------------------------------------------------------------

TEST_F(DesktopHabitsTest, FirstKeysTypedReplaceTheStopInC1) {
    start();
    showActive();
    ASSERT_EQ(QApplication::focusWidget(), w().C1);
    QTest::keyClicks(QApplication::focusWidget(), "x101");
    EXPECT_EQ(w().C1->currentText().toStdString(), "x101");
}

// --- tool tips -------------------------------------------------------------------------------------

TEST_F(DesktopHabitsTest, ControlsWithoutATipShowNoneNotTheirFrames) {
    start();
    showActive();
    // The check itself: a control with a tip shows it.
    EXPECT_EQ(tipShownOver(w().C1).toStdString(), "Command 1");
    for (QWidget* c : std::initializer_list<QWidget*>{w().Label3, w().Label10, w().Noff, w().Ns1, w().Ns2, w().Ns12})
        EXPECT_EQ(tipShownOver(c).toStdString(), "") << c->objectName().toStdString();
    EXPECT_EQ(tipShownOver(w().Label4).toStdString(), "Acknowledge");
    w().Mset_micro_Click();
    for (QWidget* c : std::initializer_list<QWidget*>{w().Label4, w().Label6, w().Label7, w().Label11, w().Label12, w().Label13, w().Label8,
                       w().Label14})
        EXPECT_EQ(tipShownOver(c).toStdString(), "") << c->objectName().toStdString();
    EXPECT_EQ(tipShownOver(w().Label3).toStdString(), "Start bit OFF");
    EXPECT_EQ(tipShownOver(w().Frame3).toStdString(), "Timer Function");   // the frame keeps its own
}

// --- result boxes and the strip --------------------------------------------------------------------

TEST_F(DesktopHabitsTest, DumpValuesCanBeSelectedAndCopiedButNotTyped) {
    start();
    showActive();
    w().setCommandText(1, 1, "&HA1");   // the EEPROM, read
    w().setCommandText(1, 2, "Dump1");
    w().setCommandText(1, 3, "Dump1");
    w().Go1_Click();
    const QString dump = w().Dump1->text();
    ASSERT_FALSE(dump.isEmpty());
    QTest::mouseClick(w().Dump1->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(QApplication::focusWidget(), w().Dump1);
    QTest::keyClicks(QApplication::focusWidget(), "99 ");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(w().Dump1->text(), dump);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dump);
}

TEST_F(DesktopHabitsTest, StripShowsTheFocusMarkOnScreenOnly) {
    start();
    showActive();
    const QColor mark = w().Kep1Box->palette().color(QPalette::Active, QPalette::Highlight);
    auto edge = [this] {
        const QImage shown = w().Kep1Box->grab().toImage();
        return shown.pixelColor(0, shown.height() / 2);
    };
    EXPECT_NE(edge(), mark);
    w().Kep1Box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w().Kep1Box->hasFocus());
    EXPECT_EQ(edge(), mark);
    EXPECT_EQ(w().kep1Picture().image().pixelColor(0, 23), QColor(128, 128, 128));   // not in the image
}

// --- closing during a run ----------------------------------------------------------------------

// A non-stop Microwire run lets pending events run inside its reset step; a close that
// comes there waits for the run and then goes through, with the settings written.
TEST_F(DesktopHabitsTest, CloseDuringARunClosesWhenTheRunEnds) {
    const std::pair<const char*, std::function<void(MainWindow&)>> closes[] = {
        {"close box", [](MainWindow& fo) { fo.close(); }},
        {"Exit", [](MainWindow& fo) { fo.Mfile_exit->trigger(); }},
    };
    for (const auto& [how, closeIt] : closes) {
        SCOPED_TRACE(how);
        settings.writes.clear();
        store("Microwire", "1");
        start();
        w().show();
        w().setCommandText(1, 1, "x110");
        w().setCommandText(1, 2, "Dump1");
        w().PowerG->click();
        w().Ns1->click();
        bool openDuringRun = false;
        toolkit.onDoEvents = [&] {
            closeIt(w());
            openDuringRun = w().isVisible() && settings.writes.empty();
        };
        EXPECT_TRUE(timer.tick());
        toolkit.onDoEvents = nullptr;
        EXPECT_TRUE(openDuringRun);
        EXPECT_FALSE(w().isVisible());
        EXPECT_EQ(settings.writes.size(), 5u);   // Form_Unload ran, once
        EXPECT_FALSE(port.PortOpen());
        EXPECT_EQ(panel(2), "Sequence 1: Stop");   // the run itself ended intact
        EXPECT_FALSE(w().Dump1->text().isEmpty());
        window.reset();
    }
}

}  // namespace
}  // namespace vantorel::window::testing
