// The bus driver against the simulated board: real chips answering at bit level, so a
// wrong step order or a wrong bit shows up as a wrong answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "FakePort.h"
#include "bus/BusDriver.h"
#include "support/RecordingPicture.h"
#include "testboard/TestBoard.h"

namespace vantorel::bustest {
namespace {

using bus::BusDriver;
using testboard::TestBoard;
using testsupport::RecordingPicture;

class BoardTest : public ::testing::Test {
protected:
    BoardTest() {
        bus.Plot.DataTraceY = 9.4f;
        bus.Plot.ClockTraceY = 31.02f;
    }

    // The power button's I2C power-on: open with the lines high, then a stop condition.
    void PowerOnI2c() {
        ASSERT_EQ(bus.OpenPort(board), 0);
        bus.IicStop();
        board.monitor().clear();
    }

    // One transaction writing the given bytes; the acknowledges, 0 or -1 each.
    std::vector<std::int16_t> Write(const std::vector<int>& bytes) {
        std::vector<std::int16_t> acks;
        bus.IicStart();
        for (int b : bytes) {
            std::int32_t copy = b;
            acks.push_back(bus.IicWriteByte(copy));
        }
        bus.IicStop();
        return acks;
    }

    // One transaction reading count bytes from a chip's read address, acknowledging all
    // but the last.
    std::vector<int> Read(int readAddress, int count) {
        std::vector<int> out;
        bus.IicStart();
        std::int32_t copy = readAddress;
        EXPECT_EQ(bus.IicWriteByte(copy), 0) << "read address not acknowledged";
        for (int i = 0; i < count; ++i) {
            const std::int16_t ack = i + 1 < count ? bus::VbTrue : bus::VbFalse;
            out.push_back(bus.IicReadByte(ack));
        }
        bus.IicStop();
        return out;
    }

    bus::SharedState state;
    TestBoard board;
    RecordingPicture pic;
    FakeUi ui;
    BusDriver bus{state, board, pic, ui};
};

// --- I2C ---------------------------------------------------------------------------------

struct EepromCase {
    int pointer;
    std::vector<int> data;
    bool observation;
};

void PrintTo(const EepromCase& c, std::ostream* os) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", c.pointer);
    *os << "at " << buf << ":";
    for (int b : c.data) {
        std::snprintf(buf, sizeof buf, " %02X", b);
        *os << buf;
    }
    *os << (c.observation ? ", observed" : "");
}

class EepromTest : public BoardTest, public ::testing::WithParamInterface<EepromCase> {};

TEST_P(EepromTest, WrittenBytesReadBack) {
    const auto& c = GetParam();
    state.ObservationOn = c.observation ? bus::VbTrue : bus::VbFalse;
    PowerOnI2c();

    std::vector<int> frame = {0xA0, c.pointer};
    frame.insert(frame.end(), c.data.begin(), c.data.end());
    const auto acks = Write(frame);
    EXPECT_EQ(acks, std::vector<std::int16_t>(frame.size(), 0));
    for (std::size_t i = 0; i < c.data.size(); ++i)
        EXPECT_EQ(board.eeprom()[(c.pointer + i) & 0xFF], c.data[i]) << i;

    board.advanceClock(TestBoard::kEepromWriteTime);   // the write cycle
    Write({0xA0, c.pointer});   // set the pointer back
    board.monitor().clear();
    EXPECT_EQ(Read(0xA1, static_cast<int>(c.data.size())), c.data);

    // On the wire: every byte read but the last acknowledged by the driver.
    std::string expected = "S A1+";
    for (std::size_t i = 0; i < c.data.size(); ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, " %02X%c", c.data[i], i + 1 < c.data.size() ? '+' : '-');
        expected += buf;
    }
    EXPECT_EQ(board.monitor().describe(), expected + " P");
}

INSTANTIATE_TEST_SUITE_P(Transfers, EepromTest,
                         ::testing::Values(EepromCase{0x05, {0x12, 0x34, 0xA5}, false},
                                           EepromCase{0x05, {0x12, 0x34, 0xA5}, true},
                                           EepromCase{0x00, {0x00}, false},
                                           EepromCase{0xFC, {0x01, 0x80, 0x7F, 0xFF}, false},   // the last page
                                           EepromCase{0x40, {0x55, 0xAA, 0x00, 0xFF, 0x01, 0x80}, true}));

TEST_F(BoardTest, WriteOfTheAddressGoesOutAsOneByteWithItsAck) {
    PowerOnI2c();
    Write({0xA0, 0x10, 0x3C});
    EXPECT_EQ(board.monitor().describe(), "S A0+ 10+ 3C+ P");
}

