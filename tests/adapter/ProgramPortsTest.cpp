// The program's own services started without VANTOREL_PORT1, as a desktop launcher or a
// double-clicked .scm file starts it: port 1 comes from the settings file's Ports group,
// here a link to the adapter's pseudo-terminal, as /dev/serial/by-id names an adapter.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <QStandardPaths>

#include <gtest/gtest.h>

#include "AdapterControl.h"
#include "AdapterFixture.h"
#include "support/Pty.h"
#include "window/ProgramServices.h"
#include "window/WindowFixture.h"

namespace vantorel::adaptertest {
namespace {

// Sets or unsets an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ProgramPorts, SettingsFileNamesTheDeviceTheEnvironmentComesFirst) {
    ASSERT_TRUE(Adapter().loaded()) << NotLoaded();
    window::testing::TestApp();
    testsupport::Pty pty;
    ASSERT_FALSE(pty.device().empty());
    const std::filesystem::path config =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    // The home that isolated-home.sh made for this program (home.XXXXXX below test-homes).
    ASSERT_NE(config.string().find("/test-homes/home."), std::string::npos) << "not the test's home: " << config;
    const auto byId = config / "usb-FTDI_FT232R_USB_UART_A1-if00-port0";
    std::filesystem::create_directories(config / "Korvane");
    std::filesystem::create_symlink(pty.device(), byId);
    std::ofstream(config / "Korvane" / "Korvane.ini") << "[Setup]\nPort=1\n\n[Ports]\n1=" << byId.string()
                                                      << "\n3=/nonexistent/ttyUSB9\n";

    {
        ScopedEnv unset("VANTOREL_PORT1", std::nullopt);
        window::ProgramServices services;
        platform::PortControl& MSComm1 = services.MSComm1;
        MSComm1.setFailureLog({});
        EXPECT_EQ(MSComm1.DeviceFor(1), byId.string());
        EXPECT_EQ(MSComm1.DeviceFor(3), "/nonexistent/ttyUSB9");
        EXPECT_EQ(MSComm1.DeviceFor(2), "/dev/ttyS1");
        MSComm1.setCommPort(1);
        MSComm1.setPortOpen(true);
        EXPECT_TRUE(MSComm1.PortOpen());
        EXPECT_TRUE(Adapter().boardOpen());
        MSComm1.setPortOpen(false);
        EXPECT_FALSE(Adapter().boardOpen());
    }
    {
        ScopedEnv set("VANTOREL_PORT1", "testboard");
        window::ProgramServices services;
        EXPECT_EQ(services.MSComm1.DeviceFor(1), "testboard");
    }
    std::filesystem::remove(byId);
    std::filesystem::remove_all(config / "Korvane");
}

}  // namespace
}  // namespace vantorel::adaptertest
