// The I2C chips of the test board, driven bit by bit through the port lines.
#include <gtest/gtest.h>

#include <ostream>
#include <set>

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

    EXPECT_EQ(m.write({0xA0, 0x10}), Acks(2, true));   // set the pointer only
    EXPECT_EQ(board.eepromPointer(), 0x10);
    EXPECT_EQ(m.read(0xA1, 4), (Bytes{0x11, 0x22, 0x33, 0xFF}));
    EXPECT_EQ(board.eepromPointer(), 0x14);
    EXPECT_EQ(board.monitor().describe(),
              "S A0+ 10+ 11+ 22+ 33+ P S A0+ 10+ P S A1+ 11+ 22+ 33+ FF- P");
}

TEST_F(I2cBoard, EepromPointerWrapsAt256AndHasNoPageLimit) {
    EXPECT_EQ(m.write({0xA0, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}),
              Acks(20, true));
    EXPECT_EQ(board.eeprom()[0xFE], 1);
    EXPECT_EQ(board.eeprom()[0xFF], 2);
    EXPECT_EQ(board.eeprom()[0x00], 3);
    EXPECT_EQ(board.eeprom()[0x0F], 18);
    EXPECT_EQ(board.eepromPointer(), 0x10);

    m.write({0xA0, 0xFF});
    EXPECT_EQ(m.read(0xA1, 3), (Bytes{2, 3, 4}));
}

TEST_F(I2cBoard, ReadStartsAtThePointerLeftByTheLastTransaction) {
    board.eeprom()[0x00] = 0x5A;
    board.eeprom()[0x01] = 0xC3;
    m.write({0xA0, 0x00});
    EXPECT_EQ(m.read(0xA1, 1), Bytes{0x5A});
    EXPECT_EQ(m.read(0xA1, 1), Bytes{0xC3});   // a read moves the pointer on
}

TEST_F(I2cBoard, ConverterOutputIsReadBackOnInputZero) {
    EXPECT_EQ(m.write({0x90, 0x40, 0x7B}), Acks(3, true));
    EXPECT_EQ(board.converterOutput(), 0x7B);
    EXPECT_EQ(m.read(0x91, 3), (Bytes{0x7B, 0x7B, 0x7B}));

    m.write({0x90, 0x40, 0x01, 0xC8});   // every byte after the control byte sets the output
    EXPECT_EQ(board.converterOutput(), 0xC8);
    m.write({0x90, 0x44});                // a control byte alone leaves it
    EXPECT_EQ(board.converterOutput(), 0xC8);
}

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
// chip goes on sending until it gets a no-acknowledge.
struct StopAfterReadCase {
    std::uint8_t converter;
    std::set<int> found;
};

void PrintTo(const StopAfterReadCase& c, std::ostream* os) {
    *os << "converter output " << int{c.converter} << ", " << c.found.size() << " addresses answer";
}

class StopAfterReadAddress : public I2cBoard,
                             public ::testing::WithParamInterface<StopAfterReadCase> {};

TEST_P(StopAfterReadAddress, IsLostWhileTheChipDrivesALowBit) {
    m.write({0x90, 0x40, GetParam().converter});
    EXPECT_EQ(scan(m, false), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    ConverterOutput, StopAfterReadAddress,
    ::testing::Values(StopAfterReadCase{0x80, kChipAddresses},
                      StopAfterReadCase{0xFF, kChipAddresses},
                      StopAfterReadCase{0x00, {0x40, 0x41, 0x90, 0x91, 0x92, 0xA0, 0xA1}}));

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

TEST(I2cBoardPower, ChipContentsSurviveClosingAndProtocolStateDoesNot) {
    TestBoard board;
    BitBang m{board};
    m.openI2c();
    m.write({0xA0, 0x05, 0xAB});
    m.write({0x90, 0x00, 0x66});
    m.write({0x40, 0x0F});
    m.start();
    m.writeByte(0xA0);   // a write left in the middle
    board.setPortOpen(false);

    m.openI2c();
    EXPECT_EQ(board.eeprom()[0x05], 0xAB);
    EXPECT_EQ(board.converterOutput(), 0x66);
    EXPECT_EQ(board.portLatch(), 0x0F);
    EXPECT_EQ(m.write({0xA0, 0x05}), Acks(2, true));   // a fresh transaction, not data
    EXPECT_EQ(board.eeprom()[0x05], 0xAB);
    EXPECT_EQ(m.read(0xA1, 1), Bytes{0xAB});
}

}  // namespace
}  // namespace vantorel::testboard
