// The per-user registry hive and the desktop registration, in a temporary home.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/DesktopAssociation.h"
#include "platform/FileRegistry.h"
#include "support/TestFolder.h"

namespace vantorel::platform {
namespace {

namespace fs = std::filesystem;

// Tests a registry kept in a REGEDIT4 text file, and the desktop entry, MIME type and
// mimeapps.list lines that tie *.scm files to the program. Tests that touch files work in a
// temporary folder of their own. Registry tests write through one FileRegistry and often load a
// second one from the same path, so that what they check has been through the file. Desktop tests
// hand in their folders, or set the environment, and read the written files back. String data is
// compared as bytes including the ending zero, which Sz adds.
std::vector<std::uint8_t> Sz(std::string_view s) {
    std::vector<std::uint8_t> d(s.begin(), s.end());
    d.push_back(0);
    return d;
}

// Binary mode hands back line ends as stored, which the "\r\n" checks rely on. A file that cannot
// be opened reads as empty text, so a missing file shows up as a failed search.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh folder for each test, removed with its contents afterwards. The aliases below give the
// one fixture two suite names.
class TempHome : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testsupport::MakeTestFolder("vantorel-home-");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

using FileRegistryTest = TempHome;

// Keys and values are found whatever their letter case, while the file keeps the case they were
// created with. The test makes neither "data" nor "vantorel", so saving the hive has to create
// both folders.
TEST_F(FileRegistryTest, CreateSetCloseAndReadBackAfterReload) {
    const std::string hive = (dir_ / "data" / "vantorel" / "registry.reg").string();
    {
        FileRegistry reg(hive);
        RegHandle h = 0;
        ASSERT_EQ(reg.RegCreateKeyExA(RegRoot::HKEY_CLASSES_ROOT, "Applications\\Pelmaris.exe\\shell", 0x3F, h), 0);
        EXPECT_EQ(reg.RegSetValueExA(h, "FriendlyCache", REG_SZ, Sz("Vantorel and Explorer")), 0);
        EXPECT_EQ(reg.RegCloseKey(h), 0);
        // A closed handle is dead at once: closing it a second time is an error, not a silent
        // success.
        EXPECT_EQ(reg.RegCloseKey(h), kRegErrorInvalidHandle);
        // The parents exist too.
        EXPECT_TRUE(reg.KeyExists(RegRoot::HKEY_CLASSES_ROOT, "Applications"));
        EXPECT_TRUE(reg.KeyExists(RegRoot::HKEY_CLASSES_ROOT, "applications\\PELMARIS.EXE"));
    }
    // The first registry is gone by now, so this one can know the key only from the file.
    FileRegistry again(hive);
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(again.QueryValue(RegRoot::HKEY_CLASSES_ROOT, "Applications\\Pelmaris.exe\\shell", "friendlycache",
                                 type, data));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(data, Sz("Vantorel and Explorer"));
    EXPECT_NE(ReadText(hive).find("[HKEY_CLASSES_ROOT\\Applications\\Pelmaris.exe\\shell]\r\n"
                                  "\"FriendlyCache\"=\"Vantorel and Explorer\"\r\n"),
              std::string::npos);
    // rfind with position 0 tests for a prefix: the header must be the very start of the file.
    EXPECT_EQ(ReadText(hive).rfind("REGEDIT4\r\n", 0), 0u);
}

// The hive is replaced through a temporary file of its own: a file of the user's that
// happens to bear the hive's name plus ".tmp" is left alone, and a linked hive stays a link.
TEST_F(FileRegistryTest, SaveLeavesOtherFilesAndLinksAlone) {
    const fs::path real = dir_ / "kept" / "registry.reg";
    fs::create_directories(real.parent_path());
    std::ofstream(real) << "REGEDIT4\r\n";
    const fs::path hive = dir_ / "registry.reg";
    fs::create_symlink(real, hive);
    std::ofstream(dir_ / "registry.reg.tmp") << "the user's";
    {
        // The hive is opened through the link, and creating a key makes the registry rewrite it.
        FileRegistry reg(hive.string());
        RegHandle h = 0;
        ASSERT_EQ(reg.RegCreateKeyExA(RegRoot::HKEY_CLASSES_ROOT, ".scm", 0x3F, h), 0);
        EXPECT_EQ(reg.RegCloseKey(h), 0);
    }
    EXPECT_EQ(ReadText(dir_ / "registry.reg.tmp"), "the user's");
    EXPECT_TRUE(fs::is_symlink(hive));
    // Read by the target's own path: the new key must have arrived in the file behind the link.
    EXPECT_NE(ReadText(real).find("[HKEY_CLASSES_ROOT\\.scm]"), std::string::npos);
}

// Each refusal has its own code: a missing key, a handle that was never given out, a path with a
// leading or a doubled backslash (an empty key name), and a root the hive does not hold.
TEST_F(FileRegistryTest, OpenNeedsAnExistingKey) {
    FileRegistry reg((dir_ / "r.reg").string());
    RegHandle h = 0;
    EXPECT_EQ(reg.RegOpenKeyExA(RegRoot::HKEY_CURRENT_USER, "Software\\Nope", 0x3F, h), kRegErrorFileNotFound);
    EXPECT_EQ(reg.RegSetValueExA(12345, "x", REG_SZ, Sz("y")), kRegErrorInvalidHandle);
    EXPECT_EQ(reg.RegCreateKeyExA(RegRoot::HKEY_CURRENT_USER, "\\lead", 0x3F, h), kRegErrorBadPathname);
    EXPECT_EQ(reg.RegCreateKeyExA(RegRoot::HKEY_CURRENT_USER, "a\\\\b", 0x3F, h), kRegErrorBadPathname);
    EXPECT_EQ(reg.RegCreateKeyExA(static_cast<RegRoot>(0x80000002u), "x", 0x3F, h), kRegErrorInvalidHandle);
    // A key opened without the right to set values refuses a set.
    ASSERT_EQ(reg.RegCreateKeyExA(RegRoot::HKEY_CURRENT_USER, "k", 0x3F, h), 0);
    reg.RegCloseKey(h);
    // Rights belong to the handle, not to the key: the same key was just created with wider
    // access, yet a set through this handle is refused.
    ASSERT_EQ(reg.RegOpenKeyExA(RegRoot::HKEY_CURRENT_USER, "k", 0x1, h), 0);
    EXPECT_EQ(reg.RegSetValueExA(h, "x", REG_SZ, Sz("y")), kRegErrorAccessDenied);
}

// The value without a name is set twice and the second text must win, while "Content Type", set in
// between, stays as it was.
TEST_F(FileRegistryTest, SettingReplacesAValueAndKeepsTheOthers) {
    const std::string hive = (dir_ / "r.reg").string();
    FileRegistry reg(hive);
    RegHandle h = 0;
    ASSERT_EQ(reg.RegCreateKeyExA(RegRoot::HKEY_CLASSES_ROOT, ".scm", 0x3F, h), 0);
    reg.RegSetValueExA(h, "", REG_SZ, Sz("old"));
    reg.RegSetValueExA(h, "Content Type", REG_SZ, Sz("text/plain"));
    reg.RegSetValueExA(h, "", REG_SZ, Sz("Vantorel and Explorer"));
    // A backslash and quotes in one text: both must be escaped in the file and come back
    // unescaped.
    reg.RegSetValueExA(h, "Path", REG_SZ, Sz("C:\\a \"b\""));
    // A value that is not a string keeps its type number, 3, and its raw bytes, 0xFF included.
    reg.RegSetValueExA(h, "Bin", 3, {1, 2, 0xFF});
    reg.RegCloseKey(h);

    FileRegistry again(hive);
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(again.QueryValue(RegRoot::HKEY_CLASSES_ROOT, ".scm", "", type, data));
    EXPECT_EQ(data, Sz("Vantorel and Explorer"));
    ASSERT_TRUE(again.QueryValue(RegRoot::HKEY_CLASSES_ROOT, ".scm", "Content Type", type, data));
    EXPECT_EQ(data, Sz("text/plain"));
    ASSERT_TRUE(again.QueryValue(RegRoot::HKEY_CLASSES_ROOT, ".scm", "Path", type, data));
    EXPECT_EQ(data, Sz("C:\\a \"b\""));
    ASSERT_TRUE(again.QueryValue(RegRoot::HKEY_CLASSES_ROOT, ".scm", "Bin", type, data));
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 0xFF}));
    // In the file the unnamed value is written as @, without quotes around the name.
    EXPECT_NE(ReadText(hive).find("@=\"Vantorel and Explorer\"\r\n"), std::string::npos);
    // The text C:\a "b" is stored with a backslash put before its backslash and before both
    // quotes.
    EXPECT_NE(ReadText(hive).find("\"Path\"=\"C:\\\\a \\\"b\\\"\"\r\n"), std::string::npos);
}

