/*
 * Keeps a tree of registry keys in memory and writes it all back to one text file after a change.
 * The constructor parses the file through Import. Callers then create or open a key, get a
 * numbered handle, set values through it and close it. A handle stores a root and a lower-case
 * path, not a pointer, so RegSetValueExA looks the key up again for each write. Export turns the
 * tree into text and Import reads that text back, so a change to how one writes strings or bytes
 * must be matched in the other.
 */
#include "platform/FileRegistry.h"

#include "platform/ReplaceFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace vantorel::platform {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";

// Folds A to Z only and leaves other bytes alone, so the result does not depend on the locale. Map
// keys and name comparisons rest on this folding; "Software" and "SOFTWARE" both become
// "software".
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view RootName(RegRoot root) {
    switch (root) {
    case RegRoot::HKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT";
    case RegRoot::HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    }
    return {};
}

bool RootFromName(std::string_view name, RegRoot& root) {
    std::string l = Lower(name);
    if (l == "hkey_classes_root") {
        root = RegRoot::HKEY_CLASSES_ROOT;
        return true;
    }
    if (l == "hkey_current_user") {
        root = RegRoot::HKEY_CURRENT_USER;
        return true;
    }
    return false;
}

// An enum can carry a number outside its named values. The create and open calls test for that
// first, because RootName has no text for such a root and its sections could not be read back.
bool KnownRoot(RegRoot root) {
    return root == RegRoot::HKEY_CLASSES_ROOT || root == RegRoot::HKEY_CURRENT_USER;
}

// Puts a backslash before each backslash and quote, which ParseQuoted takes off again: C:\a is
// written as "C:\\a".
std::string QuoteRegString(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Two lower-case digits for each byte with commas between, all on one line: the bytes 10 and 255
// give 0a,ff. Empty data gives empty text, which ParseHexBytes reads back as empty data.
std::string HexBytes(const std::vector<std::uint8_t>& data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i) out += ',';
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0xF];
    }
    return out;
}

// A string value that the quoted form can carry: ends with its zero byte, no other zero,
// no line break.
bool PlainString(const std::vector<std::uint8_t>& data) {
    // Import adds one zero byte to every quoted string. Data that lacks it, empty data included,
    // would come back a byte longer, so it has to take the hex form.
    if (data.empty() || data.back() != 0) return false;
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == 0 || data[i] == '\r' || data[i] == '\n') return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Any run of blanks and commas separates bytes, but each byte needs two digits: "0a, ff" is read,
// "a,ff" fails. On failure out may hold the bytes read so far, so callers drop the value.
bool ParseHexBytes(std::string_view s, std::vector<std::uint8_t>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',')) ++i;
        if (i >= s.size()) break;
        if (i + 1 >= s.size()) return false;
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        i += 2;
    }
    return true;
}

// Reads a quoted string at s[0] == '"'; gives the text and the position after it.
bool ParseQuoted(std::string_view s, std::string& text, std::size_t& end) {
    text.clear();
    if (s.empty() || s[0] != '"') return false;
    for (std::size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        // The character after a backslash is taken as it stands, whatever it is, so an escaped
        // quote does not end the string.
        if (c == '\\' && i + 1 < s.size()) {
            text += s[++i];
        } else if (c == '"') {
            end = i + 1;
            return true;
        } else {
            text += c;
        }
    }
    return false;
}

}  // namespace

FileRegistry::FileRegistry(std::string hivePath) : path_(std::move(hivePath)) {
    // Binary mode hands over the line ends as stored; Import copes with CR, LF and the pair. A
    // file that cannot be opened leaves the hive empty and reports nothing.
    std::ifstream in(path_, std::ios::binary);
    if (in) {
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Import(text);
    }
}

