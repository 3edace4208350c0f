#pragma once
// A simulated base board and test board behind the serial-port interface, with chip
// models that follow the real protocols at bit level:
//   - an open-drain I2C bus: SDA driven by DTR (wired-AND with the chips), SCL = RTS,
//     SDA read back on CTS; a 256-byte EEPROM with 8-byte pages at write address 0xA0,
//     an 8-bit A/D-D/A converter with four inputs at 0x90 (input 0 wired to its output)
//     and an 8-bit quasi-bidirectional port at 0x40;
//   - a 93C46-style Microwire EEPROM (64 x 16 bits): DI = DTR, SK = RTS, DO -> CTS,
//     selected by the reset pulse that a character on TXD makes;
//   - DSR wired to RTS, with switches for the line test.
// A bus monitor decodes what went over the wires for the tests to compare with.
//
// Power: the board takes its supply from the port's lines, so opening the port is the
// power-up and closing it (or unplugging) the power-down. Memory contents stay; every
// other state starts afresh at power-up as on the real chips:
//   - I2C EEPROM: address pointer 0, no page write pending, not busy;
//   - converter: control byte 0 (output off, input 0, no auto-increment), D/A register 0,
//     and 0x80 as the result that the first read sends;
//   - port: latch 0xFF (every pin weakly high, readable as an input);
//   - 93C46: write-disabled, deselected, not busy.
//
// Wiring and timing as the chips see it:
//   - Opening the port raises DTR and RTS (as a tty open does), so the bus starts idle
//     with SDA and SCL high. Power-down puts every protocol back to idle.
//   - I2C: start = SDA falling while SCL high, stop = SDA rising while SCL high, bits
//     sampled on the rising SCL edge; a chip changes its SDA output only after a falling
//     SCL edge (acknowledge from the falling edge after bit 8 to the one after bit 9).
//     A chip that is sending holds SDA low for a 0 bit, so a stop sent then is not seen,
//     as on real hardware: a read has to end with a no-acknowledge before the stop.
//   - I2C EEPROM: the first byte after the write address sets the pointer; data bytes go
//     into the page buffer, the pointer rolling over within its 8-byte page (a ninth byte
//     overwrites the first). The stop after a complete data byte starts the write cycle;
//     a transaction that ends otherwise (a new start, a reset character, power-down)
//     writes nothing. While the cycle runs the EEPROM acknowledges neither of its
//     addresses; the other chips answer. Reads move the pointer through all 256 bytes.
//   - Converter: the first byte written after the address is the control byte (bits 1-0
//     the input, bit 2 auto-increment, bit 6 output enable), every later one sets the
//     D/A register. A read sends the result of the previous conversion and converts the
//     selected input while it sends (at the falling clock edge after each acknowledge),
//     so the first byte of a read is the value taken by the read before it; with
//     auto-increment the input moves on after each conversion. Input 0 sees the D/A
//     output while the output is enabled, else its external level, as inputs 1 to 3 do
//     (0 unless a test sets it).
//   - Microwire: a character on TXD is the chip select pulse: it deselects the chip and
//     selects it again. The model ends the pulse at the next falling SK edge: the reset
//     step's own clock rise does not count, so the first bit taken is the one clocked
//     after SK has gone low again. DI is taken on the rising SK edge and DO changes only
//     on a rising edge, so it is valid through the following low phase. While it is
//     selected the I2C chips ignore the lines; CTS = SDA AND DO.
//   - 93C46 writes (WRITE, ERASE, WRAL, ERAL, only while write-enabled) are self-timed:
//     the command is complete with its last bit, and programming starts when chip select
//     falls, that is at the next reset pulse. Once the chip is selected again DO shows
//     busy (low) until the cycle is over and ready (high) from then on, and bits clocked
//     in while it is busy are ignored.
//   - Write cycles last a time read from the board's clock, which moves only when a test
//     advances it, unless the board runs in real time (the program's board does).
//   - A closed port ignores line settings and characters and reads CTS and DSR high.
//
// What the model leaves out, so that no one trusts it for more:
//   - Bus timing: every level change takes effect at once; there are no set-up or hold
//     times, no clock-rate limit, no rise times. A driver that is too fast for real chips
//     works here.
//   - The reset pulse's length: any character selects the 93C46, whatever the reset
//     setting; the pulse ends at the next falling clock edge.
//   - Power-down during a write cycle, or with a 93C46 write complete but chip select not
//     yet fallen: the data counts as written (a real chip may keep the old or a garbled
//     word).
//   - The analog side: the converter's inputs are single-ended whatever the control
//     byte's input mode; a conversion is the input's level at that moment, exactly.
//   - The EEPROM's address pins (all low) and write protect (off); the 93C46's 8-bit
//     organisation.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bus/SerialPort.h"

