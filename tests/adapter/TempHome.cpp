// The adapter tests run with HOME and the XDG folders in a temporary folder, removed at
// the end, so that nothing they start (Qt, QSerialPort) writes below the user's home.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

class TempHome : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/vantorel-adapter-XXXXXX";
        if (const char* made = mkdtemp(pattern)) folder_ = made;
        ASSERT_FALSE(folder_.empty());
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            setenv(name, folder_.c_str(), 1);
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

[[maybe_unused]] const auto* const kTempHome = ::testing::AddGlobalTestEnvironment(new TempHome);

}  // namespace