// Splits at backslashes and keeps the letter case. An empty path is valid and gives no segments,
// meaning the root itself. "a\b" and "a\b\" both give a and b, while "\a" and "a\\b" are refused.
bool FileRegistry::SplitPath(std::string_view subKey, std::vector<std::string>& segments) {
    segments.clear();
    if (subKey.empty()) return true;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = subKey.find('\\', start);
        std::string_view part = subKey.substr(start, slash == std::string_view::npos ? std::string_view::npos
                                                                                    : slash - start);
        if (part.empty()) {
            // A trailing backslash is allowed; a leading or doubled one is not.
            if (slash == std::string_view::npos && !segments.empty()) return true;
            return false;
        }
        segments.emplace_back(part);
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
        // Reached when the last character was a backslash: the path is complete, and no empty
        // segment is added for it.
        if (start == subKey.size()) return true;
    }
}

// Makes the root on first use and gives it its name, unlike Find, which adds nothing and returns
// null for a root not made yet.
FileRegistry::Key& FileRegistry::RootKey(RegRoot root) {
    Key& k = roots_[static_cast<std::uint32_t>(root)];
    if (k.name.empty()) k.name = std::string(RootName(root));
    return k;
}

FileRegistry::Key* FileRegistry::Find(RegRoot root, const std::vector<std::string>& segments) {
    return const_cast<Key*>(static_cast<const FileRegistry*>(this)->Find(root, segments));
}

const FileRegistry::Key* FileRegistry::Find(RegRoot root, const std::vector<std::string>& segments) const {
    auto r = roots_.find(static_cast<std::uint32_t>(root));
    if (r == roots_.end()) return nullptr;
    const Key* k = &r->second;
    for (const auto& s : segments) {
        // Lowering here lets callers pass segments as typed or already lowered, as the handles
        // hold them.
        auto it = k->children.find(Lower(s));
        if (it == k->children.end()) return nullptr;
        k = &it->second;
    }
    return k;
}

long FileRegistry::RegCreateKeyExA(RegRoot root, std::string_view subKey, std::uint32_t samDesired,
                                   RegHandle& result) {
    if (!KnownRoot(root)) return kRegErrorInvalidHandle;
    std::vector<std::string> segments;
    if (!SplitPath(subKey, segments)) return kRegErrorBadPathname;
    Key* k = &RootKey(root);
    bool created = false;
    std::vector<std::string> lowered;
    for (const auto& s : segments) {
        std::string l = Lower(s);
        // An existing key is left as it is, with its first spelling. With "Software" present,
        // creating "SOFTWARE\Foo" adds only Foo.
        auto [it, inserted] = k->children.try_emplace(l);
        if (inserted) {
            it->second.name = s;
            created = true;
        }
        k = &it->second;
        lowered.push_back(std::move(l));
    }
    // The file is written only when at least one segment was new. If that write fails, no handle
    // is given out and result is not set.
    if (created && !Save()) return kRegErrorAccessDenied;
    result = nextHandle_++;
    handles_[result] = OpenKey{root, std::move(lowered), samDesired};
    return kRegSuccess;
}

long FileRegistry::RegOpenKeyExA(RegRoot root, std::string_view subKey, std::uint32_t samDesired,
                                 RegHandle& result) {
    if (!KnownRoot(root)) return kRegErrorInvalidHandle;
    std::vector<std::string> segments;
    if (!SplitPath(subKey, segments)) return kRegErrorBadPathname;
    // A root opens even before anything is stored under it; RegSetValueExA then makes it through
    // RootKey. Any other key must exist already.
    if (!segments.empty() && !Find(root, segments)) return kRegErrorFileNotFound;
    std::vector<std::string> lowered;
    for (const auto& s : segments) lowered.push_back(Lower(s));
    result = nextHandle_++;
    handles_[result] = OpenKey{root, std::move(lowered), samDesired};
    return kRegSuccess;
}

long FileRegistry::RegSetValueExA(RegHandle key, std::string_view valueName, std::uint32_t type,
                                  const std::vector<std::uint8_t>& data) {
    auto h = handles_.find(key);
    if (h == handles_.end()) return kRegErrorInvalidHandle;
    // The access asked for at create or open time is checked only here. A handle with access 0x1
    // is refused, one with 0x3 passes, since 0x3 & 0x2 is not zero.
    if ((h->second.access & kKeySetValue) == 0) return kRegErrorAccessDenied;
    Key* k = h->second.path.empty() ? &RootKey(h->second.root) : Find(h->second.root, h->second.path);
    if (!k) return kRegErrorInvalidHandle;   // the key went away meanwhile
    std::string lname = Lower(valueName);
    Value* target = nullptr;
    for (auto& v : k->values)
        if (Lower(v.name) == lname) target = &v;
    if (!target) {
        // The name is stored as first given; a later call that differs only in letter case finds
        // this entry and changes its type and data, not its spelling or place.
        k->values.push_back(Value{std::string(valueName), type, {}});
        target = &k->values.back();
    }
    target->type = type;
    target->data = data;
    return Save() ? kRegSuccess : kRegErrorAccessDenied;
}