namespace vantorel::testboard {

enum class DsrWiring {
    ToRts,               // DSR follows RTS
    HeldLow,
    HeldHigh,
    LowAfterFirstRise,   // low while RTS is high for the first time after opening, then follows RTS
};

struct MonitorEvent {
    enum class Kind {
        Start,      // I2C start condition
        Stop,       // I2C stop condition
        Byte,       // 8 bits clocked on SDA plus the ninth bit; acked = ninth bit low
        MwSelect,   // reset pulse on TXD: value = the character code
        MwBit,      // one bit clocked into the Microwire chip (value 0 or 1)
    };
    Kind kind;
    std::uint8_t value = 0;
    bool acked = false;
    bool operator==(const MonitorEvent&) const = default;
};

class BusMonitor {
public:
    const std::vector<MonitorEvent>& events() const { return events_; }
    void clear() { events_.clear(); }
    // Compact text for assertions: "S A0+ 05+ P" (+ acknowledged, - not), Microwire
    // "R00 1 1 0" (R and the reset character in hex, then the bits).
    std::string describe() const;

    // A long-running program switches the monitor off; while off it records nothing.
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    void record(const MonitorEvent& e) {
        if (enabled_) events_.push_back(e);
    }

private:
    std::vector<MonitorEvent> events_;
    bool enabled_ = true;
};

// One operation on the port, for tests that count line steps.
struct LineOp {
    enum class Kind { SetRts, SetDtr, ReadCts, ReadDsr, Output };
    Kind kind;
    bool level = false;        // level set or read
    std::uint8_t ch = 0;       // character for Output
    bool operator==(const LineOp&) const = default;
};

class TestBoard : public bus::SerialPort {
public:
    TestBoard();
    ~TestBoard() override;
    TestBoard(const TestBoard&) = delete;
    TestBoard& operator=(const TestBoard&) = delete;

    // --- serial-port control ------------------------------------------------------
    void setCommPort(int port) override;
    int CommPort() const override;
    bool PortOpen() const override;
    // Throws PortError(8002) when setOpenFails(true) or after unplug(), and
    // PortError(8005) when the port is open already.
    void setPortOpen(bool open) override;
    void setRTSEnable(bool high) override;
    void setDTREnable(bool high) override;
    bool CTSHolding() override;             // closed: true (idle high)
    bool DSRHolding() override;             // closed: true
    void Output(std::string_view chars) override;

    // --- board switches -------------------------------------------------------------
    void setDsrWiring(DsrWiring wiring);
    void setDataInHeldLow(bool held);   // CTS stuck low: every I2C byte reads as acknowledged
    void setOpenFails(bool fails);      // the port cannot be opened
    void unplug();                      // the adapter vanishes: closed from then on, opens fail

    // --- chips ----------------------------------------------------------------------
    std::array<std::uint8_t, 256>& eeprom();
    std::uint8_t eepromPointer() const;
    std::uint8_t converterOutput() const;      // the D/A register
    bool converterOutputEnabled() const;
    // External level on a converter input, 0 to 3 (default 0). Input 0 shows it only while
    // the D/A output is off.
    void setConverterInput(int input, std::uint8_t level);
    std::uint8_t portLatch() const;
    void setPortInputs(std::uint8_t pins);   // external levels on the port's pins (default 0xFF)
    std::array<std::uint16_t, 64>& microwire();
    bool microwireWriteEnabled() const;
    bool microwireSelected() const;

    // --- time ---------------------------------------------------------------------
    // The board's clock, which times the write cycles. It starts at 0 and moves only by
    // advanceClock(); in real time it also follows the steady clock.
    void setRealTime(bool on);
    void advanceClock(std::chrono::microseconds by);
    std::chrono::microseconds clock() const;
    static constexpr std::chrono::microseconds kEepromWriteTime{5000};
    static constexpr std::chrono::microseconds kMicrowireWriteTime{5000};
    void setEepromWriteTime(std::chrono::microseconds t);
    void setMicrowireWriteTime(std::chrono::microseconds t);

    // --- observation of the wires ---------------------------------------------------
    BusMonitor& monitor();
    // Raw log of every call on the port (also on a closed port, with the level read),
    // off by default; one Output entry per character.
    void setLogging(bool on);
    const std::vector<LineOp>& log() const;
    void clearLog();
    // The characters sent on TXD, oldest first. A long-running program sends one per
    // Microwire run, so only the latest kTxdKept are kept: beyond that the older half goes.
    const std::vector<std::uint8_t>& txd() const;
    static constexpr std::size_t kTxdKept = 65536;

    // Levels of the wires as the chips see them (high while the port is closed).
    bool sda() const;
    bool scl() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantorel::testboard
