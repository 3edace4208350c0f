/*
 * Writes the settings of a serial command file as delimited lines and reads them back. The writer
 * turns UTF-8 into Latin-1, quotes texts and ends each field with CR LF. On the way in,
 * CommandFileReader cuts the bytes into fields and classifies them by their look, and the FieldTo
 * functions then convert a field to the type its place calls for, returning 0 or an error code.
 * ParseCommandFile joins the two and has to ask for the fields in the order WriteCommandFile puts
 * them out, because the fields carry no names.
 */
#include "window/CommandFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vantorel::window {

namespace {

// These marks count only without quotes and in this exact case. In quotes, "#TRUE#" is an ordinary
// text, which FieldToBoolean refuses as a type mismatch.
constexpr std::string_view kTrue = "#TRUE#";
constexpr std::string_view kFalse = "#FALSE#";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds only the letters A to Z, so the result does not depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// For a decimal number without sign, already checked for its form: where its first
// significant digit stands, as the power of ten d with value = 0.ddd... x 10^d. Positive
// for a value of 1 or more. The exponent saturates far beyond the range of a double.
long long DecimalMagnitude(std::string_view body) {
    // For "0.001e-400" the two zeros after the point give -2 and the 1 changes nothing, so the
    // result is -2 - 400 = -402. For "12.5e400" the two digits before the point give 2 and the
    // result is 402.
    long long position = 0;   // digits before the point, counted from the first significant
    bool significant = false, point = false;
    std::size_t i = 0;
    for (; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (!significant && c == '0') {
                if (point) --position;
            } else {
                significant = true;
                if (!point) ++position;
            }
        } else {
            break;   // the exponent
        }
    }
    long long exponent = 0;
    if (i < body.size()) {
        ++i;
        bool negative = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
        // Digits stop counting once the exponent has reached 10^12, so it stays below 10^13 and an
        // exponent of any length cannot overflow the integer.
        for (; i < body.size(); ++i)
            if (exponent < 1'000'000'000'000) exponent = exponent * 10 + (body[i] - '0');
        if (negative) exponent = -exponent;
    }
    return position + exponent;
}

// Nearest whole number, a half going to the even neighbour.
double RoundEven(double x) {
    double r = std::nearbyint(x);   // default rounding mode: to nearest, ties to even
    return r;
}

void AppendText(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        // A quote inside the text is doubled so that the reader does not take it for the end: say
        // "hi" is written as "say ""hi""".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendLine(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}

}  // namespace

// --- writer --------------------------------------------------------------------------------

std::string WriteCommandFile(const CommandFileValues& v) {
    std::string out;
    auto text = [&out](std::string_view t) {
        // Conversion comes before quoting, so that the bytes quoted are the ones stored; a
        // character outside Latin-1 becomes a question mark.
        AppendText(out, Latin1FromUtf8(t));
        out += "\r\n";
    };
    auto boolean = [&out](bool b) { AppendLine(out, b ? kTrue : kFalse); };
    auto whole = [&out](long long n) { AppendLine(out, std::to_string(n)); };

    // The order of these calls is the file format. A field added, dropped or moved here needs the
    // same change in ParseCommandFile and in the count in HoldsAllFields.
    text(kCommandFileVersion);
    whole(v.PortNumber);
    whole(v.TimerInterval);
    whole(v.ResetTime);
    text(v.Title);
    boolean(v.StartBit);
    boolean(v.Microwire);
    boolean(v.StartBitAgain);
    boolean(v.NonStopOff);
    for (const auto& command : v.Commands) text(command);
    boolean(v.Observation);
    text(v.Note);
    return out;
}

// --- reader --------------------------------------------------------------------------------

