#pragma once
// Number parsing of typed and stored texts, and the program's number and hex texts.
#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel::sequences {

struct ParsedNumber {
    double value = 0.0;
    bool outOfRange = false;   // too large for a double, or &H/&O beyond 32 bits
};

// Reads a number from the front of a text: blanks, tabs and line feeds ignored anywhere;
// &H / &O forms (16- and 32-bit two's complement readings); sign, point, exponent;
// stops at the first character that does not fit; 0 when there is no number.
ParsedNumber ParseNumber(std::string_view text);

// Largest whole number not greater than x (byte constants, port and timer dialogs).
double WholePart(double x);
// Nearest whole number, a half going to the even neighbour (stored settings, reset dialog).
double RoundHalfEven(double x);

// Number text: " 5", "-3", " 0" (one blank before a number that is not negative).
std::string NumberText(std::int64_t n);
std::string NumberText(double x);
// Upper-case hexadecimal digits without prefix.
std::string HexText(std::uint32_t n);

// Both change the caller's text and return it.
std::string& PadHex2(std::string& text);
std::string& PadDec3(std::string& text);

// 'FF ', '0A ' and '255 ', '010 '.
std::string HexDumpEntry(std::uint8_t byte);
std::string DecDumpEntry(std::uint8_t byte);

}  // namespace vantorel::sequences
