// Fuzzes number parsing and the number texts built from its results.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sequences/Numbers.h"

using namespace vantorel::sequences;

// Parses arbitrary bytes as a number, then checks rounding, text and padding on the result,
// aborting on the first broken rule. The range checks come before the casts, since converting a
// double that does not fit an integer type is undefined.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedNumber parsed = ParseNumber(text);
    if (std::isnan(parsed.value)) std::abort();
    if (!parsed.outOfRange && std::isinf(parsed.value)) std::abort();

    const double whole = WholePart(parsed.value);
    const double even = RoundHalfEven(parsed.value);
    // Below 2^52, about 4.5e15, whole + 1.0 is exact. WholePart rounds downwards: -2.5 gives -3.
    if (std::fabs(parsed.value) < 4.0e15) {
        if (whole > parsed.value || whole + 1.0 <= parsed.value) std::abort();
        if (std::fabs(even - parsed.value) > 0.5) std::abort();
    }
    (void)NumberText(parsed.value);
    // 9.0e18 stays below 2^63; the read-back is only demanded below 9.0e15, within 2^53, where
    // doubles hold every integer.
    if (std::isfinite(whole) && std::fabs(whole) < 9.0e18) {
        const auto n = static_cast<std::int64_t>(whole);
        const std::string t = NumberText(n);
        // Number text reads back as the same number.
        if (ParseNumber(t).value != static_cast<double>(n) && std::fabs(whole) < 9.0e15) std::abort();
    }
    if (whole >= 0 && whole <= 255) {
        const auto byte = static_cast<std::uint8_t>(whole);
        std::string t = NumberText(static_cast<std::int64_t>(byte));
        if (PadDec3(t).size() != 3) std::abort();
        std::string h = HexText(byte);
        if (PadHex2(h).size() != 2) std::abort();
        if (HexDumpEntry(byte).size() != 3 || DecDumpEntry(byte).size() != 4) std::abort();
    }
    if (whole >= 0 && whole <= 4294967295.0) (void)HexText(static_cast<std::uint32_t>(whole));
    return 0;
}