// One bad line costs only itself, but a bad section header costs the values below it, because
// there is no telling which key they were meant for.
TEST_F(FileRegistryTest, ImportPassesOverWhatItDoesNotUnderstand) {
    FileRegistry reg((dir_ / "none.reg").string());
    // In order: a section under a root that is not kept, a good section with a line of nonsense, a
    // dword, a hex value continued on a second line by its final backslash, a string without its
    // closing quote, and a header without its bracket.
    reg.Import("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\x]\r\n\"a\"=\"b\"\r\n[HKEY_CURRENT_USER\\ok]\r\n"
               "garbage line\r\n\"v\"=dword:0000002a\r\n\"h\"=hex(7):41,00,\\\r\n  42,00\r\n\"s\"=\"unterminated\r\n"
               "[broken\r\n\"n\"=\"lost\"\r\n");
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    // The passed-over section must not turn up under another root either.
    EXPECT_FALSE(reg.KeyExists(RegRoot::HKEY_CURRENT_USER, "x"));
    ASSERT_TRUE(reg.QueryValue(RegRoot::HKEY_CURRENT_USER, "ok", "v", type, data));
    EXPECT_EQ(type, 4u);
    // A dword is held as four bytes, lowest first: 0x2a is 42, so 42, 0, 0, 0.
    EXPECT_EQ(data, (std::vector<std::uint8_t>{42, 0, 0, 0}));
    ASSERT_TRUE(reg.QueryValue(RegRoot::HKEY_CURRENT_USER, "ok", "h", type, data));
    EXPECT_EQ(type, 7u);
    // The number in hex(7) becomes the type, and the bytes of both lines are joined: 41, 00 and
    // 42, 00.
    EXPECT_EQ(data, (std::vector<std::uint8_t>{'A', 0, 'B', 0}));
    EXPECT_FALSE(reg.QueryValue(RegRoot::HKEY_CURRENT_USER, "ok", "s", type, data));
    // Values after a broken section header belong to no key.
    EXPECT_FALSE(reg.QueryValue(RegRoot::HKEY_CURRENT_USER, "ok", "n", type, data));
}

