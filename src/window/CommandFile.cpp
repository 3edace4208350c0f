#include "window/CommandFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel::window {

namespace {

constexpr std::string_view kTrue = "#TRUE#";
constexpr std::string_view kFalse = "#FALSE#";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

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

// Nearest whole number, a half going to the even neighbour.
double RoundEven(double x) {
    double r = std::nearbyint(x);   // default rounding mode: to nearest, ties to even
    return r;
}

void AppendText(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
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
        AppendText(out, Latin1FromUtf8(t));
        out += "\r\n";
    };
    auto boolean = [&out](bool b) { AppendLine(out, b ? kTrue : kFalse); };
    auto whole = [&out](long long n) { AppendLine(out, std::to_string(n)); };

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
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    double parsed = 0.0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), parsed,
                                     std::chars_format::general);
    tooLarge = false;
    if (ec == std::errc::result_out_of_range) {
        // Either too large (overflow) or too small (underflow): tell them apart by the
        // value strtod would give; from_chars leaves parsed unchanged here.
        std::string copy(body);
        errno = 0;
        double approx = std::strtod(copy.c_str(), nullptr);
        if (std::isinf(approx) || approx > 1.0) {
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

bool CommandFileReader::Next(CommandFileField& field) {
    field = CommandFileField{};
    const std::size_t n = bytes_.size();
    while (pos_ < n && IsBlank(bytes_[pos_])) ++pos_;
    if (pos_ >= n) return false;

    // Consumes one delimiter (a comma or a line end) at pos_, if there is one.
    auto consumeDelimiter = [this, n]() {
        if (pos_ >= n) return;
        if (bytes_[pos_] == ',') {
            ++pos_;
        } else if (bytes_[pos_] == '\r') {
            ++pos_;
            if (pos_ < n && bytes_[pos_] == '\n') ++pos_;
        } else if (bytes_[pos_] == '\n') {
            ++pos_;
        }
    };

    if (bytes_[pos_] == '"') {
        ++pos_;
        std::string raw;
        while (pos_ < n) {
            char c = bytes_[pos_];
            if (c == '"') {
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

bool MatchesVersion(const CommandFileField& field) {
    return field.kind == CommandFileField::Kind::Text && field.text == kCommandFileVersion;
}

namespace {

// A number for a whole-number line: rounded, then tested against [low, high].
int RoundedInRange(double value, bool tooLarge, double low, double high, double& out) {
    if (tooLarge || !std::isfinite(value)) return kErrOverflow;
    double r = RoundEven(value);
    if (r < low || r > high) return kErrOverflow;
    out = r;
    return 0;
}

}  // namespace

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
    return kErrTypeMismatch;
}

std::string FieldToText(const CommandFileField& field) {
    return field.kind == CommandFileField::Kind::Empty ? std::string() : field.text;
}

CommandFileParse ParseCommandFile(std::string_view bytes) {
    CommandFileParse result;
    CommandFileReader reader{std::string(bytes)};
    CommandFileField field;
    CommandFileValues& v = result.values;
    int line = 0;
    auto next = [&]() {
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
            ++i;
            continue;
        }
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
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// --- file system -------------------------------------------------------------------------------

int FileErrorCode(int err) {
    switch (err) {
    case ENOENT:
        return kErrFileNotFound;
    case ENOTDIR:
        return kErrPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
        return kErrBadFileName;
    case ENOSPC:
    case EDQUOT:
        return kErrDiskFull;
    case EIO:
        return kErrDeviceIo;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
    case EEXIST:
    case ELOOP:
    case EXDEV:
    default:
        return kErrPathFileAccess;
    }
}

namespace {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the error of the close, which may be the first sign of a
    // failed write.
    int close() {
        int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

}  // namespace

int ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    if (path.empty()) return kErrFileNotFound;
    if (path.find('\0') != std::string::npos) return kErrBadFileName;
    // A folder missing on the way is "not found" for a file that is to be read.
    auto openError = [](int err) { return err == ENOTDIR ? kErrFileNotFound : FileErrorCode(err); };
    // Only a regular file is opened at all: a path that names a pipe or a serial device
    // (a command line can name anything) would block the program, or open the device and
    // move its lines. Opening without waiting and without taking a terminal covers a file
    // that is swapped for such a thing between the look and the open.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return openError(errno);
    if (!S_ISREG(st.st_mode)) return kErrPathFileAccess;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return openError(errno);
    if (::fstat(fd.get(), &st) != 0) return FileErrorCode(errno);
    if (!S_ISREG(st.st_mode)) return kErrPathFileAccess;
    char buffer[65536];
    while (bytes.size() < kMaxReadBytes) {
        const std::size_t want = std::min(sizeof buffer, kMaxReadBytes - bytes.size());
        ssize_t got = ::read(fd.get(), buffer, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            return FileErrorCode(errno);
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return 0;
}

std::string TemporaryPathFor(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A long name is cut, so that the temporary name stays within what a folder takes
    // (255 bytes) for every name that the target itself may have.
    constexpr std::size_t kMaxNamePart = 200;
    if (name.size() > kMaxNamePart) name.resize(kMaxNamePart);
    return folder + "." + name + ".vantorel-save";
}

int WriteFileReplacing(const std::string& path, std::string_view bytes) {
    if (path.empty()) return kErrBadFileName;
    if (path.find('\0') != std::string::npos) return kErrBadFileName;
    if (path.back() == '/') return kErrPathFileAccess;

    // An existing target that is not a regular file (a folder, a device) is not replaced.
    struct stat target {};
    bool targetExists = ::stat(path.c_str(), &target) == 0;
    if (targetExists && !S_ISREG(target.st_mode)) return kErrPathFileAccess;

    // A link to an existing file is written through: the file it points to is replaced
    // and the link stays a link.
    std::string real = path;
    struct stat link {};
    if (targetExists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
        if (resolved) real = resolved.get();
    }

    const std::string temp = TemporaryPathFor(real);
    mode_t mode = targetExists ? (target.st_mode & 07777) : 0666;
    // A fresh file of its own: whatever a failed save left under the temporary name goes
    // first, so the write can never land in a pipe, a device or a link found there.
    ::unlink(temp.c_str());
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (fd.get() < 0) return FileErrorCode(errno);

    auto fail = [&temp](int err) {
        ::unlink(temp.c_str());
        return FileErrorCode(err);
    };
    if (targetExists) ::fchmod(fd.get(), mode);   // keep the old file's permissions

    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += static_cast<std::size_t>(put);
    }
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) return fail(errno);
    if (fd.close() != 0) return fail(errno);
    if (::rename(temp.c_str(), real.c_str()) != 0) return fail(errno);
    return 0;
}

}  // namespace vantorel::window
