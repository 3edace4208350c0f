#pragma once
// A serial-port control and toolkit services that record what the bus driver does with
// them, for the driver's unit tests.
#include <cstdio>
#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bus/SerialPort.h"
#include "bus/UiServices.h"

namespace vantorel::bustest {

// Every call is logged as a short token, whether the port is open or not, so a test can
// also see calls that a closed port would ignore:
//   "O" open, "X" close, "C1"/"C0" RTS, "D1"/"D0" DTR, "R1"/"R0" CTS read (level given),
//   "S" DSR read, "T" + two hex digits for each character output.
class FakePort : public bus::SerialPort {
public:
    enum class OpenFailure { None, PortError, StdError, NonStd };
    static const char* Name(OpenFailure f) {
        switch (f) {
        case OpenFailure::None: return "None";
        case OpenFailure::PortError: return "PortError";
        case OpenFailure::StdError: return "StdError";
        case OpenFailure::NonStd: return "NonStd";
        }
        return "Unknown";
    }
    friend void PrintTo(OpenFailure f, std::ostream* os) { *os << Name(f); }

    void setCommPort(int port) override { commPort = port; }
    int CommPort() const override { return commPort; }
    bool PortOpen() const override { return open; }
    void setPortOpen(bool wantOpen) override {
        if (wantOpen) {
            switch (openFailure) {
            case OpenFailure::None: break;
            case OpenFailure::PortError: throw bus::PortError(bus::kPortErrorInvalidPort, "Invalid port");
            case OpenFailure::StdError: throw std::runtime_error("device busy");
            case OpenFailure::NonStd: throw 42;
            }
            ops.emplace_back("O");
            open = true;
        } else {
            ops.emplace_back("X");
            open = false;
        }
    }
    void setRTSEnable(bool high) override {
        ops.emplace_back(high ? "C1" : "C0");
        if (throwOnLines) throw std::runtime_error("device gone");
    }
    void setDTREnable(bool high) override {
        ops.emplace_back(high ? "D1" : "D0");
        if (throwOnLines) throw std::runtime_error("device gone");
    }
    bool CTSHolding() override {
        if (throwOnLines) {
            ops.emplace_back("R?");
            throw std::runtime_error("device gone");
        }
        bool level = true;   // a closed port, or no chip driving the line, reads high
        if (open && !cts.empty()) {
            level = cts.front();
            cts.pop_front();
        }
        ops.emplace_back(level ? "R1" : "R0");
        return level;
    }
    bool DSRHolding() override {
        ops.emplace_back("S");
        return true;
    }
    void Output(std::string_view chars) override {
        for (char c : chars) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "T%02X", static_cast<unsigned char>(c));
            ops.emplace_back(buf);
            output.push_back(static_cast<unsigned char>(c));
        }
        if (throwOnLines) throw std::runtime_error("device gone");
    }

    // The log as one text, tokens joined by blanks.
    std::string wire() const {
        std::string out;
        for (const auto& op : ops) {
            if (!out.empty()) out += ' ';
            out += op;
        }
        return out;
    }

    // The DTR level at each rising edge of RTS: the bits a chip samples.
    std::string bitsAtRisingClock() const {
        std::string bits;
        bool clock = true;
        bool data = true;
        for (const auto& op : ops) {
            if (op == "C1") {
                if (!clock) bits += data ? '1' : '0';
                clock = true;
            } else if (op == "C0") {
                clock = false;
            } else if (op == "D1") {
                data = true;
            } else if (op == "D0") {
                data = false;
            }
        }
        return bits;
    }

    // Answers for the next CTS reads, most significant bit of value first.
    void queueBits(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) cts.push_back(((value >> i) & 1u) != 0);
    }

    int commPort = 1;
    bool open = false;
    OpenFailure openFailure = OpenFailure::None;
    bool throwOnLines = false;
    std::deque<bool> cts;
    std::vector<std::string> ops;
    std::vector<unsigned char> output;
};

class FakeUi : public bus::UiServices {
public:
    int MsgBox(std::string_view prompt, int buttons) override {
        messages.emplace_back(std::string(prompt), buttons);
        return bus::kMbResultOk;
    }
    void DoEvents() override {
        ++doEventsCalls;
        if (onDoEvents) onDoEvents();
    }

    std::vector<std::pair<std::string, int>> messages;
    int doEventsCalls = 0;
    std::function<void()> onDoEvents;
};

}  // namespace vantorel::bustest
