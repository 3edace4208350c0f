// The test board as a serial port: opening, closing, unplugging, the DSR switches,
// the raw line log and the bus monitor.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "BitBang.h"
#include "support/OpenError.h"

namespace vantorel::testboard {
namespace {

using testing::BitBang;

TEST(BoardPort, OpensClosesAndKeepsThePortNumber) {
    TestBoard board;
    board.setCommPort(3);
    EXPECT_EQ(board.CommPort(), 3);
    EXPECT_FALSE(board.PortOpen());
    board.setPortOpen(true);
    EXPECT_TRUE(board.PortOpen());
    EXPECT_TRUE(board.sda());   // opening leaves the bus idle
    EXPECT_TRUE(board.scl());
    board.setPortOpen(false);
    EXPECT_FALSE(board.PortOpen());
    board.setPortOpen(false);   // closing a closed port is harmless
    EXPECT_FALSE(board.PortOpen());
}

TEST(BoardPort, OpenFailsWithTheInvalidPortCode) {
    TestBoard board;
    board.setOpenFails(true);
    EXPECT_EQ(testsupport::OpenErrorCode(board), bus::kPortErrorInvalidPort);
    EXPECT_FALSE(board.PortOpen());
    board.setOpenFails(false);
    EXPECT_EQ(testsupport::OpenErrorCode(board), 0);
    EXPECT_TRUE(board.PortOpen());
}

TEST(BoardPort, OpeningAnOpenPortIsRefused) {
    TestBoard board;
    board.setPortOpen(true);
    EXPECT_EQ(testsupport::OpenErrorCode(board), bus::kPortErrorAlreadyOpen);
    EXPECT_TRUE(board.PortOpen());
}

// Reading on a closed port gives the idle high level whatever the switches say, and
// nothing done to its lines reaches a chip.
void expectDeadPort(TestBoard& board) {
    BitBang m{board};
    board.monitor().clear();
    for (auto wiring : {DsrWiring::ToRts, DsrWiring::HeldLow, DsrWiring::HeldHigh,
                        DsrWiring::LowAfterFirstRise}) {
        board.setDsrWiring(wiring);
        m.clockLow();
        EXPECT_TRUE(board.DSRHolding());
    }
    board.setDataInHeldLow(true);
    EXPECT_TRUE(board.CTSHolding());
    board.setDataInHeldLow(false);

    EXPECT_EQ(m.write({0xA0, 0x00, 0x12}), (std::vector<bool>{false, false, false}));
    m.mwReset();
    m.mwSend("1 00 110000");
    EXPECT_EQ(board.eeprom()[0x00], 0xFF);
    EXPECT_FALSE(board.microwireWriteEnabled());
    EXPECT_FALSE(board.microwireSelected());
    EXPECT_TRUE(board.txd().empty());
    EXPECT_TRUE(board.monitor().events().empty());
    m.clockLow();
    m.dataLow();
    EXPECT_TRUE(board.sda());
    EXPECT_TRUE(board.scl());
}

TEST(BoardPort, ClosedPortReadsHighAndIgnoresTheLines) {
    TestBoard board;
    expectDeadPort(board);
    BitBang m{board};
    m.openI2c();
    board.setPortOpen(false);
    expectDeadPort(board);
}

TEST(BoardPort, UnpluggedAdapterBehavesAsAClosedPortThatCannotReopen) {
    TestBoard board;
    BitBang m{board};
    m.openI2c();
    m.write({0xA0, 0x07, 0x70});
    m.start();
    m.writeByte(0xA0);   // in the middle of a transaction
    board.unplug();
    EXPECT_FALSE(board.PortOpen());
    expectDeadPort(board);
    EXPECT_EQ(testsupport::OpenErrorCode(board), bus::kPortErrorInvalidPort);
    EXPECT_FALSE(board.PortOpen());
    board.setPortOpen(false);
    board.unplug();
    EXPECT_EQ(board.eeprom()[0x07], 0x70);
}

struct DsrCase {
    const char* name;
    DsrWiring wiring;
    bool microwire;          // powered on as for Microwire (clock low after opening)
    const char* expected;    // DSR after RTS high, after RTS low, three periods
};

void PrintTo(const DsrCase& c, std::ostream* os) { *os << c.name; }

class DsrWiringTest : public ::testing::TestWithParam<DsrCase> {};

TEST_P(DsrWiringTest, FollowsTheSwitchThroughLineTestPeriods) {
    const DsrCase& c = GetParam();
    TestBoard board;
    BitBang m{board};
    board.setDsrWiring(c.wiring);
    for (int round = 0; round < 2; ++round) {   // the same again after re-opening
        if (c.microwire) m.openMicrowire();
        else m.openI2c();
        board.setRTSEnable(true);
        std::string seen;
        for (int p = 0; p < 3; ++p) {
            board.setRTSEnable(true);
            seen += board.DSRHolding() ? '1' : '0';
            board.setRTSEnable(false);
            seen += board.DSRHolding() ? '1' : '0';
        }
        EXPECT_EQ(seen, c.expected) << "round " << round;
        board.setPortOpen(false);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, DsrWiringTest,
    ::testing::Values(DsrCase{"ToRts", DsrWiring::ToRts, false, "101010"},
                      DsrCase{"HeldLow", DsrWiring::HeldLow, false, "000000"},
                      DsrCase{"HeldHigh", DsrWiring::HeldHigh, false, "111111"},
                      DsrCase{"LowAfterFirstRise", DsrWiring::LowAfterFirstRise, false, "001010"},
                      DsrCase{"LowAfterFirstRiseMicrowire", DsrWiring::LowAfterFirstRise, true,
                              "101010"}),
    [](const ::testing::TestParamInfo<DsrCase>& param) { return std::string(param.param.name); });

// The clock that times the write cycles moves only when advanced; in real time it also
// follows the steady clock, going on from where it stood each time it is switched.
TEST(BoardClock, MovesWhenAdvancedOrInRealTime) {
    using std::chrono::microseconds;
    TestBoard board;
    EXPECT_EQ(board.clock(), microseconds(0));
    board.advanceClock(microseconds(7));
    EXPECT_EQ(board.clock(), microseconds(7));

    board.setRealTime(true);
    const auto from = std::chrono::steady_clock::now();
    EXPECT_GE(board.clock(), microseconds(7));
    while (std::chrono::steady_clock::now() - from <= microseconds(1001)) {
    }
    const auto later = board.clock();
    EXPECT_GE(later, microseconds(1007));
    board.advanceClock(microseconds(1000000));
    EXPECT_GE(board.clock(), later + microseconds(1000000));

    board.setRealTime(false);
    const auto stopped = board.clock();
    EXPECT_GE(stopped, later + microseconds(1000000));
    board.advanceClock(microseconds(5));
    EXPECT_EQ(board.clock(), stopped + microseconds(5));
}

TEST(BoardLog, RecordsEveryCallOnlyWhenSwitchedOn) {
    TestBoard board;
    board.setPortOpen(true);
    board.setRTSEnable(false);
    board.CTSHolding();
    EXPECT_TRUE(board.log().empty());

    board.setLogging(true);
    board.setDTREnable(false);
    board.setRTSEnable(true);
    const bool cts = board.CTSHolding();
    const bool dsr = board.DSRHolding();
    board.Output(std::string("\x80\xFF", 2));
    board.setPortOpen(false);
    board.setRTSEnable(false);   // a closed port still logs the attempt
    board.CTSHolding();
    using K = LineOp::Kind;
    EXPECT_EQ(board.log(), (std::vector<LineOp>{{K::SetDtr, false},
                                                {K::SetRts, true},
                                                {K::ReadCts, cts},
                                                {K::ReadDsr, dsr},
                                                {K::Output, false, 0x80},
                                                {K::Output, false, 0xFF},
                                                {K::SetRts, false},
                                                {K::ReadCts, true}}));
    EXPECT_FALSE(cts);   // DTR low pulls SDA low
    EXPECT_TRUE(dsr);
    EXPECT_EQ(board.txd(), (std::vector<std::uint8_t>{0x80, 0xFF}));
    board.clearLog();
    EXPECT_TRUE(board.log().empty());
}

// One reset character per Microwire run: a program on the non-stop timer must not grow
// the record without end, and the latest characters stay in order.
TEST(BoardLog, TxdKeepsTheLatestCharactersOnly) {
    TestBoard board;
    board.setPortOpen(true);
    board.monitor().setEnabled(false);
    const std::size_t sent = 3 * TestBoard::kTxdKept + 7;
    for (std::size_t i = 0; i < sent; ++i) board.Output(std::string(1, static_cast<char>(i & 0xFF)));
    const auto& txd = board.txd();
    EXPECT_LE(txd.size(), TestBoard::kTxdKept);
    EXPECT_GE(txd.size(), TestBoard::kTxdKept / 2);
    for (std::size_t k = 0; k < txd.size(); ++k)
        ASSERT_EQ(txd[txd.size() - 1 - k], static_cast<std::uint8_t>((sent - 1 - k) & 0xFF)) << k;
}

TEST(BoardMonitor, DescribesI2cAndMicrowireTraffic) {
    TestBoard board;
    BitBang m{board};
    m.openI2c();
    board.monitor().clear();
    EXPECT_EQ(board.monitor().describe(), "");
    m.write({0xA0, 0x05});
    m.read(0xA1, 1);
    m.write({0x3C});
    board.setPortOpen(false);
    m.openMicrowire();
    m.mwReset(0xC0);
    m.mwSend("01 10");
    EXPECT_EQ(board.monitor().describe(), "S A0+ 05+ P S A1+ FF- P S 3C- P RC0 0 1 1 0");

    const auto& e = board.monitor().events();
    ASSERT_EQ(e.size(), 16u);
    EXPECT_EQ(e[1], (MonitorEvent{MonitorEvent::Kind::Byte, 0xA0, true}));
    EXPECT_EQ(e[11], (MonitorEvent{MonitorEvent::Kind::MwSelect, 0xC0, false}));
    EXPECT_EQ(e[13], (MonitorEvent{MonitorEvent::Kind::MwBit, 1, false}));
}

TEST(BoardMonitor, RecordsNothingWhileDisabled) {
    TestBoard board;
    BitBang m{board};
    m.openI2c();
    board.monitor().clear();
    EXPECT_TRUE(board.monitor().enabled());
    board.monitor().setEnabled(false);
    m.write({0xA0, 0x00, 0x21});
    m.mwReset();
    EXPECT_TRUE(board.monitor().events().empty());
    EXPECT_EQ(board.eeprom()[0x00], 0x21);   // the chips work all the same

    board.monitor().setEnabled(true);
    board.setPortOpen(false);
    m.openI2c();   // the power-on stop lowers the data line with the clock high first
    m.write({0x90});
    EXPECT_EQ(board.monitor().describe(), "S P S 90+ P");
}

}  // namespace
}  // namespace vantorel::testboard
