/*
 * Sets the style and then the default font for the whole application.
 */
#include "window/ProgramLook.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace vantorel::window {

QFont WindowFont() {
    QFont font(QString::fromLatin1(kWindowFontFamily));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kWindowFontPixels);
    return font;
}

void ApplyProgramLook(QApplication& app) {
    // An unknown style name gives null, and the application then keeps its current style.
    if (QStyle* style = QStyleFactory::create(QString::fromLatin1(kWindowStyle))) app.setStyle(style);
    app.setFont(WindowFont());
}

}  // namespace vantorel::window
