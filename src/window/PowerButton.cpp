/*
 * Paints a push button by hand from the palette and the state in the style option, so no widget
 * style draws the face. A repaint fills the whole rectangle, then lays the border, the caption
 * and, for keyboard focus, the dotted rectangle over it.
 */
#include "window/PowerButton.h"

#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionButton>

namespace vantorel::window {

PowerButton::PowerButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // Promises Qt that paintEvent covers every pixel, so no background is painted first; the full
    // fill with the face colour has to stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PowerButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const bool down = option.state & (QStyle::State_Sunken | QStyle::State_On);
    const QColor face = palette().color(QPalette::Button);
    // The border's tones: white and black outside, and a darker tone of the face inside, so
    // that the border reads on any face and under any palette.
    const QColor light(255, 255, 255);
    const QColor shadow(0, 0, 0);
    const QColor dark = face.darker(160);

    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, face);
    // The bottom and right lines are drawn second, so their colour takes the two shared corners.
    auto frame = [&p](const QRect& box, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
    };
    if (down) {
        frame(r, shadow, light);
        frame(r.adjusted(1, 1, -1, -1), dark, face);
    } else {
        frame(r, light, shadow);
        frame(r.adjusted(1, 1, -1, -1), face, dark);
    }

    QRect text = r.adjusted(3, 3, -3, -3);
    if (down) text.translate(1, 1);
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(font());
    p.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic, option.text);

    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange)) {
        QPen dotted(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
        p.setPen(dotted);
        p.setBrush(Qt::NoBrush);
        // An outline one pixel wide reaches one pixel past the given size, hence -5 against 4.
        p.drawRect(r.adjusted(4, 4, -5, -5));
    }
}

}  // namespace vantorel::window
