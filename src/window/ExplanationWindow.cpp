#include "window/ExplanationWindow.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "bus/BusDriver.h"
#include "platform/QtPicture.h"
#include "sequences/RunnerControls.h"
#include "sequences/Sequences.h"
#include "testboard/TestBoard.h"
#include "window/Layout.h"

namespace vantorel::window {

namespace {

// Positions of the marks the recorder drew on a strip, in the strip's pixels.
struct StripMarks {
    std::vector<double> dotted;
    std::vector<double> solid;
    bool full = false;   // "More Time!" was printed
};

// Draws on the real picture and notes where the marks went.
class MarkNotingPicture : public bus::Picture {
public:
    explicit MarkNotingPicture(platform::QtPicture& picture) : picture_(picture) {}
    double ScaleWidth() const override { return picture_.ScaleWidth(); }
    double ScaleHeight() const override { return picture_.ScaleHeight(); }
    void Cls() override {
        picture_.Cls();
        marks = {};
    }
    void Line(double x1, double y1, double x2, double y2, bus::Colour colour) override {
        if (x1 == x2 && y1 == 0 && y2 == picture_.ScaleHeight()) {
            if (colour == bus::kSolidMarkColour) marks.solid.push_back(x1);
            if (colour == bus::kDottedMarkColour) marks.dotted.push_back(x1);
        }
        picture_.Line(x1, y1, x2, y2, colour);
    }
    void setDrawStyle(bus::DrawStyle style) override { picture_.setDrawStyle(style); }
    bus::DrawStyle drawStyle() const override { return picture_.drawStyle(); }
    double CurrentX() const override { return picture_.CurrentX(); }
    double CurrentY() const override { return picture_.CurrentY(); }
    void setCurrentX(double x) override { picture_.setCurrentX(x); }
    void setCurrentY(double y) override { picture_.setCurrentY(y); }
    void Print(std::string_view text) override {
        if (text.starts_with("More Time")) marks.full = true;
        picture_.Print(text);
    }

