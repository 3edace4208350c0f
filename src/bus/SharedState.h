#pragma once
// State shared by the bus driver, the sequence engine and the window. One instance, owned
// by the application and passed by reference. Before start-up everything is zero or empty;
// the window's start-up gives the values after start-up.
#include <array>
#include <cstdint>
#include <string>

namespace vantorel::bus {

// Booleans are 16-bit integers holding -1 (true) or 0 (false), as the program's
// arithmetic on them (ObservationOn = Not ObservationOn) relies on.
using VbBool = std::int16_t;
inline constexpr VbBool VbTrue = -1;
inline constexpr VbBool VbFalse = 0;
inline constexpr VbBool ToVb(bool b) { return b ? VbTrue : VbFalse; }

struct SharedState {
    VbBool PowerOn = VbFalse;
    std::uint8_t PortNumber = 0;
    std::uint8_t NonStopMode = 0;             // 0, 1, 2 or 12
    std::array<std::string, 6> CommandNames{};
    std::uint8_t ResetTime = 0;
    VbBool StartBit = VbFalse;
    std::string CommandFileTitle;
    VbBool ObservationOn = VbFalse;
    std::string NoteText;
};

// Observation plot state, written by the recorder; positions reset by the runners at each
// run start, levels set to 1 by IicStart and MwReset, trace heights set at start-up.
struct PlotState {
    std::int16_t ObsX = 0;
    std::int16_t ObsDataX = 0;
    std::int16_t ObsClockX = 0;
    std::uint8_t ObsDataLevel = 0;
    std::uint8_t ObsClockLevel = 0;
    float DataTraceY = 0.0f;
    float ClockTraceY = 0.0f;
};

}  // namespace vantorel::bus
