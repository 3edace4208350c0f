// The window as the layout table gives it: every control by name with its place, size,
// caption and tool tip; the menus; the status panels; the tab order; colours and fonts.
#include <set>

#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "platform/QtPicture.h"
#include "window/Layout.h"
#include "WindowFixture.h"

namespace vantorel::window::testing {
namespace {

using layout::Px;

// A string_view need not end in a null byte, so its length is passed along; the cast turns the
// unsigned size into the signed one that Qt takes.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

class LayoutTest : public WindowTest {};

TEST_F(LayoutTest, EveryControlByNamePlaceAndTexts) {
    start();
    EXPECT_EQ(w().objectName(), "Fo");
    EXPECT_EQ(w().centralWidget()->size(), QSize(694, 594));
    // Texts that start-up and the looks write anew are checked where they are written.
    const std::set<std::string_view> rewritten{"Label3", "Label10", "Label8", "Label14", "Megjegyzes"};
    for (const auto& c : layout::kControls) {
        // A name the window does not know, or one that belongs to something other than a widget,
        // gives null here. The assertion ends the test at once, since every check below goes
        // through this pointer.
        auto* widget = qobject_cast<QWidget*>(w().control(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        const QRect expected(Px(c.left), Px(c.top), Px(c.width), Px(c.height));
        const bool sizesItself = c.kind == layout::Kind::AutoLabel || c.kind == layout::Kind::ValueLabel;
        if (c.kind == layout::Kind::Picture) {
            // The 667 x 47 strip inside a border of two pixels.
            EXPECT_EQ(widget->size(), QSize(667, 47));
            // For the picture, the table's rectangle belongs to the bordered parent, while the
            // control of that name is the strip inside it. Comparing the strip itself with the
            // table would fail by the width of the border.
            EXPECT_EQ(widget->parentWidget()->geometry(), expected);
        } else if (sizesItself) {
            // These labels take their size from their text, so the table fixes just the top left
            // corner. Their width and height in the table are not compared.
            EXPECT_EQ(widget->pos(), expected.topLeft()) << c.name;
        } else {
            EXPECT_EQ(widget->geometry(), expected) << c.name;
        }
        // Frames are left out here because their tool tip is checked together with their title in
        // the group box branch below.
        if (!rewritten.count(c.name) && c.kind != layout::Kind::Frame) {
            EXPECT_EQ(widget->toolTip(), Q(c.toolTip)) << c.name;
        }
        auto* label = qobject_cast<QLabel*>(widget);
        // The acknowledge labels show "A" or "+" depending on the bus function, so their caption
        // is not held against the table. Their tool tip is still checked above.
        if (label && !rewritten.count(c.name) && c.kind != layout::Kind::AckLabel) {
            EXPECT_EQ(label->text(), Q(c.caption)) << c.name;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_EQ(button->text(), Q(c.caption)) << c.name;
        }
        if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_EQ(frame->title(), Q(c.caption));
            EXPECT_EQ(frame->toolTip(), Q(c.toolTip));
        }
        // An empty parent name in the table means that no parent is checked for this control.
        if (!c.parent.empty()) {
            EXPECT_EQ(widget->parentWidget()->objectName(), Q(c.parent)) << c.name;
        }
    }
}

TEST_F(LayoutTest, ColoursAndFonts) {
    start();
    for (QLabel* l : {w().Label4, w().Label6, w().Label7, w().Label11, w().Label12, w().Label13}) {
        EXPECT_EQ(l->palette().color(QPalette::Window), QColor(128, 128, 128));
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(255, 128, 0));
        EXPECT_TRUE(l->font().bold());
        // Qt answers -1 for pixelSize() when a font was set in points, so this also proves that
        // the size was given in pixels and does not change with the screen's resolution.
        EXPECT_EQ(l->font().pixelSize(), 13);
        EXPECT_EQ(l->alignment(), Qt::AlignCenter);
    }
    EXPECT_EQ(w().Analog_be_sz->palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_EQ(w().Analog_be_sz->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(w().PowerG->palette().color(QPalette::Button), QColor(128, 255, 128));
    EXPECT_EQ(w().Analog_be->minimum(), 0);
    EXPECT_EQ(w().Analog_be->maximum(), 255);
    EXPECT_EQ(w().Analog_ki->minimum(), 0);
    EXPECT_EQ(w().Analog_ki->maximum(), 255);
    EXPECT_EQ(w().Analog_ki->orientation(), Qt::Horizontal);
    EXPECT_FALSE(w().windowIcon().isNull());
    // An icon may hand out a smaller pixmap than was asked for, so the exact size shows that it
    // holds a picture of at least 32 x 32.
    EXPECT_EQ(w().windowIcon().pixmap(32, 32).size(), QSize(32, 32));
}

TEST_F(LayoutTest, Menus) {
    start();
    QStringList bar;
    for (QAction* a : w().menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&File", "&Setup", "&Analyse"}));   // Rep1 never shows in the bar
    EXPECT_EQ(w().Rep1->title(), "a");
    for (const auto& item : layout::kMenuItems) {
        auto* action = qobject_cast<QAction*>(w().control(item.name));
        ASSERT_NE(action, nullptr) << item.name;
        // A caption of "-" in the table stands for a separator line, which has no text to compare.
        if (item.caption == "-") {
            EXPECT_TRUE(action->isSeparator()) << item.name;
        } else {
            EXPECT_EQ(action->text(), Q(item.caption)) << item.name;
        }
        EXPECT_TRUE(action->shortcut().isEmpty());
        auto* menu = qobject_cast<QMenu*>(w().control(item.menu));
        ASSERT_NE(menu, nullptr);
        // Existing under the right name is not enough: the action must also sit in the menu that
        // the table names for it.
        EXPECT_TRUE(menu->actions().contains(action)) << item.name;
    }
}

TEST_F(LayoutTest, StatusPanels) {
    start();
    EXPECT_EQ(w().Status->geometry(), QRect(0, Px(6870), Px(8325), Px(255)));
    w().Status->show();
    w().show();
    for (int i = 1; i <= 11; ++i) {
        // Panels are numbered from 1 and the table's array from 0, so panel 11 is compared with
        // kPanels[10].
        const auto& panelDef = layout::kPanels[static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(w().Status->Panel(i)->toolTip(), Q(panelDef.toolTip)) << i;
        EXPECT_GE(w().Status->Panel(i)->width(), Px(panelDef.width)) << i;
    }
    // The numbers just outside the range 1 to 11 give null and not a neighbouring panel.
    EXPECT_EQ(w().Status->Panel(0), nullptr);
    EXPECT_EQ(w().Status->Panel(12), nullptr);
}

TEST_F(LayoutTest, TabOrder) {
    start();
    const std::vector<QWidget*> order{w().C1,   w().C2,    w().C3,    w().C4,   w().Go1,   w().D1,
                                      w().D2,   w().D3,    w().D4,    w().Go2,  w().Noff,  w().Ns1,
                                      w().Ns2,  w().Ns12,  w().Cl1,   w().Cl2,  w().Analog_ki, w().Dump1,
                                      w().Dump2, w().PowerG, w().Hex1, w().Hex2, w().Kep1Box, w().Note};
    // Each step starts from the control that the list expects, not from the one found in the step
    // before. One wrong link is therefore reported once and does not upset the checks after it.
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget* next = order[i - 1]->nextInFocusChain();
        // Skip what takes no focus and the inner parts of a control (a combo box's text field).
        while (next && (next->focusPolicy() == Qt::NoFocus || next->parentWidget() == order[i - 1]))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i]) << order[i - 1]->objectName().toStdString() << " -> "
                                  << (next ? next->objectName().toStdString() : "") << " (" << (next && next->parentWidget() ? next->parentWidget()->objectName().toStdString() : "") << ")";
    }
    for (QWidget* none : std::initializer_list<QWidget*>{w().Frame1, w().Label4, w().Analog_be, w().Status})
        EXPECT_EQ(none->focusPolicy(), Qt::NoFocus) << none->objectName().toStdString();
}

TEST_F(LayoutTest, FocusIsInC1WhenTheWindowFirstShows) {
    start();
    w().show();
    // show() only asks for the window; the focus can be read once the window system has put it up
    // and the events have been handled.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // An editable combo box and its line edit share the focus, so either of the two may be
    // reported as holding it.
    EXPECT_TRUE(focus == w().C1 || focus == w().C1->lineEdit()) << focus->objectName().toStdString();
}

}  // namespace
}  // namespace vantorel::window::testing
