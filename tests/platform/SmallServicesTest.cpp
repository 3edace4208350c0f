// Command line, file look-up, settings store and application information.
#include <filesystem>
#include <fstream>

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
    EXPECT_EQ(text.substr(1, text.size() - 2), path);
}

TEST(CommandLine, ProgramArgumentsSkipTheProgramName) {
    const char* argv[] = {"/usr/bin/vantorel", "a.scm", "b c", nullptr};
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
    std::filesystem::create_symlink(root / "abc.scm", root / "link.scm");
    std::filesystem::create_symlink(root / "gone.scm", root / "dangling.scm");

    struct Case {
        std::string path;
        std::string found;
    };
    const std::string r = root.string();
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
    QTemporaryDir dir;
};

TEST_F(QtSettingsStoreTest, ReadsTheDefaultUntilSomethingIsStored) {
    QtSettingsStore store(dir.path());
    EXPECT_EQ(store.GetSetting("Korvane", "Setup", "Port", "1"), "1");
    EXPECT_EQ(store.GetSetting("Korvane", "Setup", "Timer", "1000"), "1000");
    EXPECT_FALSE(QFileInfo::exists(store.FilePath("Korvane")));   // reading creates nothing
}

TEST_F(QtSettingsStoreTest, WrittenTextsAreReadBackByTheNextStart) {
    const std::pair<const char*, const char*> values[] = {
        {"Port", " 1"}, {"Timer", " 1000"}, {"Microwire", "0"}, {"Analizis", "True"}, {"Start", "False"},
        {"Odd", "a, b; c=d #e \"q\" \\ ü"}, {"Empty", ""},
    };
    {
        QtSettingsStore store(dir.path());
        for (const auto& [key, value] : values) store.SaveSetting("Korvane", "Setup", key, value);
    }
    QtSettingsStore next(dir.path());
    for (const auto& [key, value] : values)
        EXPECT_EQ(next.GetSetting("Korvane", "Setup", key, "default"), value) << key;
    EXPECT_EQ(next.GetSetting("Korvane", "Other", "Port", "none"), "none");
    EXPECT_EQ(next.GetSetting("Other", "Setup", "Port", "none"), "none");

    next.SaveSetting("Korvane", "Setup", "Port", " 3");
    EXPECT_EQ(next.GetSetting("Korvane", "Setup", "Port", "1"), " 3");
}

TEST_F(QtSettingsStoreTest, FileLiesInTheApplicationsFolderWithASetupGroup) {
    QtSettingsStore store(dir.path());
    store.SaveSetting("Korvane", "Setup", "Port", " 2");
    const QString file = dir.filePath("Korvane/Korvane.ini");
    EXPECT_EQ(store.FilePath("Korvane"), file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("[Setup]")) << text.toStdString();
    EXPECT_TRUE(text.contains("Port=")) << text.toStdString();
}

TEST_F(QtSettingsStoreTest, HandEditedListReadsAsOneText) {
    QDir(dir.path()).mkpath("Korvane");
    QFile f(dir.filePath("Korvane/Korvane.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Setup]\nPort=1, 2\n");
    f.close();
    QtSettingsStore store(dir.path());
    EXPECT_EQ(store.GetSetting("Korvane", "Setup", "Port", "1"), "1, 2");
}

TEST_F(QtSettingsStoreTest, DefaultFolderIsTheUsersConfigFolder) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    {
        QtSettingsStore store;
        EXPECT_EQ(store.FilePath("Korvane"), dir.filePath("Korvane/Korvane.ini"));
        store.SaveSetting("Korvane", "Setup", "Analizis", "False");
        EXPECT_EQ(QtSettingsStore(dir.path()).GetSetting("Korvane", "Setup", "Analizis", "True"), "False");
    }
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
    EXPECT_NO_THROW(store.SaveSetting("Korvane", "Setup", "Port", " 2"));
    EXPECT_FALSE(QFileInfo::exists(store.FilePath("Korvane")));
    EXPECT_NO_THROW(store.GetSetting("Korvane", "Setup", "Port", "1"));
}

TEST(AppInfo, VersionNameFolderAndDescription) {
    testing::TestApp();
    const AppInfo info = AppInfo::Current();
    EXPECT_EQ(info.Major, 3);
    EXPECT_EQ(info.Minor, 0);
    EXPECT_EQ(info.Revision, 0);
    EXPECT_EQ(info.FileDescription, "Vantorel and Explorer");
    EXPECT_EQ(info.EXEName, "platform_tests");
    EXPECT_EQ(QFileInfo(QString::fromStdString(info.Path)).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(info.Path + "/" + info.EXEName)));
}

}  // namespace
}  // namespace vantorel::platform
