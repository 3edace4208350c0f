// Command line, file look-up, settings store and application information.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "platform/AppInfo.h"
#include "platform/CommandLine.h"
#include "platform/LocalFileLookup.h"
#include "platform/QtSettingsStore.h"

namespace vantorel::platform {
namespace {

// No arguments give an empty text, but one empty argument gives a pair of quotes, so the two stay
// distinct. Blanks inside an argument are left as they are, as the quotes around it already hold
// it together.
TEST(CommandLine, EachArgumentQuotedAndJoinedByOneBlank) {
    struct Case {
        std::vector<std::string> args;
        std::string text;
    };
    const Case cases[] = {
        {{}, ""},
        {{"file.scm"}, "\"file.scm\""},
        {{"/home/me/my tests/a b.scm"}, "\"/home/me/my tests/a b.scm\""},
        {{"a.scm", "b.scm"}, "\"a.scm\" \"b.scm\""},
        {{""}, "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandLineText(c.args), c.text);
}

// The program takes the command line less its first and last character as the path.
TEST(CommandLine, OneArgumentGivesBackItsPath) {
    const std::string path = "/tmp/x y/z.scm";
    const std::string text = CommandLineText({path});
    // The path has 14 characters and the text 16 with its quotes, so substr(1, 14) cuts off
    // exactly the two quotes. This works for a single argument only; with two, the inner quotes
    // and the blank would remain in the result.
    EXPECT_EQ(text.substr(1, text.size() - 2), path);
}

TEST(CommandLine, ProgramArgumentsSkipTheProgramName) {
    const char* argv[] = {"/usr/bin/vantorel", "a.scm", "b c", nullptr};
    // The count includes the program name, so 3 yields two arguments and 1 yields none. A count of
    // 0 comes with a null pointer, which must not be read.
    EXPECT_EQ(ProgramArguments(3, argv), (std::vector<std::string>{"a.scm", "b c"}));
    EXPECT_TRUE(ProgramArguments(1, argv).empty());
    EXPECT_TRUE(ProgramArguments(0, nullptr).empty());
}

TEST(LocalFileLookup, FindsOrdinaryFilesOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path root = dir.path().toStdString();
    std::ofstream(root / "abc.scm") << "x";
    std::ofstream(root / ".hidden.scm") << "x";
    std::filesystem::create_directory(root / "folder.scm");
    std::filesystem::create_directory(root / ".config");
    std::ofstream(root / ".config" / "inner.scm") << "x";
    // One link leads to an ordinary file and the other to a name that is not there, so the look-up
    // has to judge the target and not the link itself.
    std::filesystem::create_symlink(root / "abc.scm", root / "link.scm");
    std::filesystem::create_symlink(root / "gone.scm", root / "dangling.scm");

    struct Case {
        std::string path;
        std::string found;
    };
    const std::string r = root.string();
    // The expected value is the last part of the path when it leads to an ordinary file, and empty
    // otherwise. A link reports its own name, link.scm, not abc.scm. A slash at the end asks for a
    // folder, so abc.scm/ finds nothing, and a device such as /dev/null exists but is no ordinary
    // file. The zero byte in the last row is added as a std::string because a literal would end
    // there; system calls would stop at it too and see abc.scm.
    const Case cases[] = {
        {r + "/abc.scm", "abc.scm"},
        {r + "/ABC.scm", ""},   // the name as the file system holds it, letter case included
        {r + "/missing.scm", ""},
        {r + "/.hidden.scm", ".hidden.scm"},   // a dot file is a file the user made
        {r + "/folder.scm", ""},
        {r + "/abc.scm/", ""},
        {r + "/.config/inner.scm", "inner.scm"},
        {r + "/link.scm", "link.scm"},
        {r + "/dangling.scm", ""},
        {r, ""},
        {"", ""},
        {"/dev/null", ""},
        {r + "/abc.scm" + std::string(1, '\0') + "/x.scm", ""},   // not abc.scm, nor x.scm
    };
    LocalFileLookup lookup;
    for (const auto& c : cases) EXPECT_EQ(lookup.FindOrdinaryFile(c.path), c.found) << c.path;
}

class QtSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::TestApp();
        ASSERT_TRUE(dir.isValid());
    }
    // Each test gets a fresh folder that is removed with the fixture, so no test sees another's
    // settings.
    QTemporaryDir dir;
};

TEST_F(QtSettingsStoreTest, ReadsTheDefaultUntilSomethingIsStored) {
    QtSettingsStore store(dir.path());
    EXPECT_EQ(store.GetSetting("Korvane", "Setup", "Port", "1"), "1");
    EXPECT_EQ(store.GetSetting("Korvane", "Setup", "Timer", "1000"), "1000");
    EXPECT_FALSE(QFileInfo::exists(store.FilePath("Korvane")));   // reading creates nothing
}

TEST_F(QtSettingsStoreTest, WrittenTextsAreReadBackByTheNextStart) {
    // The values are texts that an INI file could easily change: leading blanks, commas,
    // semicolons, quotes, a backslash, a letter outside ASCII, and an empty text, which must come
    // back as stored and not as the default.
    const std::pair<const char*, const char*> values[] = {
        {"Port", " 1"}, {"Timer", " 1000"}, {"Microwire", "0"}, {"Analizis", "True"}, {"Start", "False"},
        {"Odd", "a, b; c=d #e \"q\" \\ ü"}, {"Empty", ""},
    };
    {
        // The inner block destroys this store before the next one is made, as when the program
        // ends and starts again.
        QtSettingsStore store(dir.path());
        for (const auto& [key, value] : values) store.SaveSetting("Korvane", "Setup", key, value);
    }
    QtSettingsStore next(dir.path());
    for (const auto& [key, value] : values)
        EXPECT_EQ(next.GetSetting("Korvane", "Setup", key, "default"), value) << key;
    // Both the application and the section are part of the look-up, so the Port saved above is not
    // found under another name for either.
    EXPECT_EQ(next.GetSetting("Korvane", "Other", "Port", "none"), "none");
    EXPECT_EQ(next.GetSetting("Other", "Setup", "Port", "none"), "none");

    next.SaveSetting("Korvane", "Setup", "Port", " 3");
    EXPECT_EQ(next.GetSetting("Korvane", "Setup", "Port", "1"), " 3");
}

TEST_F(QtSettingsStoreTest, FileLiesInTheApplicationsFolderWithASetupGroup) {
    QtSettingsStore store(dir.path());
    store.SaveSetting("Korvane", "Setup", "Port", " 2");
    // The application name is used twice, for the folder and for the file within it.
    const QString file = dir.filePath("Korvane/Korvane.ini");
    EXPECT_EQ(store.FilePath("Korvane"), file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("[Setup]")) << text.toStdString();
    // Only the key is looked for, because the value starts with a blank and its written form may
    // carry quotes.
    EXPECT_TRUE(text.contains("Port=")) << text.toStdString();
}

TEST_F(QtSettingsStoreTest, HandEditedListReadsAsOneText) {
    QDir(dir.path()).mkpath("Korvane");
    QFile f(dir.filePath("Korvane/Korvane.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // QSettings takes an unquoted comma in an INI value as a list separator, so this line arrives
    // as the two entries 1 and 2, and a list of two does not convert to a plain string. The store
    // has to join them again to return "1, 2".
    f.write("[Setup]\nPort=1, 2\n");
    f.close();
    QtSettingsStore store(dir.path());
    EXPECT_EQ(store.GetSetting("Korvane", "Setup", "Port", "1"), "1, 2");
}

TEST_F(QtSettingsStoreTest, DefaultFolderIsTheUsersConfigFolder) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Asked separately because qgetenv returns an empty array both for an unset variable and for
    // an empty one, and the end of the test has to restore the right one of the two.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    {
        QtSettingsStore store;
        EXPECT_EQ(store.FilePath("Korvane"), dir.filePath("Korvane/Korvane.ini"));
        store.SaveSetting("Korvane", "Setup", "Analizis", "False");
        // A second store, given the folder explicitly, finds the value, which shows that the
        // default store wrote to that same place.
        EXPECT_EQ(QtSettingsStore(dir.path()).GetSetting("Korvane", "Setup", "Analizis", "True"), "False");
    }
    // The environment belongs to the whole process, so a changed value would send later tests to a
    // folder that is gone by then.
    if (wasSet) qputenv("XDG_CONFIG_HOME", saved);
    else qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(QtSettingsStoreTest, UnwritableFolderDoesNotFail) {
    // A folder below an ordinary file can never be made, whoever runs the test.
    const QString file = dir.filePath("plain");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QtSettingsStore store(file + "/config");
    // A setting that cannot be saved is dropped without an exception, and reading afterwards must
    // not throw either.
    EXPECT_NO_THROW(store.SaveSetting("Korvane", "Setup", "Port", " 2"));
    EXPECT_FALSE(QFileInfo::exists(store.FilePath("Korvane")));
    EXPECT_NO_THROW(store.GetSetting("Korvane", "Setup", "Port", "1"));
}

TEST_F(QtSettingsStoreTest, APathThatIsNoRegularFileIsNeitherReadNorWritten) {
    namespace fs = std::filesystem;
    // These stand where the INI file should be. Opening a pipe for reading blocks until somebody
    // writes, so a careless read would hang the test. Saving through a temporary file and a rename
    // would put a regular file in place of the pipe or link.
    enum class Kind { Pipe, Folder, LinkToDevice, LinkToPipe };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"pipe", Kind::Pipe}, {"folder", Kind::Folder}, {"device", Kind::LinkToDevice},
                 {"link-to-pipe", Kind::LinkToPipe}};
    const SettingTexts five = {
        {"Port", " 2"}, {"Timer", " 500"}, {"Microwire", "1"}, {"Analizis", "False"}, {"Start", "True"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = fs::path(dir.filePath(QString::fromLatin1(c.name)).toStdString()) / "Korvane";
        fs::create_directories(folder);
        const fs::path ini = folder / "Korvane.ini";
        switch (c.kind) {
        case Kind::Pipe: ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); break;
        case Kind::Folder: fs::create_directory(ini); break;
        case Kind::LinkToDevice: fs::create_symlink("/dev/null", ini); break;
        case Kind::LinkToPipe:
            // The pipe lies next to the link, whose relative target "pipe" is resolved from the
            // link's own folder.
            ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
            fs::create_symlink("pipe", ini);
            break;
        }
        // Counted after the set-up, so the figure is 1 for the first three kinds and 2 for the
        // link to a pipe, where the pipe itself is an entry too.
        const auto entriesBefore = std::distance(fs::directory_iterator(folder), fs::directory_iterator());

        QtSettingsStore store(dir.filePath(QString::fromLatin1(c.name)));
        EXPECT_EQ(store.GetSetting("Korvane", "Setup", "Port", "1"), "1");   // returns, with the default
        // Both ways of saving are tried, the group of five and the single key, as each of them
        // must leave the path alone.
        store.SaveSettings("Korvane", "Setup", five);
        store.SaveSetting("Korvane", "Setup", "Port", " 3");

        // Still what it was, and nothing beside it (no temporary file left or renamed over it).
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), entriesBefore);
        // symlink_status looks at the link itself. A call that follows links would report the
        // device or pipe behind it and could not show that the link is still there.
        const fs::file_status st = fs::symlink_status(ini);
        switch (c.kind) {
        case Kind::Pipe: EXPECT_EQ(st.type(), fs::file_type::fifo); break;
        case Kind::Folder:
            EXPECT_EQ(st.type(), fs::file_type::directory);
            EXPECT_TRUE(fs::is_empty(ini));
            break;
        case Kind::LinkToDevice:
        case Kind::LinkToPipe:
            EXPECT_EQ(st.type(), fs::file_type::symlink);
            EXPECT_EQ(fs::read_symlink(ini), c.kind == Kind::LinkToDevice ? "/dev/null" : "pipe");
            break;
        }
    }
}