// Forgets the handle only; the key and its values stay. Closing the same handle twice gives the
// invalid-handle error the second time.
long FileRegistry::RegCloseKey(RegHandle key) {
    return handles_.erase(key) ? kRegSuccess : kRegErrorInvalidHandle;
}

// Needs no handle and no access right. An empty valueName asks for the default value. When it
// returns false, type and data are left untouched.
bool FileRegistry::QueryValue(RegRoot root, std::string_view subKey, std::string_view valueName,
                              std::uint32_t& type, std::vector<std::uint8_t>& data) const {
    std::vector<std::string> segments;
    if (!SplitPath(subKey, segments)) return false;
    const Key* k = Find(root, segments);
    if (!k) return false;
    std::string lname = Lower(valueName);
    for (const auto& v : k->values) {
        if (Lower(v.name) == lname) {
            type = v.type;
            data = v.data;
            return true;
        }
    }
    return false;
}

bool FileRegistry::KeyExists(RegRoot root, std::string_view subKey) const {
    std::vector<std::string> segments;
    if (!SplitPath(subKey, segments)) return false;
    return Find(root, segments) != nullptr;
}

std::string FileRegistry::Export() const {
    std::string out(kHeader);
    out += "\r\n";
    // Depth first, a key before its subkeys.
    auto emit = [&out](auto&& self, const Key& key, const std::string& path) -> void {
        // The section line is written even for a key without values, which is how an empty key
        // survives a reload.
        out += "\r\n[" + path + "]\r\n";
        for (const auto& v : key.values) {
            out += v.name.empty() ? std::string("@") : QuoteRegString(v.name);
            out += '=';
            if (v.type == REG_SZ && PlainString(v.data)) {
                out += QuoteRegString(std::string_view(reinterpret_cast<const char*>(v.data.data()),
                                                       v.data.size() - 1));
            } else if (v.type == 3) {
                out += "hex:" + HexBytes(v.data);
            } else {
                out += "hex(" + std::to_string(v.type) + "):" + HexBytes(v.data);
            }
            out += "\r\n";
        }
        // The map is ordered by lower-case name, so subkeys come out in the same order however
        // they were added, with their own spelling in the path.
        for (const auto& [lname, child] : key.children) self(self, child, path + "\\" + child.name);
    };
    for (const auto& [id, root] : roots_) {
        std::string rootName(RootName(static_cast<RegRoot>(id)));
        // The copy is given no children, so this writes the root's own values alone; the loop
        // below writes the subkeys, which would otherwise appear twice.
        if (!root.values.empty()) emit(emit, Key{rootName, {}, root.values}, rootName);
        for (const auto& [lname, child] : root.children) emit(emit, child, rootName + "\\" + child.name);
    }
    return out;
}

