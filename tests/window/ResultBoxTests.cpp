// The result boxes: appending, wrapping at blanks, line breaks, the bound on their size,
// selecting and copying by keyboard, mouse and context menu; and the reset time text.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "window/ResetTime.h"
#include "window/ResultBox.h"
#include "WindowFixture.h"

namespace vantorel::window::testing {
namespace {

// Tests the result box on its own, without the main window: text is appended or replaced, then the
// wrapped lines, the scroll position, the selection and the clipboard are read back. A widget
// cannot be built before the application object exists, and base classes are constructed before
// members, so this type is a base of the fixture and creates the application ahead of the box. The
// user tests build on the same fixture and send real key, mouse and menu events to a focused
// window. The last test covers the reset time text, which needs no widget.
struct AppFirst {
    AppFirst() { TestApp(); }
};

class ResultBoxTest : public ::testing::Test, private AppFirst {
protected:
    // Wrapping and the scroll range depend on the width and height of the view, so the box gets a
    // fixed size and is shown before any text arrives.
    ResultBoxTest() {
        box.resize(161, 181);   // Dump1's size
        box.show();
    }
    ResultBox box;
};

TEST_F(ResultBoxTest, AppendsAtTheEndWithoutLineBreaks) {
    box.append(u"0A ");
    box.append(u"FF ");
    EXPECT_EQ(box.text(), "0A FF ");
    EXPECT_EQ(box.lineCount(), 1);
}

TEST_F(ResultBoxTest, WrapsAtTheBlanksBetweenEntriesAndScrolls) {
    for (int i = 0; i < 400; ++i) box.append(u"255 ");
    ASSERT_GT(box.lineCount(), 10);
    QString joined;
    for (int i = 0; i < box.lineCount(); ++i) {
        const QString line = box.lineText(i);
        // The last line ends where the text ends, not at a break, so it is left out.
        if (i + 1 < box.lineCount()) {
            EXPECT_TRUE(line.endsWith(u' ')) << i;   // broken after a blank
        }
        EXPECT_FALSE(line.startsWith(u' ')) << i;
        joined += line;
    }
    EXPECT_EQ(joined, box.text());   // nothing lost or doubled by the wrapping
    QScrollBar* bar = box.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());   // follows the end
}

TEST_F(ResultBoxTest, ScrolledUpStaysWhereTheUserLeftIt) {
    for (int i = 0; i < 400; ++i) box.append(u"255 ");
    // Away from the end the view must stop following new text; it follows only while it already
    // stands at the end.
    box.verticalScrollBar()->setValue(0);
    box.append(u"001 ");
    EXPECT_EQ(box.verticalScrollBar()->value(), 0);
}

TEST_F(ResultBoxTest, LineBreaksAndReplacement) {
    box.setText("Acknowledge Found !\r\nAddres:   160  161\r\n");
    EXPECT_EQ(box.text(), "Acknowledge Found !\r\nAddres:   160  161\r\n");
    // Two breaks make three lines, the last one empty. text() keeps the break characters, while
    // lineText() leaves them out.
    ASSERT_EQ(box.lineCount(), 3);
    EXPECT_EQ(box.lineText(0), "Acknowledge Found !");
    EXPECT_EQ(box.lineText(1), "Addres:   160  161");
    EXPECT_EQ(box.lineText(2), "");
    box.clear();
    EXPECT_EQ(box.text(), "");
    // An empty box still counts one line.
    EXPECT_EQ(box.lineCount(), 1);
}

TEST_F(ResultBoxTest, CarriageReturnAndLineFeedInTwoAppendsAreOneBreak) {
    // The carriage return ends one append and its line feed starts the next, so the box has to
    // remember across calls that the break was already begun.
    box.append(u"Addres:\r");
    box.append(u"\n160");
    ASSERT_EQ(box.lineCount(), 2);
    EXPECT_EQ(box.lineText(0), "Addres:");
    EXPECT_EQ(box.lineText(1), "160");
    box.append(u"\n");   // a line feed alone is a break of its own
    EXPECT_EQ(box.lineCount(), 3);
}

TEST_F(ResultBoxTest, LongWordsAndBlankRunsStillWrap) {
    // There is no blank to break at, so the word itself has to be split at the width of the box.
    box.append(QString(5000, u'7'));
    EXPECT_GT(box.lineCount(), 10);
    box.clear();
    // Blanks may hang at the end of a line, but a run this long must not all hang on one, or the
    // line would grow without limit.
    box.append(QString(5000, u' '));
    EXPECT_GT(box.lineCount(), 10);
    EXPECT_EQ(box.length(), 5000);
}

TEST_F(ResultBoxTest, KeepsAtMostAMillionCharactersDroppingTheOldest) {
    const QString entry = QStringLiteral("010 ");
    // 5000 entries of 4 characters more than fit, which is about 20000 characters past the bound
    // and enough to force dropping many times.
    const int entries = static_cast<int>(ResultBox::kMaxChars / entry.size()) + 5000;
    for (int i = 0; i < entries; ++i) box.append(entry);
    box.append(u"255 ");
    EXPECT_LE(box.length(), ResultBox::kMaxChars);
    EXPECT_GT(box.length(), ResultBox::kMaxChars - 200);   // whole lines go, not more
    EXPECT_GT(box.droppedChars(), 0);
    const QString text = box.text();
    // The newest text must survive whole; only the front may be cut.
    EXPECT_TRUE(text.endsWith(u"010 255 "));
    EXPECT_TRUE(text.startsWith(u"010 "));   // whole entries were dropped
}

TEST_F(ResultBoxTest, ZeroWidthCharactersStillWrapAndKeepTheBound) {
    const QString chunk(1000, QChar(0x200B));   // zero width space
    // The loop includes the bound itself, so at least one chunk goes in beyond it. These
    // characters add no width, so a wrap by pixels alone would leave one endless line, and
    // dropping whole lines could not keep the bound.
    for (qsizetype n = 0; n <= ResultBox::kMaxChars; n += chunk.size()) box.append(chunk);
    EXPECT_GT(box.lineCount(), 1);
    EXPECT_LE(box.length(), ResultBox::kMaxChars);
}

// --- what the user does with a box: select, copy, not type --------------------------------------

class ResultBoxUserTest : public ResultBoxTest {
protected:
    // Key events and the focus mark need an active window that has the focus. The clipboard is
    // shared by the whole process, so text left by an earlier test is removed.
    ResultBoxUserTest() {
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        box.setFocus(Qt::OtherFocusReason);
        QGuiApplication::clipboard()->clear();
    }
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }
    // A point on the given wrapped line, at pixel x of its text.
    QPoint onLine(int line, int x) const {
        const int h = box.fontMetrics().lineSpacing();
        return {2 + x, 2 + line * h + h / 2};
    }
    void press(const QKeySequence& keys) {
        for (int i = 0; i < keys.count(); ++i)
            QTest::keyClick(&box, keys[i].key(), keys[i].keyboardModifiers());
    }
};

