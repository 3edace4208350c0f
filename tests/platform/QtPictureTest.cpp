/*
 * Draws on an off-screen strip picture and compares the resulting pixels, print position and
 * change signals with exact expected values; the last tests do the same for the widget that shows
 * the strip. Each test gets a fresh picture from the fixture, and the application is requested
 * before the test body because palettes, text and the event loop depend on it. Drawing calls
 * change the picture's image at once, which the tests read back directly, while the change signal
 * arrives only when the event loop runs. The view tests share that fixture and build a widget over
 * its picture.
 */
#include "platform/QtPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QCoreApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "QtTestApp.h"

namespace vantorel::platform {
namespace {

// qRgb sets alpha to 255, and reading a pixel of an RGB32 image does too, so these constants can
// be compared with at() directly.
const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kYellow = qRgb(255, 255, 0);

class QtPictureTest : public ::testing::Test {
protected:
    void SetUp() override { testing::TestApp(); }

    // The point must lie inside the image, x 0 to 666 and y 0 to 46; QImage::pixel gives no valid
    // colour beyond that.
    QRgb at(int x, int y) const { return picture.image().pixel(x, y); }
    // Counts exact matches over the whole image, so a single stray or blended pixel changes the
    // result.
    int count(QRgb rgb) const {
        int n = 0;
        for (int y = 0; y < picture.image().height(); ++y)
            for (int x = 0; x < picture.image().width(); ++x)
                if (at(x, y) == rgb) ++n;
        return n;
    }
    int total() const { return QtPicture::kWidth * QtPicture::kHeight; }

