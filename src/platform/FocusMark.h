#pragma once
// The mark a control draws along its inner edge while it has the keyboard focus: a
// one-pixel frame in the palette's highlight colour. Drawn by the controls that paint
// themselves (the result boxes, the observation strip), whatever the style.
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QRect>

namespace vantorel::platform {

inline QColor FocusMarkColour(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Highlight);
}

// Frames rect's outermost pixels.
inline void DrawFocusMark(QPainter& painter, const QRect& rect, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(FocusMarkColour(palette), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

}  // namespace vantorel::platform
