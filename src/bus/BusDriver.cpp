#include "bus/BusDriver.h"

#include <limits>

namespace vantorel::bus {

namespace {

// The strip's width at the resolution the window was laid out for; a full plot parks ObsX
// here.
constexpr std::int16_t kFullPlotX = 667;
constexpr int kRecordStep = 5;     // pixels per record
constexpr double kLowOffset = 10;  // level 0 is drawn this far below level 1
constexpr double kMoreTimeInset = 75;

}  // namespace

BusDriver::BusDriver(SharedState& state, SerialPort& MSComm1, Picture& Kep1, UiServices& ui)
    : state_(state), mscomm1_(MSComm1), kep1_(Kep1), ui_(ui) {}

// --- port ---------------------------------------------------------------------------

std::int16_t BusDriver::OpenPort(SerialPort& control) {
    BusComm = &control;
    try {
        if (!control.PortOpen()) {
            control.setPortOpen(true);
            // Idle state of the bus, clock and data high; set on the control directly and
            // never drawn.
            control.setRTSEnable(true);
            control.setDTREnable(true);
        }
    } catch (...) {
        // PortError above all, but whatever the control raises ends the opening here;
        // what was done before stays done. The caller reports it.
        return 1;
    }
    return 0;
}

VbBool BusDriver::MwOpenPort(SerialPort& control) {
    BusComm = &control;
    try {
        if (!control.PortOpen()) {
            control.setPortOpen(true);
            DataHigh();
            ClockLow();
        }
    } catch (...) {
        ui_.MsgBox("Not Valid Com Port!\r\nPlease Check!", kMbOkOnly);
    }
    return VbTrue;
}

void BusDriver::ClosePort() {
    if (BusComm == nullptr) return;
    try {
        if (BusComm->PortOpen()) BusComm->setPortOpen(false);
    } catch (...) {
        // A port that fails to close is gone already; there is nothing left to undo.
    }
}

// --- line step records ------------------------------------------------------------------

void BusDriver::recordClock(bool high) { PlotObservation(clockName_, high ? kHigh_ : kLow_, kRecord_); }
void BusDriver::recordData(bool high) { PlotObservation(dataName_, high ? kHigh_ : kLow_, kRecord_); }

// --- I2C ----------------------------------------------------------------------------------

void BusDriver::IicStart() {
    Plot.ObsDataLevel = 1;
    Plot.ObsClockLevel = 1;
    DataHigh();
    ClockHigh();
    DataLow();
}

void BusDriver::IicStop() {
    DataLow();
    ClockHigh();
    DataHigh();
    if (state_.ObservationOn != 0) {
        // Carry both traces on to the end of the transaction.
        PlotObservation(dataName_, kHigh_, kRecord_);
        PlotObservation(clockName_, kHigh_, kRecord_);
    }
}

void BusDriver::IicSendOne() {
    ClockLow();
    DataHigh();
    ClockHigh();
    ClockLow();
}

void BusDriver::IicSendZero() {
    ClockLow();
    DataLow();
    ClockHigh();
    ClockLow();
}

std::int16_t BusDriver::IicReadBit() {
    ReleaseData();
    ClockLow();
    ClockHigh();
    const std::int16_t level = ReadData();
    ClockLow();
    return level;
}

namespace {

// value * 2 in a 32-bit variable, wrapping like the register it stands for.
inline void ShiftLeftOne(std::int32_t& value) {
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 1);
}

inline bool Bit7(std::int32_t value) { return (static_cast<std::uint32_t>(value) & 0x80u) != 0; }

}  // namespace

std::int16_t BusDriver::IicWriteByte(std::int32_t& value) {
    for (int i = 0; i < 8; ++i) {
        if (Bit7(value))
            IicSendOne();
        else
            IicSendZero();
        ShiftLeftOne(value);
    }
    return IicReadBit();
}

std::int16_t BusDriver::IicReadByte(const std::int16_t& ack) {
    int r = 0;
    for (int i = 0; i < 8; ++i) {
        r *= 2;
        if (IicReadBit() != 0) r += 1;
    }
    if (ack != 0)
        IicSendZero();
    else
        IicSendOne();
    return static_cast<std::int16_t>(r);
}

// --- Microwire -------------------------------------------------------------------------------

void BusDriver::MwSendBit(const std::int16_t& bit) {
    ClockLow();
    if (bit != 0) {
        DataHigh();
        ClockHigh();
    } else {
        DataLow();
        ClockHigh();
        DataHigh();
    }
}

std::int16_t BusDriver::MwReadBit() {
    ClockLow();
    const std::int16_t level = ReadData();
    ClockHigh();
    return level != 0 ? VbTrue : VbFalse;
}

