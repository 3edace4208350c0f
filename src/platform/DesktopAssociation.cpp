/*
 * Registers the program as the handler of *.scm files for the current user's Linux desktop.
 * RegisterScmWithDesktop writes three files below the given folders: a desktop entry whose Exec
 * line comes from DesktopExecLine, a MIME package that defines the type, and mimeapps.list, which
 * is read, merged by MergeMimeAppsList and written back. The desktop file name and the MIME type
 * constant tie the three together. The database tools run last, since they index what was just
 * written.
 */
#include "platform/DesktopAssociation.h"

#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <vector>

extern char** environ;

namespace vantorel::platform {

namespace fs = std::filesystem;

namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // The value counts only when it is an absolute path; unset, empty or relative gives the
    // fallback.
    if (v && *v == '/') return v;
    return fallback;
}

std::string Home() {
    const char* h = std::getenv("HOME");
    return h && *h ? std::string(h) : std::string(".");
}

// The text of a regular file; nothing for anything else, a pipe included, whose read
// would wait for a writer.
std::string ReadAll(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return {};
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a tool found on PATH with the arguments, waits for it; no shell is involved.
void RunTool(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // posix_spawnp takes char* const[], hence the cast; the pointers stay valid because argv
    // outlives the call.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return;   // not installed
    int status = 0;
    // A signal can interrupt the wait with EINTR, so it is repeated until the child is reaped; the
    // exit status is not used.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

std::string MimePackage() {
    std::string xml;
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    xml += "  <mime-type type=\"" + std::string(kScmMimeType) + "\">\n";
    xml += "    <comment>Serial Command File</comment>\n";
    // A kind of text: the shared database also knows *.scm as text/x-scheme, and GLib
    // settles a clash of globs by the file's content, taking the first candidate that is a
    // text/plain when the file reads as text; a type that is no text would lose to it.
    xml += "    <sub-class-of type=\"text/plain\"/>\n";
    xml += "    <glob pattern=\"*.scm\" weight=\"60\"/>\n";
    xml += "  </mime-type>\n";
    xml += "</mime-info>\n";
    return xml;
}

}  // namespace

DesktopPaths DesktopPathsFromEnvironment() {
    DesktopPaths p;
    p.dataHome = EnvOr("XDG_DATA_HOME", Home() + "/.local/share");
    p.configHome = EnvOr("XDG_CONFIG_HOME", Home() + "/.config");
    return p;
}

// Works in two passes because the two escapings nest: /opt/a$b becomes "/opt/a\$b" and then
// "/opt/a\\$b", and one backslash in the path ends up as four. The %f is added outside the quotes
// and after the % doubling, so it remains a field code that the desktop replaces with the opened
// file.
std::string DesktopExecLine(std::string_view executablePath) {
    // Inside the quotes ", `, $ and \ take a backslash; then the string-value rule doubles
    // every backslash again; a % is written %%.
    std::string quoted = "\"";
    for (char c : executablePath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\') out += "\\\\";
        else if (c == '%') out += "%%";
        else out += c;
    }
    return out + " %f";
}

// Edits this type's line in two sections and keeps other entries and comments in their order.
// Merging the result again changes nothing. Empty input gives both sections with one entry each,
// parted by a blank line.
std::string MergeMimeAppsList(std::string_view existing) {
    const std::string key(kScmMimeType);
    const std::string app(kDesktopFileName);

    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < existing.size()) {
        std::size_t end = existing.find('\n', i);
        std::string line(existing.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
        // The CR of a CR LF ending is dropped, since a header must match exactly; output lines end
        // in LF alone.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string_view::npos) break;
        i = end + 1;
    }

    auto setIn = [&](const std::string& section, bool prepend) {
        const std::string header = "[" + section + "]";
        std::size_t start = lines.size();
        // There is no break, so of repeated headers the last one is used.
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (lines[k] == header) start = k;
        if (start == lines.size()) {
            if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
            lines.push_back(header);
            lines.push_back(key + "=" + app + ";");
            return;
        }
        std::size_t endOfSection = start + 1;
        // The section runs to the next line that starts with [ or to the end of the list.
        while (endOfSection < lines.size() && !(lines[endOfSection].size() > 0 && lines[endOfSection][0] == '['))
            ++endOfSection;
        for (std::size_t k = start + 1; k < endOfSection; ++k) {
            const std::string& l = lines[k];
            // The = is part of the comparison, so a longer key with the same beginning does not
            // match.
            if (l.compare(0, key.size() + 1, key + "=") != 0) continue;
            std::string value = l.substr(key.size() + 1);
            // The default is a single choice: the previous value is replaced, not kept behind
            // ours.
            if (!prepend) {
                lines[k] = key + "=" + app + ";";
                return;
            }
            // Our entry first, the others after it, each once.
            std::string rest;
            std::size_t p = 0;
            // For example, a.desktop;b.desktop becomes our entry followed by a.desktop;b.desktop;
            // with the closing semicolon added. Empty items drop out, and our own entry is skipped
            // wherever it stood before.
            while (p < value.size()) {
                std::size_t semi = value.find(';', p);
                std::string item = value.substr(p, semi == std::string::npos ? std::string::npos : semi - p);
                if (!item.empty() && item != app) rest += item + ";";
                if (semi == std::string::npos) break;
                p = semi + 1;
            }
            lines[k] = key + "=" + app + ";" + rest;
            return;
        }
        // Insert after the section's last non-empty line.
        std::size_t at = endOfSection;
        while (at > start + 1 && lines[at - 1].empty()) --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + app + ";");
    };
    setIn("Default Applications", false);
    setIn("Added Associations", true);

    std::string out;
    for (const auto& l : lines) out += l + "\n";
    // No trailing blank lines beyond one line end.
    while (out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
    return out;
}

bool RegisterScmWithDesktop(const DesktopPaths& paths, std::string_view executablePath, bool runTools,
                            std::string* error) {
    if (paths.dataHome.empty() || paths.configHome.empty()) {
        if (error) *error = "no data or config folder";
        return false;
    }
    // A line break would end the Exec line early, and the rest of the path would be read as
    // further lines of the entry.
    if (executablePath.find_first_of("\r\n") != std::string_view::npos) {
        if (error) *error = "the program's path holds a line break";
        return false;
    }
    const fs::path data(paths.dataHome);
    const fs::path config(paths.configHome);

    std::string entry;
    entry += "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += "Name=Vantorel and Explorer\n";
    entry += "Comment=I2C and Microwire ICs system monitor and commander\n";
    entry += "Exec=" + DesktopExecLine(executablePath) + "\n";
    entry += "Terminal=false\n";
    entry += "MimeType=" + std::string(kScmMimeType) + ";\n";
    entry += "Categories=Development;Electronics;\n";

    bool ok = WriteReplacing(data / "applications" / std::string(kDesktopFileName), entry, error);
    // The call stands before && ok so that it runs even when an earlier write failed; once false,
    // ok stays false.
    ok = WriteReplacing(data / "mime" / "packages" / "vantorel-scm.xml", MimePackage(), error) && ok;
    const fs::path mimeApps = config / "mimeapps.list";
    ok = WriteReplacing(mimeApps, MergeMimeAppsList(ReadAll(mimeApps)), error) && ok;

    // The tools run even after a failed write, and a missing or failing tool does not alter the
    // result.
    if (runTools) {
        RunTool({"update-mime-database", (data / "mime").string()});
        RunTool({"update-desktop-database", (data / "applications").string()});
    }
    return ok;
}

}  // namespace vantorel::platform
