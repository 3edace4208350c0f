#pragma once
// The observation strip Kep1 as the recorder draws on it: pixel scale, clear, lines in a
// colour with a solid or dotted style, and text printed at the print position.
#include <cstdint>
#include <string_view>

namespace vantorel::bus {

// Colours are stored the toolkit's way: &H00BBGGRR (red in the low byte). Values with
// the high bit set name a system colour (&H80000005 = window background).
using Colour = std::uint32_t;

inline constexpr Colour kKepBackColour = 0x808080;        // grey
inline constexpr Colour kKepForeColour = 0x00FF00;        // green text
inline constexpr Colour kDataTraceColour = 0x00FFFF;      // yellow
inline constexpr Colour kClockTraceColour = 0xFFFF00;     // cyan
inline constexpr Colour kSolidMarkColour = 0x0080FF;      // orange
inline constexpr Colour kDottedMarkColour = 0x80000005;   // system window background

enum class DrawStyle { Solid, Dot };

class Picture {
public:
    virtual ~Picture() = default;

    virtual double ScaleWidth() const = 0;    // 667 for the strip
    virtual double ScaleHeight() const = 0;   // 47 for the strip

    // Fills with the back colour and moves the print position to (0, 0).
    virtual void Cls() = 0;
    // A line of width 1 in the current draw style; moves the print position to (x2, y2).
    virtual void Line(double x1, double y1, double x2, double y2, Colour colour) = 0;
    virtual void setDrawStyle(DrawStyle style) = 0;
    virtual DrawStyle drawStyle() const = 0;

    virtual double CurrentX() const = 0;
    virtual double CurrentY() const = 0;
    virtual void setCurrentX(double x) = 0;
    virtual void setCurrentY(double y) = 0;
    // Prints in the fore colour with the top left corner at the print position; afterwards
    // x returns to 0 and y moves down one text line.
    virtual void Print(std::string_view text) = 0;
};

}  // namespace vantorel::bus