// Works in two passes: physical lines are joined first, then each joined line is read as a section
// or a value. It adds to the tree directly and does not save.
void FileRegistry::Import(std::string_view text) {
    // Joins continued lines (a line ending in a backslash goes on in the next one).
    std::vector<std::string> lines;
    std::string current;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", i);
        std::string_view line = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        if (!current.empty()) {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        }
        current += line;
        if (!current.empty() && current.back() == '\\' && current.find('=') != std::string::npos &&
            current.find("=\"") == std::string::npos) {
            current.pop_back();
        } else {
            lines.push_back(std::move(current));
            current.clear();
        }
        if (end == std::string_view::npos) break;
        i = end + 1;
        // CR LF counts as one break. Taken as two, it would put an empty line after the backslash,
        // and a continued value would end there.
        if (text[end] == '\r' && i < text.size() && text[i] == '\n') ++i;
    }
    // Text that stops right after a continuation backslash still has its last line pending here.
    if (!current.empty()) lines.push_back(std::move(current));

    Key* key = nullptr;
    for (const std::string& raw : lines) {
        std::string_view line = raw;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // Cleared before the section is checked, so that values under a section that is passed
            // over do not land in the key before it.
            key = nullptr;
            // The last bracket closes the section, so a key name may itself contain one: in
            // [HKEY_CURRENT_USER\a]b] the key is a]b.
            std::size_t close = line.rfind(']');
            if (close == std::string_view::npos || close < 2 || line[1] == '-') continue;
            std::string_view path = line.substr(1, close - 1);
            std::size_t slash = path.find('\\');
            RegRoot root{};
            if (!RootFromName(path.substr(0, slash), root)) continue;
            std::vector<std::string> segments;
            if (slash != std::string_view::npos && !SplitPath(path.substr(slash + 1), segments)) continue;
            Key* k = &RootKey(root);
            for (const auto& s : segments) {
                auto [it, inserted] = k->children.try_emplace(Lower(s));
                if (inserted) it->second.name = s;
                k = &it->second;
            }
            key = k;
            continue;
        }
        // Also passes over the header line, which stands before the first section and is not
        // checked.
        if (!key) continue;
        std::string name;
        std::size_t pos = 0;
        if (line.front() == '@') {
            pos = 1;
        } else if (!ParseQuoted(line, name, pos)) {
            continue;
        }
        if (pos >= line.size() || line[pos] != '=') continue;
        std::string_view rest = line.substr(pos + 1);
        Value v;
        v.name = name;
        if (!rest.empty() && rest.front() == '"') {
            std::string s;
            std::size_t e = 0;
            if (!ParseQuoted(rest, s, e)) continue;
            v.type = REG_SZ;
            v.data.assign(s.begin(), s.end());
            v.data.push_back(0);
        } else if (rest.substr(0, 6) == "dword:") {
            std::string_view digits = rest.substr(6);
            // Exactly eight digits are accepted, so n cannot overflow its 32 bits.
            if (digits.size() != 8) continue;
            std::uint32_t n = 0;
            bool ok = true;
            for (char c : digits) {
                int d = HexDigit(c);
                if (d < 0) ok = false;
                n = n * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
            }
            if (!ok) continue;
            v.type = 4;
            // Lowest byte first: dword:00000102 is stored as 02 01 00 00. Export later writes the
            // same value in its hex form.
            for (int b = 0; b < 4; ++b) v.data.push_back(static_cast<std::uint8_t>(n >> (8 * b)));
        } else if (rest.substr(0, 4) == "hex:") {
            v.type = 3;
            if (!ParseHexBytes(rest.substr(4), v.data)) continue;
        } else if (rest.substr(0, 4) == "hex(") {
            std::size_t close = rest.find("):");
            if (close == std::string_view::npos || close == 4) continue;
            std::uint32_t t = 0;
            bool ok = true;
            for (char c : rest.substr(4, close - 4)) {
                int d = HexDigit(c);
                if (d < 0 || t > 0x0FFFFFFF) ok = false;
                t = t * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
            }
            if (!ok || !ParseHexBytes(rest.substr(close + 2), v.data)) continue;
            v.type = t;
        } else {
            continue;
        }
        std::string lname = Lower(v.name);
        bool replaced = false;
        for (auto& existing : key->values) {
            if (Lower(existing.name) == lname) {
                // For a name that occurs twice in a key the later line wins, spelling included,
                // but keeps the earlier one's place.
                existing = v;
                replaced = true;
            }
        }
        if (!replaced) key->values.push_back(std::move(v));
    }
}

bool FileRegistry::Save() const { return WriteReplacing(path_, Export()); }

// A relative XDG_DATA_HOME is ignored: with the value "data" and HOME=/home/u the result is
// /home/u/.local/share/vantorel/registry.reg. With neither variable usable the path starts at the
// working directory. No folder is created here.
std::string DefaultHivePath() {
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = ".";
    }
    return base + "/vantorel/registry.reg";
}

}  // namespace vantorel::platform
