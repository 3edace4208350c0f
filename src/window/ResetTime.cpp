#include "window/ResetTime.h"

#include <cmath>
#include <cstdio>

namespace vantorel::window {

double ResetMicroseconds(std::uint8_t n) { return (1.0 / 2400.0) * n * 1000000.0; }

std::string FormatHash00(double value, std::string_view decimalPoint) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", std::fabs(value));
    std::string digits(buf);
    const auto dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    const std::string decimals = digits.substr(dot + 1);
    if (whole == "0") whole.clear();
    std::string out;
    if (value < 0 && (whole.size() || decimals != "00")) out += '-';
    out += whole;
    out += decimalPoint;
    out += decimals;
    return out;
}

std::string ResetTimeText(std::uint8_t n, std::string_view decimalPoint) {
    return FormatHash00(ResetMicroseconds(n), decimalPoint) + " uS";
}

}  // namespace vantorel::window
