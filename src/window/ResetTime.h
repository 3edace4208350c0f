#pragma once
// The reset setting shown in microseconds: n bit times at 2400 baud.
#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel::window {

// (1 / 2400) * n * 1,000,000 in double precision, in that order.
double ResetMicroseconds(std::uint8_t n);

// The pattern "####.00": the integer digits without leading zeros (none for 0), the
// decimal separator, exactly two decimals rounded to the nearest hundredth.
std::string FormatHash00(double value, std::string_view decimalPoint);

// "3750.00 uS" for 9, ".00 uS" for 0.
std::string ResetTimeText(std::uint8_t n, std::string_view decimalPoint);

}  // namespace vantorel::window
