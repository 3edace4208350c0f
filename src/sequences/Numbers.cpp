#include "sequences/Numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>

namespace vantorel::sequences {

namespace {

constexpr bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Walks a text with the blanks, tabs and line feeds skipped wherever they stand.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) { Skip(); }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // '\0' at the end; an embedded NUL is a character like any other, so callers that
    // look at the value test AtEnd() first.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    bool Is(char c) const { return !AtEnd() && text_[pos_] == c; }
    void Next() {
        ++pos_;
        Skip();
    }

private:
    void Skip() {
        while (pos_ < text_.size() && IsIgnored(text_[pos_])) ++pos_;
    }
    std::string_view text_;
    std::size_t pos_ = 0;
};

constexpr double kInfinity = std::numeric_limits<double>::infinity();

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int OctDigitValue(char c) { return (c >= '0' && c <= '7') ? c - '0' : -1; }

// &H / &O: the digits after the prefix as an unsigned number, read with the 16- and
// 32-bit two's-complement rules. More than 32 bits of value is out of range.
ParsedNumber ParseRadix(Cursor& cur, int radix) {
    const auto digitValue = radix == 16 ? HexDigitValue : OctDigitValue;
    std::uint64_t value = 0;
    bool tooLarge = false;
    while (!cur.AtEnd()) {
        const int d = digitValue(cur.Peek());
        if (d < 0) break;
        if (!tooLarge) {
            value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
            if (value > 0xFFFFFFFFull) tooLarge = true;
        }
        cur.Next();
    }
    if (tooLarge) return {kInfinity, true};
    double result;
    if (value >= 0x8000u && value <= 0xFFFFu)
        result = static_cast<double>(static_cast<std::int64_t>(value) - 0x10000);
    else if (value >= 0x80000000u)
        result = static_cast<double>(static_cast<std::int64_t>(value) - 0x100000000LL);
    else
        result = static_cast<double>(value);
    return {result, false};
}

// Enough significant digits to decide the rounding of any double (the exact decimal
// expansion of a double never needs more than 767); the rest only counts as "non-zero".
constexpr std::size_t kMaxSignificant = 800;
// A written exponent is saturated here: far beyond the range of a double in either
// direction, and beyond any digit count a text in memory can have, so the point's own
// position can never pull a saturated exponent back into range; small enough that the
// sums below cannot overflow.
constexpr std::int64_t kExponentLimit = 1'000'000'000'000'000;
// 1E0 .. 1E22, all exactly representable.
constexpr std::array<double, 23> kPowersOfTen{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

ParsedNumber ParseDecimal(Cursor& cur) {
    bool negative = false;
    if (cur.Is('+') || cur.Is('-')) {
        negative = cur.Is('-');
        cur.Next();
    }

    // Significant digits without leading zeros, and the decimal exponent that places
    // them: value = 0.d1d2d3... * 10^pointPos. Only the first `count` are ever read.
    std::array<char, kMaxSignificant + 1> digits;
    std::size_t count = 0;
    bool sticky = false;      // a non-zero digit was dropped behind the kept ones
    std::int64_t pointPos = 0;   // digits before the point, counted from the first significant
    bool anyDigit = false;
    bool seenPoint = false;

    while (!cur.AtEnd()) {
        const char c = cur.Peek();
        if (IsDigit(c)) {
            anyDigit = true;
            if (count == 0 && c == '0') {
                // A leading zero: after the point it moves the first significant digit down.
                if (seenPoint) --pointPos;
            } else {
                if (count < kMaxSignificant)
                    digits[count++] = c;
                else if (c != '0')
                    sticky = true;
                if (!seenPoint) ++pointPos;
            }
            cur.Next();
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            cur.Next();
        } else {
            break;
        }
    }
    if (!anyDigit) return {0.0, false};

    std::int64_t exponent = 0;
    if (cur.Is('E') || cur.Is('e')) {
        cur.Next();
        bool expNegative = false;
        if (cur.Is('+') || cur.Is('-')) {
            expNegative = cur.Is('-');
            cur.Next();
        }
        while (!cur.AtEnd() && IsDigit(cur.Peek())) {
            if (exponent < kExponentLimit) exponent = exponent * 10 + (cur.Peek() - '0');
            cur.Next();
        }
        if (expNegative) exponent = -exponent;
    }

    if (count == 0) return {negative ? -0.0 : 0.0, false};
    if (sticky) digits[count++] = '1';

    const std::int64_t decimalExponent = pointPos + exponent;   // value = 0.digits * 10^decimalExponent
    // Beyond these bounds the value is certainly outside a double's range.
    if (decimalExponent > 400) return {negative ? -kInfinity : kInfinity, true};
    if (decimalExponent < -400) return {negative ? -0.0 : 0.0, false};

    // The usual short constants: at most 15 digits form an exact integer, and a power of
    // ten up to 1E22 is exact too, so one multiplication or division rounds correctly.
    if (count <= 15) {
        std::int64_t mantissa = 0;
        for (std::size_t i = 0; i < count; ++i) mantissa = mantissa * 10 + (digits[i] - '0');
        const std::int64_t scale = decimalExponent - static_cast<std::int64_t>(count);   // value = mantissa * 10^scale
        if (scale >= -22 && scale <= 22) {
            const double m = static_cast<double>(mantissa);
            const double p = kPowersOfTen[static_cast<std::size_t>(scale < 0 ? -scale : scale)];
            const double value = scale < 0 ? m / p : m * p;
            return {negative ? -value : value, false};
        }
    }

    // "0.<digits>e<exp>" for from_chars: locale-independent and correctly rounded.
    std::array<char, kMaxSignificant + 32> buffer;
    std::size_t n = 0;
    buffer[n++] = '0';
    buffer[n++] = '.';
    for (std::size_t i = 0; i < count; ++i) buffer[n++] = digits[i];
    buffer[n++] = 'e';
    const auto [end, ec] = std::to_chars(buffer.data() + n, buffer.data() + buffer.size(), decimalExponent);
    (void)ec;   // the buffer always has room for a long
    double value = 0.0;
    const auto result = std::from_chars(buffer.data(), end, value);
    if (result.ec == std::errc::result_out_of_range) {
        if (decimalExponent > 0) return {negative ? -kInfinity : kInfinity, true};
        value = 0.0;   // underflow: too small to tell from zero
    }
    return {negative ? -value : value, false};
}

std::string FormatDecimal(std::int64_t n) {
    std::array<char, 24> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), n);
    (void)ec;
    return std::string(buf.data(), end);
}

}  // namespace