    QtPicture picture;
};

TEST_F(QtPictureTest, StripIs667By47AndStartsGrey) {
    EXPECT_EQ(picture.image().size(), QSize(667, 47));
    EXPECT_EQ(picture.image().format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.ScaleWidth(), 667);
    EXPECT_EQ(picture.ScaleHeight(), 47);
    EXPECT_EQ(count(kGrey), total());
}

TEST_F(QtPictureTest, ClsFillsWithBackColourAndResetsPrintPosition) {
    picture.Line(0, 0, 666, 46, bus::kDataTraceColour);
    picture.setCurrentX(300);
    picture.setCurrentY(20);
    picture.Print("Analysis ON");
    // Proves the strip was drawn on, since otherwise the checks after Cls would also pass if Cls
    // did nothing.
    ASSERT_LT(count(kGrey), total());

    picture.Cls();
    EXPECT_EQ(count(kGrey), total());
    EXPECT_EQ(picture.CurrentX(), 0);
    EXPECT_EQ(picture.CurrentY(), 0);
}

TEST_F(QtPictureTest, DrawingColoursAreStoredRedLowByte) {
    struct Case {
        bus::Colour stored;
        QRgb shown;
    };
    // This colour comes from the running palette, not from a fixed RGB value, so the expected
    // pixel has to be looked up as well.
    const QRgb windowBackground = QGuiApplication::palette().color(QPalette::Active, QPalette::Base).rgb();
    const Case cases[] = {
        {bus::kDataTraceColour, kYellow},
        {bus::kClockTraceColour, qRgb(0, 255, 255)},
        {bus::kSolidMarkColour, qRgb(255, 128, 0)},
        {bus::kDottedMarkColour, windowBackground},
        {bus::kKepForeColour, kGreen},
        {0x123456, qRgb(0x56, 0x34, 0x12)},
    };
    // Each case draws on a row of its own, so a line left by an earlier case cannot satisfy a
    // later one. In the last case 0x123456 splits into red 0x56, green 0x34 and blue 0x12.
    int row = 0;
    for (const auto& c : cases) {
        picture.Line(10, row, 20, row, c.stored);
        EXPECT_EQ(at(15, row), c.shown) << std::hex << c.stored;
        ++row;
    }
}

TEST_F(QtPictureTest, WindowBackgroundFollowsThePalette) {
    // The application palette is shared by the whole process, so it must be put back or later
    // tests would see the changed base colour. A failed EXPECT does not leave the function, so the
    // restore below still runs.
    const QPalette saved = QGuiApplication::palette();
    QPalette changed = saved;
    changed.setColor(QPalette::Base, QColor(10, 20, 30));
    QGuiApplication::setPalette(changed);
    EXPECT_EQ(ToQColor(bus::kDottedMarkColour), QColor(10, 20, 30));
    QGuiApplication::setPalette(saved);
    EXPECT_EQ(ToQColor(bus::kDottedMarkColour), saved.color(QPalette::Base));
}

// The first records of a run: a level-1 segment and a falling edge meet at the record.
TEST_F(QtPictureTest, LinesIncludeBothEndPointsAndMoveThePrintPosition) {
    // The pixels land on row 9, but the print position keeps the unrounded 9.4.
    picture.Line(0, 9.4, 5, 9.4, bus::kDataTraceColour);
    EXPECT_EQ(picture.CurrentX(), 5);
    EXPECT_DOUBLE_EQ(picture.CurrentY(), 9.4);
    picture.Line(5, 9.4, 5, 19.4, bus::kDataTraceColour);
    EXPECT_DOUBLE_EQ(picture.CurrentY(), 19.4);

    for (int x = 0; x <= 5; ++x) EXPECT_EQ(at(x, 9), kYellow) << x;
    EXPECT_EQ(at(6, 9), kGrey);
    for (int y = 9; y <= 19; ++y) EXPECT_EQ(at(5, y), kYellow) << y;
    EXPECT_EQ(at(5, 20), kGrey);
    EXPECT_EQ(at(5, 8), kGrey);
    // Columns 0 to 5 of row 9 give 6 pixels; rows 9 to 19 of column 5 give 11, of which the corner
    // (5, 9) is already counted.
    EXPECT_EQ(count(kYellow), 6 + 10);
}

TEST_F(QtPictureTest, DottedLinesSetEveryOtherPixel) {
    const QRgb white = ToQColor(bus::kDottedMarkColour).rgb();
    picture.setDrawStyle(bus::DrawStyle::Dot);
    // Row 47 is one past the last row, so the mark runs the full height and its end is clipped.
    picture.Line(100, 0, 100, 47, bus::kDottedMarkColour);   // vertical mark
    picture.Line(200, 30, 220, 30, bus::kDottedMarkColour);  // and a horizontal one
    // The draw style stays in force for later lines until it is set again.
    picture.setDrawStyle(bus::DrawStyle::Solid);
    for (int y = 0; y < 47; ++y) EXPECT_EQ(at(100, y), y % 2 == 0 ? white : kGrey) << y;
    for (int x = 200; x <= 220; ++x) EXPECT_EQ(at(x, 30), (x - 200) % 2 == 0 ? white : kGrey) << x;

    picture.Line(300, 0, 300, 47, bus::kSolidMarkColour);   // solid again
    for (int y = 0; y < 47; ++y) EXPECT_EQ(at(300, y), qRgb(255, 128, 0)) << y;
}

TEST_F(QtPictureTest, LinesOutsideThePictureAreClippedWithoutHarm) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Ends of this size do not fit a 32-bit int, and the visible part must still follow the
    // original slope after clipping.
    picture.Line(-1e12, -1e12, 1e12, 1e12, bus::kDataTraceColour);   // the diagonal y = x
    EXPECT_EQ(at(0, 0), kYellow);
    EXPECT_EQ(at(30, 30), kYellow);
    EXPECT_EQ(at(46, 46), kYellow);
    EXPECT_EQ(at(30, 31), kGrey);
    // A deep copy, so later drawing cannot alter the reference. The next four lines must leave
    // every pixel as it is here.
    const QImage diagonal = picture.image().copy();