TEST_F(QtSettingsStoreTest, FiveKeysAreWrittenInOnePassBesideOtherGroups) {
    QDir(dir.path()).mkpath("Korvane");
    const QString ini = dir.filePath("Korvane/Korvane.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Port exists already and must be replaced, while Odd in the same group and the whole
        // Ports group are not among the saved keys and must survive.
        f.write("[Ports]\n3=/nonexistent/ttyX\n\n[Setup]\nPort=4\nOdd=kept\n");
    }
    // Each rewrite renames a new file, made under a name of its own, over the old one. The
    // kernel folds repeated events of one name together, so the renames are counted by
    // the names they move away from.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch has to be in place before SaveSettings runs, since inotify reports only what
    // happens after it was added.
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.filePath("Korvane")).constData(), IN_MOVED_FROM), 0);

    QtSettingsStore store(dir.path());
    store.SaveSettings("Korvane", "Setup",
                       {{"Port", " 1"}, {"Timer", " 1000"}, {"Microwire", "0"}, {"Analizis", "True"}, {"Start", "False"}});

    int replaced = 0;
    // Aligned for inotify_event because the records are read in place through a cast pointer.
    alignas(inotify_event) char buffer[8192];
    // The descriptor does not block, so once all events are taken read returns -1 and the loop
    // ends instead of waiting for more.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len && std::string_view(e->name) != "Korvane.ini") ++replaced;
            // Records vary in length: a fixed head of 16 bytes and then len bytes of padded name.
            // With a len of 16 the next record starts 32 bytes further on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    ::close(watch);
    // One rename for all five keys; saving them one at a time with a rewrite for each would count
    // more.
    EXPECT_EQ(replaced, 1);

    const std::pair<const char*, const char*> expected[] = {{"Port", " 1"},      {"Timer", " 1000"},
                                                            {"Microwire", "0"},  {"Analizis", "True"},
                                                            {"Start", "False"}, {"Odd", "kept"}};
    QtSettingsStore next(dir.path());
    for (const auto& [key, value] : expected) EXPECT_EQ(next.GetSetting("Korvane", "Setup", key, "none"), value) << key;
    EXPECT_EQ(next.GetSetting("Korvane", "Ports", "3", "none"), "/nonexistent/ttyX");
}

