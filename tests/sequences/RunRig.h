/*
 * Constructing a rig opens the port in the chosen bus mode, and Run later picks the engine's
 * runner for that same mode, so a test names the bus just once. The members are public, so a test
 * can set up state, board or hooks between the two steps. Wires then gives the monitor's account
 * of the lines.
 */
#pragma once
// The engine on a real bus driver over the simulated board, with fake controls.
#include <array>
#include <string>
#include <string_view>

#include "bus/BusDriver.h"
#include "bus/SharedState.h"
#include "sequences/Sequences.h"
#include "support/FakeControls.h"
#include "testboard/TestBoard.h"

namespace vantorel::testsupport {

enum class BusKind { Iic, Mw };

struct RunRig {
    explicit RunRig(BusKind kind) : kind_(kind) {
        bus.Plot.DataTraceY = 9.4f;
        bus.Plot.ClockTraceY = 31.02f;
        board.setCommPort(1);
        state.ResetTime = 9;
        state.PowerOn = bus::VbTrue;
        if (kind == BusKind::Iic)
            bus.OpenPort(board);
        else
            bus.MwOpenPort(board);
        // Drops whatever opening the port left on the monitor, so Wires() starts with the test's
        // own traffic.
        board.monitor().clear();
    }

    // Runs sequence 1 or 2 in this rig's bus function.
    void Run(int sequence) {
        // Any number but 1 runs sequence 2.
        if (kind_ == BusKind::Iic)
            sequence == 1 ? engine.RunIicSequence1() : engine.RunIicSequence2();
        else
            sequence == 1 ? engine.RunMwSequence1() : engine.RunMwSequence2();
    }
    void Run(int sequence, const std::array<std::string, 4>& texts) {
        // The boxes must be filled before the run reads them; a sequence other than 1 or 2 throws
        // std::out_of_range here.
        controls.setBoxes(sequence, texts);
        Run(sequence);
    }

    std::string Wires() { return board.monitor().describe(); }

    // Keep this order: members are built as declared, and bus is handed the four above it, engine
    // the bus.
    bus::SharedState state;
    testboard::TestBoard board;
    FakeControls controls;
    FakeUi ui;
    bus::BusDriver bus{state, board, controls.picture, ui};
    sequences::SequenceEngine engine{state, bus, controls};

private:
    BusKind kind_;
};

// "1010" -> "1 0 1 0", as the monitor writes Microwire bits.
inline std::string Bits(std::string_view bits) {
    std::string out;
    for (char c : bits) {
        // The space goes before each character but the first, so none trails and empty input stays
        // empty.
        if (!out.empty()) out += ' ';
        out += c;
    }
    return out;
}

inline const char* const kConstantMessageIic =
    "Error! Wrong Constans value!\r\nValid value 0...255 or &h0...&hFF";
inline const char* const kConstantMessageMw = "Error! Wrong Constans value!\r\nValid value 0...255";
inline const char* const kIllegalCharacterMessage =
    "Wrong command! Illegal character in string!\r\nValid characters 0 and 1 !";

}  // namespace vantorel::testsupport
