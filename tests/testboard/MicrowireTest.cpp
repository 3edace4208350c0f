// The 93C46-style Microwire EEPROM of the test board.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "BitBang.h"

namespace vantorel::testboard {
namespace {

using testing::BitBang;

// Command bits, start bit first.
constexpr std::string_view kEwen = "1 00 110000";
constexpr std::string_view kEwds = "1 00 000000";
constexpr std::string_view kEral = "1 00 100000";

std::string readCommand(int address) {
    std::string bits = "1 10 ";
    for (int i = 5; i >= 0; --i) bits += ((address >> i) & 1) ? '1' : '0';
    return bits;
}

std::string withAddress(std::string_view prefix, int address) {
    std::string bits(prefix);
    for (int i = 5; i >= 0; --i) bits += ((address >> i) & 1) ? '1' : '0';
    return bits;
}

std::string word(std::uint16_t value) {
    std::string bits;
    for (int i = 15; i >= 0; --i) bits += ((value >> i) & 1) ? '1' : '0';
    return bits;
}

class MicrowireBoard : public ::testing::Test {
protected:
    void SetUp() override {
        m.openMicrowire();
        board.monitor().clear();
    }

    // A write command's run, then the chip select pulse that starts the programming,
    // and the clock moved past the write cycle.
    void program(std::string_view bits) {
        m.mwRun(bits);
        m.mwReset();
        board.advanceClock(TestBoard::kMicrowireWriteTime);
    }
    void writeWord(int address, std::uint16_t value) { program(withAddress("1 01 ", address) + word(value)); }

    // Reads from an address; the first bit after the address is the dummy 0.
    std::vector<std::uint16_t> readWords(int address, int count, bool* dummy = nullptr) {
        m.mwReset();
        m.mwSend(readCommand(address));
        const bool first = m.mwReadBit();
        if (dummy) *dummy = first;
        std::vector<std::uint16_t> out;
        for (int i = 0; i < count; ++i) out.push_back(m.mwReadWord());
        m.mwEnd();
        return out;
    }

