// The .scm association: the open command and the thirteen registry steps, in order; and
// the desktop's own association as GLib (gio) and Qt resolve it, in a temporary home.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <QMimeDatabase>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "platform/AppInfo.h"
#include "platform/DesktopAssociation.h"
#include "platform/FileRegistry.h"
#include "platform/Registry.h"
#include "window/Association.h"
#include "WindowFixture.h"

namespace vantorel::window {
namespace {

using platform::RegHandle;
using platform::RegRoot;

// Records every call; keys under a root listed in denied cannot be created or opened.
class RecordingRegistry : public platform::Registry {
public:
    // One record shape serves all four calls, and unused members keep their defaults. A create or
    // open fills root, key and access, and gets a handle only if it succeeds. A set or close
    // carries the handle and the key looked up from it, but no root.
    struct Call {
        std::string op;   // "create", "open", "set", "close"
        RegRoot root{};
        std::string key;
        std::uint32_t access = 0;
        std::string valueName;
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
        RegHandle handle = 0;
    };

    long RegCreateKeyExA(RegRoot root, std::string_view subKey, std::uint32_t sam, RegHandle& result) override {
        return openOrCreate("create", root, subKey, sam, result);
    }
    // Opening does not ask whether the key was created before. A missing or late create therefore
    // shows only in the order of the recorded calls.
    long RegOpenKeyExA(RegRoot root, std::string_view subKey, std::uint32_t sam, RegHandle& result) override {
        return openOrCreate("open", root, subKey, sam, result);
    }
    // The key's name is looked up from the handle, so a write through a handle that was not given
    // out here is recorded under "?" and matches no expected key.
    long RegSetValueExA(RegHandle key, std::string_view name, std::uint32_t type,
                        const std::vector<std::uint8_t>& data) override {
        Call c;
        c.op = "set";
        c.handle = key;
        c.key = keyOf(key);
        c.valueName = std::string(name);
        c.type = type;
        c.data = data;
        calls.push_back(c);
        return 0;
    }
    long RegCloseKey(RegHandle key) override {
        Call c;
        c.op = "close";
        c.handle = key;
        c.key = keyOf(key);
        calls.push_back(c);
        return 0;
    }

