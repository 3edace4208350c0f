// The port control's device path (QSerialPort on a pseudo-terminal, modem lines by ioctl)
// driving the simulated board's chips through the emulated adapter.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "AdapterFixture.h"
#include "support/OpenError.h"

namespace vantorel::adaptertest {
namespace {

TEST_F(AdapterTest, EepromWriteAndReadBack) {
    ASSERT_EQ(driver.OpenPort(port), 0);
    driver.IicStop();
    EXPECT_TRUE(transaction({0xA0, 0x10, 0x5A, 0xC3}));
    ASSERT_TRUE(acknowledges(0xA0)) << "the EEPROM never finished its write";
    EXPECT_TRUE(transaction({0xA0, 0x10}));
    EXPECT_EQ(read(0xA1, 2), (std::vector<int>{0x5A, 0xC3}));
    EXPECT_TRUE(toolkit.calls.empty());
    EXPECT_TRUE(failures.empty());
}

// The converter answers with the conversion before: the second read is the input.
TEST_F(AdapterTest, ConverterInputZeroReadsItsOutput) {
    ASSERT_EQ(driver.OpenPort(port), 0);
    driver.IicStop();
    for (int value : {0x77, 0x0C}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(transaction({0x90, 0x40, static_cast<std::uint8_t>(value)}));
        read(0x91, 1);
        EXPECT_EQ(read(0x91, 1), (std::vector<int>{value}));
    }
}

TEST_F(AdapterTest, MicrowireWriteAndReadWithTheResetOnTxd) {
    driver.MwOpenPort(port);
    ASSERT_TRUE(port.PortOpen());
    const auto sentBefore = Adapter().txd().size();
    mwRun("1 00 110000");                                         // EWEN
    mwRun("1 01 000011" + Bits(0xBEEF, 16));                       // WRITE word 3
    ASSERT_TRUE(mwWaitReady()) << "the 93C46 never showed ready after the write";
    WaitForTheTransmitter();
    driver.MwReset(1);
    mwSend("1 10 000011");                                        // READ word 3
    EXPECT_EQ(driver.MwReadBit(), 0) << "no dummy zero";
    const int high = driver.MwReadByte();
    const int low = driver.MwReadByte();
    driver.MwEnd();
    EXPECT_EQ((high << 8) | low, 0xBEEF);

    const auto sent = Adapter().txd();
    ASSERT_GE(sent.size(), sentBefore + 4);
    EXPECT_EQ(sent[sentBefore], 0xFF);   // setting 9
    EXPECT_EQ(sent.back(), 0x00);        // setting 1
}

// A character written while the one before is still waiting to go out would go out late,
// in the middle of a later run; it is dropped, and the port stays open for the next run.
TEST_F(AdapterTest, ResetCharacterGoesOutOnlyWhileTheTransmitQueueIsEmpty) {
    port.setPortOpen(true);
    ASSERT_TRUE(port.PortOpen());
    const auto before = Adapter().txd().size();
    Adapter().stallTransmitter(true);
    port.Output(std::string(1, '\xF0'));   // the queue is empty: handed over
    for (int i = 0; i < 1000; ++i) port.Output(std::string(1, '\x80'));
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(Adapter().counts().writes, 1u);
    EXPECT_EQ(Adapter().txd().size(), before);
    Adapter().stallTransmitter(false);
    auto sent = Adapter().txd();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back(), 0xF0);

    WaitForTheTransmitter();
    port.Output(std::string(1, '\xC0'));
    sent = Adapter().txd();
    ASSERT_EQ(sent.size(), before + 2);
    EXPECT_EQ(sent.back(), 0xC0);
    EXPECT_EQ(Adapter().counts().writes, 2u);
}

// Nothing drives the lines while the power is merely on; the event loop alone finds the
// device hung up, closes it, and stops hearing from it.
TEST_F(AdapterTest, DeviceThatHangsUpIsClosedByTheEventLoop) {
    port.setPortOpen(true);
    ASSERT_TRUE(port.PortOpen());
    pty.hangUp();
    for (int i = 0; i < 100 && port.PortOpen(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        usleep(1000);
    }
    expectBehavesClosed();
}

TEST_F(AdapterTest, DeviceHeldByAnotherControlIsInUse) {
    platform::PortControl other{[&](const std::string&) -> std::optional<std::string> { return pty.device(); }};
    other.setFailureLog({});
    other.setCommPort(1);
    other.setPortOpen(true);
    ASSERT_TRUE(other.PortOpen());
    EXPECT_EQ(testsupport::OpenErrorCode(port), bus::kPortErrorAlreadyOpen);
    expectBehavesClosed();
    other.setPortOpen(false);
    port.setPortOpen(true);   // free again
    EXPECT_TRUE(port.PortOpen());
}

// A name under /dev/serial/by-id is a link to the device; the link opens the device.
TEST_F(AdapterTest, LinkToTheDeviceOpensIt) {
    char folder[] = "/tmp/vantorel-by-id-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string link = std::string(folder) + "/usb-FTDI_FT232R_USB_UART_A1-if00-port0";
    ASSERT_EQ(symlink(pty.device().c_str(), link.c_str()), 0);
    env["VANTOREL_PORT1"] = link;
    ASSERT_EQ(driver.OpenPort(port), 0);
    driver.IicStop();
    EXPECT_TRUE(transaction({0xA0}));
    driver.ClosePort();
    EXPECT_FALSE(Adapter().boardOpen());
    std::filesystem::remove_all(folder);
}

// The open succeeds but the first modem-line call fails: a failed open, the port closed
// again, and the device free for the next try.
TEST_F(AdapterTest, FirstModemLineCallFailingIsAFailedOpen) {
    Adapter().failAfter(0);
    EXPECT_EQ(driver.OpenPort(port), 1);
    EXPECT_FALSE(Adapter().boardOpen()) << "the descriptor was left open";
    expectBehavesClosed();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("vantorel: port 1 (" + pty.device() + "): cannot open: ", 0), 0u) << failures[0];

    Adapter().failAfter(-1);
    EXPECT_EQ(driver.OpenPort(port), 0);
    EXPECT_TRUE(port.PortOpen());
}

// The adapter pulled out in the middle of a byte: every call fails from then on. The
// operations end, the port behaves as closed, and the next open is a failed open.
TEST_F(AdapterTest, AdapterPulledOutInTheMiddleOfATransaction) {
    for (long after : {0L, 1L, 7L, 20L}) {
        SCOPED_TRACE(after);
        ASSERT_EQ(driver.OpenPort(port), 0);
        driver.IicStop();
        Adapter().failAfter(after);
        EXPECT_FALSE(transaction({0xA0, 0x00, 0x11}));
        EXPECT_EQ(read(0xA1, 2), (std::vector<int>{-1, 0xFF, 0xFF}));
        expectBehavesClosed();
        failures.clear();
        EXPECT_EQ(driver.OpenPort(port), 1);
        EXPECT_EQ(failures.size(), 1u);
        Adapter().failAfter(-1);   // plugged in again
        driver.ClosePort();
    }
    EXPECT_EQ(driver.OpenPort(port), 0);
    driver.IicStop();
    EXPECT_TRUE(acknowledges(0xA0));
}

}  // namespace
}  // namespace vantorel::adaptertest
