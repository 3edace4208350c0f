#include "platform/QtPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QString>

#include "platform/FocusMark.h"

namespace vantorel::platform {

namespace {

constexpr bus::Colour kSystemColourFlag = 0x80000000u;
constexpr bus::Colour kSystemWindowBackground = 0x80000005u;

// Beyond this distance from the picture a line is cut down to the picture's surroundings
// before it is rasterised, so no value makes the drawing run long.
constexpr double kClipLimit = 4096;

// Liang-Barsky: clips the segment to [lo, hiX] x [lo, hiY]; false when nothing is left.
// Works in extended precision so that the differences of the largest doubles still fit.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double lo, double hiX, double hiY) {
    using Real = long double;
    const Real ax = x1, ay = y1;
    const Real dx = Real(x2) - ax;
    const Real dy = Real(y2) - ay;
    Real t0 = 0;
    Real t1 = 1;
    const Real p[4] = {-dx, dx, -dy, dy};
    const Real q[4] = {ax - lo, hiX - ax, ay - lo, hiY - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const Real t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    x1 = static_cast<double>(ax + t0 * dx);
    y1 = static_cast<double>(ay + t0 * dy);
    x2 = static_cast<double>(ax + t1 * dx);
    y2 = static_cast<double>(ay + t1 * dy);
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2) &&
           std::abs(x1) <= kClipLimit && std::abs(y1) <= kClipLimit && std::abs(x2) <= kClipLimit &&
           std::abs(y2) <= kClipLimit;
}

int ToPixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// "More Time!" is printed 75 pixels from the strip's right edge, room enough in MS Sans
// Serif but not in the wider sans-serif faces of Linux desktops, where the text ran off
// the strip. The face keeps its height and weight and is narrowed until the text fits
// with a few pixels to spare.
constexpr double kMoreTimeRoom = 75 - 3;

void FitToStrip(QFont& font) {
    for (int stretch = 100; stretch >= 50; stretch -= 2) {
        font.setStretch(stretch);
        if (QFontMetricsF(font).horizontalAdvance(QStringLiteral("More Time!")) <= kMoreTimeRoom) return;
    }
}

}  // namespace