TEST_F(FileRegistryTest, HiveThatCannotBeWrittenReportsAccessDenied) {
    // The hive's folder is a regular file: nothing can be stored below it.
    std::ofstream(dir_ / "blocker") << "x";
    // A file in the place of a folder stops any user, root included, which permission bits would
    // not.
    FileRegistry reg((dir_ / "blocker" / "r.reg").string());
    RegHandle h = 0;
    // The error comes from the create call itself, so the hive is saved there and not only when
    // the handle is closed.
    EXPECT_EQ(reg.RegCreateKeyExA(RegRoot::HKEY_CURRENT_USER, "k", 0x3F, h), kRegErrorAccessDenied);
}

// --- the desktop registration -------------------------------------------------------------

using DesktopRegistration = TempHome;

// Runs the path look-up twice, first on the fallbacks and then on explicit folders, and puts the
// process's environment back for the tests that follow.
TEST_F(DesktopRegistration, EnvironmentAndFallbacks) {
    const char* oldHome = std::getenv("HOME");
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // The texts are copied because setenv and unsetenv may invalidate what getenv returned. From
    // here on the old pointers only tell whether a variable was set.
    std::string keepHome = oldHome ? oldHome : "", keepData = oldData ? oldData : "",
                keepConfig = oldConfig ? oldConfig : "";

    ::setenv("HOME", dir_.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    // With XDG_DATA_HOME unset and XDG_CONFIG_HOME a relative path, which does not count, both
    // folders fall back to places below HOME.
    DesktopPaths p = DesktopPathsFromEnvironment();
    // These are EXPECTs, not ASSERTs: a failed ASSERT would leave the test before the environment
    // is restored.
    EXPECT_EQ(p.dataHome, dir_.string() + "/.local/share");
    EXPECT_EQ(p.configHome, dir_.string() + "/.config");
    EXPECT_EQ(DefaultHivePath(), dir_.string() + "/.local/share/vantorel/registry.reg");
    ::setenv("XDG_DATA_HOME", (dir_ / "d").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "c").c_str(), 1);
    // Absolute paths are taken as they are, and the hive follows the data folder.
    p = DesktopPathsFromEnvironment();
    EXPECT_EQ(p.dataHome, (dir_ / "d").string());
    EXPECT_EQ(p.configHome, (dir_ / "c").string());
    EXPECT_EQ(DefaultHivePath(), (dir_ / "d" / "vantorel" / "registry.reg").string());

    // A variable that was not set before is removed again; setting it to an empty text would leave
    // it present.
    auto restore = [](const char* name, const char* old, const std::string& keep) {
        if (old) ::setenv(name, keep.c_str(), 1);
        else ::unsetenv(name);
    };
    restore("HOME", oldHome, keepHome);
    restore("XDG_DATA_HOME", oldData, keepData);
    restore("XDG_CONFIG_HOME", oldConfig, keepConfig);
}

