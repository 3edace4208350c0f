#include "window/ResetTime.h"

#include <charconv>
#include <cmath>

namespace vantorel::window {

double ResetMicroseconds(std::uint8_t n) { return (1.0 / 2400.0) * n * 1000000.0; }

std::string FormatHash00(double value, std::string_view decimalPoint) {
    // to_chars never looks at the C library's locale, so the digits always come with a
    // point here, which is then swapped for the separator asked for.
    if (!std::isfinite(value)) return std::string(decimalPoint) + "00";
    char buf[400];   // room for the largest double in fixed form
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 2);
    (void)ec;
    const std::string_view digits(buf, static_cast<std::size_t>(end - buf));
    const auto dot = digits.find('.');
    std::string_view whole = digits.substr(0, dot);
    const std::string_view decimals = digits.substr(dot + 1);
    if (whole == "0") whole = {};
    std::string out;
    if (value < 0 && (!whole.empty() || decimals != "00")) out += '-';
    out += whole;
    out += decimalPoint;
    out += decimals;
    return out;
}

std::string ResetTimeText(std::uint8_t n, std::string_view decimalPoint) {
    return FormatHash00(ResetMicroseconds(n), decimalPoint) + " uS";
}

}  // namespace vantorel::window