TEST(AppInfo, VersionNameFolderAndDescription) {
    testing::TestApp();
    const AppInfo info = AppInfo::Current();
    EXPECT_EQ(info.Major, 3);
    EXPECT_EQ(info.Minor, 0);
    EXPECT_EQ(info.Revision, 0);
    EXPECT_EQ(info.FileDescription, "Vantorel and Explorer");
    EXPECT_EQ(info.EXEName, "platform_tests");
    // Both sides are made canonical, so a build folder reached through a link still compares
    // equal.
    EXPECT_EQ(QFileInfo(QString::fromStdString(info.Path)).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
    // The path carries no closing slash, so folder, slash and name put together must give the
    // running program's file.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(info.Path + "/" + info.EXEName)));
}

TEST(AppInfo, ALinkIsFollowedToTheRealFileWhoseWholeNameCounts) {
    testing::TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder may itself be reached through a link. As FromExecutable resolves links,
    // the expected paths have to start from the resolved folder too.
    const QDir root(QFileInfo(dir.path()).canonicalFilePath());
    ASSERT_TRUE(root.mkpath("lib/vantorel-3.0") && root.mkpath("bin"));
    QFile program(root.filePath("lib/vantorel-3.0/vantorel-3.0"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    // The target is relative to bin, where the link lies, so it leads up one level and down into
    // lib.
    ASSERT_TRUE(QFile::link("../lib/vantorel-3.0/vantorel-3.0", root.filePath("bin/vantorel")));

    // The names contain dots that start no suffix: cutting at the last one would turn vantorel-3.0
    // into vantorel-3. The link and the real file must give the same answer. For a file that does
    // not exist there is nothing to resolve, so the folder and name come from the path as given.
    const struct {
        QString file;
        std::string path, name;
    } cases[] = {
        {root.filePath("bin/vantorel"), root.filePath("lib/vantorel-3.0").toStdString(), "vantorel-3.0"},
        {root.filePath("lib/vantorel-3.0/vantorel-3.0"), root.filePath("lib/vantorel-3.0").toStdString(),
         "vantorel-3.0"},
        {root.filePath("bin/gone.1.2"), root.filePath("bin").toStdString(), "gone.1.2"},   // no such file
    };
    for (const auto& c : cases) {
        const AppInfo info = AppInfo::FromExecutable(c.file);
        EXPECT_EQ(info.Path, c.path) << c.file.toStdString();
        EXPECT_EQ(info.EXEName, c.name) << c.file.toStdString();
    }
}

}  // namespace
}  // namespace vantorel::platform