    std::vector<Call> calls;
    // Compared by root alone: one entry refuses everything below that root.
    std::vector<RegRoot> denied;

private:
    // The attempt is recorded before the denied roots are checked, so a refused call stays in the
    // list with handle 0 and leaves result untouched. A test can thus count the tries as well as
    // the successes.
    long openOrCreate(const char* op, RegRoot root, std::string_view subKey, std::uint32_t sam, RegHandle& result) {
        Call c;
        c.op = op;
        c.root = root;
        c.key = std::string(subKey);
        c.access = sam;
        calls.push_back(c);
        for (RegRoot d : denied)
            if (d == root) return 5;
        // Handles count up from 1 and are not reused, so a handle of 0 in a record marks a refused
        // call.
        result = next_++;
        // The list holds a copy of c, so the handle has to be set in that copy; changing c here
        // would not reach it.
        calls.back().handle = result;
        handles_.emplace_back(result, c.key);
        return 0;
    }
    // Closing a key does not take it out of handles_, so a handle can still be turned into its
    // name afterwards.
    std::string keyOf(RegHandle h) const {
        for (const auto& [handle, key] : handles_)
            if (handle == h) return key;
        return "?";
    }
    RegHandle next_ = 1;
    std::vector<std::pair<RegHandle, std::string>> handles_;
};

// Turns REG_SZ data back into text. Data without its final zero gives a marker text that equals no
// expected value, so the comparison fails and shows why.
std::string Sz(const std::vector<std::uint8_t>& data) {
    // The string and its zero byte.
    if (data.empty() || data.back() != 0) return "<no zero byte>";
    // Only the last byte is dropped: the bytes a, b, 0 give "ab", while a second zero at the end
    // would stay in the string and fail the comparison.
    return std::string(data.begin(), data.end() - 1);
}

struct OpenCommandCase {
    const char* label;   // the test's name
    const char* folder;
    const char* name;
    char separator;
    const char* extension;
    const char* expected;
};

// GoogleTest finds this function by its name and argument type and uses it to show the parameter;
// without it a failure would show the struct's raw bytes.
void PrintTo(const OpenCommandCase& c, std::ostream* os) {
    *os << "folder '" << c.folder << "', program '" << c.name << c.extension << "'";
}

class AssociationOpenCommand : public ::testing::TestWithParam<OpenCommandCase> {};

// The four parts go into ProgramLocation in the order folder, name, separator, extension, and the
// whole command is compared, quotes included.
TEST_P(AssociationOpenCommand, FolderWithAndWithoutTrailingSeparator) {
    const auto& c = GetParam();
    ProgramLocation p{c.folder, c.name, c.separator, c.extension};
    EXPECT_EQ(OpenCommand(p), c.expected);
}

// The separator is added only where the folder lacks one: "C:\Tools" gets a backslash before the
// name, "C:\" does not. The quotes keep a path with blanks, such as "my tools", in one piece. With
// an empty extension the name stays whole, so "vantorel-3.0" is not cut at its dot.
INSTANTIATE_TEST_SUITE_P(
    Folders, AssociationOpenCommand,
    ::testing::Values(
        OpenCommandCase{"WindowsFolder", "C:\\Tools", "Pelmaris", '\\', ".exe", "\"C:\\Tools\\Pelmaris.exe\" \"%1\""},
        OpenCommandCase{"WindowsDriveRoot", "C:\\", "Pelmaris", '\\', ".exe", "\"C:\\Pelmaris.exe\" \"%1\""},
        OpenCommandCase{"LinuxFolder", "/opt/vantorel/bin", "vantorel", '/', "", "\"/opt/vantorel/bin/vantorel\" \"%1\""},
        OpenCommandCase{"LinuxRoot", "/", "vantorel", '/', "", "\"/vantorel\" \"%1\""},
        OpenCommandCase{"TrailingSlashAndBlank", "/home/me/my tools/", "vt", '/', "", "\"/home/me/my tools/vt\" \"%1\""},
        OpenCommandCase{"LinuxDotInTheName", "/opt/vantorel-3.0", "vantorel-3.0", '/', "",
                        "\"/opt/vantorel-3.0/vantorel-3.0\" \"%1\""}),
    [](const auto& row) { return std::string(row.param.label); });

// The parameterised cases are registered with their prefix, as Folders/AssociationOpenCommand, so
// this plain test forms a suite of its own and needs no fixture.
TEST(AssociationOpenCommand, NativeLocationUsesTheRealNameAndSlash) {
    ProgramLocation p = NativeProgramLocation("/usr/local/bin", "vantorel");
    EXPECT_EQ(OpenCommand(p), "\"/usr/local/bin/vantorel\" \"%1\"");
}

// The program is called "Other" on purpose: the key names and the Application value must still say
// Pelmaris.exe, and only the open command follows the real location. The last argument must turn
// up both as FriendlyCache and as the value of .scm.
TEST(AssociateScm, TheThirteenStepsInOrder) {
    RecordingRegistry reg;
    AssociateScm(reg, ProgramLocation{"C:\\Tools", "Other", '\\', ".exe"}, "Vantorel and Explorer");

    const std::string fileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.scm";
    const auto HKCU = RegRoot::HKEY_CURRENT_USER;
    const auto HKCR = RegRoot::HKEY_CLASSES_ROOT;
    // For a create, name and value stay empty and are not compared. For a write, an empty name
    // means the key's default value.
    struct Step {
        bool create;
        RegRoot root;
        std::string key;
        std::string name;
        std::string value;
    };
    // Parent keys come before their children, and a key is created before a value is written to
    // it. MRUList holds the letters of the entries in order, so its "a" points to the value "a"
    // written one step earlier.
    const std::vector<Step> steps = {
        {true, HKCU, fileExts, "", ""},
        {false, HKCU, fileExts, "Application", "Pelmaris.exe"},
        {true, HKCU, fileExts + "\\OpenWithList", "", ""},
        {false, HKCU, fileExts + "\\OpenWithList", "a", "Pelmaris.exe"},
        {false, HKCU, fileExts + "\\OpenWithList", "MRUList", "a"},
        {true, HKCR, "Applications\\Pelmaris.exe", "", ""},
        {true, HKCR, "Applications\\Pelmaris.exe\\shell", "", ""},
        {false, HKCR, "Applications\\Pelmaris.exe\\shell", "FriendlyCache", "Vantorel and Explorer"},
        {true, HKCR, "Applications\\Pelmaris.exe\\shell\\open", "", ""},
        {true, HKCR, "Applications\\Pelmaris.exe\\shell\\open\\command", "", ""},
        {false, HKCR, "Applications\\Pelmaris.exe\\shell\\open\\command", "", "\"C:\\Tools\\Other.exe\" \"%1\""},
        {true, HKCR, ".scm", "", ""},
        {false, HKCR, ".scm", "", "Vantorel and Explorer"},
    };

    // Each create is create + close; each set is open + set + close.
    std::size_t i = 0;
    // Here s walks the steps and i the recorded calls. Seven creates of two calls and six writes
    // of three make 7 * 2 + 6 * 3 = 32 calls, which i must have reached at the end.
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const Step& st = steps[s];
        SCOPED_TRACE("step " + std::to_string(s + 1));
        // An assertion that ends the test, since the next line would otherwise index past the end
        // of a list that is too short.
        ASSERT_LT(i, reg.calls.size());
        const auto& first = reg.calls[i++];
        EXPECT_EQ(first.op, st.create ? "create" : "open");
        // The root is compared on this call only, because set and close records do not carry one.
        EXPECT_EQ(first.root, st.root);
        EXPECT_EQ(first.key, st.key);
        EXPECT_EQ(first.access, 0x3Fu);
        if (!st.create) {
            ASSERT_LT(i, reg.calls.size());
            const auto& set = reg.calls[i++];
            EXPECT_EQ(set.op, "set");
            EXPECT_EQ(set.key, st.key);
            EXPECT_EQ(set.valueName, st.name);
            EXPECT_EQ(set.type, platform::REG_SZ);
            EXPECT_EQ(Sz(set.data), st.value);
        }
        ASSERT_LT(i, reg.calls.size());
        EXPECT_EQ(reg.calls[i].op, "close");
        // The same handle as at the start of the step: a key is closed within its own step and not
        // kept open for the next one.
        EXPECT_EQ(reg.calls[i].handle, first.handle);
        EXPECT_EQ(reg.calls[i++].key, st.key);
    }
    // Catches extra calls after the last step, which the loop would not see.
    EXPECT_EQ(i, reg.calls.size());
}

// Steps 1 to 5 lie under the current user and succeed: two creates and three opens give five
// handles, three writes and five closes. Steps 6 to 13 are refused at their first call, which
// leaves one record each.
TEST(AssociateScm, AKeyThatCannotBeOpenedSkipsItsWritesOnly) {
    RecordingRegistry reg;
    reg.denied = {RegRoot::HKEY_CLASSES_ROOT};
    AssociateScm(reg, NativeProgramLocation("/usr/bin", "vantorel"));
    int sets = 0, closes = 0, classesRootTries = 0;
    for (const auto& c : reg.calls) {
        if (c.op == "set") ++sets;
        if (c.op == "close") ++closes;
        if ((c.op == "create" || c.op == "open") && c.root == RegRoot::HKEY_CLASSES_ROOT) ++classesRootTries;
    }
    EXPECT_EQ(sets, 3);                // steps 2, 4 and 5
    EXPECT_EQ(closes, 5);              // only keys that were opened are closed
    EXPECT_EQ(classesRootTries, 8);    // steps 6 to 13 are still tried, in order
}

// The two UTF-8 bytes C3 BC of the folder name must arrive as the single byte FC.
TEST(AssociateScm, ValuesAreWrittenInTheEightBitCodePage) {
    RecordingRegistry reg;
    AssociateScm(reg, NativeProgramLocation("/home/j\xC3\xBCrgen", "vantorel"));
    for (const auto& c : reg.calls) {
        // The command key is also created and opened under this name, so the operation has to be
        // checked too; only the set record carries data.
        if (c.op == "set" && c.key.ends_with("\\command")) {
            EXPECT_EQ(Sz(c.data), "\"/home/j\xFCrgen/vantorel\" \"%1\"");
        }
    }
}

// --- the desktop's own association -------------------------------------------------------

namespace fs = std::filesystem;

// Environment variables set for the life of the object; the old values come back after.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    // A copy would hold the same saved values and put them back a second time, at the end of its
    // own life.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        // Backwards, because a variable may be saved more than once. If it was "1" and was set to
        // "2" and then "3", the list holds "1", "2"; undoing from the end finishes with "1", while
        // going forwards would leave "2".
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had) ::setenv(it->name.c_str(), it->value.c_str(), 1);
            else ::unsetenv(it->name.c_str());
        }
    }
    void set(const char* name, const std::string& value) {
        // Before the change, or the new value would be saved as the old one.
        remember(name);
        ::setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        remember(name);
        ::unsetenv(name);
    }