class ConverterTest : public BoardTest, public ::testing::WithParamInterface<int> {};

// The first byte of a read is the conversion before it, 0x80 after power-up.
TEST_P(ConverterTest, OutputReadsBackOnInputZero) {
    PowerOnI2c();
    const int value = GetParam();
    EXPECT_EQ(Write({0x90, 0x40, value}), (std::vector<std::int16_t>{0, 0, 0}));
    EXPECT_EQ(board.converterOutput(), value);
    EXPECT_EQ(Read(0x91, 2), (std::vector<int>{0x80, value}));
}

INSTANTIATE_TEST_SUITE_P(Values, ConverterTest, ::testing::Values(0x00, 0x01, 0x5A, 0x80, 0xFF));

class NoAnswerTest : public BoardTest, public ::testing::WithParamInterface<int> {};

TEST_P(NoAnswerTest, AnAddressNobodyAnswersIsNotAcknowledged) {
    PowerOnI2c();
    const int address = GetParam();
    EXPECT_EQ(Write({address}), std::vector<std::int16_t>{-1});
    char expected[16];
    std::snprintf(expected, sizeof expected, "S %02X- P", address);
    EXPECT_EQ(board.monitor().describe(), expected);
}

INSTANTIATE_TEST_SUITE_P(Addresses, NoAnswerTest, ::testing::Values(0x00, 0x50, 0x92, 0xA2, 0xFE, 0xFF));

// Every first byte after a start, each followed by a stop, as Device Detect sends them:
// exactly the write and read addresses of the three chips answer. A read address leaves
// its chip driving the first bit of its data after the acknowledge, so the stop condition
// only gets through when that bit is a 1: the port's pins read high, and the converter
// sends 0x80 first after power-up.
TEST_F(BoardTest, AddressScanFindsTheThreeChips) {
    PowerOnI2c();
    board.setPortInputs(0xFF);
    std::set<int> answered;
    for (int a = 0; a <= 255; ++a) {
        if (Write({a}) == std::vector<std::int16_t>{0}) answered.insert(a);
    }
    EXPECT_EQ(answered, (std::set<int>{0x40, 0x41, 0x90, 0x91, 0xA0, 0xA1}));
}

// --- Microwire -----------------------------------------------------------------------------

class MicrowireTest : public BoardTest {
protected:
    void PowerOnMicrowire() {
        ASSERT_EQ(bus.MwOpenPort(board), bus::VbTrue);
        ASSERT_TRUE(ui.messages.empty());
    }
    // A run as the sequence runner makes it: reset pulse, start bit, the command, end.
    void Command(int opcodeAndAddress, const std::vector<int>& moreBytes = {}) {
        bus.MwReset(state.ResetTime);
        bus.MwSendBit(std::int16_t{1});
        std::int32_t copy = opcodeAndAddress;
        bus.MwWriteByte(copy);
        for (int b : moreBytes) {
            std::int32_t c = b;
            bus.MwWriteByte(c);
        }
    }
    std::uint16_t ReadWord(int address) {
        Command(0x80 | address);
        EXPECT_EQ(bus.MwReadBit(), 0) << "dummy zero before the data";
        const unsigned hi = bus.MwReadByte();
        const unsigned lo = bus.MwReadByte();
        bus.MwEnd();
        return static_cast<std::uint16_t>(hi << 8 | lo);
    }
};

struct WordCase {
    int address;
    std::uint16_t word;
    int resetTime;
};

void PrintTo(const WordCase& c, std::ostream* os) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "word %d = %04X, reset setting %d", c.address, c.word, c.resetTime);
    *os << buf;
}

class MicrowireWordTest : public MicrowireTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(MicrowireWordTest, EwenWriteReadGivesBackTheWord) {
    const auto& c = GetParam();
    state.ResetTime = static_cast<std::uint8_t>(c.resetTime);
    state.ObservationOn = bus::VbTrue;
    PowerOnMicrowire();

    Command(0x30);   // EWEN: opcode 00, address 11xxxx
    bus.MwEnd();
    EXPECT_TRUE(board.microwireWriteEnabled());

    Command(0x40 | c.address, {c.word >> 8, c.word & 0xFF});   // WRITE
    bus.MwEnd();
    bus.MwReset(state.ResetTime);   // chip select falls: the chip programs the word
    EXPECT_EQ(board.microwire()[static_cast<std::size_t>(c.address)], c.word);
    board.advanceClock(TestBoard::kMicrowireWriteTime);

    EXPECT_EQ(ReadWord(c.address), c.word);
}