// The path is quoted even without blanks, and %f stays outside the quotes so that it is still
// replaced by the file's name. A percent sign would start such a field code, so 100% becomes
// 100%%.
TEST(DesktopExecLine, QuotesAndEscapes) {
    EXPECT_EQ(DesktopExecLine("/usr/bin/vantorel"), "\"/usr/bin/vantorel\" %f");
    EXPECT_EQ(DesktopExecLine("/opt/my tools/v"), "\"/opt/my tools/v\" %f");
    // $ takes one backslash inside the quotes, which the string rule then doubles.
    EXPECT_EQ(DesktopExecLine("/a$b/100%/x\"y"), "\"/a\\\\$b/100%%/x\\\\\"y\" %f");
}

TEST(MergeMimeAppsList, KeepsOtherEntriesAndSetsTheDefault) {
    // From nothing, both sections are made, the default one first.
    EXPECT_EQ(MergeMimeAppsList(""),
              "[Default Applications]\napplication/x-vantorel-scm=vantorel.desktop;\n\n"
              "[Added Associations]\napplication/x-vantorel-scm=vantorel.desktop;\n");
    // Here the sections come in the other order, the program is already listed second among the
    // associations, and another program is the default.
    const std::string existing =
        "[Added Associations]\napplication/x-vantorel-scm=other.desktop;vantorel.desktop;\ntext/plain=gedit.desktop;\n\n"
        "[Default Applications]\ntext/plain=gedit.desktop;\napplication/x-vantorel-scm=other.desktop;\n";
    // The two sections are merged differently: in the associations the program moves to the front
    // without a duplicate and the other one stays behind it, while as default it replaces the
    // other. Section order and the text/plain lines stay.
    EXPECT_EQ(MergeMimeAppsList(existing),
              "[Added Associations]\napplication/x-vantorel-scm=vantorel.desktop;other.desktop;\n"
              "text/plain=gedit.desktop;\n\n"
              "[Default Applications]\ntext/plain=gedit.desktop;\napplication/x-vantorel-scm=vantorel.desktop;\n");
    // Running it twice changes nothing more.
    EXPECT_EQ(MergeMimeAppsList(MergeMimeAppsList(existing)), MergeMimeAppsList(existing));
}