TEST_F(ResultBoxUserTest, KeyboardSelectsAndCtrlCCopies) {
    box.append(u"0A FF 10 ");
    // The cases share one box, and their first key moves the cursor or selects everything, which
    // drops the selection of the case before. In the fifth case Shift+Right selects "0", Right
    // gives that up and stands behind it, and Shift+End takes the rest, "A FF 10 ".
    const struct {
        const char* keys;
        const char* copied;
    } cases[] = {
        {"Ctrl+Home, Shift+Right, Shift+Right", "0A"},
        {"Ctrl+Home, Ctrl+Shift+Right", "0A "},
        {"Ctrl+End, Shift+Left, Shift+Left, Shift+Left", "10 "},
        {"Ctrl+End, Shift+Home", "0A FF 10 "},
        {"Ctrl+Home, Shift+Right, Right, Shift+End", "A FF 10 "},
        {"Ctrl+A", "0A FF 10 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Emptied for each case, so a copy that does nothing cannot pass with the text of the
        // previous one.
        QGuiApplication::clipboard()->clear();
        for (const QString& keys : QString::fromLatin1(c.keys).split(QStringLiteral(", ")))
            press(QKeySequence(keys));
        press(QKeySequence(QStringLiteral("Ctrl+C")));
        EXPECT_EQ(clipboard().toStdString(), c.copied);
    }
}

TEST_F(ResultBoxUserTest, MouseDragAndDoubleClickSelect) {
    for (int i = 0; i < 60; ++i) box.append(u"255 ");
    // Appending has moved the view to the end, but onLine counts from the top.
    box.verticalScrollBar()->setValue(0);
    ASSERT_GT(box.lineCount(), 3);
    QWidget* view = box.viewport();
    QTest::mousePress(view, Qt::LeftButton, {}, onLine(0, 0));
    // The full width lies to the right of the text, so the drag takes the line to its end,
    // including the blank it was broken after.
    QTest::mouseMove(view, onLine(1, view->width()));
    QTest::mouseRelease(view, Qt::LeftButton, {}, onLine(1, view->width()));
    EXPECT_EQ(box.selectedText(), box.lineText(0) + box.lineText(1));
    // Shift+click extends from where the selection began.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, onLine(2, view->width()));
    EXPECT_EQ(box.selectedText(), box.lineText(0) + box.lineText(1) + box.lineText(2));
    // A double click takes the word without the blank behind it.
    QTest::mouseDClick(view, Qt::LeftButton, {}, onLine(1, 1));
    EXPECT_EQ(box.selectedText(), "255");
}

TEST_F(ResultBoxUserTest, TypingPastingAndDeletingChangeNothing) {
    box.append(u"0A FF ");
    QGuiApplication::clipboard()->setText(QStringLiteral("99 "));
    QTest::keyClicks(&box, "12 ");
    for (const char* keys : {"Ctrl+V", "Shift+Ins", "Backspace", "Del", "Ctrl+X", "Return"}) {
        // Everything is selected before each key, so an edit that got through would replace or
        // remove the whole text and could not be missed.
        press(QKeySequence(QStringLiteral("Ctrl+A")));
        press(QKeySequence(QString::fromLatin1(keys)));
    }
    EXPECT_EQ(box.text(), "0A FF ");
    EXPECT_EQ(clipboard(), "99 ");   // nothing was cut either
}

TEST_F(ResultBoxUserTest, ContextMenuCopiesAndSelectsAll) {
    box.append(u"0A FF ");
    // Opens the menu by a right click's event, takes its entries and triggers one.
    auto useMenu = [this](const QString& pick) {
        QStringList entries;
        // Set up before the event is sent, because the open menu holds up sendEvent until it
        // closes. The timer fires inside the menu's own event loop, fills entries and closes it.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) {
                // A menu text can carry its shortcut behind a tab; only the part before it is
                // compared.
                const QString text = a->text().section(u'\t', 0, 0);
                entries << text + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
                if (text == pick) a->trigger();
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box.viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box.viewport(), &event);
        return entries.join(QStringLiteral(", ")).toStdString();
    };
    // The order matters: Copy is off while nothing is selected, and the selection made here is
    // what turns it on for the second menu.
    EXPECT_EQ(useMenu(QStringLiteral("Select All")), "&Copy (off), Select All");
    EXPECT_EQ(box.selectedText(), "0A FF ");
    EXPECT_EQ(useMenu(QStringLiteral("&Copy")), "&Copy, Select All");
    EXPECT_EQ(clipboard(), "0A FF ");
}