ParsedNumber ParseNumber(std::string_view text) {
    Cursor cur(text);
    if (cur.Is('&')) {
        cur.Next();
        if (cur.Is('H') || cur.Is('h')) {
            cur.Next();
            return ParseRadix(cur, 16);
        }
        if (cur.Is('O') || cur.Is('o')) {
            cur.Next();
            return ParseRadix(cur, 8);
        }
        return {0.0, false};
    }
    // A sign followed by &H / &O reads as a sign with no digits: no number, 0.
    return ParseDecimal(cur);
}

double WholePart(double x) { return std::floor(x); }

double RoundHalfEven(double x) {
    if (!std::isfinite(x)) return x;
    const double lower = std::floor(x);
    // Exact except for x between -0.5 and 0, where x + 1 may round to 0.5 or to 1; the
    // result there is 0 either way, as it should be.
    const double fraction = x - lower;
    if (fraction > 0.5) return lower + 1.0;
    if (fraction < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::string NumberText(std::int64_t n) {
    std::array<char, 24> buf{};
    buf[0] = ' ';
    const std::size_t start = n < 0 ? 1 : 0;   // a negative number's "-" takes the blank's place
    const auto [end, ec] = std::to_chars(buf.data() + 1 - start, buf.data() + buf.size(), n);
    (void)ec;
    return std::string(buf.data(), end);
}

// Doubles as the program's Str shows them: up to 15 significant digits; whole numbers
// below 1E+15 as plain digits; from 1E+15 on, or below .0001, as mantissa and exponent
// (" 1E+15", "-2.5E-07"); other fractions without a leading zero (" .5", " 2.5").
std::string NumberText(double x) {
    if (std::isnan(x)) return " NaN";
    if (std::isinf(x)) return x < 0 ? "-Inf" : " Inf";
    if (x == 0.0) return " 0";
    const std::string sign = x < 0 ? "-" : " ";
    const double magnitude = std::fabs(x);
    if (magnitude < 1e15 && magnitude == std::floor(magnitude))
        return sign + FormatDecimal(static_cast<std::int64_t>(magnitude));

    // d.dddddddddddddde±x: 15 significant digits, correctly rounded.
    std::array<char, 40> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                                         std::chars_format::scientific, 14);
    (void)ec;
    const std::string_view sci(buf.data(), static_cast<std::size_t>(end - buf.data()));
    const std::size_t ePos = sci.find('e');
    std::string mantissa;
    mantissa += sci[0];
    mantissa += sci.substr(2, ePos - 2);   // the 15 digits, point removed
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    int exponent = 0;
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

    if (exponent >= 15 || exponent < -4) {
        std::string out = sign;
        out += mantissa[0];
        if (mantissa.size() > 1) {
            out += '.';
            out += mantissa.substr(1);
        }
        out += exponent < 0 ? "E-" : "E+";
        const int absExp = exponent < 0 ? -exponent : exponent;
        if (absExp < 10) out += '0';
        out += FormatDecimal(absExp);
        return out;
    }
    std::string out = sign;
    if (exponent < 0) {
        out += '.';
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += mantissa;
        return out;
    }
    const auto intDigits = static_cast<std::size_t>(exponent) + 1;
    if (mantissa.size() <= intDigits) {
        out += mantissa;
        out.append(intDigits - mantissa.size(), '0');   // rounded to a whole number
        return out;
    }
    out += mantissa.substr(0, intDigits);
    out += '.';
    out += mantissa.substr(intDigits);
    return out;
}

std::string HexText(std::uint32_t n) {
    std::array<char, 12> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), n, 16);
    (void)ec;
    std::string out(buf.data(), end);
    for (char& c : out)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string& PadHex2(std::string& text) {
    if (text.size() < 2) text.insert(0, "0");
    return text;
}

std::string& PadDec3(std::string& text) {
    const std::size_t n = text.size();
    if (n > 0) text.erase(0, 1);
    if (n == 2)
        text.insert(0, "00");
    else if (n == 3)
        text.insert(0, "0");
    return text;
}

// Both the same as padding the Hex text / Number text of the byte and adding a blank,
// made in one step since every read of a run makes them.
std::string HexDumpEntry(std::uint8_t byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    return {digits[byte >> 4], digits[byte & 0x0F], ' '};
}

std::string DecDumpEntry(std::uint8_t byte) {
    return {static_cast<char>('0' + byte / 100), static_cast<char>('0' + byte / 10 % 10),
            static_cast<char>('0' + byte % 10), ' '};
}

}  // namespace vantorel::sequences