    picture.Line(700, 10, 900, 10, bus::kDataTraceColour);      // right of the picture
    picture.Line(-50, -5, -10, -5, bus::kDataTraceColour);      // above and left
    picture.Line(nan, 0, 10, 10, bus::kDataTraceColour);
    picture.Line(0, 0, inf, 10, bus::kDataTraceColour);
    EXPECT_EQ(picture.image(), diagonal);
    // The distance between these ends, 2e308, exceeds the largest double and becomes infinite if
    // computed directly. Only the return and the final position are checked, not the pixels.
    picture.Line(1e308, -1e308, -1e308, 1e308, bus::kClockTraceColour);   // ends in time
    EXPECT_EQ(picture.CurrentY(), 1e308);
    picture.Line(670, 10, 600, 10, bus::kDataTraceColour);      // reaches in from the right
    EXPECT_EQ(at(666, 10), kYellow);
    EXPECT_EQ(at(600, 10), kYellow);
}

TEST_F(QtPictureTest, PrintDrawsGreenTextDownFromThePrintPosition) {
    picture.setCurrentX(10);
    picture.setCurrentY(9.4);
    picture.Print("D");
    EXPECT_EQ(picture.CurrentX(), 0);
    EXPECT_DOUBLE_EQ(picture.CurrentY(), 9.4 + picture.TextHeight());
    EXPECT_GE(picture.TextHeight(), 13);

    int green = 0;
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 667; ++x) {
            const QRgb p = at(x, y);
            // Any blended shade between grey and green fails here, which keeps the exact colour
            // comparisons on text meaningful.
            ASSERT_TRUE(p == kGrey || p == kGreen) << "not antialiased: " << x << "," << y;
            if (p != kGreen) continue;
            ++green;
            EXPECT_GE(x, 10);
            EXPECT_LT(x, 10 + 13);
            // Text starting at 9.4 may use row 9, the row a line at 9.4 is drawn on.
            EXPECT_GE(y, 9);
            EXPECT_LT(y, 9.4 + picture.TextHeight());
        }
    EXPECT_GT(green, 10);
}

TEST_F(QtPictureTest, MoreTimeFitsAtItsPlaceAndPrintingAgainChangesNothing) {
    picture.setCurrentX(667 - 75);
    picture.setCurrentY(47.0 / 3);
    picture.Print("More Time!");
    const QImage once = picture.image().copy();
    int green = 0, right = 0;
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 667; ++x)
            if (at(x, y) == kGreen) {
                ++green;
                right = std::max(right, x);
                EXPECT_GE(x, 592);
            }
    EXPECT_GT(green, 30);
    // The whole text, "!" included, stands inside the strip: grey columns follow it.
    EXPECT_LE(right, 667 - 3);
    // Print has moved the position to the left edge and down a line, so both coordinates must be
    // set again to hit the same place.
    picture.setCurrentX(667 - 75);
    picture.setCurrentY(47.0 / 3);
    picture.Print("More Time!");
    EXPECT_EQ(picture.image(), once);
}

// Texts printed again, with lines drawn over them in between and more texts than the
// picture keeps ready, end as on a strip where every line came first and each text was
// printed once, on top.
TEST_F(QtPictureTest, TextsPrintedAgainOverNewLinesLookPrintedOnce) {
    struct Place {
        const char* text;
        double x, y;
    };
    // "More Time!" stands at three places and "D" at two, several of them fractional, so the
    // wording alone does not determine the pixels. "x" starts above and left of the strip, and "A"
    // runs past its bottom edge.
    const Place places[] = {{"More Time!", 592, 47.0 / 3}, {"D", 0, 9.4},          {"C", 0, 31.02},
                            {"Analysis ON", 293.5, 47.0 / 3}, {"Analysis OFF", 293.5, 30},
                            {"More Time!", 620.5, 2.25},   {"x", -3.5, -4},        {"Stop", 100, 20},
                            {"A", 660, 40},                {"More Time!", 592, 30}, {"D", 1, 9.4}};
    auto printAll = [](QtPicture& pic, const Place* from, const Place* to) {
        for (const Place* p = from; p != to; ++p) {
            pic.setCurrentX(p->x);
            pic.setCurrentY(p->y);
            pic.Print(p->text);
        }
    };
    // Starting at 0 draws rows 0, 4 to 44, and starting at 2 draws rows 2, 6 to 46, so the second
    // set crosses texts without repeating a row of the first.
    auto lines = [](QtPicture& pic, int first) {
        for (int y = first; y < 47; y += 4) pic.Line(0, y, 666, y, bus::kClockTraceColour);
    };
    const Place* end = places + std::size(places);
    lines(picture, 0);
    printAll(picture, places, end);
    lines(picture, 2);
    printAll(picture, places, end);
    // No line was drawn since the previous pass, so this one must change nothing.
    printAll(picture, places, end);

    QtPicture once;
    lines(once, 0);
    lines(once, 2);
    printAll(once, places, end);
    EXPECT_EQ(picture.image(), once.image());
}

