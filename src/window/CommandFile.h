#pragma once
// Serial Command Files (.scm): 19 lines of Latin-1 text, each ended by CR LF.
//
// The writer turns the 19 values into the file's bytes. The reader is a field cursor over
// the bytes: it hands out one field at a time, so the window can apply each line as it is
// read (a failure at line k leaves lines 1 to k-1 applied), and the conversions below turn
// a field into the value its line needs, or into the error code the read fails with.
//
// Standard C++ only: no Qt, so the reader can be fuzzed on its own.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vantorel::window {

// The error codes that file operations fail with (shown as Number text in messages).
inline constexpr int kErrOverflow = 6;            // a number beyond the range of its line
inline constexpr int kErrFileTooLarge = 7;        // the lines to be read do not fit in memory
inline constexpr int kErrTypeMismatch = 13;       // a text where a number or Boolean is needed
inline constexpr int kErrBadFileName = 52;        // a path the file system cannot take at all
inline constexpr int kErrFileNotFound = 53;
inline constexpr int kErrDeviceIo = 57;           // the disk failed while reading or writing
inline constexpr int kErrDiskFull = 61;
inline constexpr int kErrInputPastEnd = 62;       // the file ends before the line to be read
inline constexpr int kErrPathFileAccess = 75;     // the path or file cannot be accessed as asked
inline constexpr int kErrPathNotFound = 76;       // a folder of the path does not exist

inline constexpr std::string_view kCommandFileVersion = "Vantorel file V2";

// The 19 values of a file, in the window's own text encoding (UTF-8).
struct CommandFileValues {
    std::uint8_t PortNumber = 1;          // line 2
    std::int32_t TimerInterval = 1000;    // line 3, milliseconds
    std::uint8_t ResetTime = 9;           // line 4
    std::string Title;                    // line 5
    bool StartBit = false;                // line 6
    bool Microwire = false;               // line 7
    bool StartBitAgain = false;           // line 8
    bool NonStopOff = true;               // line 9
    std::array<std::string, 8> Commands;  // lines 10 to 17: C1..C4, D1..D4
    bool Observation = true;              // line 18
    std::string Note = " ";               // line 19

    bool operator==(const CommandFileValues&) const = default;
};

// The file's bytes: Latin-1, CR LF after every line. A double quote inside a text is
// written doubled, so that it reads back as one; texts without one keep the plain form.
std::string WriteCommandFile(const CommandFileValues& values);

// One field as the reader found it.
struct CommandFileField {
    enum class Kind { Empty, Text, Number, Boolean };
    Kind kind = Kind::Empty;
    // Text: the text (UTF-8). Number and Boolean: the field as it stands in the file.
    std::string text;
    double number = 0.0;        // Number
    bool numberTooLarge = false;// Number: beyond what a double holds
    bool boolean = false;       // Boolean
};

// Hands out the fields of a file one by one, in order.
//  - Blanks and tabs before a field are skipped.
//  - A field beginning with a double quote is a text up to the next lone double quote
//    (a doubled quote inside stands for one) or the end of its line, whichever comes
//    first; anything after the closing quote up to the next comma or line end is passed
//    over, and that comma or line end is consumed.
//  - "#TRUE#" and "#FALSE#" are Booleans; an empty line (or nothing before a comma) is an
//    empty field; any other field runs to the next comma or line end and is a number when
//    the whole of it (blanks after it aside) is a decimal number, else a text.
//  - A line ends with CR LF, or with a lone CR or LF.
class CommandFileReader {
public:
    explicit CommandFileReader(std::string bytes) : bytes_(std::move(bytes)) {}
    // The next field, or false when the file holds no more (the read fails with 62).
    bool Next(CommandFileField& field);
    // Whether the field last handed out was ended by a comma or a line end, rather than by
    // the end of the bytes.
    bool LastFieldEnded() const { return ended_; }

private:
    std::string bytes_;
    std::size_t pos_ = 0;
    bool ended_ = false;
};

// Whether the first part of a file holds its 19 fields whole, the last one ended by a
// comma or a line end: then the rest of the file cannot change what is read.
bool HoldsAllFields(std::string_view bytes);

// What each kind of line makes of a field. Each conversion returns 0 or the error code.
bool MatchesVersion(const CommandFileField& field);
int FieldToByte(const CommandFileField& field, std::uint8_t& out);       // lines 2, 4
int FieldToInterval(const CommandFileField& field, std::int32_t& out);   // line 3
int FieldToBoolean(const CommandFileField& field, bool& out);            // 6 to 9, 18
std::string FieldToText(const CommandFileField& field);                  // 5, 10 to 17, 19

// The whole file at once, for tests and checks that need no window. line is the line at
// which the read stopped (0 when it completed); error is its code, versionMismatch set
// when line 1 did not match; values holds the lines read before the stop.
struct CommandFileParse {
    int error = 0;
    int line = 0;
    bool versionMismatch = false;
    CommandFileValues values;
};
CommandFileParse ParseCommandFile(std::string_view bytes);

// Strict decimal number: optional sign, digits with at most one point, optional exponent;
// blanks and tabs around it are allowed. Gives false for anything else.
bool ParseDecimalNumber(std::string_view text, double& value, bool& tooLarge);

// Latin-1 <-> UTF-8. Characters Latin-1 cannot hold, and bytes that are no UTF-8,
// become "?".
std::string Latin1FromUtf8(std::string_view utf8);
std::string Utf8FromLatin1(std::string_view latin1);

}  // namespace vantorel::window