private:
    // The text is copied at once, since the pointer from getenv may no longer hold after the next
    // setenv.
    void remember(const char* name) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? old : "", old != nullptr});
    }
    struct Saved {
        std::string name, value;
        // Tells a variable that was set to an empty text from one that was not set at all; the
        // latter is removed again on restoring.
        bool had;
    };
    std::vector<Saved> saved_;
};

// A file that cannot be opened gives an empty string, so a search in it fails at the caller's own
// check.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ToolRun {
    // Stays -1 for a tool that could not be started or that crashed, so a check for 0 covers these
    // cases as well.
    int exitCode = -1;
    std::string output;   // standard output and error together
};

// A desktop tool run with the test's environment (the temporary home and XDG folders), in
// a locale every machine has and with GIO on the local file system only.
ToolRun RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    // Read at the time of the call, so the variables the fixture has set by then are passed on to
    // the tool.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted()) return {-1, "cannot start " + program.toStdString()};
    // Waits without a time limit, where the default would give up after 30 seconds.
    p.waitForFinished(-1);
    ToolRun r;
    // The exit code has a meaning only after a normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = p.readAll().toStdString();
    return r;
}

// The window on a per-user hive, in a home of its own: HOME and the XDG folders lie in a
// temporary folder, and the shared data the desktop tools read is that folder's data
// before the system's /usr/share.
class DesktopAssociationTest : public testing::WindowTest {
protected:
    DesktopAssociationTest() {
        std::string dir = (fs::temp_directory_path() / "vantorel-desktop-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and
        // dir holds the real name afterwards.
        if (::mkdtemp(dir.data()) == nullptr) throw std::runtime_error("no temporary folder");
        // The temporary folder may itself be reached through a link. The test compares resolved
        // program paths with paths built from root_, so root_ has to be resolved too.
        root_ = fs::canonical(dir);
        home_ = root_ / "home";
        data_ = home_ / ".local" / "share";
        fs::create_directories(data_);
        fs::create_directories(root_ / "run");
        // The runtime folder has to be accessible to its owner alone.
        fs::permissions(root_ / "run", fs::perms::owner_all);
        env_.set("HOME", home_.string());
        env_.set("XDG_DATA_HOME", data_.string());
        env_.set("XDG_CONFIG_HOME", (home_ / ".config").string());
        env_.set("XDG_CACHE_HOME", (home_ / ".cache").string());
        env_.set("XDG_RUNTIME_DIR", (root_ / "run").string());
        env_.set("XDG_DATA_DIRS", data_.string() + ":/usr/share");
        // With a desktop named here, GIO would also look at that desktop's own lists of default
        // programs.
        env_.unset("XDG_CURRENT_DESKTOP");
    }
    ~DesktopAssociationTest() override {
        // The window goes first, while the fixture's other members still exist. The variables come
        // back only after this body, when env_ is destroyed.
        window.reset();
        std::error_code ec;
        // The error code form does not throw on a failed removal, which matters in a destructor.
        fs::remove_all(root_, ec);
    }

    // A program file with a dot in its name, in its own folder, reached through a link
    // as a packaged versioned binary is; returns the link.
    fs::path InstallVersionedProgram() {
        const fs::path real = root_ / "opt" / "vantorel-3.0" / "vantorel-3.0";
        fs::create_directories(real.parent_path());
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before its permissions change.
        std::ofstream(real) << "#!/bin/sh\nexit 0\n";
        fs::permissions(real, fs::perms::owner_all);
        const fs::path link = root_ / "bin" / "vantorel";
        fs::create_directories(link.parent_path());
        fs::create_symlink(real, link);
        return link;
    }

    fs::path root_, home_, data_;
    ScopedEnvironment env_;
};

TEST_F(DesktopAssociationTest, AScmFileResolvesToTheProgramOnGlibAndQtDesktops) {
    for (const char* tool : {"update-mime-database", "update-desktop-database", "gio", "desktop-file-validate"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is not installed (Debian: shared-mime-info, desktop-file-utils, libglib2.0-bin)";

    const fs::path link = InstallVersionedProgram();
    const std::string real = (root_ / "opt" / "vantorel-3.0" / "vantorel-3.0").string();
    // Given the link, the result must name the real file's folder and its full name:
    // "vantorel-3.0", not cut to "vantorel-3" as if ".0" were an extension.
    appInfo = platform::AppInfo::FromExecutable(QString::fromStdString(link.string()));
    EXPECT_EQ(appInfo.Path, (root_ / "opt" / "vantorel-3.0").string());
    EXPECT_EQ(appInfo.EXEName, "vantorel-3.0");
    {
        // The path is asked for only now, with the fixture's variables in place, so the hive lies
        // in the temporary home, where registry.reg is expected below.
        platform::FileRegistry hive(platform::DefaultHivePath());
        window = std::make_unique<MainWindow>(
            MainWindowDeps{settings, port, toolkit, timer, fileLookup, hive, appInfo, std::string()});
        w().Mset_asoc_Click();
        window.reset();   // before the hive it uses
        std::uint32_t type = 0;
        std::vector<std::uint8_t> value;
        ASSERT_TRUE(hive.QueryValue(platform::RegRoot::HKEY_CLASSES_ROOT,
                                    "Applications\\Pelmaris.exe\\shell\\open\\command", "", type, value));
        // The stored value includes its zero byte, so one is appended to the expected text. It has
        // to be a char: the literal "\0" would append nothing.
        EXPECT_EQ(std::string(value.begin(), value.end()), "\"" + real + "\" \"%1\"" + '\0');
    }
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Associate Serial Command File (.scm) OK."});

    // Everything the association wrote, relative to the home: the places the README lists.
    std::set<std::string> written;
    // Only the home is walked; the program and its link lie beside it under root_ and do not
    // count.
    for (const auto& e : fs::recursive_directory_iterator(home_))
        if (!e.is_directory()) written.insert(fs::relative(e.path(), home_).string());
    const std::set<std::string> expectedFiles = {
        ".config/mimeapps.list",
        ".local/share/applications/mimeinfo.cache",
        ".local/share/applications/vantorel.desktop",
        ".local/share/mime/packages/vantorel-scm.xml",
        ".local/share/vantorel/registry.reg",
    };
    // The named files must all exist. Beyond them only files under .local/share/mime/ are
    // accepted, since update-mime-database generates a set of its own there.
    for (const std::string& f : expectedFiles) EXPECT_EQ(written.count(f), 1u) << f;
    for (const std::string& f : written)
        EXPECT_TRUE(expectedFiles.count(f) || f.rfind(".local/share/mime/", 0) == 0) << "also wrote " << f;

    // The desktop entry starts the real file and passes the desktop's checks.
    const fs::path entry = data_ / "applications" / "vantorel.desktop";
    // The line breaks on both sides make this match a whole line, and %f stands for the one file
    // to open.
    EXPECT_NE(ReadText(entry).find("\nExec=\"" + real + "\" %f\n"), std::string::npos) << ReadText(entry);
    const ToolRun validate = RunTool(QStringLiteral("desktop-file-validate"), {QString::fromStdString(entry.string())});
    EXPECT_EQ(validate.exitCode, 0) << validate.output;
    // Warnings alone do not change the tool's exit code, so its output must be empty as well.
    EXPECT_EQ(validate.output, "");

    // The user's MIME database knows the type as a kind of text, from its glob.
    EXPECT_NE(ReadText(data_ / "mime" / "subclasses").find("application/x-vantorel-scm text/plain\n"),
              std::string::npos);
    // A globs2 line reads weight:type:pattern. The search starts at the first colon and so leaves
    // the weight open.
    EXPECT_NE(ReadText(data_ / "mime" / "globs2").find(":application/x-vantorel-scm:*.scm"), std::string::npos);

    // A Serial Command File (text, which the shared database also claims for Scheme).
    const fs::path sample = root_ / "work" / "eeprom-read.scm";
    fs::create_directories(sample.parent_path());
    fs::copy_file(fs::path(VANTOREL_SOURCE_DIR) / "examples" / "eeprom-read.scm", sample);
    const QString samplePath = QString::fromStdString(sample.string());

    const ToolRun info = RunTool(QStringLiteral("gio"), {QStringLiteral("info"), QStringLiteral("-a"),
                                                     QStringLiteral("standard::content-type"), samplePath});
    EXPECT_EQ(info.exitCode, 0) << info.output;
    EXPECT_NE(info.output.find("standard::content-type: application/x-vantorel-scm\n"), std::string::npos)
        << info.output;
    const ToolRun mime = RunTool(QStringLiteral("gio"), {QStringLiteral("mime"), QStringLiteral("application/x-vantorel-scm")});
    EXPECT_EQ(mime.exitCode, 0) << mime.output;
    // The tool translates its output; the C.UTF-8 locale set in RunTool keeps this phrase in
    // English.
    const auto from = mime.output.find("Default application for");
    ASSERT_NE(from, std::string::npos) << mime.output;
    // Cuts out this one line. If no line break follows, the count becomes very large and substr
    // stops at the end of the text.
    const std::string defaultLine = mime.output.substr(from, mime.output.find('\n', from) - from);
    // Only the end is compared, so the way the type is quoted earlier in the line does not matter.
    EXPECT_TRUE(defaultLine.ends_with(": vantorel.desktop")) << mime.output;

    // Qt resolves the type inside this process, so it reads the XDG folders from the variables
    // env_ has set here and not from RunTool's copy.
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(samplePath);
    EXPECT_EQ(type.name().toStdString(), "application/x-vantorel-scm");
    EXPECT_TRUE(type.inherits(QStringLiteral("text/plain")));
}

}  // namespace
}  // namespace vantorel::window