// Text that starts far outside the strip draws nothing and still moves down a line.
TEST_F(QtPictureTest, PrintFarOutsideThePictureDrawsNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double x, y;
    } cases[] = {{1e300, 10}, {10, -1e300}, {-1e12, 20}, {5000, 5000}, {700, 10}, {inf, 0}, {0, nan}};
    for (const auto& c : cases) {
        picture.setCurrentX(c.x);
        picture.setCurrentY(c.y);
        picture.Print("More Time!");
        EXPECT_EQ(picture.CurrentX(), 0) << c.x << "," << c.y;
        // A NaN position stays NaN after the line height is added and equals nothing, so only
        // finite ones are compared.
        if (std::isfinite(c.y)) {
            EXPECT_DOUBLE_EQ(picture.CurrentY(), c.y + picture.TextHeight());
        }
    }
    EXPECT_EQ(count(kGrey), total());
}

TEST_F(QtPictureTest, TextLeavesItsBackgroundAlone) {
    for (int y = 0; y < 47; ++y) picture.Line(0, y, 60, y, bus::kDataTraceColour);
    picture.setCurrentX(5);
    picture.setCurrentY(5);
    picture.Print("C");
    int yellow = 0, green = 0;
    for (int y = 5; y < 5 + picture.TextHeight(); ++y)
        for (int x = 5; x < 20; ++x) {
            if (at(x, y) == kYellow) ++yellow;
            if (at(x, y) == kGreen) ++green;
        }
    EXPECT_GT(green, 5);
    // Glyph strokes cover less than half of the area examined; a filled text background would
    // remove the yellow around them.
    EXPECT_GT(yellow, green);
}

TEST_F(QtPictureTest, ChangesAreAnnouncedOncePerEventLoopPass) {
    QSignalSpy spy(&picture, &QtPicture::changed);
    // The lines join end to end, and the last one, from 665 to 670, runs over the right edge. All
    // 134 and the text after them must lead to a single signal.
    for (int i = 0; i < 134; ++i) picture.Line(i * 5, 9.4, i * 5 + 5, 9.4, bus::kDataTraceColour);
    picture.Print("D");
    EXPECT_EQ(spy.count(), 0);   // nothing before the event loop runs
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    // A pass with no drawing before it must not signal again.
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    picture.Cls();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 2);
}

// Adds nothing to the fixture; the separate name only groups the view tests into their own suite.
class Kep1ViewTest : public QtPictureTest {};

TEST_F(Kep1ViewTest, ShowsThePictureScaledToItsSize) {
    Kep1View view(picture);
    view.resize(667 * 2, 47 * 2);
    picture.Line(100, 10, 200, 10, bus::kDataTraceColour);
    // grab() renders the widget without showing it, and the conversion gives pixels the same form
    // as the colour constants.
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(667 * 2, 47 * 2));
    EXPECT_EQ(shown.pixel(2 * 150, 2 * 10), kYellow);
    // At double size, picture pixel (150, 10) covers the block from (300, 20) to (301, 21). Its
    // far corner must be pure yellow too, so scaling may not blend neighbours.
    EXPECT_EQ(shown.pixel(2 * 150 + 1, 2 * 10 + 1), kYellow);
    EXPECT_EQ(shown.pixel(2 * 150, 2 * 20), kGrey);
}

TEST_F(Kep1ViewTest, MouseReleaseCarriesTheButtonCode) {
    Kep1View view(picture);
    view.resize(667, 47);
    QSignalSpy spy(&view, &Kep1View::mouseUp);
    const struct {
        Qt::MouseButton button;
        int code;
    } cases[] = {{Qt::LeftButton, 1}, {Qt::RightButton, 2}, {Qt::MiddleButton, 4}};
    for (const auto& c : cases) {
        QTest::mouseClick(&view, c.button, Qt::NoModifier, QPoint(30, 20));
        ASSERT_EQ(spy.count(), 1) << c.code;
        // takeFirst also empties the spy, so the count of 1 holds for the next button as well.
        EXPECT_EQ(spy.takeFirst().at(0).toInt(), c.code);
    }
    EXPECT_EQ(Kep1View::ButtonCode(Qt::BackButton), 0);
}

}  // namespace
}  // namespace vantorel::platform
