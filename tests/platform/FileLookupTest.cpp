// The name as the folder holds it. A file system that ignores letter case resolves
// "GOOD.scm" to the entry "good.scm"; given that entry's identity, the scan of the folder
// must give back "good.scm", not the name asked for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/LocalFileLookup.h"

namespace vantorel::platform {
namespace {

class NameAsStoredTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString();
        std::ofstream(root_ / "good.scm") << "x";
        std::ofstream(root_ / "other.scm") << "y";
        std::filesystem::create_hard_link(root_ / "good.scm", root_ / "also.scm");
        std::filesystem::create_symlink(root_ / "good.scm", root_ / "link.scm");
        fd_ = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override {
        if (fd_ >= 0) ::close(fd_);
    }
    struct stat entry(const std::string& name) const {
        struct stat st {};
        EXPECT_EQ(::lstat((root_ / name).c_str(), &st), 0) << name;
        return st;
    }

    QTemporaryDir dir_;
    std::filesystem::path root_;
    int fd_ = -1;
};

TEST_F(NameAsStoredTest, TheNameTheFolderHolds) {
    struct Case {
        std::string asked, entryOf, stored;
    };
    const Case cases[] = {
        {"good.scm", "good.scm", "good.scm"},
        {"GOOD.scm", "good.scm", "good.scm"},   // the stored name, not the one typed
        {"Good.SCM", "other.scm", "other.scm"},
        {"also.scm", "good.scm", "also.scm"},   // a second link to one file keeps its own name
        {"LINK.scm", "link.scm", "link.scm"},   // the link, not the file it points to
        {"GONE.scm", "", ""},                   // an identity no entry has
    };
    struct stat none {};
    none.st_dev = entry("good.scm").st_dev;
    none.st_ino = 0;
    for (const auto& c : cases)
        EXPECT_EQ(NameAsStored(fd_, c.asked, c.entryOf.empty() ? none : entry(c.entryOf)), c.stored) << c.asked;
}

TEST(LocalFileLookupDotFiles, ADotFileIsFoundAFolderIsNot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path root = dir.path().toStdString();
    std::ofstream(root / ".hidden.scm") << "x";
    std::filesystem::create_directory(root / ".folder.scm");
    LocalFileLookup lookup;
    EXPECT_EQ(lookup.FindOrdinaryFile((root / ".hidden.scm").string()), ".hidden.scm");
    EXPECT_EQ(lookup.FindOrdinaryFile((root / ".folder.scm").string()), "");
    EXPECT_EQ(lookup.FindOrdinaryFile((root / ".").string()), "");
    EXPECT_EQ(lookup.FindOrdinaryFile((root / "..").string()), "");
}

}  // namespace
}  // namespace vantorel::platform
