#pragma once
// Port 1 on a pseudo-terminal whose slave the emulated adapter wires to the simulated
// board, with the bus driver on top: the program's real-device path, QSerialPort included,
// against the chips. The helpers wait the way a careful user does on real chips: an EEPROM
// write is followed by polling the chip's address acknowledge, a Microwire write by waiting
// for the chip to show ready, and two reset pulses lie a character time apart.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "AdapterControl.h"
#include "bus/BusDriver.h"
#include "platform/PortControl.h"
#include "support/Pty.h"
#include "support/RecordingPicture.h"
#include "support/ScriptedToolkit.h"
#include "window/WindowFixture.h"

namespace vantorel::adaptertest {

// One character at 2400 baud takes 4.2 ms; a reset pulse sent sooner after the last one
// would be dropped.
inline void WaitForTheTransmitter() { usleep(5000); }

inline std::string NotLoaded() {
    return "the emulated adapter is not loaded: run with LD_PRELOAD naming "
           "<build>/adapter/libvantorel_adapter.so (ctest does)";
}

class AdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Adapter().loaded()) << NotLoaded();
        ASSERT_FALSE(pty.device().empty()) << "no pseudo-terminals on this machine";
        window::testing::TestApp();   // QSerialPort's notifiers need the application
        env["VANTOREL_PORT1"] = pty.device();
        port.setCommPort(1);
        port.setFailureLog([this](const std::string& line) { failures.push_back(line); });
        Adapter().failAfter(-1);
        Adapter().setLatencyUs(0);
        Adapter().setDsr(AdapterControl::DsrToRts);
        Adapter().clearCounts();
    }
    void TearDown() override {
        port.setPortOpen(false);
        Adapter().stallTransmitter(false);
        Adapter().failAfter(-1);
        Adapter().setDsr(AdapterControl::DsrToRts);
    }

    void expectBehavesClosed() {
        EXPECT_FALSE(port.PortOpen());
        const auto before = Adapter().counts();
        EXPECT_TRUE(port.CTSHolding());
        EXPECT_TRUE(port.DSRHolding());
        port.setRTSEnable(false);
        port.setDTREnable(false);
        port.Output(std::string(1, '\x80'));
        const auto after = Adapter().counts();
        EXPECT_EQ(after.tiocmget + after.tiocmbis + after.tiocmbic + after.writes,
                  before.tiocmget + before.tiocmbis + before.tiocmbic + before.writes)
            << "a closed port reached the device";
    }

    // --- I2C ------------------------------------------------------------------------
    std::int16_t write(std::int32_t value) { return driver.IicWriteByte(value); }
    // One transaction of bytes written; true when every byte was acknowledged.
    bool transaction(const std::vector<std::uint8_t>& bytes) {
        driver.IicStart();
        bool acked = true;
        for (auto b : bytes) acked = (write(b) == 0) && acked;
        driver.IicStop();
        return acked;
    }
    // Polls a chip's address until it acknowledges (an EEPROM does not while it writes).
    bool acknowledges(std::uint8_t address) {
        for (int i = 0; i < 100; ++i) {
            if (transaction({address})) return true;
            usleep(1000);
        }
        return false;
    }
    // Reads count bytes after the address byte, the last without acknowledge.
    std::vector<int> read(std::uint8_t address, int count) {
        driver.IicStart();
        std::vector<int> out;
        if (write(address) != 0) out.push_back(-1);
        for (int i = 0; i < count; ++i) {
            const std::int16_t ack = i + 1 < count ? 1 : 0;
            out.push_back(driver.IicReadByte(ack));
        }
        driver.IicStop();
        return out;
    }

    // --- Microwire: runs of bits, start bit first ("1 10 000011") --------------------
    void mwSend(std::string_view bits) {
        for (char c : bits) {
            if (c == ' ') continue;
            const std::int16_t bit = c == '1' ? 1 : 0;
            driver.MwSendBit(bit);
        }
    }
    void mwRun(std::string_view bits, std::uint8_t reset = 9) {
        WaitForTheTransmitter();
        driver.MwReset(reset);
        mwSend(bits);
        driver.MwEnd();
    }
    // Waits until the chip shows ready after a write: selected (the reset pulse, then the
    // clock low that ends it; DO is not driven before), data line released, DO high on CTS
    // (CTS is the data line AND DO). False when it gives up after a bounded time.
    bool mwWaitReady() {
        for (int i = 0; i < 20; ++i) {
            WaitForTheTransmitter();
            driver.MwReset(9);
            driver.DataHigh();
            driver.ClockLow();
            const bool ready = driver.ReadData() != 0;
            driver.MwEnd();
            if (ready) return true;
        }
        return false;
    }
    static std::string Bits(unsigned value, int count) {
        std::string bits;
        for (int i = count - 1; i >= 0; --i) bits += ((value >> i) & 1) ? '1' : '0';
        return bits;
    }

    testsupport::Pty pty;   // outlives the port on it
    std::map<std::string, std::string> env;
    std::vector<std::string> failures;
    platform::PortControl port{[this](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it != env.end()) return it->second;
        return std::string("/nonexistent/ttyX");   // never a real device
    }};
    bus::SharedState state;
    testsupport::RecordingPicture picture;
    testsupport::ScriptedToolkit toolkit;
    bus::BusDriver driver{state, port, picture, toolkit};
};

}  // namespace vantorel::adaptertest
