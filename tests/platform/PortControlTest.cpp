#include "platform/PortControl.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QtTestApp.h"

#include "bus/BusDriver.h"
#include "support/OpenError.h"
#include "support/Pty.h"
#include "support/RecordingPicture.h"
#include "support/ScriptedToolkit.h"
#include "support/Unprivileged.h"
#include "testboard/TestBoard.h"

namespace vantorel::platform {
namespace {

// A port control over a scripted environment, so no test reaches a real device.
class PortControlTest : public ::testing::Test {
protected:
    std::map<std::string, std::string> env;
    std::map<int, std::string> portSettings;   // the Ports group of the settings file
    PortControl port{[this](const std::string& name) -> std::optional<std::string> {
                         auto it = env.find(name);
                         if (it == env.end()) return std::nullopt;
                         return it->second;
                     },
                     [this](int n) -> std::optional<std::string> {
                         auto it = portSettings.find(n);
                         if (it == portSettings.end()) return std::nullopt;
                         return it->second;
                     }};

    void useBoard(int n = 1) {
        env["VANTOREL_PORT" + std::to_string(n)] = "testboard";
        port.setCommPort(n);
    }
    void useMissingDevice(int n = 1) {
        env["VANTOREL_PORT" + std::to_string(n)] = "/nonexistent/ttyX";
        port.setCommPort(n);
    }
    void expectBehavesClosed() {
        EXPECT_FALSE(port.PortOpen());
        EXPECT_TRUE(port.CTSHolding());
        EXPECT_TRUE(port.DSRHolding());
        port.setRTSEnable(false);
        port.setDTREnable(false);
        port.Output(std::string(1, '\x80'));
        EXPECT_TRUE(port.CTSHolding());
        EXPECT_TRUE(port.DSRHolding());
    }
};

TEST_F(PortControlTest, PortNumberChoosesTheDevice) {
    env["VANTOREL_PORT2"] = "testboard";
    env["VANTOREL_PORT3"] = "/dev/ttyUSB0";
    env["VANTOREL_PORT4"] = "";   // set but empty: not a mapping
    // The settings file maps what the environment does not.
    portSettings[2] = "/dev/ttyUSB7";
    portSettings[5] = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0";
    portSettings[6] = "";
    struct Case {
        int port;
        std::string device;
    };
    const Case cases[] = {
        {1, "/dev/ttyS0"}, {2, "testboard"}, {3, "/dev/ttyUSB0"},
        {4, "/dev/ttyS3"}, {5, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"},
        {6, "/dev/ttyS5"}, {7, "/dev/ttyS6"}, {0, ""}, {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(port.DeviceFor(c.port), c.device) << "port " << c.port;
}

TEST_F(PortControlTest, SettingThePortNumberDoesNotOpen) {
    useBoard(2);
    EXPECT_EQ(port.CommPort(), 2);
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(port.testBoard().PortOpen());
}

TEST_F(PortControlTest, BoardOpensAndTheLinesReachIt) {
    useBoard();
    port.setPortOpen(true);
    ASSERT_TRUE(port.PortOpen());
    EXPECT_TRUE(port.testBoard().PortOpen());

    port.setRTSEnable(true);
    port.setDTREnable(true);
    EXPECT_TRUE(port.testBoard().scl());
    EXPECT_TRUE(port.testBoard().sda());
    EXPECT_TRUE(port.CTSHolding());   // SDA released by every chip reads high
    EXPECT_TRUE(port.DSRHolding());   // DSR follows RTS

    port.setDTREnable(false);
    port.setRTSEnable(false);
    EXPECT_FALSE(port.testBoard().scl());
    EXPECT_FALSE(port.testBoard().sda());
    EXPECT_FALSE(port.CTSHolding());
    EXPECT_FALSE(port.DSRHolding());

    port.Output(std::string(1, '\x80'));
    ASSERT_EQ(port.testBoard().txd().size(), 1u);
    EXPECT_EQ(port.testBoard().txd().front(), 0x80);

    port.setPortOpen(false);
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(port.testBoard().PortOpen());
}

TEST_F(PortControlTest, BoardMonitorIsOffForTheProgram) {
    useBoard();
    EXPECT_FALSE(port.testBoard().monitor().enabled());
    port.setPortOpen(true);
    port.setRTSEnable(true);
    port.setDTREnable(true);
    port.setDTREnable(false);   // a start condition the monitor would keep
    EXPECT_TRUE(port.testBoard().monitor().events().empty());
}

// The program's board times its chips' write cycles by the steady clock.
TEST_F(PortControlTest, BoardClockFollowsRealTime) {
    useBoard();
    const auto boardFrom = port.testBoard().clock();
    const auto from = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - from <= std::chrono::microseconds(1001)) {
    }
    EXPECT_GE(port.testBoard().clock() - boardFrom, std::chrono::milliseconds(1));
}

// The EEPROM keeps what the bus driver wrote through this control after the power has
// been off, because the same board is opened again.
TEST_F(PortControlTest, EepromKeepsItsContentsAcrossCloseAndOpen) {
    useBoard();
    bus::SharedState state;
    testsupport::RecordingPicture picture;
    testsupport::ScriptedToolkit toolkit;
    bus::BusDriver driver(state, port, picture, toolkit);
    const auto write = [&](std::int32_t value) { return driver.IicWriteByte(value); };

    ASSERT_EQ(driver.OpenPort(port), 0);
    driver.IicStop();
    driver.IicStart();
    EXPECT_EQ(write(0xA0), 0);
    EXPECT_EQ(write(0x10), 0);
    EXPECT_EQ(write(0x5A), 0);
    driver.IicStop();
    driver.ClosePort();
    ASSERT_FALSE(port.PortOpen());
    EXPECT_EQ(port.testBoard().eeprom()[0x10], 0x5A);

    ASSERT_EQ(driver.OpenPort(port), 0);
    driver.IicStop();
    driver.IicStart();
    EXPECT_EQ(write(0xA0), 0);
    EXPECT_EQ(write(0x10), 0);
    driver.IicStart();
    EXPECT_EQ(write(0xA1), 0);
    const std::int16_t noAck = 0;
    EXPECT_EQ(driver.IicReadByte(noAck), 0x5A);
    driver.IicStop();
    EXPECT_TRUE(toolkit.calls.empty());
}

TEST_F(PortControlTest, OpeningAnOpenPortIsRefused) {
    useBoard();
    port.setPortOpen(true);
    EXPECT_EQ(testsupport::OpenErrorCode(port), bus::kPortErrorAlreadyOpen);
    EXPECT_TRUE(port.PortOpen());
}

TEST_F(PortControlTest, ClosedPortIgnoresLinesAndReadsHigh) {
    useBoard();
    port.testBoard().setLogging(true);
    expectBehavesClosed();   // never opened
    EXPECT_TRUE(port.testBoard().log().empty());
    port.setPortOpen(true);
    port.setRTSEnable(false);
    port.setPortOpen(false);
    const auto ops = port.testBoard().log().size();
    expectBehavesClosed();   // opened and closed again
    EXPECT_EQ(port.testBoard().log().size(), ops);
    port.setPortOpen(false);   // closing a closed port is harmless
    EXPECT_FALSE(port.PortOpen());
}

TEST_F(PortControlTest, UnpluggedBoardBehavesAsClosed) {
    useBoard();
    port.setPortOpen(true);
    port.setRTSEnable(false);
    port.testBoard().unplug();
    expectBehavesClosed();
    // The adapter is gone: opening it again fails as for any missing port.
    EXPECT_EQ(testsupport::OpenErrorCode(port), bus::kPortErrorInvalidPort);
    expectBehavesClosed();
}

TEST_F(PortControlTest, MissingDeviceFailsWithInvalidPort) {
    struct Case {
        const char* what;
        std::function<void()> choose;
    };
    const Case cases[] = {
        {"path that does not exist", [this] { useMissingDevice(1); }},
        {"port number 0", [this] { port.setCommPort(0); }},
        {"negative port number", [this] { port.setCommPort(-3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.choose();
        EXPECT_EQ(testsupport::OpenErrorCode(port), bus::kPortErrorInvalidPort);
        expectBehavesClosed();
        port.setPortOpen(false);
        expectBehavesClosed();
    }
}

// A power-on whose port failed keeps the power on; the bus driver then runs on the closed
// port: nothing is set, every read is high, so every byte goes unacknowledged.
TEST_F(PortControlTest, BusOperationsAfterAFailedOpenDoNothing) {
    useMissingDevice();
    bus::SharedState state;
    testsupport::RecordingPicture picture;
    testsupport::ScriptedToolkit toolkit;
    bus::BusDriver driver(state, port, picture, toolkit);
    EXPECT_EQ(driver.OpenPort(port), 1);
    driver.IicStop();
    driver.IicStart();
    std::int32_t value = 0xA0;
    EXPECT_EQ(driver.IicWriteByte(value), -1);
    const std::int16_t ack = 1;
    EXPECT_EQ(driver.IicReadByte(ack), 0xFF);
    driver.IicStop();
    driver.ClosePort();
    EXPECT_FALSE(port.PortOpen());
    EXPECT_TRUE(toolkit.calls.empty());
}

// A pseudo-terminal opens like a serial port but refuses modem-line control, as a
// /dev/ttyS node without a UART behind it does: the open fails, and the device is free
// again afterwards.
TEST_F(PortControlTest, DeviceThatRefusesModemLinesIsAFailedOpen) {
    testing::TestApp();   // QSerialPort's notifiers need the application
    testsupport::Pty pty;
    if (pty.device().empty()) GTEST_SKIP() << "no pseudo-terminals on this machine";
    env["VANTOREL_PORT1"] = pty.device();
    port.setCommPort(1);
    std::vector<std::string> log;
    port.setFailureLog([&](const std::string& line) { log.push_back(line); });
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(testsupport::OpenErrorCode(port), bus::kPortErrorInvalidPort);
        expectBehavesClosed();
    }
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("vantorel: port 1 (" + pty.device() + "): cannot open: ", 0), 0u) << log[0];

    bus::SharedState state;
    testsupport::RecordingPicture picture;
    testsupport::ScriptedToolkit toolkit;
    bus::BusDriver driver(state, port, picture, toolkit);
    EXPECT_EQ(driver.OpenPort(port), 1);
    EXPECT_EQ(driver.MwOpenPort(port), bus::VbTrue);
    ASSERT_EQ(toolkit.calls.size(), 1u);
    EXPECT_EQ(toolkit.calls[0].prompt, "Not Valid Com Port!\r\nPlease Check!");
    EXPECT_FALSE(port.PortOpen());
}

// One line per failed open: the port number, the device and the reason; a device the
// account may not open also gets the hint about the group that owns it.
TEST_F(PortControlTest, FailedOpenIsDescribedOnOneLine) {
    char folder[] = "/tmp/vantorel-port-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string locked = std::string(folder) + "/ttyLocked";
    struct Cleanup {
        std::string file, folder;
        ~Cleanup() {
            std::remove(file.c_str());
            rmdir(folder.c_str());
        }
    } cleanup{locked, folder};
    { std::FILE* f = std::fopen(locked.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    ASSERT_EQ(chmod(folder, 0755), 0);

    std::vector<std::string> log;
    port.setFailureLog([&](const std::string& line) { log.push_back(line); });
    // A name of this process's own: the serial port's lock file is named after the device,
    // and a test running beside this one with the same name would hold it.
    const std::string missing = "/nonexistent/ttyX" + std::to_string(getpid());
    env["VANTOREL_PORT2"] = missing;
    env["VANTOREL_PORT3"] = locked;
    struct Case {
        int port;
        std::string starts;
        bool hint;
        bool unprivileged;   // root would open the device all the same
    };
    const Case cases[] = {
        {2, "vantorel: port 2 (" + missing + "): cannot open: ", false, false},
        {0, "vantorel: port 0: cannot open: ", false, false},
        {3, "vantorel: port 3 (" + locked + "): cannot open: ", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        log.clear();
        port.setCommPort(c.port);
        {
            std::optional<testsupport::UnprivilegedScope> user;
            if (c.unprivileged) {
                user.emplace();
                if (!user->active()) GTEST_SKIP() << user->reason();
            }
            EXPECT_THROW(port.setPortOpen(true), bus::PortError);
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].rfind(c.starts, 0), 0u) << log[0];
        EXPECT_GT(log[0].size(), c.starts.size()) << "no reason given";
        EXPECT_EQ(log[0].find('\n'), std::string::npos);
        EXPECT_EQ(log[0].find("the account needs the group") != std::string::npos, c.hint) << log[0];
    }
}

TEST_F(PortControlTest, FailedDeviceThenBoardOpens) {
    useMissingDevice(1);
    EXPECT_THROW(port.setPortOpen(true), bus::PortError);
    useBoard(2);
    port.setPortOpen(true);
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.testBoard().CommPort(), 2);
}

}  // namespace
}  // namespace vantorel::platform
