#pragma once
// Number parsing of typed and stored texts, and the program's number and hex texts.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace vantorel::sequences {

struct ParsedNumber {
    double value = 0.0;
    bool outOfRange = false;   // too large for a double, or &H/&O beyond 32 bits
};

// Reads a number from the front of a text: blanks, tabs and line feeds ignored anywhere;
// &H / &O forms (16- and 32-bit two's complement readings); sign, point, exponent;
// stops at the first character that does not fit; 0 when there is no number.
//   - Only "E"/"e" start an exponent; "D"/"d" ends the number ('2D3' is 2).
//   - A sign in front of &H / &O is a sign without digits: no number, 0 ('-&HFF' is 0).
//   - Decimal values are correctly rounded, however many digits the text holds; a value
//     too small for a double reads as 0.
//   - When outOfRange is set, value is an infinity of the number's sign, so any range
//     check on it fails too. The value is never NaN.
ParsedNumber ParseNumber(std::string_view text);

// Largest whole number not greater than x (byte constants, port and timer dialogs).
double WholePart(double x);
// Nearest whole number, a half going to the even neighbour (stored settings, reset dialog).
double RoundHalfEven(double x);

// Number text: " 5", "-3", " 0" (one blank before a number that is not negative).
std::string NumberText(std::int64_t n);
// The same for a double: whole numbers below 1E+15 as plain digits, otherwise up to 15
// significant digits (" 2.5", " .5", " 1E+15", "-2.5E-07").
std::string NumberText(double x);
// Any other integer type that fits in 64 signed bits, so NumberText(5) is not ambiguous.
template <std::integral T>
    requires(!std::same_as<T, std::int64_t> && (std::is_signed_v<T> || sizeof(T) < sizeof(std::int64_t)))
std::string NumberText(T n) {
    return NumberText(static_cast<std::int64_t>(n));
}
// Upper-case hexadecimal digits without prefix.
std::string HexText(std::uint32_t n);

// Both change the caller's text and return it.
std::string& PadHex2(std::string& text);
std::string& PadDec3(std::string& text);

// 'FF ', '0A ' and '255 ', '010 '.
std::string HexDumpEntry(std::uint8_t byte);
std::string DecDumpEntry(std::uint8_t byte);

}  // namespace vantorel::sequences
