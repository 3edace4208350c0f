// The window's look, rendered offscreen: the power button's face in its back colours under
// every style, the longest texts whole in their controls, the list arrows and texts visible,
// under the program's style with the light palette and with a dark one.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include "window/CommandFile.h"
#include "window/ProgramLook.h"
#include "window/ResetTime.h"
#include "WindowFixture.h"

namespace vantorel::window::testing {
namespace {

namespace fs = std::filesystem;

// A dark desktop palette: light text on dark grey.
QPalette DarkPalette() {
    const QColor text(238, 238, 238), window(53, 53, 53), base(42, 42, 42);
    // The constructor takes its colours in the order window text, button, light, dark, mid, text,
    // bright text, base and window. The factor 150 makes a colour half as bright again, 200 halves
    // it.
    QPalette dark(text, window, window.lighter(150), window.darker(200), window.darker(130), text,
                  Qt::white, base, window);
    // The constructor gives the active, inactive and disabled groups the same colours. Without
    // these three lines disabled texts would be as bright as enabled ones, and the greyed case of
    // the command box test would not be tried in the dark.
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return dark;
}

// The weights add up to 1000, so the result stays between 0 for black and 255 for white. The green
// button face (128, 255, 128) gives 202, the red one (255, 128, 128) gives 165.
int Luminance(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

// Pixels of a part of an image that stand out from its commonest colour by at least the
// given difference of luminance.
int Standouts(const QImage& image, const QRect& part, int difference = 60) {
    std::map<QRgb, int> seen;
    // Clipping keeps pixel() inside the image. When nothing is left of the part, the loops do not
    // run and the function returns 0.
    const QRect r = part.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++seen[image.pixel(x, y)];
    if (seen.empty()) return 0;
    // The commonest colour counts as the ground, so the part must be chosen such that the ground
    // covers more of it than any single colour of the text or arrow does.
    const QRgb ground = std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                        })->first;
    int n = 0;
    // On a ground of luminance 202 with the default difference of 60, a black pixel is counted,
    // while a smoothed edge pixel of luminance 150 is not, as it differs by 52 only.
    for (const auto& [colour, count] : seen)
        if (std::abs(Luminance(colour) - Luminance(ground)) >= difference) n += count;
    return n;
}

// The conversion to RGB32 makes each pixel opaque, so that it can be compared directly with a
// qRgb() value, whose alpha is 255.
QImage Render(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The parameter chooses the palette: true puts the dark one in place, false leaves the
// application's palette as it is.
class Look : public WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    Look() {
        saved_ = QApplication::palette();
        // The palette is set before the test body calls start(), so the window is built under it
        // and does not have to follow a later change.
        if (dark()) QApplication::setPalette(DarkPalette());
    }
    ~Look() override {
        // The window goes first, while its palette is still in force. The palette belongs to the
        // whole application, so it is put back here for the tests that follow, even when an
        // assertion ended the test early.
        window.reset();
        QApplication::setPalette(saved_);
    }
    bool dark() const { return GetParam(); }
    template <class T>
    T* get(const char* name) {
        // A wrong name and a wrong type both end as null. This is an EXPECT because a gtest ASSERT
        // returns without a value and so fits only into void functions.
        auto* found = qobject_cast<T*>(w().control(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

private:
    QPalette saved_;
};

TEST(ProgramLookTest, PinsFusionAndTheWindowFontWhateverStyleCameBefore) {
    QApplication& app = TestApp();
    // Another style is put in place first; otherwise the check for Fusion could pass just because
    // Fusion was there already.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    ApplyProgramLook(app);
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    // QFontInfo tells which font is really used, while QFont would merely repeat what was asked
    // for, even with the family not installed.
    const QFontInfo used(QApplication::font());
    EXPECT_EQ(used.family(), QString::fromLatin1(kWindowFontFamily)) << "is fonts-liberation2 installed?";
    EXPECT_EQ(used.pixelSize(), kWindowFontPixels);
}

// The face is the back colour, flat, under every style the toolkit has; the caption shows
// on it.
TEST_P(Look, PowerButtonFaceIsItsBackColourUnderEveryStyle) {
    start();
    QPushButton* power = w().PowerG;
    const QStringList styles = QStyleFactory::keys();
    ASSERT_FALSE(styles.isEmpty());
    for (const QString& name : styles) {
        // A widget does not take ownership of the style given to it. The pointer here keeps the
        // style alive for one round, and the button lets go of it at the end of the round before
        // it is destroyed.
        std::unique_ptr<QStyle> style(QStyleFactory::create(name));
        power->setStyle(style.get());
        // The round begins with the power off. The click at the end of each pass flips it, so the
        // second pass sees "Power ON", and the second click brings the button back to "Power OFF"
        // for the next style.
        for (const auto& [caption, face] :
             {std::pair{"Power OFF", qRgb(128, 255, 128)}, std::pair{"Power ON", qRgb(255, 128, 128)}}) {
            SCOPED_TRACE(name.toStdString() + " " + caption);
            ASSERT_EQ(power->text().toStdString(), caption);
            const QImage image = Render(power);
            ASSERT_EQ(image.size(), QSize(81, 51));
            int onFace = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) == face) ++onFace;
            // The image has 81 * 51 = 4131 pixels, so more than 3098 of them must have exactly the
            // face colour. The rest is left for the caption and the edge.
            EXPECT_GT(onFace, image.width() * image.height() * 3 / 4);
            // The points lie four pixels in from the left and top, the right, and the bottom edge,
            // where a bevel or a gradient drawn by a style would show.
            for (const QPoint at : {QPoint(4, 4), QPoint(76, 25), QPoint(40, 46)})
                EXPECT_EQ(image.pixel(at), face) << at.x() << "," << at.y();
            EXPECT_GT(Standouts(image, QRect(10, 15, 61, 21)), 20);   // the caption
            w().PowerG_Click();
        }
        power->setStyle(nullptr);
    }
}

// Each control holds the longest texts that the program and the example files put into it,
// whole, at the window's font.
TEST_P(Look, LongestTextsFitTheirControls) {
    start();
    std::vector<QString> commands = {"Stop", "Dump1", "Dump2", "Indicator", "Potmeter", "Constans", " 255", "&hA0"};
    for (const auto& entry : fs::directory_iterator(fs::path(VANTOREL_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() != ".scm") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const std::string& c : ParseCommandFile(bytes).values.Commands) commands.push_back(QString::fromStdString(c));
    }
    // This text is not in the list above and can come only from the example files, so finding it
    // proves that they were read. Without them the checks below would pass on the short words
    // alone.
    ASSERT_TRUE(std::find(commands.begin(), commands.end(), QStringLiteral("x100000000")) != commands.end());

    // A command box shows its text whole when its line edit does not scroll: the cursor
    // (the rectangle it gives input methods) moves from the text's start to its end by the
    // text's advance.
    for (const char* name : {"C1", "C4", "D1", "D4"}) {
        QComboBox* box = get<QComboBox>(name);
        QLineEdit* edit = box->lineEdit();
        const QFontMetrics metrics(edit->font());
        for (const QString& text : commands) {
            SCOPED_TRACE(std::string(name) + " '" + text.toStdString() + "'");
            edit->setText(text);
            edit->setCursorPosition(0);
            (void)box->grab();
            // The grab before this line makes the edit paint itself, and painting is when it
            // settles how far it scrolls. Read earlier, the cursor rectangle could still belong to
            // the previous text.
            const int from = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            edit->setCursorPosition(static_cast<int>(text.size()));
            (void)box->grab();
            const int to = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            // A text of 60 pixels in a room of 50 would scroll, and the cursor would move by less
            // than 60. The one pixel allowed is for rounding.
            EXPECT_NEAR(to - from, metrics.horizontalAdvance(text), 1);
            EXPECT_LE(metrics.height(), edit->height());
        }
        edit->setText(QStringLiteral("Stop"));
    }

    auto fitsLabel = [](QLabel* label, const QString& text) {
        const QFontMetrics metrics(label->font());
        // A negative indent means that QLabel chooses it: half the width of an "x" when the label
        // has a frame, otherwise none. The same sum is done here so that the room is not taken for
        // larger than it is.
        const int indent = label->indent() >= 0 ? label->indent()
                           : label->frameWidth() > 0 ? metrics.horizontalAdvance(QChar(u'x')) / 2 : 0;
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        EXPECT_LE(metrics.horizontalAdvance(text) + indent, room.width()) << text.toStdString();
        EXPECT_LE(metrics.height(), room.height()) << text.toStdString();
    };
    const std::vector<std::pair<const char*, std::vector<QString>>> labels = {
        {"Label1", {"Dump1"}}, {"Label2", {"Dump2"}}, {"Label4", {"A", "+"}},  {"Label7", {"A", "+"}},
        {"Label11", {"A", "+"}}, {"Label13", {"A", "+"}}};
    for (const auto& [name, texts] : labels) {
        QLabel* label = get<QLabel>(name);
        for (const QString& text : texts) {
            SCOPED_TRACE(name);
            fitsLabel(label, text);
        }
    }
    // Labels that size themselves to their captions stay clear of the next control.
    for (const auto& [name, next, caption] : {std::tuple{"Label3", "C1", "Start"}, std::tuple{"Label8", "Go1", "A Stop"},
                                              std::tuple{"Label10", "D1", "Start"}, std::tuple{"Label14", "Go2", "A Stop"}}) {
        QLabel* label = get<QLabel>(name);
        MainWindow::SetCaption(label, caption);
        // right() is the last column inside the label, so touching is allowed and overlapping is
        // not: a label at 10 with a width of 20 ends at 29, and a control at 30 passes.
        EXPECT_LT(label->geometry().right(), get<QWidget>(next)->geometry().left()) << name;
        fitsLabel(label, QString::fromLatin1(caption));
    }

    // Asks the button's own style which rectangle it leaves for the contents, so that the bevel of
    // a push button and the circle of a radio button are not counted as room for text.
    auto contents = [](QAbstractButton* button, QStyle::SubElement element) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return button->style()->subElementRect(element, &option, button);
    };
    const std::vector<std::pair<const char*, std::vector<QString>>> buttons = {
        {"Go1", {"Go"}}, {"Cl1", {"Clear"}}, {"Note", {"Note"}}, {"PowerG", {"Power OFF", "Power ON"}}};
    for (const auto& [name, texts] : buttons) {
        auto* button = get<QPushButton>(name);
        const QFontMetrics metrics(button->font());
        const QRect room = contents(button, QStyle::SE_PushButtonContents);
        for (const QString& text : texts) {
            EXPECT_LE(metrics.horizontalAdvance(text), room.width()) << name << " " << text.toStdString();
            EXPECT_LE(metrics.height(), room.height()) << name;
        }
    }
    for (const char* name : {"Noff", "Ns1", "Ns2", "Ns12"}) {
        auto* option = get<QRadioButton>(name);
        const QFontMetrics metrics(option->font());
        const QRect room = contents(option, QStyle::SE_RadioButtonContents);
        EXPECT_LE(metrics.horizontalAdvance(option->text()), room.width()) << name;
        EXPECT_LE(room.right(), option->width()) << name;
    }
    for (const char* name : {"Frame1", "Frame2", "Frame3"}) {
        auto* frame = get<QGroupBox>(name);
        // The 16 pixels are kept free beside the title, for the part of the frame's width that the
        // title cannot use.
        EXPECT_LE(QFontMetrics(frame->font()).horizontalAdvance(frame->title()) + 16, frame->width()) << name;
    }

    // A command file can hold any byte as the port and the reset setting.
    const std::vector<std::pair<int, std::vector<std::string>>> panels = {
        {1, {"Port: 1", "Port: 4", "Port: 7", "Port: 255"}},
        {2, {"Sequence 1: Stop", "Sequence 1: Run", "Device Detect"}},
        {3, {"Sequence 2: Stop", "Sequence 2: Run", "Device Detect"}},
        {4, {"A", "NA"}}, {5, {"A", "NA"}}, {6, {"A", "NA"}}, {7, {"A", "NA"}},
        {8, {" 1000mS", " 2000mS", " 5000mS"}},
        {9, {"I2C", "Microwire"}},
        {10, {"S:ON", "S:OFF"}},
        {11, {ResetTimeText(9, decimalPoint()), ResetTimeText(255, decimalPoint())}}};
    for (const auto& [index, texts] : panels) {
        StatusPanel* panel = w().Status->Panel(index);
        ASSERT_NE(panel, nullptr);
        for (const std::string& text : texts) {
            SCOPED_TRACE("panel " + std::to_string(index));
            // The texts are only measured against the panel's label and never put into it, so the
            // panels keep what they show.
            fitsLabel(panel, QString::fromStdString(text));
        }
    }
}

// The list arrows and the texts of the command boxes stand out from their ground: clearly in
// an enabled box, greyed in a disabled one.
TEST_P(Look, CommandBoxArrowsAndTextsShow) {
    start();
    // A first command other than "Stop" enables the second box and leaves the fourth disabled,
    // which gives the test both kinds; the two assertions make sure of it.
    w().setCommandText(1, 1, "&hA0");
    ASSERT_TRUE(w().C2->isEnabled());
    ASSERT_FALSE(w().C4->isEnabled());
    for (QComboBox* box : {w().C1, w().C2, w().C4}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // The option is filled in by hand because the combo box's own method for this is
        // protected. Without the editable flag the style could place the arrow as for a box that
        // is not editable.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        const QImage image = Render(box);
        // Greyed strokes lie closer to the ground, so half the difference is enough for a disabled
        // box.
        const int difference = box->isEnabled() ? 60 : 30;
        EXPECT_GE(Standouts(image, arrow, difference), 4);
        EXPECT_GE(Standouts(image, box->lineEdit()->geometry(), difference), 15);
    }
}

// The function at the end turns the parameter into the last part of the test's name, so a failure
// tells which palette it happened under.
INSTANTIATE_TEST_SUITE_P(Palettes, Look, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace vantorel::window::testing
