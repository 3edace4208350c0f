#pragma once
// The bottom of the bus: opening and closing the port, the single line steps on the
// modem lines, the I2C and Microwire operations built from them, and the observation
// recorder that draws every line step on the strip while observation is on.
//
// No step waits: the bus runs as fast as the control sets the lines.
#include <cstdint>
#include <string>

#include "bus/Picture.h"
#include "bus/SerialPort.h"
#include "bus/SharedState.h"
#include "bus/UiServices.h"

namespace vantorel::bus {

class BusDriver {
public:
    // MSComm1 is the window's serial-port control (the reset pulse goes through it
    // directly); Kep1 is the observation strip; ui gives the message box and DoEvents.
    BusDriver(SharedState& state, SerialPort& MSComm1, Picture& Kep1, UiServices& ui);

    BusDriver(const BusDriver&) = delete;
    BusDriver& operator=(const BusDriver&) = delete;

    // --- port ---------------------------------------------------------------------
    // 0 when the port is open afterwards, 1 when an error occurred (no message).
    std::int16_t OpenPort(SerialPort& control);
    // Always true; a failure shows "Not Valid Com Port!" / "Please Check!".
    VbBool MwOpenPort(SerialPort& control);
    void ClosePort();

    // --- line steps (each records one step while ObservationOn) --------------------
    // Each acts on BusComm. Before any OpenPort (no control yet) a step does nothing and
    // ReadData gives -1; a control that throws is treated as a closed port.
    void ClockHigh();
    void ClockLow();
    void DataHigh();
    void DataLow();
    void ReleaseData();
    std::int16_t ReadData();   // -1 high, 0 low

    // --- I2C ------------------------------------------------------------------------
    void IicStart();
    void IicStop();
    void IicSendOne();
    void IicSendZero();
    std::int16_t IicReadBit();
    // Sends the lowest 8 bits MSB first and shifts the caller's variable left by 8
    // (wrapping at 32 bits); returns the acknowledge: 0 acknowledged, -1 not.
    std::int16_t IicWriteByte(std::int32_t& value);
    // Reads 8 bits MSB first, then an acknowledge bit for a non-zero ack, else a
    // no-acknowledge bit.
    std::int16_t IicReadByte(const std::int16_t& ack);

    // --- Microwire --------------------------------------------------------------------
    void MwSendBit(const std::int16_t& bit);
    std::int16_t MwReadBit();
    void MwWriteByte(std::int32_t& value);
    std::uint8_t MwReadByte();
    void MwEnd();
    void MwReset(int setting);
    // The character sent for a reset setting: 1..9 -> &H00, &H80, ... &HFF; others &H00.
    static std::uint8_t ResetPatterns(int setting);

    // --- observation recorder -----------------------------------------------------------
    // mode 0: a line change record for line "data" or "clock"; 1 solid mark; 2 dotted mark.
    void PlotObservation(const std::string& line, const std::uint8_t& level, const std::uint8_t& mode);

    PlotState Plot;
    SerialPort* BusComm = nullptr;   // the control of the last OpenPort / MwOpenPort

    // --- re-entry guard --------------------------------------------------------------
    // A run, Device Detect, the Line Test or the port test marks the bus busy while it
    // drives it; anything that would drive or switch the bus and arrives through a modal
    // box or a pending-events pass meanwhile checks Busy() and is dropped.
    bool Busy() const noexcept { return busyDepth_ > 0; }
    class BusyScope {
    public:
        explicit BusyScope(BusDriver& bus) : bus_(bus) { ++bus_.busyDepth_; }
        ~BusyScope() { --bus_.busyDepth_; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        BusDriver& bus_;
    };

    SharedState& State() noexcept { return state_; }
    Picture& Kep1() noexcept { return kep1_; }
    SerialPort& MSComm1() noexcept { return mscomm1_; }

private:
    void setClock(bool high);
    void setData(bool high);
    // The records of the line steps, kept out of line: they run only while observing.
    void recordClock(bool high);
    void recordData(bool high);

    static constexpr std::uint8_t kHigh_ = 1;
    static constexpr std::uint8_t kLow_ = 0;
    static constexpr std::uint8_t kRecord_ = 0;   // PlotObservation mode of a line record
    const std::string dataName_{"data"};
    const std::string clockName_{"clock"};

    SharedState& state_;
    SerialPort& mscomm1_;
    Picture& kep1_;
    UiServices& ui_;
    int busyDepth_ = 0;
};

// The line steps are inline: with observation off a step costs the call to the control
// and two tests.
//
// A control that throws from a line operation (a backend whose device vanished) is
// treated like a closed port: the setting is lost, a read gives the idle high level, and
// the step is still recorded so the plot keeps showing what the program asked for.

inline void BusDriver::setClock(bool high) {
    SerialPort* const port = BusComm;
    if (port == nullptr) [[unlikely]]
        return;
    try {
        port->setRTSEnable(high);
    } catch (...) {
    }
    if (state_.ObservationOn != 0) [[unlikely]]
        recordClock(high);
}

inline void BusDriver::setData(bool high) {
    SerialPort* const port = BusComm;
    if (port == nullptr) [[unlikely]]
        return;
    try {
        port->setDTREnable(high);
    } catch (...) {
    }
    if (state_.ObservationOn != 0) [[unlikely]]
        recordData(high);
}

inline void BusDriver::ClockHigh() { setClock(true); }
inline void BusDriver::ClockLow() { setClock(false); }
inline void BusDriver::DataHigh() { setData(true); }
inline void BusDriver::DataLow() { setData(false); }
inline void BusDriver::ReleaseData() { setData(true); }

inline std::int16_t BusDriver::ReadData() {
    SerialPort* const port = BusComm;
    if (port == nullptr) [[unlikely]]
        return VbTrue;
    bool high = true;
    try {
        high = port->CTSHolding();
    } catch (...) {
        high = true;
    }
    if (state_.ObservationOn != 0) [[unlikely]]
        recordData(high);
    return high ? VbTrue : VbFalse;
}

}  // namespace vantorel::bus