INSTANTIATE_TEST_SUITE_P(Words, MicrowireWordTest,
                         ::testing::Values(WordCase{0, 0x1234, 9}, WordCase{63, 0xA5C3, 9},
                                           WordCase{17, 0x0000, 1}, WordCase{5, 0xFFFF, 5},
                                           WordCase{42, 0x8001, 0}));

TEST_F(MicrowireTest, BitsOnTheWireAfterTheResetCharacter) {
    PowerOnMicrowire();
    state.ResetTime = 9;
    board.monitor().clear();
    Command(0x30);
    bus.MwEnd();
    EXPECT_EQ(board.monitor().describe(), "RFF 1 0 0 1 1 0 0 0 0");
}

TEST_F(MicrowireTest, ResetCharacterForEverySetting) {
    PowerOnMicrowire();
    for (int s = 0; s <= 255; ++s) bus.MwReset(s);
    const auto& sent = board.txd();
    ASSERT_EQ(sent.size(), 256u);
    for (int s = 0; s <= 255; ++s) EXPECT_EQ(sent[static_cast<std::size_t>(s)], BusDriver::ResetPatterns(s)) << s;
    EXPECT_EQ(ui.doEventsCalls, 256);
}

// --- the port and its faults ------------------------------------------------------------------

// Every operation on whatever state the port is in; a bus where nobody can answer reads
// high, so nothing is acknowledged and bytes read as &HFF.
void DriveEverything(BusDriver& b) {
    b.IicStart();
    std::int32_t v = 0xA0;
    EXPECT_EQ(b.IicWriteByte(v), -1);
    EXPECT_EQ(b.IicReadByte(std::int16_t{1}), 255);
    EXPECT_EQ(b.IicReadByte(std::int16_t{0}), 255);
    EXPECT_EQ(b.ReadData(), -1);
    b.IicStop();
    b.MwReset(9);
    b.MwSendBit(std::int16_t{1});
    std::int32_t w = 0x80;
    b.MwWriteByte(w);
    EXPECT_EQ(b.MwReadBit(), -1);
    EXPECT_EQ(b.MwReadByte(), 255);
    b.MwEnd();
}

TEST_F(BoardTest, OpenPortOnAPortThatCannotBeOpened) {
    board.setOpenFails(true);
    board.setLogging(true);
    FakePort other;
    bus.BusComm = &other;
    EXPECT_EQ(bus.OpenPort(board), 1);
    EXPECT_EQ(bus.BusComm, &board);
    EXPECT_FALSE(board.PortOpen());
    EXPECT_TRUE(board.log().empty());
    EXPECT_TRUE(ui.messages.empty());

    state.ObservationOn = bus::VbTrue;
    bus.IicStop();   // the power-on's stop condition still follows
    DriveEverything(bus);
    bus.ClosePort();
    EXPECT_FALSE(board.PortOpen());
}

TEST_F(BoardTest, MwOpenPortOnAPortThatCannotBeOpened) {
    board.setOpenFails(true);
    board.setLogging(true);
    state.ObservationOn = bus::VbTrue;
    EXPECT_EQ(bus.MwOpenPort(board), bus::VbTrue);
    EXPECT_EQ(bus.BusComm, &board);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Not Valid Com Port!\r\nPlease Check!");
    EXPECT_EQ(ui.messages[0].second, bus::kMbOkOnly);
    EXPECT_TRUE(board.log().empty());
    EXPECT_TRUE(pic.ops.empty());
}

TEST_F(BoardTest, OpenPortOnAnOpenPortChangesNoLine) {
    PowerOnI2c();
    bus.IicStart();   // leave the data line low
    board.setLogging(true);
    EXPECT_EQ(bus.OpenPort(board), 0);
    EXPECT_TRUE(board.log().empty());
    EXPECT_FALSE(board.sda());
    EXPECT_TRUE(board.scl());
}

TEST_F(BoardTest, UnpluggedMidTransaction) {
    state.ObservationOn = bus::VbTrue;
    PowerOnI2c();
    bus.IicStart();
    std::int32_t a = 0xA0;
    ASSERT_EQ(bus.IicWriteByte(a), 0);
    board.unplug();
    DriveEverything(bus);
    bus.ClosePort();
    EXPECT_EQ(bus.OpenPort(board), 1);   // the device is gone for good
    DriveEverything(bus);
}

TEST_F(BoardTest, OperationsAfterThePowerIsOff) {
    PowerOnI2c();
    bus.ClosePort();
    EXPECT_FALSE(board.PortOpen());
    DriveEverything(bus);
    bus.ClosePort();
    EXPECT_EQ(bus.OpenPort(board), 0);   // and it opens again
    EXPECT_EQ(Write({0xA0, 0x00}), (std::vector<std::int16_t>{0, 0}));
}

}  // namespace
}  // namespace vantorel::bustest
