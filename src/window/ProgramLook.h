#pragma once
// The look the window's layout was drawn for, set on the application before any window is
// built; the program and the window tests start the same way.
//
// - Style: Fusion, whatever the desktop or -style asks for. The layout's fixed sizes (a
//   command box 91 x 24 pixels, a Go button 31 x 21) leave no room for the padding of
//   other styles, which cut the texts and hide the list arrows. The palette stays the
//   desktop's, light or dark.
// - Default font: Liberation Sans (fonts-liberation2), whose widths follow those of the
//   MS Sans Serif the layout was made for, at 11 pixels: MS Sans Serif 8 points at 96 dots
//   per inch. At the 13 pixels of 8 points at the layout's 120 dots per inch, the longest
//   command, "x100000000", needs 71 of the 64 pixels a command box shows; at 11 pixels it,
//   and the longest texts of the labels, buttons and status panels, fit whole. Where the
//   face is missing, fontconfig's nearest sans-serif stands in.
#include <QFont>

class QApplication;

namespace vantorel::window {

inline constexpr const char* kWindowStyle = "Fusion";
inline constexpr const char* kWindowFontFamily = "Liberation Sans";
inline constexpr int kWindowFontPixels = 11;

// The window's default font.
QFont WindowFont();

// Pins the style and sets the default font on the application.
void ApplyProgramLook(QApplication& app);

}  // namespace vantorel::window
