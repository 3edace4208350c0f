// The I2C chips of the test board, driven bit by bit through the port lines.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "BitBang.h"

namespace vantorel::testboard {
namespace {

using testing::BitBang;
using Acks = std::vector<bool>;
using Bytes = std::vector<std::uint8_t>;

class I2cBoard : public ::testing::Test {
protected:
    void SetUp() override {
        m.openI2c();
        board.monitor().clear();
    }
    TestBoard board;
    BitBang m{board};
};

TEST_F(I2cBoard, EepromWritesAtThePointerAndReadsBackSequentially) {
    EXPECT_EQ(m.write({0xA0, 0x10, 0x11, 0x22, 0x33}), Acks(5, true));
    EXPECT_EQ(board.eeprom()[0x10], 0x11);
    EXPECT_EQ(board.eeprom()[0x11], 0x22);
    EXPECT_EQ(board.eeprom()[0x12], 0x33);
    EXPECT_EQ(board.eeprom()[0x13], 0xFF);
    EXPECT_EQ(board.eepromPointer(), 0x13);
    board.advanceClock(TestBoard::kEepromWriteTime);

    EXPECT_EQ(m.write({0xA0, 0x10}), Acks(2, true));   // set the pointer only
    EXPECT_EQ(board.eepromPointer(), 0x10);
    EXPECT_EQ(m.read(0xA1, 4), (Bytes{0x11, 0x22, 0x33, 0xFF}));
    EXPECT_EQ(board.eepromPointer(), 0x14);
    EXPECT_EQ(board.monitor().describe(),
              "S A0+ 10+ 11+ 22+ 33+ P S A0+ 10+ P S A1+ 11+ 22+ 33+ FF- P");
}

// A write stays in its 8-byte page: the pointer rolls over to the page's first byte, and
// a ninth byte overwrites the first one.
struct PageCase {
    const char* name;
    std::uint8_t at;
    Bytes data;
    std::vector<std::pair<int, int>> written;   // address, byte; every other byte stays FF
    std::uint8_t pointerAfter;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class EepromPage : public I2cBoard, public ::testing::WithParamInterface<PageCase> {};

TEST_P(EepromPage, WriteRollsOverWithinItsPage) {
    const PageCase& c = GetParam();
    m.start();
    m.writeByte(0xA0);
    m.writeByte(c.at);
    for (auto v : c.data) EXPECT_TRUE(m.writeByte(v));
    m.stop();
    std::array<std::uint8_t, 256> expected;
    expected.fill(0xFF);
    for (const auto& [address, value] : c.written) expected[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(value);
    EXPECT_EQ(board.eeprom(), expected);
    EXPECT_EQ(board.eepromPointer(), c.pointerAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, EepromPage,
    ::testing::Values(PageCase{"TwoBytesAcrossTheEnd", 0x07, {0x11, 0x22}, {{0x07, 0x11}, {0x00, 0x22}}, 0x01},
                      PageCase{"WholePage", 0x40, {1, 2, 3, 4, 5, 6, 7, 8},
                               {{0x40, 1}, {0x41, 2}, {0x42, 3}, {0x43, 4}, {0x44, 5}, {0x45, 6}, {0x46, 7}, {0x47, 8}},
                               0x40},
                      PageCase{"NinthAndTenthOverwrite", 0x12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                               {{0x12, 9}, {0x13, 10}, {0x14, 3}, {0x15, 4}, {0x16, 5}, {0x17, 6}, {0x10, 7}, {0x11, 8}},
                               0x14},
                      PageCase{"LastPageStaysThere", 0xFE, {1, 2, 3}, {{0xFE, 1}, {0xFF, 2}, {0xF8, 3}}, 0xF9}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(I2cBoard, ReadsRunOnThroughEveryPageAndWrapAt256) {
    board.eeprom()[0xFF] = 2;
    board.eeprom()[0x00] = 3;
    board.eeprom()[0x07] = 4;
    board.eeprom()[0x08] = 5;
    m.write({0xA0, 0xFF});
    EXPECT_EQ(m.read(0xA1, 2), (Bytes{2, 3}));
    m.write({0xA0, 0x07});
    EXPECT_EQ(m.read(0xA1, 2), (Bytes{4, 5}));
    EXPECT_EQ(board.eepromPointer(), 0x09);
}

// After the stop of a write the EEPROM programs its page for the write time and answers
// neither of its addresses meanwhile; the other chips do.
TEST_F(I2cBoard, WriteCycleKeepsTheEepromFromAnswering) {
    EXPECT_EQ(m.write({0xA0, 0x07, 0x11, 0x22}), Acks(4, true));
    EXPECT_EQ(m.write({0xA0, 0x07}), (Acks{false, false}));
    EXPECT_EQ(m.write({0xA1}), Acks{false});
    EXPECT_EQ(m.write({0x90, 0x40}), Acks(2, true));
    EXPECT_EQ(m.write({0x41}), Acks{true});
    board.advanceClock(TestBoard::kEepromWriteTime - std::chrono::microseconds(1));
    EXPECT_EQ(m.write({0xA1}), Acks{false});
    board.advanceClock(std::chrono::microseconds(1));
    EXPECT_EQ(m.write({0xA0, 0x07}), Acks(2, true));
    EXPECT_EQ(m.read(0xA1, 2), (Bytes{0x11, 0xFF}));
    EXPECT_EQ(board.eeprom()[0x00], 0x22);

    // Setting the pointer writes nothing and starts no cycle; a longer write time holds.
    EXPECT_EQ(m.write({0xA0, 0x30}), Acks(2, true));
    EXPECT_EQ(m.write({0xA1}), Acks{true});
    board.setEepromWriteTime(std::chrono::milliseconds(10));
    m.write({0xA0, 0x30, 0x01});
    board.advanceClock(std::chrono::microseconds(9999));
    EXPECT_EQ(m.write({0xA0}), Acks{false});
    board.advanceClock(std::chrono::microseconds(1));
    EXPECT_EQ(m.write({0xA0}), Acks{true});
}

// Only a stop after the data starts the write: a transaction cut off by a new start, a
// reset character or the power switch leaves the memory as it was.
TEST_F(I2cBoard, PageWithoutAStopIsNotWritten) {
    m.start();
    for (auto v : {0xA0, 0x10, 0x55}) m.writeByte(static_cast<std::uint8_t>(v));
    m.start();
    EXPECT_TRUE(m.writeByte(0xA0));   // no write cycle either
    m.stop();

    m.start();
    for (auto v : {0xA0, 0x11, 0x66}) m.writeByte(static_cast<std::uint8_t>(v));
    m.mwReset();
    board.setPortOpen(false);
    m.openI2c();

    m.start();
    for (auto v : {0xA0, 0x12, 0x77}) m.writeByte(static_cast<std::uint8_t>(v));
    board.setPortOpen(false);
    m.openI2c();
    for (int a = 0x10; a <= 0x12; ++a) EXPECT_EQ(board.eeprom()[static_cast<std::size_t>(a)], 0xFF) << a;
}

TEST_F(I2cBoard, ReadStartsAtThePointerLeftByTheLastTransaction) {
    board.eeprom()[0x00] = 0x5A;
    board.eeprom()[0x01] = 0xC3;
    m.write({0xA0, 0x00});
    EXPECT_EQ(m.read(0xA1, 1), Bytes{0x5A});
    EXPECT_EQ(m.read(0xA1, 1), Bytes{0xC3});   // a read moves the pointer on
}

// The converter sends the result of the conversion before; a read converts the input
// that the control byte selects while each byte goes out.
TEST_F(I2cBoard, EachReadStartsWithTheResultOfTheReadBefore) {
    EXPECT_EQ(m.write({0x90, 0x40, 0x7B}), Acks(3, true));
    EXPECT_EQ(board.converterOutput(), 0x7B);
    EXPECT_TRUE(board.converterOutputEnabled());
    EXPECT_EQ(m.read(0x91, 1), Bytes{0x80});   // power-up's result
    EXPECT_EQ(m.read(0x91, 1), Bytes{0x7B});
    m.write({0x90, 0x40, 0x01, 0xC8});         // every byte after the control byte sets the output
    EXPECT_EQ(board.converterOutput(), 0xC8);
    EXPECT_EQ(m.read(0x91, 3), (Bytes{0x7B, 0xC8, 0xC8}));
    m.write({0x90, 0x44});                      // a control byte alone leaves it
    EXPECT_EQ(board.converterOutput(), 0xC8);
}

struct ConverterCase {
    const char* name;
    std::uint8_t control;
    Bytes read;   // a read right after power-up, the control byte and an output of 0x44
};
void PrintTo(const ConverterCase& c, std::ostream* os) { *os << c.name; }

class ConverterControl : public I2cBoard, public ::testing::WithParamInterface<ConverterCase> {};

TEST_P(ConverterControl, SelectsTheInputAndTheOutput) {
    board.setConverterInput(0, 0x05);   // seen on input 0 only while the output is off
    board.setConverterInput(1, 0x11);
    board.setConverterInput(2, 0x22);
    board.setConverterInput(3, 0x33);
    EXPECT_EQ(m.write({0x90, GetParam().control, 0x44}), Acks(3, true));
    EXPECT_EQ(m.read(0x91, static_cast<int>(GetParam().read.size())), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    ControlBytes, ConverterControl,
    ::testing::Values(ConverterCase{"OutputOnInputZero", 0x40, {0x80, 0x44, 0x44}},
                      ConverterCase{"OutputOff", 0x00, {0x80, 0x05, 0x05}},
                      ConverterCase{"InputTwo", 0x42, {0x80, 0x22, 0x22}},
                      ConverterCase{"AutoIncrement", 0x44, {0x80, 0x44, 0x11, 0x22, 0x33, 0x44}},
                      ConverterCase{"AutoIncrementFromInputThree", 0x47, {0x80, 0x33, 0x44, 0x11}},
                      ConverterCase{"AutoIncrementOutputOff", 0x04, {0x80, 0x05, 0x11, 0x22, 0x33, 0x05}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(I2cBoard, PortReadsItsLatchAndTheExternalPins) {
    EXPECT_EQ(board.portLatch(), 0xFF);
    EXPECT_EQ(m.write({0x40, 0xF0}), Acks(2, true));
    EXPECT_EQ(board.portLatch(), 0xF0);
    EXPECT_EQ(m.read(0x41, 1), Bytes{0xF0});   // pins high by default

    board.setPortInputs(0x3C);
    EXPECT_EQ(m.read(0x41, 2), (Bytes{0x30, 0x30}));

    m.write({0x40, 0x12, 0xFF});               // the last byte written stays in the latch
    EXPECT_EQ(board.portLatch(), 0xFF);
    EXPECT_EQ(m.read(0x41, 1), Bytes{0x3C});
}

// Every address in a transaction of its own; an acknowledged read address is ended
// properly (one byte with a no-acknowledge) when endReads is set, else by the stop alone.
std::set<int> scan(BitBang& m, bool endReads) {
    std::set<int> found;
    for (int a = 0; a < 256; ++a) {
        m.start();
        const bool ack = m.writeByte(static_cast<std::uint8_t>(a));
        if (ack) found.insert(a);
        if (ack && endReads && (a & 1)) m.readByte(false);
        m.stop();
    }
    return found;
}

const std::set<int> kChipAddresses{0x40, 0x41, 0x90, 0x91, 0xA0, 0xA1};

TEST_F(I2cBoard, OnlyTheThreeChipAddressesAreAcknowledged) {
    EXPECT_EQ(scan(m, true), kChipAddresses);
}

// A stop right after an acknowledged read address finds the chip already sending its
// first data bit; when that bit is 0 the data line stays low, no stop is seen, and the
// chip goes on sending until it gets a no-acknowledge. The converter's first bit is that
// of its last conversion, 0x80 after power-up.
struct StopAfterReadCase {
    std::uint8_t converter;
    bool powerCycled;   // between the conversion and the scan
    std::set<int> found;
};

void PrintTo(const StopAfterReadCase& c, std::ostream* os) {
    *os << "converter output " << int{c.converter} << (c.powerCycled ? ", power cycled" : "") << ", "
        << c.found.size() << " addresses answer";
}

class StopAfterReadAddress : public I2cBoard,
                             public ::testing::WithParamInterface<StopAfterReadCase> {};

TEST_P(StopAfterReadAddress, IsLostWhileTheChipDrivesALowBit) {
    m.write({0x90, 0x40, GetParam().converter});
    m.read(0x91, 1);   // converts the output
    if (GetParam().powerCycled) {
        board.setPortOpen(false);
        m.openI2c();
    }
    EXPECT_EQ(scan(m, false), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    ConverterOutput, StopAfterReadAddress,
    ::testing::Values(StopAfterReadCase{0x80, false, kChipAddresses},
                      StopAfterReadCase{0xFF, false, kChipAddresses},
                      StopAfterReadCase{0x00, false, {0x40, 0x41, 0x90, 0x91, 0x92, 0xA0, 0xA1}},
                      StopAfterReadCase{0x00, true, kChipAddresses}));

TEST_F(I2cBoard, TransactionToAnUnknownAddressIsIgnoredToTheStop) {
    EXPECT_EQ(m.write({0xA2, 0x10, 0x55}), Acks(3, false));
    EXPECT_EQ(board.eeprom()[0x10], 0xFF);
    EXPECT_EQ(board.monitor().describe(), "S A2- 10- 55- P");
    // Bytes that look like a chip address inside an ignored transaction stay ignored.
    EXPECT_EQ(m.write({0x12, 0xA0, 0x00}), Acks(3, false));
}

TEST_F(I2cBoard, ChipTakesADataChangeWhileTheClockIsLowAsNoCondition) {
    // The address byte with extra data toggles in every low phase: still one transaction.
    m.start();
    for (int i = 7; i >= 0; --i) {
        m.clockLow();
        m.dataLow();
        m.dataHigh();
        m.dataLow();
        ((0xA0 >> i) & 1) ? m.dataHigh() : m.dataLow();
        m.clockHigh();
        m.clockLow();
    }
    EXPECT_FALSE(m.readBit());
    EXPECT_TRUE(m.writeByte(0x20));
    EXPECT_TRUE(m.writeByte(0x99));
    m.stop();
    EXPECT_EQ(board.eeprom()[0x20], 0x99);
    EXPECT_EQ(board.monitor().describe(), "S A0+ 20+ 99+ P");
}

TEST_F(I2cBoard, StartAndStopNeedTheClockHigh) {
    m.clockLow();
    m.dataLow();
    m.dataHigh();
    EXPECT_TRUE(board.monitor().events().empty());
    m.clockHigh();
    m.dataLow();
    m.dataHigh();
    EXPECT_EQ(board.monitor().describe(), "S P");
}

TEST_F(I2cBoard, StopInTheMiddleOfAByteDropsIt) {
    m.write({0xA0, 0x30});
    m.start();
    m.writeByte(0xA0);
    m.sendBit(true);   // four bits of a data byte, then a stop
    m.sendBit(false);
    m.sendBit(true);
    m.sendBit(false);
    m.stop();
    EXPECT_EQ(board.eeprom()[0x30], 0xFF);
    EXPECT_EQ(m.write({0xA0, 0x30, 0x42}), Acks(3, true));   // the next transaction is clean
    EXPECT_EQ(board.eeprom()[0x30], 0x42);
}

TEST_F(I2cBoard, ChipHoldsTheAcknowledgeOnlyForTheNinthClock) {
    m.start();
    for (int i = 7; i >= 0; --i) m.sendBit(((0xA0 >> i) & 1) != 0);
    // sendBit ended with the falling edge after bit 8: the chip pulls SDA low now.
    m.dataHigh();
    EXPECT_FALSE(board.sda());
    m.clockHigh();
    EXPECT_FALSE(board.CTSHolding());
    m.clockLow();   // the falling edge after the ninth clock releases it
    EXPECT_TRUE(board.sda());
}

TEST_F(I2cBoard, MasterNoAcknowledgeEndsTheRead) {
    board.eeprom()[0x00] = 0x00;   // a chip still sending would hold SDA low
    m.write({0xA0, 0x00});
    m.start();
    m.writeByte(0xA1);
    EXPECT_EQ(m.readByte(false), 0x00);
    EXPECT_TRUE(board.sda());      // released: the stop can be seen
    m.stop();
    EXPECT_EQ(board.monitor().describe(), "S A0+ 00+ P S A1+ 00- P");
    EXPECT_EQ(board.eepromPointer(), 0x01);
}

TEST_F(I2cBoard, MasterAcknowledgeKeepsTheChipSending) {
    board.eeprom()[0x00] = 0xFF;
    board.eeprom()[0x01] = 0x00;
    m.write({0xA0, 0x00});
    m.start();
    m.writeByte(0xA1);
    EXPECT_EQ(m.readByte(true), 0xFF);
    // The chip has put out bit 7 of the next byte: a low SDA that no stop can lift.
    EXPECT_FALSE(board.sda());
    m.stop();
    EXPECT_FALSE(board.sda());
}

TEST_F(I2cBoard, DataInHeldLowMakesEveryByteLookAcknowledgedAndReadZero) {
    board.setDataInHeldLow(true);
    EXPECT_EQ(m.write({0x12, 0x34}), Acks(2, true));
    EXPECT_EQ(m.read(0xA1, 2), (Bytes{0x00, 0x00}));
    EXPECT_FALSE(board.CTSHolding());
    board.setDataInHeldLow(false);
    EXPECT_TRUE(board.CTSHolding());
}

// Closing the port cuts the board's supply: the memory keeps its contents, everything
// else comes up as the chips do at power-up.
TEST(I2cBoardPower, PowerUpResetsTheVolatileStateAndKeepsTheMemory) {
    TestBoard board;
    BitBang m{board};
    board.eeprom()[0x00] = 0x3C;
    m.openI2c();
    m.write({0xA0, 0x05, 0xAB});
    board.advanceClock(TestBoard::kEepromWriteTime);
    m.write({0x90, 0x45, 0x66});   // output on, input 1, auto-increment
    m.read(0x91, 2);
    m.write({0x40, 0x0F});
    m.write({0xA0, 0x20, 0x77});   // still programming when the power goes
    m.start();
    m.writeByte(0x90);   // a write left in the middle
    board.setPortOpen(false);

    m.openI2c();
    EXPECT_EQ(board.eeprom()[0x05], 0xAB);
    EXPECT_EQ(board.eeprom()[0x20], 0x77);
    EXPECT_EQ(board.eepromPointer(), 0x00);
    EXPECT_EQ(board.converterOutput(), 0x00);
    EXPECT_FALSE(board.converterOutputEnabled());
    EXPECT_EQ(board.portLatch(), 0xFF);
    // The EEPROM answers at once and reads from 0; the converter's first read is 0x80,
    // then input 0 (output off, no auto-increment); the port's pins read high.
    EXPECT_EQ(m.read(0xA1, 1), Bytes{0x3C});
    EXPECT_EQ(m.read(0x91, 3), (Bytes{0x80, 0x00, 0x00}));
    EXPECT_EQ(m.read(0x41, 1), Bytes{0xFF});
    EXPECT_EQ(m.write({0x90, 0x40}), Acks(2, true));   // a fresh transaction, not data
    EXPECT_EQ(board.converterOutput(), 0x00);
}

}  // namespace
}  // namespace vantorel::testboard
