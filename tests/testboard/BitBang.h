#pragma once
// A tiny bus master for the board tests. It toggles the lines in the same order as the
// program's bus driver does (data out = DTR, clock = RTS, data in = CTS, reset pulse =
// one character on TXD), but is written here so the board is checked on its own.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "testboard/TestBoard.h"

namespace vantorel::testboard::testing {

class BitBang {
public:
    explicit BitBang(TestBoard& board) : b_(board) {}

    // --- lines ---------------------------------------------------------------------
    void clockHigh() { b_.setRTSEnable(true); }
    void clockLow() { b_.setRTSEnable(false); }
    void dataHigh() { b_.setDTREnable(true); }
    void dataLow() { b_.setDTREnable(false); }
    bool readData() { return b_.CTSHolding(); }

    // --- I2C -----------------------------------------------------------------------
    // Power on for I2C: open, clock and data high, then a stop condition.
    void openI2c() {
        b_.setPortOpen(true);
        clockHigh();
        dataHigh();
        stop();
    }
    void start() {
        dataHigh();
        clockHigh();
        dataLow();
    }
    void stop() {
        dataLow();
        clockHigh();
        dataHigh();
    }
    void sendBit(bool one) {
        clockLow();
        one ? dataHigh() : dataLow();
        clockHigh();
        clockLow();
    }
    bool readBit() {
        dataHigh();   // release the data line for the chip
        clockLow();
        clockHigh();
        const bool level = readData();
        clockLow();
        return level;
    }
    // Returns true when the byte was acknowledged.
    bool writeByte(std::uint8_t value) {
        for (int i = 7; i >= 0; --i) sendBit(((value >> i) & 1) != 0);
        return !readBit();
    }
    std::uint8_t readByte(bool ack) {
        int r = 0;
        for (int i = 0; i < 8; ++i) r = (r << 1) | (readBit() ? 1 : 0);
        sendBit(!ack);
        return static_cast<std::uint8_t>(r);
    }
    // One write transaction; returns the acknowledge of every byte.
    std::vector<bool> write(std::initializer_list<std::uint8_t> bytes) {
        std::vector<bool> acks;
        start();
        for (auto v : bytes) acks.push_back(writeByte(v));
        stop();
        return acks;
    }
    // One read transaction: the address, then count bytes, the last one not acknowledged.
    std::vector<std::uint8_t> read(std::uint8_t address, int count) {
        std::vector<std::uint8_t> out;
        start();
        writeByte(address);
        for (int i = 0; i < count; ++i) out.push_back(readByte(i + 1 < count));
        stop();
        return out;
    }

    // --- Microwire -----------------------------------------------------------------
    // Power on for Microwire: open, data high, clock low.
    void openMicrowire() {
        b_.setPortOpen(true);
        dataHigh();
        clockLow();
    }
    void mwReset(std::uint8_t character = 0x00) {
        b_.Output(std::string(1, static_cast<char>(character)));
        dataHigh();
        clockHigh();
        dataLow();
    }
    void mwSendBit(bool one) {
        clockLow();
        one ? dataHigh() : dataLow();
        clockHigh();
        if (!one) dataHigh();
    }
    // Sends '0' and '1' characters; anything else (blanks for readability) is skipped.
    void mwSend(std::string_view bits) {
        for (char c : bits)
            if (c == '0' || c == '1') mwSendBit(c == '1');
    }
    bool mwReadBit() {
        clockLow();
        const bool level = readData();
        clockHigh();
        return level;
    }
    std::uint16_t mwReadWord() {
        unsigned r = 0;
        for (int i = 0; i < 16; ++i) r = (r << 1) | (mwReadBit() ? 1u : 0u);
        return static_cast<std::uint16_t>(r);
    }
    void mwEnd() {
        clockHigh();
        dataHigh();
        clockHigh();
        dataHigh();
    }
    // One Microwire run: reset pulse, the bits (start bit included), the end state.
    void mwRun(std::string_view bits) {
        mwReset();
        mwSend(bits);
        mwEnd();
    }

private:
    TestBoard& b_;
};

}  // namespace vantorel::testboard::testing
