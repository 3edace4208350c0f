// Every test program runs in a home of its own (isolated-home.sh, which CTest puts in front
// of it): HOME, the XDG folders and the temporary folder lie inside one fresh folder, away
// from the user's home. Run a test program by hand through that script too.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

bool Inside(const fs::path& path, const fs::path& folder) {
    const fs::path rel = fs::weakly_canonical(path).lexically_relative(fs::weakly_canonical(folder));
    return !rel.empty() && *rel.begin() != "..";
}

TEST(TestHome, HomeXdgFoldersAndTemporaryFolderLieInAFreshFolder) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) {
        ASSERT_NE(fs::weakly_canonical(home), fs::weakly_canonical(user->pw_dir))
            << "run the tests through ctest or tests/support/isolated-home.sh";
    }
    ASSERT_TRUE(fs::is_directory(home));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_TRUE(Inside(value, home)) << name << "=" << value;
    }
    EXPECT_TRUE(Inside(fs::temp_directory_path(), home));
}

// A parameterised test's name holds a '/': its folder still lies right in the temporary
// folder, and removing it leaves nothing there.
class TestFolderNames : public ::testing::TestWithParam<int> {};

TEST_P(TestFolderNames, ParameterisedNameGivesOneFolder) {
    const fs::path dir = vantorel::testsupport::MakeTestFolder("vantorel-names-");
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(fs::weakly_canonical(dir.parent_path()), fs::weakly_canonical(fs::temp_directory_path()));
    fs::remove_all(dir);
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(entry.path().filename().string().find("vantorel-names-"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Slash, TestFolderNames, ::testing::Values(1));

}  // namespace
