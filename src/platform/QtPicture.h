#pragma once
// The observation strip Kep1: a persistent 667 x 47 image that the recorder draws on,
// and the widget that shows it.
//
// Lines are one pixel wide and not antialiased; the dotted style sets every other pixel,
// starting with the first. Text is printed in the bold system sans-serif at 13 pixels
// (7.8 points at 120 dots per inch), narrowed where that face is wider than the strip's
// texts allow, in the fore colour, with a transparent background. The pixels of a text at
// one print position are found once and copied on every later print there, or left as they
// are when nothing has been drawn since: a full strip prints "More Time!" again for every
// further record of a run.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QWidget>

#include "bus/Picture.h"

namespace vantorel::platform {

// A stored colour (&H00BBGGRR, or a system colour when the high bit is set) as an RGB
// colour. &H80000005, the window background, is the application palette's Base colour
// (white when there is no application).
QColor ToQColor(bus::Colour colour);

class QtPicture : public QObject, public bus::Picture {
    Q_OBJECT

public:
    static constexpr int kWidth = 667;
    static constexpr int kHeight = 47;

    explicit QtPicture(QObject* parent = nullptr);

    // --- bus::Picture -------------------------------------------------------------------
    double ScaleWidth() const override { return kWidth; }
    double ScaleHeight() const override { return kHeight; }
    void Cls() override;
    void Line(double x1, double y1, double x2, double y2, bus::Colour colour) override;
    void setDrawStyle(bus::DrawStyle style) override { style_ = style; }
    bus::DrawStyle drawStyle() const override { return style_; }
    double CurrentX() const override { return x_; }
    double CurrentY() const override { return y_; }
    void setCurrentX(double x) override { x_ = x; }
    void setCurrentY(double y) override { y_ = y; }
    void Print(std::string_view text) override;

    // The kept image: what the widget shows and the export saves.
    const QImage& image() const { return image_; }
    // Height of one printed line in pixels.
    double TextHeight() const { return lineHeight_; }

    bus::Colour BackColor() const { return bus::kKepBackColour; }
    bus::Colour ForeColor() const { return bus::kKepForeColour; }

signals:
    // The image has changed; emitted at most once per pass of the event loop, after the
    // drawing of that pass.
    void changed();

private:
    // One pixel of a printed text: its place on the strip and its premultiplied colour
    // (fully opaque for the unsmoothed face, blended over the strip otherwise).
    struct TextPixel {
        std::int16_t x, y;
        QRgb argb;
    };
    // A text as it lands at one print position.
    struct PrintedText {
        std::string text;
        double x = 0;
        double y = 0;
        std::vector<TextPixel> pixels;
        bool opaque = true;             // every pixel replaces the strip's
        std::uint64_t drawnAfter = 0;   // drawings_ right after it was last printed
    };
    // The last few texts printed; the strip prints a handful ("D", "C", "More Time!",
    // "Analysis ON") at fixed places.
    static constexpr std::size_t kPrintedKept = 8;

    void touch();
    void prepareFont();
    // The text at the print position, drawn on a clear layer the first time it is printed there.
    PrintedText& printed(std::string_view text);

    QImage image_;
    QFont font_;
    double lineHeight_ = 13;
    double ascent_ = 10;
    bool fontReady_ = false;
    double x_ = 0;
    double y_ = 0;
    bus::DrawStyle style_ = bus::DrawStyle::Solid;
    bool changePending_ = false;
    std::array<PrintedText, kPrintedKept> printed_;
    std::size_t printedCount_ = 0;   // slots in use
    std::size_t printedNext_ = 0;    // the slot the next new text replaces
    std::uint64_t drawings_ = 1;     // counts every change of the image (a new text's 0 never matches)
};

// Shows a QtPicture scaled to the widget's size and reports mouse-button releases; frames
// itself with the focus mark while it has the focus.
class Kep1View : public QWidget {
    Q_OBJECT

public:
    explicit Kep1View(QtPicture& picture, QWidget* parent = nullptr);

    // The button code of a Qt mouse button: 1 left, 2 right, 4 middle; 0 for any other.
    static int ButtonCode(Qt::MouseButton button);

signals:
    // A mouse button was released over the strip: its code (1 left, 2 right, 4 middle)
    // and the position on the screen.
    void mouseUp(int button, QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QtPicture& picture_;
};

}  // namespace vantorel::platform