TEST_F(DesktopRegistration, WritesTheEntriesInsideTheGivenFoldersOnly) {
    DesktopPaths p{(dir_ / "share").string(), (dir_ / "config").string()};
    std::ofstream(dir_ / "outside.txt") << "untouched";
    std::string error;
    // This test lets the registration run the desktop's tools as well; the tests below pass false
    // and check the written files alone.
    ASSERT_TRUE(RegisterScmWithDesktop(p, "/opt/vantorel/vantorel", /*runTools=*/true, &error)) << error;

    const std::string entry = ReadText(dir_ / "share" / "applications" / "vantorel.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    // The line break in front makes sure that Exec starts a line and is not the tail of another
    // key.
    EXPECT_NE(entry.find("\nExec=\"/opt/vantorel/vantorel\" %f\n"), std::string::npos);
    EXPECT_NE(entry.find("\nMimeType=application/x-vantorel-scm;\n"), std::string::npos);
    const std::string mime = ReadText(dir_ / "share" / "mime" / "packages" / "vantorel-scm.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-vantorel-scm\">"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.scm\""), std::string::npos);
    const std::string apps = ReadText(dir_ / "config" / "mimeapps.list");
    EXPECT_NE(apps.find("[Default Applications]\napplication/x-vantorel-scm=vantorel.desktop;\n"), std::string::npos);

    // Everything written lies below the temporary home.
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
        EXPECT_EQ(e.path().string().rfind(dir_.string(), 0), 0u);
    }
    EXPECT_EQ(ReadText(dir_ / "outside.txt"), "untouched");
    // The database is built by an outside tool that may not be installed, so it is checked only
    // where the tool exists.
    if (fs::exists("/usr/bin/update-mime-database")) {
        // The user's MIME database now knows the type from its glob.
        const std::string globs = ReadText(dir_ / "share" / "mime" / "globs2");
        // A line in globs2 begins with a weight, which the search leaves out.
        EXPECT_NE(globs.find("application/x-vantorel-scm:*.scm"), std::string::npos) << globs;
    }
}

// A mimeapps.list kept elsewhere and linked into the config folder (a dotfiles checkout)
// is merged where it lies; the link stays. One that is a named pipe is neither read, which
// would wait for a writer, nor replaced.
TEST_F(DesktopRegistration, ALinkedMimeAppsListIsWrittenThroughAPipeIsLeftAlone) {
    fs::create_directories(dir_ / "dotfiles");
    fs::create_directories(dir_ / "config");
    std::ofstream(dir_ / "dotfiles" / "mimeapps.list") << "[Default Applications]\ntext/plain=editor.desktop;\n";
    // The target is relative and so resolved from the config folder that holds the link, not from
    // the current folder.
    fs::create_symlink(fs::path("..") / "dotfiles" / "mimeapps.list", dir_ / "config" / "mimeapps.list");
    std::ofstream(dir_ / "config" / "mimeapps.list.tmp") << "someone's";
    DesktopPaths p{(dir_ / "share").string(), (dir_ / "config").string()};
    std::string error;
    ASSERT_TRUE(RegisterScmWithDesktop(p, "/opt/v", false, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir_ / "config" / "mimeapps.list"));
    const std::string apps = ReadText(dir_ / "dotfiles" / "mimeapps.list");
    EXPECT_NE(apps.find("text/plain=editor.desktop;\n"), std::string::npos) << apps;
    // The new entry joined the user's own in the linked file, which shows the list was merged and
    // not started afresh.
    EXPECT_NE(apps.find("application/x-vantorel-scm=vantorel.desktop;\n"), std::string::npos) << apps;
    EXPECT_EQ(ReadText(dir_ / "config" / "mimeapps.list.tmp"), "someone's");
    // Both folders go into one set, where the link and its target share a name. Any further name
    // would be a temporary file left behind, next to the link or next to the target.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "config")) names.insert(e.path().filename().string());
    for (const auto& e : fs::directory_iterator(dir_ / "dotfiles")) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"mimeapps.list", "mimeapps.list.tmp"}));

    // This removes the link only, not the list it points to, and makes room for the pipe.
    fs::remove(dir_ / "config" / "mimeapps.list");
    ASSERT_EQ(::mkfifo((dir_ / "config" / "mimeapps.list").c_str(), 0600), 0);
    EXPECT_FALSE(RegisterScmWithDesktop(p, "/opt/v", false, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(fs::status(dir_ / "config" / "mimeapps.list").type(), fs::file_type::fifo);
    // The desktop entry written by the first call is still there: the failure over the list does
    // not take it away.
    EXPECT_TRUE(fs::exists(dir_ / "share" / "applications" / "vantorel.desktop"));
}

// The data folder would lie below a regular file, so nothing can be created there; the caller gets
// false and a text that says why.
TEST_F(DesktopRegistration, AFolderThatCannotBeWrittenIsReported) {
    std::ofstream(dir_ / "file") << "x";
    DesktopPaths p{(dir_ / "file" / "share").string(), (dir_ / "config").string()};
    std::string error;
    EXPECT_FALSE(RegisterScmWithDesktop(p, "/opt/v", false, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(RegisterScmWithDesktop(p, "/opt/v\n", false, &error));
}

}  // namespace
}  // namespace vantorel::platform