    TestBoard board;
    BitBang m{board};
};

TEST_F(MicrowireBoard, StartsErasedAndWriteDisabled) {
    for (auto w : board.microwire()) EXPECT_EQ(w, 0xFFFF);
    EXPECT_FALSE(board.microwireWriteEnabled());
    EXPECT_FALSE(board.microwireSelected());
}

TEST_F(MicrowireBoard, EwenWriteAndReadBackWithTheDummyZero) {
    m.mwRun(kEwen);
    EXPECT_TRUE(board.microwireWriteEnabled());
    writeWord(5, 0xBEEF);
    EXPECT_EQ(board.microwire()[5], 0xBEEF);
    writeWord(6, 0x1234);

    bool dummy = true;
    EXPECT_EQ(readWords(5, 3, &dummy), (std::vector<std::uint16_t>{0xBEEF, 0x1234, 0xFFFF}));
    EXPECT_FALSE(dummy);
}

TEST_F(MicrowireBoard, DataOutIsHeldThroughTheLowClockPhase) {
    board.microwire()[0] = 0x8000;
    m.mwReset();
    m.mwSend(readCommand(0));
    EXPECT_FALSE(board.CTSHolding());   // dummy 0 right after the last address bit
    m.clockLow();
    EXPECT_FALSE(board.CTSHolding());
    m.clockHigh();                      // D15 = 1 comes out on the rising edge
    m.clockLow();
    EXPECT_TRUE(board.CTSHolding());
    EXPECT_TRUE(board.CTSHolding());
    m.clockHigh();                      // D14 = 0
    m.clockLow();
    EXPECT_FALSE(board.CTSHolding());
}

TEST_F(MicrowireBoard, SequentialReadWrapsFromTheLastWordToTheFirst) {
    board.microwire()[63] = 0x0F0F;
    board.microwire()[0] = 0xA5A5;
    EXPECT_EQ(readWords(63, 2), (std::vector<std::uint16_t>{0x0F0F, 0xA5A5}));
}

TEST_F(MicrowireBoard, EraseSetsTheWordToOnes) {
    board.microwire()[9] = 0x0000;
    program(withAddress("1 11 ", 9));   // disabled: nothing happens
    EXPECT_EQ(board.microwire()[9], 0x0000);
    m.mwRun(kEwen);
    program(withAddress("1 11 ", 9));
    EXPECT_EQ(board.microwire()[9], 0xFFFF);
}

TEST_F(MicrowireBoard, WritesAreBlockedUntilEwenAndAfterEwds) {
    writeWord(1, 0x0001);
    EXPECT_EQ(board.microwire()[1], 0xFFFF);
    m.mwRun(kEwen);
    writeWord(1, 0x0001);
    EXPECT_EQ(board.microwire()[1], 0x0001);
    m.mwRun(kEwds);
    EXPECT_FALSE(board.microwireWriteEnabled());
    writeWord(1, 0x0002);
    program(std::string("1 00 01xxxx") + word(0x0000));   // WRAL, blocked as well
    program(kEral);
    EXPECT_EQ(board.microwire()[1], 0x0001);
    EXPECT_EQ(board.microwire()[2], 0xFFFF);
}

TEST_F(MicrowireBoard, WralAndEralWriteEveryWord) {
    m.mwRun(kEwen);
    program(std::string("1 00 010000") + word(0x5AA5));
    for (auto w : board.microwire()) EXPECT_EQ(w, 0x5AA5);
    program(kEral);
    for (auto w : board.microwire()) EXPECT_EQ(w, 0xFFFF);
}

TEST_F(MicrowireBoard, LeadingZerosBeforeTheStartBitAreIgnored) {
    m.mwRun(std::string("0000 ") + std::string(kEwen));
    EXPECT_TRUE(board.microwireWriteEnabled());
    program(std::string("00 ") + withAddress("1 01 ", 3) + word(0x0042));
    EXPECT_EQ(board.microwire()[3], 0x0042);
}

TEST_F(MicrowireBoard, ResetCharacterStartsAFreshCommand) {
    m.mwRun(kEwen);
    m.mwReset();
    m.mwSend("1 01 000");              // half a WRITE ...
    m.mwReset(0xFF);                    // ... abandoned by a new reset pulse
    m.mwSend(withAddress("1 01 ", 7) + word(0x7777));
    m.mwEnd();
    m.mwReset(0x80);
    EXPECT_EQ(board.microwire()[7], 0x7777);
    EXPECT_EQ(board.microwire()[0], 0xFFFF);
    EXPECT_EQ(board.txd(), (std::vector<std::uint8_t>{0x00, 0x00, 0xFF, 0x80}));
}

TEST_F(MicrowireBoard, BitsAfterACompletedCommandAreIgnoredUntilTheNextReset) {
    m.mwRun(kEwen);
    m.mwReset();
    m.mwSend(withAddress("1 01 ", 2) + word(0x2222) + withAddress("1 01 ", 4) + word(0x4444));
    m.mwEnd();
    m.mwReset();
    EXPECT_EQ(board.microwire()[2], 0x2222);
    EXPECT_EQ(board.microwire()[4], 0xFFFF);
}

TEST_F(MicrowireBoard, TheResetStepsOwnClockIsNoStartBit) {
    // After power-on the clock is low, so the reset step raises it with the data high;
    // the chip is still held in reset then and the start bit is the next bit sent.
    m.mwRun(kEwen);
    EXPECT_TRUE(board.microwireWriteEnabled());
    // A later run begins with the clock already high: the same bits do the same thing.
    m.mwRun(kEwds);
    EXPECT_FALSE(board.microwireWriteEnabled());
    EXPECT_EQ(board.monitor().describe(),
              "R00 1 0 0 1 1 0 0 0 0 R00 1 0 0 0 0 0 0 0 0");
}

TEST_F(MicrowireBoard, DataOutIsHighWhileTheChipIsNotSending) {
    m.mwReset();
    m.dataHigh();
    EXPECT_TRUE(board.CTSHolding());
    m.mwSend("1 01 000000 1010");   // a WRITE in progress: DO stays high
    EXPECT_TRUE(board.CTSHolding());
}

TEST_F(MicrowireBoard, DataInLowPullsTheReadDownAsOnTheSharedLine) {
    board.microwire()[0] = 0xFFFF;
    m.mwReset();
    m.mwSend(readCommand(0));
    m.mwReadBit();
    m.dataLow();   // CTS = SDA AND DO, and SDA follows DTR
    EXPECT_FALSE(m.mwReadBit());
    m.dataHigh();
    EXPECT_TRUE(m.mwReadBit());
}

TEST_F(MicrowireBoard, I2cChipsIgnoreMicrowireTraffic) {
    // The reset step lowers the data line with the clock high; bytes follow. None of it
    // may reach the I2C chips.
    m.mwReset();
    m.mwSend("1010 0000 0000 0000 0001 0001 1");
    m.mwEnd();
    EXPECT_EQ(board.eeprom()[0x00], 0xFF);
    for (const auto& e : board.monitor().events()) {
        EXPECT_NE(e.kind, MonitorEvent::Kind::Start);
        EXPECT_NE(e.kind, MonitorEvent::Kind::Byte);
    }
}

// The chip programs from the fall of chip select (the next reset pulse) on, not at the last
// data bit; selected again it shows busy on DO and takes no bit until the cycle is over.
TEST_F(MicrowireBoard, WriteProgramsFromChipSelectFallingAndShowsBusyOnDataOut) {
    board.microwire()[5] = 0x1111;
    m.mwRun(kEwen);
    m.mwRun(withAddress("1 01 ", 5) + word(0xBEEF));
    EXPECT_EQ(board.microwire()[5], 0x1111);   // complete, still selected: nothing programmed
    EXPECT_TRUE(board.CTSHolding());

    m.mwReset();
    m.dataHigh();   // CTS = SDA AND DO: the data line must be high to see DO
    EXPECT_EQ(board.microwire()[5], 0xBEEF);
    EXPECT_TRUE(board.CTSHolding());   // held in the reset pulse: DO is not driven
    m.clockLow();
    EXPECT_FALSE(board.CTSHolding());   // selected again: busy
    m.mwSend(readCommand(5));            // ignored while busy
    EXPECT_FALSE(m.mwReadBit());
    board.advanceClock(TestBoard::kMicrowireWriteTime - std::chrono::microseconds(1));
    EXPECT_FALSE(m.mwReadBit());
    board.advanceClock(std::chrono::microseconds(1));
    EXPECT_TRUE(m.mwReadBit());           // ready; the READ sent while busy was lost
    EXPECT_TRUE(m.mwReadBit());
    m.mwEnd();

    EXPECT_EQ(readWords(5, 1), std::vector<std::uint16_t>{0xBEEF});

    board.setMicrowireWriteTime(std::chrono::milliseconds(10));
    writeWord(6, 0x0006);   // the next reset starts 10 ms, the helper waits 5 of them
    m.mwReset();
    m.dataHigh();
    m.clockLow();
    EXPECT_FALSE(board.CTSHolding());
    board.advanceClock(std::chrono::milliseconds(5));
    EXPECT_TRUE(board.CTSHolding());
}

struct CycleCase {
    const char* name;
    std::string bits;   // after EWEN, or EWDS when !enabled
    bool enabled;
    bool busy;          // after the next reset pulse
};
void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }

class MicrowireCycle : public MicrowireBoard, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(MicrowireCycle, OnlyAnEnabledCompleteWriteMakesTheChipBusy) {
    m.mwRun(GetParam().enabled ? kEwen : kEwds);
    m.mwRun(GetParam().bits);
    m.mwReset();
    m.dataHigh();
    m.clockLow();
    EXPECT_EQ(board.CTSHolding(), !GetParam().busy);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MicrowireCycle,
    ::testing::Values(CycleCase{"Write", withAddress("1 01 ", 1) + word(0x1234), true, true},
                      CycleCase{"Erase", withAddress("1 11 ", 1), true, true},
                      CycleCase{"WriteAll", "1 00 010000" + word(0x1234), true, true},
                      CycleCase{"EraseAll", std::string(kEral), true, true},
                      CycleCase{"WriteDisabled", withAddress("1 01 ", 1) + word(0x1234), false, false},
                      CycleCase{"EraseDisabled", withAddress("1 11 ", 1), false, false},
                      CycleCase{"WriteCutShort", withAddress("1 01 ", 1) + "101", true, false},
                      CycleCase{"Read", readCommand(1), true, false},
                      CycleCase{"Ewen", std::string(kEwen), true, false},
                      CycleCase{"Ewds", std::string(kEwds), true, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The chip comes up write-disabled after every power-up; a write complete when the power
// goes counts as programmed, and no busy state outlasts the power.
TEST(MicrowirePower, PowerUpIsWriteDisabledAndNotBusy) {
    TestBoard board;
    BitBang m{board};
    m.openMicrowire();
    m.mwRun(kEwen);
    m.mwRun(withAddress("1 01 ", 2) + word(0x2222));
    board.setPortOpen(false);
    EXPECT_EQ(board.microwire()[2], 0x2222);

    m.openMicrowire();
    EXPECT_FALSE(board.microwireWriteEnabled());
    m.mwReset();
    m.mwSend(withAddress("1 01 ", 3) + word(0x3333));   // not enabled since the power-up
    m.mwEnd();
    m.mwReset();
    m.dataHigh();
    m.clockLow();
    EXPECT_TRUE(board.CTSHolding());
    m.mwEnd();
    EXPECT_EQ(board.microwire()[3], 0xFFFF);
}

TEST(MicrowirePower, ClosingThePortDeselectsAndI2cWorksAgain) {
    TestBoard board;
    BitBang m{board};
    m.openMicrowire();
    m.mwRun(kEwen);
    m.mwReset();
    m.mwSend("1 01");
    EXPECT_TRUE(board.microwireSelected());
    board.setPortOpen(false);
    EXPECT_FALSE(board.microwireSelected());

    m.openI2c();
    EXPECT_EQ(m.write({0xA0, 0x01, 0x99}), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(board.eeprom()[0x01], 0x99);
    // Clocking bits without a reset pulse does nothing to the Microwire chip.
    board.setPortOpen(false);
    m.openMicrowire();
    m.mwSend(withAddress("1 01 ", 1) + word(0x0000));
    EXPECT_EQ(board.microwire()[1], 0xFFFF);
}

}  // namespace
}  // namespace vantorel::testboard