void BusDriver::MwWriteByte(std::int32_t& value) {
    for (int i = 0; i < 8; ++i) {
        const std::int16_t bit = Bit7(value) ? 1 : 0;
        MwSendBit(bit);
        ShiftLeftOne(value);
    }
}

std::uint8_t BusDriver::MwReadByte() {
    unsigned r = 0;
    for (int i = 0; i < 8; ++i) {
        r *= 2;
        if (MwReadBit() != 0) r += 1;
    }
    return static_cast<std::uint8_t>(r);
}

void BusDriver::MwEnd() {
    ClockHigh();
    DataHigh();
    ClockHigh();
    DataHigh();
}

std::uint8_t BusDriver::ResetPatterns(int setting) {
    switch (setting) {
    case 1: return 0x00;
    case 2: return 0x80;
    case 3: return 0xC0;
    case 4: return 0xE0;
    case 5: return 0xF0;
    case 6: return 0xF8;
    case 7: return 0xFC;
    case 8: return 0xFE;
    case 9: return 0xFF;
    default: return 0x00;
    }
}

void BusDriver::MwReset(int setting) {
    Plot.ObsDataLevel = 1;
    Plot.ObsClockLevel = 1;
    const char pulse[1] = {static_cast<char>(ResetPatterns(setting))};
    try {
        // The reset pulse goes out through the window's control itself; it is not waited for.
        mscomm1_.Output(std::string_view(pulse, 1));
    } catch (...) {
        // A closed or vanished port sends nothing; the run goes on as on a closed port.
    }
    DataHigh();
    ClockHigh();
    DataLow();
    ui_.DoEvents();
}

// --- observation recorder ----------------------------------------------------------------------

void BusDriver::PlotObservation(const std::string& line, const std::uint8_t& level, const std::uint8_t& mode) {
    Picture& pic = kep1_;
    switch (mode) {
    case 0: {
        const double width = pic.ScaleWidth();
        const int next = Plot.ObsX + kRecordStep;
        if (next >= width || next > std::numeric_limits<std::int16_t>::max()) {
            // The strip is full: ObsX parks at 667, the strip's width in the layout. A
            // strip so wide that the next record would land inside it again parks ObsX at
            // its own width instead, so that it stays full there as well.
            double parked = kFullPlotX;
            if (width > kFullPlotX + kRecordStep)
                parked = width < std::numeric_limits<std::int16_t>::max()
                             ? width
                             : std::numeric_limits<std::int16_t>::max();
            Plot.ObsX = static_cast<std::int16_t>(parked);
            pic.setCurrentX(width - kMoreTimeInset);
            pic.setCurrentY(pic.ScaleHeight() / 3);
            pic.Print("More Time!");
            return;
        }
        Plot.ObsX = static_cast<std::int16_t>(next);
        const double x = Plot.ObsX;

        std::int16_t* traceX = nullptr;
        std::uint8_t* traceLevel = nullptr;
        double y = 0;
        Colour colour = 0;
        if (line == dataName_) {
            traceX = &Plot.ObsDataX;
            traceLevel = &Plot.ObsDataLevel;
            y = Plot.DataTraceY;
            colour = kDataTraceColour;
        } else if (line == clockName_) {
            traceX = &Plot.ObsClockX;
            traceLevel = &Plot.ObsClockLevel;
            y = Plot.ClockTraceY;
            colour = kClockTraceColour;
        } else {
            return;
        }

        const double from = *traceX;
        if (*traceLevel == 1) {
            pic.Line(from, y, x, y, colour);
            if (level == 0) pic.Line(x, y, x, y + kLowOffset, colour);
        } else {
            pic.Line(from, y + kLowOffset, x, y + kLowOffset, colour);
            if (level == 1) pic.Line(x, y + kLowOffset, x, y, colour);
        }
        *traceX = Plot.ObsX;
        *traceLevel = level;
        return;
    }
    case 1:
        if (Plot.ObsDataX + 5 < pic.ScaleWidth()) {
            pic.setDrawStyle(DrawStyle::Solid);
            pic.Line(Plot.ObsDataX, 0, Plot.ObsDataX, pic.ScaleHeight(), kSolidMarkColour);
            pic.setDrawStyle(DrawStyle::Solid);
        }
        return;
    case 2:
        if (Plot.ObsDataX + 10 < pic.ScaleWidth()) {
            const double x = Plot.ObsDataX + 5;
            pic.setDrawStyle(DrawStyle::Dot);
            pic.Line(x, 0, x, pic.ScaleHeight(), kDottedMarkColour);
            pic.setDrawStyle(DrawStyle::Solid);
        }
        return;
    default:
        return;
    }
}

}  // namespace vantorel::bus