TEST_F(ResultBoxUserTest, CopiedLineBreaksAreLineFeeds) {
    box.setText("Acknowledge Found !\r\nAddres:   160  161\r\n");
    press(QKeySequence(QStringLiteral("Ctrl+A")));
    press(QKeySequence(QStringLiteral("Ctrl+C")));
    // The box stores carriage return and line feed, but a copy hands out the line feed alone.
    EXPECT_EQ(clipboard(), "Acknowledge Found !\nAddres:   160  161\n");
}

TEST_F(ResultBoxUserTest, SelectionStaysInsideTheTextWhenTheOldestLinesGo) {
    const QString entry = QStringLiteral("010 ");
    // Fills the box up to its bound, so the appends that follow push out the oldest lines, which
    // are the ones selected.
    for (qsizetype n = 0; n < ResultBox::kMaxChars; n += entry.size()) box.append(entry);
    press(QKeySequence(QStringLiteral("Ctrl+Home")));
    press(QKeySequence(QStringLiteral("Shift+Down")));
    ASSERT_TRUE(box.hasSelection());
    for (int i = 0; i < 1000; ++i) box.append(u"255 ");
    // The selected text is dropped from the front, so the start has to stop at 0 instead of going
    // negative.
    EXPECT_EQ(box.selectionStart(), 0);
    EXPECT_EQ(box.selectedText(), box.text().mid(box.selectionStart(), box.selectionLength()));
    EXPECT_LE(box.selectionLength(), box.length());
}

TEST_F(ResultBoxUserTest, FocusMarkShowsOnlyWithTheFocus) {
    const QColor mark = box.palette().color(QPalette::Active, QPalette::Highlight);
    auto edge = [this] {
        const QImage image = box.viewport()->grab().toImage();
        // The leftmost pixel column, halfway down. Text begins further in, so only the mark can
        // colour it.
        return image.pixelColor(0, image.height() / 2);
    };
    ASSERT_TRUE(box.hasFocus());
    EXPECT_EQ(edge(), mark);
    box.clearFocus();
    EXPECT_NE(edge(), mark);
}

TEST(ResetTimeText, Microseconds) {
    EXPECT_EQ(ResetTimeText(1, "."), "416.67 uS");
    // Rounding has to come last: one unit is 416.666..., and nine of them make 3750.00, while nine
    // times the rounded 416.67 would give 3750.03.
    EXPECT_EQ(ResetTimeText(9, "."), "3750.00 uS");
    // No zero is put before the decimal point when the whole part is 0.
    EXPECT_EQ(ResetTimeText(0, "."), ".00 uS");
    EXPECT_EQ(ResetTimeText(255, "."), "106250.00 uS");
    EXPECT_EQ(ResetTimeText(9, ","), "3750,00 uS");
    EXPECT_EQ(FormatHash00(0.004, "."), ".00");
    EXPECT_EQ(FormatHash00(12.345678, "."), "12.35");
}

}  // namespace
}  // namespace vantorel::window::testing
