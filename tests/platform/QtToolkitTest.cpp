/*
 * Runs the toolkit's modal boxes without a user and checks what they show and return. A call such
 * as MsgBox blocks until its box closes, so a ModalHelper is built before the call, with an action
 * that reads the open widget into locals and then closes it; the expectations follow after the
 * call returns. An action returns false for a widget it cannot use yet and true once it has acted.
 * The filter and text conversions are plain functions and are tested without a box.
 */
#include "platform/QtToolkit.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "QtTestApp.h"
#include "platform/QtTimer.h"

namespace vantorel::platform {
namespace {

using testing::ModalHelper;

TEST(FileFilter, PairsBecomeQtNameFilters) {
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Serial Commands (*.scm)|*.scm|All Files (*.*)|*.*",
         {"Serial Commands (*.scm) (*.scm)", "All Files (*.*) (*)"}},
        {"BitMap Pictures (*.bmp)|*.bmp|All Files (*.*)|*.*",
         {"BitMap Pictures (*.bmp) (*.bmp)", "All Files (*.*) (*)"}},
        {"Texts|*.txt;*.log", {"Texts (*.txt *.log)"}},
        {"Texts|*.txt; ;*.log;", {"Texts (*.txt *.log)"}},
        {"Anything", {"Anything (*)"}},
        {"Anything|", {"Anything (*)"}},
        {"|*.scm", {"*.scm (*.scm)"}},
        {"A|*.a|", {"A (*.a)"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ToQtNameFilters(c.filter), c.expected) << c.filter;
}

// CR LF has to collapse into one line break, not two, while a lone CR counts as a break of its
// own: "a\rb\nc" has three lines either way.
TEST(BoxText, CrLfStartsANewLine) {
    EXPECT_EQ(ToBoxText("Not Valid Com Port!\r\nPlease Check!"), "Not Valid Com Port!\nPlease Check!");
    EXPECT_EQ(ToBoxText("a\rb\nc"), "a\nb\nc");
    EXPECT_EQ(ToBoxText(""), "");
}

class QtToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { testing::TestApp(); }
    QtToolkit toolkit;
};

TEST_F(QtToolkitTest, MessageBoxButtonsIconsAndResults) {
    struct Case {
        int buttons;
        QMessageBox::StandardButton press;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon icon;
        int result;
    };
    // The Yes/No question stands here twice with the same flags and a different button pressed, so
    // the result has to follow the click. In each row the pressed button must be among those
    // shown, because button() gives null for one the box does not have.
    const Case cases[] = {
        {bus::kMbOkOnly, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, bus::kMbResultOk},
        {bus::kMbCritical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical, bus::kMbResultOk},
        {bus::kMbYesNoQuestion, QMessageBox::Yes, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
         bus::kMbResultYes},
        {bus::kMbYesNoQuestion, QMessageBox::No, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
         bus::kMbResultNo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons);
        QString text, title;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ModalHelper helper([&](QWidget& w) {
            auto* box = qobject_cast<QMessageBox*>(&w);
            if (!box) return false;
            text = box->text();
            title = box->windowTitle();
            shown = box->standardButtons();
            icon = box->icon();
            // The click ends the box, so everything to be compared is copied out before it.
            box->button(c.press)->click();
            return true;
        });
        EXPECT_EQ(toolkit.MsgBox("'abc.scm' is exist ! Overwrite ?\r\nSecond line", c.buttons), c.result);
        EXPECT_TRUE(helper.acted());
        EXPECT_EQ(text, "'abc.scm' is exist ! Overwrite ?\nSecond line");
        EXPECT_EQ(title, "Vantorel");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(icon, c.icon);
    }
}

TEST_F(QtToolkitTest, ClosingAYesNoBoxOtherwiseCountsAsNo) {
    ModalHelper helper([](QWidget& w) {
        auto* box = qobject_cast<QMessageBox*>(&w);
        if (!box) return false;
        // Leaves the box without a click on either button, so the toolkit itself has to turn this
        // ending into one of the two answers.
        box->reject();   // Escape or the window's close button
        return true;
    });
    EXPECT_EQ(toolkit.MsgBox("Overwrite ?", bus::kMbYesNoQuestion), bus::kMbResultNo);
    EXPECT_TRUE(helper.acted());
}

// The window's timer keeps running inside a modal box: here its third tick closes it.
TEST_F(QtToolkitTest, TimerTicksArriveWhileABoxIsOpen) {
    QtTimer timer;
    int ticks = 0;
    // No ModalHelper is used here: MsgBox can return only because the timer's events are delivered
    // by the box's own event loop. Ticks one and two just count, and the third presses OK.
    timer.onTick = [&] {
        if (++ticks != 3) return;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    };
    timer.setInterval(1);
    timer.setEnabled(true);
    EXPECT_EQ(toolkit.MsgBox("Wait"), bus::kMbResultOk);
    // At least three rather than exactly three, as the timer stays enabled and may tick again
    // before MsgBox returns.
    EXPECT_GE(ticks, 3);
}

// The pass that a Microwire reset and Device Detect make: what is queued runs, then the
// call returns.
TEST_F(QtToolkitTest, DoEventsRunsWhatIsQueuedAndReturns) {
    int ran = 0;
    // A queued connection posts the call even within one thread, so both lambdas wait for the
    // event loop and ran is still 0 on the next line. A direct connection would have run them on
    // the spot.
    for (int i = 0; i < 2; ++i) QMetaObject::invokeMethod(qApp, [&] { ++ran; }, Qt::QueuedConnection);
    EXPECT_EQ(ran, 0);
    toolkit.DoEvents();
    EXPECT_EQ(ran, 2);
    // With an empty queue the call must come back at once instead of waiting for an event.
    toolkit.DoEvents();   // nothing queued
    EXPECT_EQ(ran, 2);
}

TEST_F(QtToolkitTest, InputBoxGivesTheTextOrTellsCancel) {
    struct Case {
        bool accept;
        const char* typed;
        std::string expected;
    };
    // The blank before the 3 must survive. Rows two and three both return an empty text, so only
    // the cancelled flag tells an empty answer from a cancel; the 7 typed before cancelling must
    // be dropped.
    const Case cases[] = {{true, " 3", " 3"}, {true, "", ""}, {false, "7", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QString label, title, preset;
        ModalHelper helper([&](QWidget& w) {
            auto* dialog = qobject_cast<QInputDialog*>(&w);
            if (!dialog) return false;
            label = dialog->labelText();
            title = dialog->windowTitle();
            // Read before setTextValue below replaces the default answer with the typed one.
            preset = dialog->textValue();
            dialog->setTextValue(QString::fromUtf8(c.typed));
            if (c.accept) dialog->accept();
            else dialog->reject();
            return true;
        });
        bool cancelled = c.accept;   // the wrong answer: it must be overwritten either way
        EXPECT_EQ(toolkit.InputBox("Port Number?\r\n(1-4)", "Port", " 1", &cancelled), c.expected);
        EXPECT_EQ(cancelled, !c.accept);
        EXPECT_EQ(label, "Port Number?\n(1-4)");
        EXPECT_EQ(title, "Port");
        EXPECT_EQ(preset, " 1");
    }
}

TEST_F(QtToolkitTest, InputBoxWithoutTitleShowsTheApplicationTitle) {
    QString title;
    ModalHelper helper([&](QWidget& w) {
        auto* dialog = qobject_cast<QInputDialog*>(&w);
        if (!dialog) return false;
        title = dialog->windowTitle();
        dialog->reject();
        return true;
    });
    // The default answer and the cancel flag are left out, so this also covers a cancel that has
    // no flag to report to.
    EXPECT_EQ(toolkit.InputBox("Note", ""), "");
    EXPECT_EQ(title, "Vantorel");
}

// Qt treats [*] in a window title as the place for its modified marker and removes it from an
// unmodified window; two in a row stand for one literal [*]. A title holding these characters
// therefore has to be escaped to show unchanged. The samples have the mark at the start, doubled,
// at the end, cut short, and nested inside other brackets.
TEST_F(QtToolkitTest, InputBoxTitleShowsAsGivenWithQtsModifiedPlaceholder) {
    const std::string titles[] = {"[*] draft [*][*].scm", "a[*]", "[*", "[[*]*]"};
    for (const std::string& given : titles) {
        QString shown;
        ModalHelper helper([&](QWidget& w) {
            auto* dialog = qobject_cast<QInputDialog*>(&w);
            // The native window exists only once the dialog is being shown. Its title is the text
            // after Qt has resolved the placeholders, whereas windowTitle() would return the text
            // as it was set.
            if (!dialog || !dialog->windowHandle()) return false;
            shown = dialog->windowHandle()->title();   // what the title bar shows
            dialog->reject();
            return true;
        });
        toolkit.InputBox("Sequences Comment: ", given, " ");
        EXPECT_EQ(shown.toStdString(), given);
    }
}

// The box is at least as wide as the desktop's own input box and grows with a long
// default answer, so that it shows whole, up to the width of the screen.
TEST_F(QtToolkitTest, InputBoxWidthFitsTheDefaultAnswer) {
    struct Shown {
        int width = 0;
        bool startVisibleWithCursorAtEnd = false;
    };
    auto show = [this](const QString& answer) {
        Shown shown;
        ModalHelper helper([&](QWidget& w) {
            auto* dialog = qobject_cast<QInputDialog*>(&w);
            auto* edit = dialog ? dialog->findChild<QLineEdit*>() : nullptr;
            // Until the edit field is visible its layout is not final, and neither the width nor
            // the scroll position would mean anything.
            if (!edit || !edit->isVisible()) return false;
            shown.width = dialog->width();
            edit->end(false);
            const QRect field = edit->contentsRect();
            // With the cursor at the end, a line edit scrolls a text that is too long and hides
            // its start. If the character at the left edge is still number 0, nothing was
            // scrolled, so the whole answer fits. The 2 pixels keep the probed point just inside
            // the field.
            shown.startVisibleWithCursorAtEnd = edit->cursorPositionAt(QPoint(field.left() + 2, field.center().y())) == 0;
            dialog->reject();
            return true;
        });
        toolkit.InputBox("Sequences Comment: ", "No Title", answer.toStdString());
        EXPECT_TRUE(helper.acted());
        return shown;
    };
    const Shown blank = show(QStringLiteral(" "));
    EXPECT_GE(blank.width, 360);
    const QString note = QStringLiteral("Microwire 93C46: read word 5 (x110 000101, then sixteen data bits) ") +
                         QStringLiteral("into Dump1; the trailing 0 is the dummy bit before the data");
    const Shown longNote = show(note);
    EXPECT_GT(longNote.width, blank.width);
    EXPECT_TRUE(longNote.startVisibleWithCursorAtEnd);   // the whole note shows at once
    // A text of 5000 wide letters asks for far more room than a screen has, so here the limit
    // decides the width and not the answer.
    const Shown huge = show(QString(5000, u'W'));
    EXPECT_LE(huge.width, QGuiApplication::primaryScreen()->availableGeometry().width());
}

class FileDialogTest : public QtToolkitTest {
protected:
    // Shows the dialog; the action sees it while open.
    FileDialogResult show(FileDialogKind kind, std::string_view fileName, std::function<void(QFileDialog&)> act) {
        // The action runs while ShowFileDialog is still blocked, so it may capture the caller's
        // locals by reference. It has to close the dialog itself, by choose or reject, or the call
        // would not return.
        ModalHelper helper([&](QWidget& w) {
            auto* dialog = qobject_cast<QFileDialog*>(&w);
            if (!dialog) return false;
            act(*dialog);
            return true;
        });
        auto result = toolkit.ShowFileDialog(kind, "Serial Commands (*.scm)|*.scm|All Files (*.*)|*.*", fileName);
        EXPECT_TRUE(helper.acted());
        EXPECT_FALSE(helper.timedOut()) << "a box the program did not ask for was shown";
        return result;
    }
    static void choose(QFileDialog& dialog, const QString& path) {
        dialog.selectFile(path);
        // QFileDialog makes accept() protected, so it is called through the base class, where it
        // is public. The call is virtual and still runs QFileDialog's own version, with its checks
        // on the chosen name.
        static_cast<QDialog&>(dialog).accept();
    }

    QTemporaryDir dir;
};

TEST_F(FileDialogTest, SaveReturnsPathAndTitleWithoutAskingAboutOverwrite) {
    // The file must really exist: for a new name Qt would have nothing to ask about, and the test
    // could not tell whether the overwrite question is turned off.
    const QString existing = dir.filePath("abc.scm");
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    bool nonNative = false, noConfirm = false, save = false;
    QStringList filters;
    const auto result = show(FileDialogKind::Save, "", [&](QFileDialog& d) {
        nonNative = d.testOption(QFileDialog::DontUseNativeDialog);
        noConfirm = d.testOption(QFileDialog::DontConfirmOverwrite);
        save = d.acceptMode() == QFileDialog::AcceptSave;
        filters = d.nameFilters();
        choose(d, existing);
    });
    EXPECT_TRUE(nonNative);
    EXPECT_TRUE(noConfirm);
    EXPECT_TRUE(save);
    EXPECT_EQ(filters, ToQtNameFilters("Serial Commands (*.scm)|*.scm|All Files (*.*)|*.*"));
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.FileName, existing.toStdString());
    EXPECT_EQ(result.FileTitle, "abc.scm");
}

// The Open command checks for the file itself and names the missing one in its message.
TEST_F(FileDialogTest, OpenTakesAMissingNameAsChosen) {
    const QString missing = dir.filePath("missing.scm");
    bool open = false;
    const auto result = show(FileDialogKind::Open, "", [&](QFileDialog& d) {
        open = d.acceptMode() == QFileDialog::AcceptOpen;
        // A dialog set to existing files only would answer this name with a warning box and stay
        // open, which show() would report. The name must come back like any other choice, with
        // error 0.
        choose(d, missing);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.FileName, missing.toStdString());
    EXPECT_EQ(result.FileTitle, "missing.scm");
}

TEST_F(FileDialogTest, PresetNameIsShown) {
    const std::string preset = dir.filePath("No Title.bmp").toStdString();
    QStringList selected;
    show(FileDialogKind::Save, preset, [&](QFileDialog& d) {
        selected = d.selectedFiles();
        d.reject();
    });
    // Stops the test here on an empty list, since front() on the next line needs an element.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().toStdString(), preset);
}

TEST_F(FileDialogTest, CancelIsReportedAsItsErrorCode) {
    for (const auto kind : {FileDialogKind::Open, FileDialogKind::Save}) {
        // A name is preset on purpose: after a cancel it must not turn up in FileName or
        // FileTitle, and the error code alone tells what happened.
        const auto result = show(kind, "No Title.bmp", [](QFileDialog& d) { d.reject(); });
        EXPECT_EQ(result.error, kErrCancel);
        EXPECT_TRUE(result.FileName.empty());
        EXPECT_TRUE(result.FileTitle.empty());
    }
}

}  // namespace
}  // namespace vantorel::platform