    StripMarks marks;

private:
    platform::QtPicture& picture_;
};

// The run's controls: four fixed commands and nothing else to show.
class ExampleControls : public sequences::RunnerControls {
public:
    ExampleControls(bus::Picture& picture, std::array<std::string, 4> commands)
        : picture_(picture), commands_(std::move(commands)) {}
    std::string CommandText(int, int slot) override {
        return slot >= 1 && slot <= 4 ? commands_[static_cast<std::size_t>(slot - 1)] : std::string("Stop");
    }
    void setCommandText(int, int slot, const std::string& text) override {
        if (slot >= 1 && slot <= 4) commands_[static_cast<std::size_t>(slot - 1)] = text;
    }
    void AppendText(sequences::ResultBox, std::string_view) override {}
    void setAnalogBeValue(float value) override { bar_ = value; }
    float AnalogBeValue() override { return bar_; }
    void setAnalogBeSzCaption(const std::string&) override {}
    int AnalogKiValue() override { return 0x55; }
    void setStatusPanelText(int, const std::string&) override {}
    bus::Picture& Kep1() override { return picture_; }
    void SelectNoff() override {}
    int MsgBox(std::string_view, int) override { return bus::kMbResultOk; }

private:
    bus::Picture& picture_;
    std::array<std::string, 4> commands_;
    float bar_ = 0;
};

// No box is shown and no event runs while the example runs.
class QuietUi : public bus::UiServices {
public:
    int MsgBox(std::string_view, int) override { return bus::kMbResultOk; }
    void DoEvents() override {}
};

StripMarks RecordRun(bool microwire, platform::QtPicture& picture) {
    testboard::TestBoard board;
    // Something to read back: the EEPROM's first bytes and the Microwire word at 0.
    for (std::size_t i = 0; i < 8; ++i) board.eeprom()[i] = static_cast<std::uint8_t>(0x5A ^ (i * 0x11));
    board.microwire()[0] = 0xA55A;
    MarkNotingPicture noting(picture);
    QuietUi ui;
    bus::SharedState state;
    state.ResetTime = 9;
    state.StartBit = bus::VbTrue;
    bus::BusDriver bus(state, board, noting, ui);
    bus.Plot.DataTraceY = static_cast<float>(picture.ScaleHeight() * 0.2);
    bus.Plot.ClockTraceY = static_cast<float>(picture.ScaleHeight() * 0.66);
    board.setCommPort(1);
    if (microwire) {
        bus.MwOpenPort(board);
    } else {
        bus.OpenPort(board);
        bus.IicStop();
    }
    state.PowerOn = bus::VbTrue;
    state.ObservationOn = bus::VbTrue;
    // I2C: the EEPROM's address and a word address, then two reads that run past the end
    // of the strip. Microwire: the read opcode with the address, then three reads.
    ExampleControls controls(noting, microwire ? std::array<std::string, 4>{"x10000000", "Dump1", "Dump1", "Dump1"}
                                               : std::array<std::string, 4>{"&hA0", "0", "Dump1", "Dump1"});
    sequences::SequenceEngine engine(state, bus, controls);
    if (microwire)
        engine.RunMwSequence1();
    else
        engine.RunIicSequence1();
    bus.ClosePort();
    return noting.marks;
}

QFont BoldFont(int pixels) {
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

// A thin line from the thing explained to the label, the arrowhead at the label.
void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    constexpr double kHead = 6.0;
    constexpr double kSpread = 0.45;
    p.drawLine(to, to - QPointF(kHead * std::cos(angle - kSpread), kHead * std::sin(angle - kSpread)));
    p.drawLine(to, to - QPointF(kHead * std::cos(angle + kSpread), kHead * std::sin(angle + kSpread)));
}

}  // namespace

QImage RecordedStrip(bool microwire) {
    platform::QtPicture picture;
    RecordRun(microwire, picture);
    return picture.image();
}

QImage ExplanationPicture() {
    constexpr int W = ExplanationWindow::kPictureWidth;
    constexpr int H = ExplanationWindow::kPictureHeight;
    QImage image(W, H, QImage::Format_RGB888);
    image.fill(Qt::black);

    platform::QtPicture upperPicture;
    const StripMarks upper = RecordRun(false, upperPicture);
    platform::QtPicture lowerPicture;
    const StripMarks lower = RecordRun(true, lowerPicture);
    const QPoint upperAt(2, 29);
    const QPoint lowerAt(1, 190);
    const int stripH = platform::QtPicture::kHeight;

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.drawImage(upperAt, upperPicture.image());
    p.drawImage(lowerAt, lowerPicture.image());

    const QColor red(255, 64, 64);
    const QColor green(0, 255, 0);
    p.setPen(red);
    p.setFont(BoldFont(16));
    p.drawText(QRect(0, 4, W, 20), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("I2C Time sequence"));
    p.drawText(QRect(0, 243, W, 20), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Microwire Time sequence"));

    struct Label {
        const char* text;
        QRect box;
    };
    const Label clock{"Clock", QRect(21, 86, 51, 15)};
    const Label separate{"Command separate", QRect(78, 121, 180, 19)};
    const Label acknowledge{"Acknowledge", QRect(429, 121, 123, 19)};
    const Label overreach{"Overreach", QRect(569, 148, 97, 15)};
    const Label data{"Data", QRect(23, 156, 41, 15)};
    const Label startBit{"Start bit", QRect(79, 169, 74, 15)};
    p.setPen(green);
    p.setFont(BoldFont(14));
    for (const Label* l : {&clock, &separate, &acknowledge, &overreach, &data, &startBit})
        p.drawText(l->box, Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(l->text));

    p.setPen(QPen(QColor(255, 255, 0), 1));
    const double upperBottom = upperAt.y() + stripH;
    // Arrows start right outside the strips, so the strips stay as recorded.
    const double lowerTop = lowerAt.y() - 1;
    auto upperX = [&](double x) { return upperAt.x() + x; };
    auto lowerX = [&](double x) { return lowerAt.x() + x; };

    // "Clock": from below the C at the upper strip's left end.
    Arrow(p, QPointF(upperX(5), upperBottom), QPointF(clock.box.left() + 12, clock.box.top()));
    // "Command separate": the first two separators of the I2C run, the second and third
    // of the Microwire run (its first stands right before the start bit).
    const QPointF separateTop(separate.box.center().x(), separate.box.top());
    const QPointF separateBottom(separate.box.center().x(), separate.box.bottom() + 1);
    for (std::size_t i = 0; i < 2 && i < upper.dotted.size(); ++i)
        Arrow(p, QPointF(upperX(upper.dotted[i]), upperBottom), separateTop + QPointF(i ? 30 : -30, 0));
    for (std::size_t i = 1; i < 3 && i < lower.dotted.size(); ++i)
        Arrow(p, QPointF(lowerX(lower.dotted[i]), lowerTop), separateBottom + QPointF(i == 1 ? -20 : 40, 0));
    // "Acknowledge": the acknowledge marks of the two bytes written.
    for (std::size_t i = 0; i < 2 && i < upper.solid.size(); ++i)
        Arrow(p, QPointF(upperX(upper.solid[i]), upperBottom),
              QPointF(acknowledge.box.center().x() + (i ? 25 : -25), acknowledge.box.top()));
    // "Overreach": below the "More Time!" text at the strip's right end.
    if (upper.full)
        Arrow(p, QPointF(upperX(platform::QtPicture::kWidth - 50), upperBottom),
              QPointF(overreach.box.center().x(), overreach.box.top()));
    // "Data": above the data trace at the Microwire strip's left end.
    Arrow(p, QPointF(lowerX(14), lowerTop), QPointF(data.box.left() + 10, data.box.bottom() + 1));
    // "Start bit": the solid mark of the Microwire start bit.
    if (!lower.solid.empty())
        Arrow(p, QPointF(lowerX(lower.solid.front()), lowerTop),
              QPointF(startBit.box.left() + 10, startBit.box.bottom() + 1));
    p.end();
    return image;
}

QIcon ExplanationIcon() {
    QIcon icon;
    for (int size : {16, 32}) {
        QImage img(size, size, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setPen(QPen(Qt::black, size >= 32 ? 2 : 1));
        p.setBrush(QColor(0, 100, 0));
        p.drawEllipse(QRect(1, 1, size - 3, size - 3));
        QFont f = BoldFont(size >= 32 ? 24 : 12);
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("?"));
        p.end();
        icon.addPixmap(QPixmap::fromImage(img));
    }
    return icon;
}

ExplanationWindow::ExplanationWindow(platform::Toolkit& toolkit, QWidget* parent)
    : QDialog(parent), toolkit_(toolkit) {
    using layout::Px;
    setObjectName(QStringLiteral("He"));
    setWindowTitle(QStringLiteral("Explanation"));
    setWindowIcon(ExplanationIcon());
    // A close box, no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(Px(8040), Px(3696));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameShape(QFrame::Box);
    Image1->setLineWidth(2);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setContentsMargins(0, 0, 0, 0);
    Image1->setPixmap(QPixmap::fromImage(ExplanationPicture()));
    Image1->setGeometry(0, 0, kPictureWidth + 4, kPictureHeight + 4);   // 8076 x 3252 twips
    Image1->installEventFilter(this);

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(Px(2880), Px(3360), Px(1932), Px(252));
    Command1->setDefault(true);
    Command1->setFocus();
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    Form_Load();
}

void ExplanationWindow::Form_Load() {
    // The outer width follows the picture control's.
    const int frame = frameGeometry().width() - geometry().width();
    setFixedWidth(Image1->width() - frame);
    toolkit_.Beep();
}

void ExplanationWindow::Command1_Click() { accept(); }
void ExplanationWindow::Image1_Click() { accept(); }
void ExplanationWindow::Form_Click() { accept(); }

bool ExplanationWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Image1_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ExplanationWindow::mouseReleaseEvent(QMouseEvent* event) {
    QDialog::mouseReleaseEvent(event);
    Form_Click();
}

void ExplanationWindow::keyPressEvent(QKeyEvent* event) {
    // Only a key that presses the focused OK button closes the window; Escape does not.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vantorel::window
