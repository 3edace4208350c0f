#include "platform/PortControl.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "QtTestApp.h"

#include "bus/BusDriver.h"
#include "support/RecordingPicture.h"
#include "support/ScriptedToolkit.h"
#include "testboard/TestBoard.h"

namespace vantorel::platform {
namespace {

// A port control over a scripted environment, so no test reaches a real device.
class PortControlTest : public ::testing::Test {
protected:
    std::map<std::string, std::string> env;
    PortControl port{[this](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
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
    struct Case {
        int port;
        std::string device;
    };
    const Case cases[] = {
        {1, "/dev/ttyS0"}, {2, "testboard"}, {3, "/dev/ttyUSB0"}, {4, "/dev/ttyS3"},
        {7, "/dev/ttyS6"}, {0, ""},          {-1, ""},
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
    try {
        port.setPortOpen(true);
        FAIL() << "no error";
    } catch (const bus::PortError& e) {
        EXPECT_EQ(e.code(), bus::kPortErrorAlreadyOpen);
    }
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
    try {
        port.setPortOpen(true);
        FAIL() << "no error";
    } catch (const bus::PortError& e) {
        EXPECT_EQ(e.code(), bus::kPortErrorInvalidPort);
    }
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
        try {
            port.setPortOpen(true);
            ADD_FAILURE() << "no error";
        } catch (const bus::PortError& e) {
            EXPECT_EQ(e.code(), bus::kPortErrorInvalidPort);
        }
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

// A pseudo-terminal stands in for a device behind QSerialPort: it opens and carries
// characters like a serial port, but has no modem lines, so setting or reading one fails as
// on an adapter that has gone away.
class Pty {
public:
    Pty() : master_(posix_openpt(O_RDWR | O_NOCTTY)) {
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
            if (const char* name = ptsname(master_)) slave_ = name;
        }
    }
    ~Pty() { hangUp(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& device() const { return slave_; }
    // The next byte the device sent, or -1 when none comes within a few seconds.
    int received() const {
        pollfd fd{master_, POLLIN, 0};
        unsigned char byte = 0;
        if (poll(&fd, 1, 5000) != 1 || read(master_, &byte, 1) != 1) return -1;
        return byte;
    }
    // Reads what has arrived so far; the number of bytes.
    int drain() const {
        int n = 0;
        unsigned char buffer[4096];
        pollfd fd{master_, POLLIN, 0};
        while (poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN)) {
            const auto got = read(master_, buffer, sizeof buffer);
            if (got <= 0) break;
            n += static_cast<int>(got);
        }
        return n;
    }
    // The other end goes away, as when an adapter is pulled out: the device is hung up.
    void hangUp() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

private:
    int master_;
    std::string slave_;
};

// Port 1 on a pseudo-terminal.
class PortControlDeviceTest : public PortControlTest {
protected:
    void SetUp() override {
        if (pty.device().empty()) GTEST_SKIP() << "no pseudo-terminals on this machine";
        env["VANTOREL_PORT1"] = pty.device();
        port.setCommPort(1);
    }
    Pty pty;
};

TEST_F(PortControlDeviceTest, SendsTheResetCharacterAndBehavesClosedWhenALineFails) {
    port.setPortOpen(true);
    ASSERT_TRUE(port.PortOpen());
    port.Output(std::string(1, '\xF0'));
    EXPECT_EQ(pty.received(), 0xF0);
    port.setRTSEnable(true);   // refused: the device is taken for gone
    expectBehavesClosed();

    port.setPortOpen(true);    // it can be opened again
    ASSERT_TRUE(port.PortOpen());
    EXPECT_TRUE(port.CTSHolding());   // a failed read gives the idle level and closes
    expectBehavesClosed();
    port.setPortOpen(false);
    EXPECT_FALSE(port.PortOpen());
}

// Nothing drives the lines while the power is merely on; the event loop alone finds the
// device gone, closes it, and stops hearing from it.
TEST_F(PortControlDeviceTest, ThatHangsUpIsClosedByTheEventLoop) {
    testing::TestApp();
    port.setPortOpen(true);
    ASSERT_TRUE(port.PortOpen());

    pty.hangUp();
    for (int i = 0; i < 100 && port.PortOpen(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        usleep(1000);
    }
    expectBehavesClosed();
}

// Reset characters faster than the line sends them: the driver's buffer fills, the rest
// are dropped, and the port stays open for the next run.
TEST_F(PortControlDeviceTest, KeepsRunningWhenResetCharactersComeFasterThanTheLineSends) {
    port.setPortOpen(true);
    ASSERT_TRUE(port.PortOpen());

    constexpr int kSent = 200000;
    for (int i = 0; i < kSent; ++i) port.Output(std::string(1, '\x80'));
    EXPECT_TRUE(port.PortOpen());
    const int arrived = pty.drain();
    EXPECT_GT(arrived, 0);
    EXPECT_LT(arrived, kSent);
    EXPECT_EQ(pty.drain(), 0);   // nothing held back to come later

    port.Output(std::string(1, '\xF0'));
    EXPECT_EQ(pty.received(), 0xF0);
    EXPECT_TRUE(port.PortOpen());
}

TEST_F(PortControlDeviceTest, HeldByAnotherControlIsInUse) {
    PortControl other{[&](const std::string&) -> std::optional<std::string> { return pty.device(); }};
    other.setCommPort(1);
    other.setPortOpen(true);
    ASSERT_TRUE(other.PortOpen());

    try {
        port.setPortOpen(true);
        FAIL() << "no error";
    } catch (const bus::PortError& e) {
        EXPECT_EQ(e.code(), bus::kPortErrorAlreadyOpen);
    }
    expectBehavesClosed();
    other.setPortOpen(false);
    port.setPortOpen(true);   // free again
    EXPECT_TRUE(port.PortOpen());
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