QColor ToQColor(bus::Colour colour) {
    if (colour & kSystemColourFlag) {
        if (colour == kSystemWindowBackground && QGuiApplication::instance())
            return QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
        // The window background outside an application, and system colours the strip
        // never uses, fall back to white.
        return QColor(255, 255, 255);
    }
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

QtPicture::QtPicture(QObject* parent)
    : QObject(parent), image_(kWidth, kHeight, QImage::Format_RGB32) {
    prepareFont();
    image_.fill(ToQColor(bus::kKepBackColour));
}

void QtPicture::prepareFont() {
    // Fonts need the application; a picture made before it gets its font at the first print.
    if (fontReady_ || !QGuiApplication::instance()) return;
    font_.setFamily(QStringLiteral("Sans Serif"));
    font_.setStyleHint(QFont::SansSerif);
    font_.setPixelSize(13);
    font_.setBold(true);
    font_.setStyleStrategy(QFont::NoAntialias);
    FitToStrip(font_);
    const QFontMetrics metrics(font_);
    lineHeight_ = metrics.height();
    ascent_ = metrics.ascent();
    fontReady_ = true;
}

void QtPicture::touch() {
    if (changePending_) return;
    changePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            changePending_ = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

void QtPicture::Cls() {
    image_.fill(ToQColor(bus::kKepBackColour));
    x_ = 0;
    y_ = 0;
    ++drawings_;
    touch();
}

void QtPicture::Line(double x1, double y1, double x2, double y2, bus::Colour colour) {
    x_ = x2;
    y_ = y2;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    const auto outside = [](double v) { return std::abs(v) > kClipLimit; };
    if (outside(x1) || outside(y1) || outside(x2) || outside(y2)) {
        if (!ClipSegment(x1, y1, x2, y2, -2, kWidth + 2, kHeight + 2)) return;
    }

    // Bresenham over the whole segment, both end points included; the dotted style
    // draws the pixels at even steps along the major axis.
    int px = ToPixel(x1), py = ToPixel(y1);
    const int ex = ToPixel(x2), ey = ToPixel(y2);
    const int dx = std::abs(ex - px), dy = -std::abs(ey - py);
    const int sx = px < ex ? 1 : -1, sy = py < ey ? 1 : -1;
    int err = dx + dy;
    const QRgb rgb = ToQColor(colour).rgb();
    const bool dotted = style_ == bus::DrawStyle::Dot;
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (int step = 0;; ++step) {
        if ((!dotted || step % 2 == 0) && px >= 0 && px < kWidth && py >= 0 && py < kHeight)
            reinterpret_cast<QRgb*>(bits + py * stride)[px] = rgb;
        if (px == ex && py == ey) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
    ++drawings_;
    touch();
}

QtPicture::PrintedText& QtPicture::printed(std::string_view text) {
    for (std::size_t i = 0; i < printedCount_; ++i) {
        PrintedText& kept = printed_[i];
        if (kept.x == x_ && kept.y == y_ && kept.text == text) return kept;
    }
    // Drawn once on a clear layer of the strip's size, exactly as it would be drawn on the
    // strip itself (same position, same clipping); the pixels it covers are kept.
    QImage layer(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font_);
        painter.setPen(ToQColor(bus::kKepForeColour));
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.drawText(QPointF(x_, y_ + ascent_), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    PrintedText& slot = printed_[printedNext_];
    printedNext_ = (printedNext_ + 1) % kPrintedKept;
    printedCount_ = std::max(printedCount_, printedNext_ == 0 ? kPrintedKept : printedNext_);
    slot.text.assign(text);
    slot.x = x_;
    slot.y = y_;
    slot.pixels.clear();
    slot.opaque = true;
    slot.drawnAfter = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            if (qAlpha(row[x]) == 0) continue;
            slot.pixels.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), row[x]});
            if (qAlpha(row[x]) != 255) slot.opaque = false;
        }
    }
    return slot;
}

void QtPicture::Print(std::string_view text) {
    prepareFont();
    // Text that starts far outside the strip cannot reach it; such positions are not handed
    // to the text engine, which works in fixed-point pixels.
    const auto near = [](double v) { return std::isfinite(v) && std::abs(v) <= kClipLimit; };
    if (QGuiApplication::instance() && !text.empty() && near(x_) && near(y_)) {
        PrintedText& kept = printed(text);
        // Printed again where nothing has been drawn since, the same opaque pixels would only
        // be set to the colours they already have.
        if (!kept.opaque || kept.drawnAfter != drawings_) {
            uchar* const bits = image_.bits();
            const qsizetype stride = image_.bytesPerLine();
            for (const TextPixel& p : kept.pixels) {
                QRgb& dst = reinterpret_cast<QRgb*>(bits + p.y * stride)[p.x];
                const int a = qAlpha(p.argb);
                if (a == 255) {
                    dst = p.argb;
                    continue;
                }
                // Premultiplied source over the opaque strip.
                const auto over = [a](int s, int d) { return s + (d * (255 - a) + 127) / 255; };
                dst = qRgb(over(qRed(p.argb), qRed(dst)), over(qGreen(p.argb), qGreen(dst)),
                           over(qBlue(p.argb), qBlue(dst)));
            }
            kept.drawnAfter = ++drawings_;
            touch();
        }
    }
    x_ = 0;
    y_ += lineHeight_;
}

// --- Kep1View ------------------------------------------------------------------------------

Kep1View::Kep1View(QtPicture& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&picture_, &QtPicture::changed, this, qOverload<>(&QWidget::update));
}

int Kep1View::ButtonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

void Kep1View::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), picture_.image());
    // On the screen only: the kept image, which the export saves, has no mark.
    if (hasFocus()) DrawFocusMark(painter, rect(), palette());
}

void Kep1View::mouseReleaseEvent(QMouseEvent* event) {
    const int code = ButtonCode(event->button());
    if (code != 0) emit mouseUp(code, event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

}  // namespace vantorel::platform