bool ParseDecimalNumber(std::string_view text, double& value, bool& tooLarge) {
    // The form is checked in full before from_chars sees the text, because from_chars would also
    // take "inf" and "nan" and would stop quietly at trailing characters. A text refused by this
    // check leaves value and tooLarge untouched.
    text = TrimBlanks(text);
    if (text.empty()) return false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (text[i] == '+' || text[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != n) return false;

    // from_chars takes no leading '+'.
    std::string_view body = text;
    bool negative = false;
    // The minus goes too, although from_chars would take it, because DecimalMagnitude expects a
    // number without sign. The sign returns at the end, so "-1e400" gives minus infinity with
    // tooLarge set.
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    double parsed = 0.0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), parsed,
                                     std::chars_format::general);
    tooLarge = false;
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the decimal exponent of the first
        // significant digit tells which (from_chars leaves parsed unchanged here).
        if (DecimalMagnitude(body) > 0) {
            tooLarge = true;
            parsed = std::numeric_limits<double>::infinity();
        } else {
            parsed = 0.0;
        }
    } else if (ec != std::errc() || ptr != body.data() + body.size()) {
        return false;
    }
    value = negative ? -parsed : parsed;
    return true;
}

// Hands out one field per call and moves pos_ past its delimiter. It returns false only when
// nothing but blanks is left; a blank line is still a field, of kind Empty. A false return leaves
// ended_ as the last field set it.
bool CommandFileReader::Next(CommandFileField& field) {
    field = CommandFileField{};
    const std::size_t n = bytes_.size();
    while (pos_ < n && IsBlank(bytes_[pos_])) ++pos_;
    if (pos_ >= n) return false;

    // Consumes one delimiter (a comma or a line end) at pos_, if there is one.
    ended_ = false;
    auto consumeDelimiter = [this, n]() {
        if (pos_ >= n) return;
        ended_ = true;
        if (bytes_[pos_] == ',') {
            ++pos_;
        } else if (bytes_[pos_] == '\r') {
            ++pos_;
            // CR LF counts as one delimiter. Taken as two, it would put an Empty field after each
            // line the writer makes.
            if (pos_ < n && bytes_[pos_] == '\n') ++pos_;
        } else if (bytes_[pos_] == '\n') {
            ++pos_;
        } else {
            ended_ = false;
        }
    };

    if (bytes_[pos_] == '"') {
        ++pos_;
        std::string raw;
        // A text ends at its line's end at the latest, closing quote or not: a text that
        // holds a quote written as it is (a lone '"' reads as the end, '""' at the end of
        // the line as one quote and the end) never swallows the lines after it.
        while (pos_ < n && !IsLineEnd(bytes_[pos_])) {
            char c = bytes_[pos_];
            if (c == '"') {
                // A doubled quote has to be tested before the closing one, or a"b, stored as
                // "a""b", would end after the a.
                if (pos_ + 1 < n && bytes_[pos_ + 1] == '"') {
                    raw += '"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            raw += c;
            ++pos_;
        }
        // Whatever stands between the closing quote and the next comma or line end is
        // passed over.
        while (pos_ < n && bytes_[pos_] != ',' && !IsLineEnd(bytes_[pos_])) ++pos_;
        consumeDelimiter();
        // Quoted content is Text whatever it looks like, so "12" in quotes is no Number here;
        // FieldToByte and FieldToInterval parse it later.
        field.kind = CommandFileField::Kind::Text;
        field.text = Utf8FromLatin1(raw);
        return true;
    }

    std::size_t start = pos_;
    while (pos_ < n && bytes_[pos_] != ',' && !IsLineEnd(bytes_[pos_])) ++pos_;
    std::string_view raw = TrimBlanks(std::string_view(bytes_).substr(start, pos_ - start));
    consumeDelimiter();

    if (raw.empty()) {
        field.kind = CommandFileField::Kind::Empty;
        return true;
    }
    // The text is kept for booleans and numbers as well, so that FieldToText can return an
    // unquoted title such as 007 as it was written.
    field.text = Utf8FromLatin1(raw);
    if (raw == kTrue || raw == kFalse) {
        field.kind = CommandFileField::Kind::Boolean;
        field.boolean = raw == kTrue;
        return true;
    }
    double value = 0.0;
    bool tooLarge = false;
    if (ParseDecimalNumber(raw, value, tooLarge)) {
        field.kind = CommandFileField::Kind::Number;
        field.number = value;
        field.numberTooLarge = tooLarge;
        return true;
    }
    field.kind = CommandFileField::Kind::Text;
    return true;
}

bool HoldsAllFields(std::string_view bytes) {
    CommandFileReader reader{std::string(bytes)};
    CommandFileField field;
    // Outside the commands the writer puts out eleven lines, which leaves eight of the nineteen
    // for them. Only presence is tested, not whether a field converts to its type.
    for (int line = 1; line <= 19; ++line)
        if (!reader.Next(field)) return false;
    // The last field also needs its delimiter: a file cut off inside the note still yields
    // nineteen fields, but the last one runs into the end of the bytes.
    return reader.LastFieldEnded();
}

bool MatchesVersion(const CommandFileField& field) {
    return field.kind == CommandFileField::Kind::Text && field.text == kCommandFileVersion;
}

namespace {

// A number for a whole-number line: rounded, then tested against [low, high].
int RoundedInRange(double value, bool tooLarge, double low, double high, double& out) {
    if (tooLarge || !std::isfinite(value)) return kErrOverflow;
    // Rounding comes before the range test, so for a byte 255.4 passes as 255 while 255.5 goes to
    // 256 and overflows. At the low end -0.5 rounds to zero and passes. On an error out keeps its
    // old value.
    double r = RoundEven(value);
    if (r < low || r > high) return kErrOverflow;
    out = r;
    return 0;
}

}  // namespace

// Empty fields and texts without a number count as 0 here, whereas FieldToInterval reports such a
// text as a type mismatch.
int FieldToByte(const CommandFileField& field, std::uint8_t& out) {
    double value = 0.0;
    bool tooLarge = false;
    switch (field.kind) {
    case CommandFileField::Kind::Empty:
        out = 0;
        return 0;
    case CommandFileField::Kind::Number:
        value = field.number;
        tooLarge = field.numberTooLarge;
        break;
    case CommandFileField::Kind::Boolean:
        // True is -1, which no byte holds; false is 0.
        if (field.boolean) return kErrOverflow;
        out = 0;
        return 0;
    case CommandFileField::Kind::Text:
        if (!ParseDecimalNumber(field.text, value, tooLarge)) {
            out = 0;   // a text that holds no number
            return 0;
        }
        break;
    }
    double r = 0.0;
    if (int err = RoundedInRange(value, tooLarge, 0.0, 255.0, r)) return err;
    out = static_cast<std::uint8_t>(r);
    return 0;
}

int FieldToInterval(const CommandFileField& field, std::int32_t& out) {
    double value = 0.0;
    bool tooLarge = false;
    switch (field.kind) {
    case CommandFileField::Kind::Empty:
        out = 0;
        return 0;
    case CommandFileField::Kind::Boolean:
        // True is -1 as a number, which fits the signed range here but not a byte.
        out = field.boolean ? -1 : 0;
        return 0;
    case CommandFileField::Kind::Number:
        value = field.number;
        tooLarge = field.numberTooLarge;
        break;
    case CommandFileField::Kind::Text:
        if (!ParseDecimalNumber(field.text, value, tooLarge)) return kErrTypeMismatch;
        break;
    }
    double r = 0.0;
    // Both limits are exact in a double, so a value that passes always fits the cast below.
    if (int err = RoundedInRange(value, tooLarge, -2147483648.0, 2147483647.0, r)) return err;
    out = static_cast<std::int32_t>(r);
    return 0;
}

int FieldToBoolean(const CommandFileField& field, bool& out) {
    switch (field.kind) {
    case CommandFileField::Kind::Empty:
        out = false;
        return 0;
    case CommandFileField::Kind::Boolean:
        out = field.boolean;
        return 0;
    case CommandFileField::Kind::Number:
        // Any number other than zero is true. One too small for a double has already become 0 and
        // so reads as false.
        out = field.numberTooLarge || field.number != 0.0;
        return 0;
    case CommandFileField::Kind::Text: {
        std::string_view t = TrimBlanks(field.text);
        if (EqualsIgnoringCase(t, "True")) {
            out = true;
            return 0;
        }
        if (EqualsIgnoringCase(t, "False")) {
            out = false;
            return 0;
        }
        double value = 0.0;
        bool tooLarge = false;
        if (ParseDecimalNumber(t, value, tooLarge)) {
            out = tooLarge || value != 0.0;
            return 0;
        }
        return kErrTypeMismatch;
    }
    }
    // The cases above all return, so only a kind outside the enumeration gets here.
    return kErrTypeMismatch;
}

std::string FieldToText(const CommandFileField& field) {
    return field.kind == CommandFileField::Kind::Empty ? std::string() : field.text;
}

// Stops at the first problem and returns the values read so far, with the rest at their defaults;
// the caller has to look at error and versionMismatch before using them.
CommandFileParse ParseCommandFile(std::string_view bytes) {
    CommandFileParse result;
    CommandFileReader reader{std::string(bytes)};
    CommandFileField field;
    CommandFileValues& v = result.values;
    int line = 0;
    auto next = [&]() {
        // Counts fields, not lines of the file: a comma also ends a field, so "1,2" on one line
        // advances the count by two. The count goes up before the read, so a missing field is
        // reported by its own number.
        ++line;
        if (!reader.Next(field)) {
            result.error = kErrInputPastEnd;
            result.line = line;
            return false;
        }
        return true;
    };
    auto fail = [&](int err) {
        result.error = err;
        result.line = line;
        return result;
    };

    if (!next()) return result;
    if (!MatchesVersion(field)) {
        // A wrong version has its own flag and sets no error code. Nothing after it is read, since
        // the layout of the later fields is known only for this version.
        result.versionMismatch = true;
        result.line = 1;
        return result;
    }
    if (!next()) return result;
    if (int e = FieldToByte(field, v.PortNumber)) return fail(e);
    if (!next()) return result;
    if (int e = FieldToInterval(field, v.TimerInterval)) return fail(e);
    if (!next()) return result;
    if (int e = FieldToByte(field, v.ResetTime)) return fail(e);
    if (!next()) return result;
    v.Title = FieldToText(field);
    // The four flags are read through pointers in the order the writer puts them out, so the order
    // of this list matters.
    for (bool* b : {&v.StartBit, &v.Microwire, &v.StartBitAgain, &v.NonStopOff}) {
        if (!next()) return result;
        if (int e = FieldToBoolean(field, *b)) return fail(e);
    }
    for (auto& command : v.Commands) {
        if (!next()) return result;
        command = FieldToText(field);
    }
    if (!next()) return result;
    if (int e = FieldToBoolean(field, v.Observation)) return fail(e);
    if (!next()) return result;
    v.Note = FieldToText(field);
    return result;
}

// --- Latin-1 ---------------------------------------------------------------------------------

std::string Latin1FromUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        int len = 0;
        std::uint32_t cp = 0;
        if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1Fu;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0Fu;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07u;
        } else {
            out += '?';   // a stray continuation byte or an invalid lead byte
            ++i;
            continue;
        }
        // A sequence that would run past the end is invalid from the start, which keeps the loop
        // from reading beyond the text. For C3 A9 the loop gives (3 << 6) | 0x29 = 0xE9.
        bool valid = i + static_cast<std::size_t>(len) <= n;
        for (int k = 1; valid && k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) valid = false;
            else cp = (cp << 6) | (c & 0x3Fu);
        }
        // Overlong forms are no UTF-8 either.
        static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!valid || cp < kMin[len] || cp > 0x10FFFF) {
            out += '?';
            // Only the lead byte is skipped, so a good character right after a broken sequence is
            // still decoded. Leftover continuation bytes each give a question mark of their own.
            ++i;
            continue;
        }
        // A valid character above 0xFF gives one question mark for its whole sequence: the three
        // bytes E2 82 AC become a single "?".
        out += cp <= 0xFF ? static_cast<char>(cp) : '?';
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string Utf8FromLatin1(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else {
            // Latin-1 codes equal the first 256 code points, so two bytes are enough: E9 becomes
            // C0 | 3 = C3 and 80 | 29 = A9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

}  // namespace vantorel::window
