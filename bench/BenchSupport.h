#pragma once
// Stand-ins the benchmarks share: a picture and toolkit that do nothing, and runner
// controls that keep the command texts and forget what is appended, so that a long
// benchmark does not grow the result boxes.
#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "bus/Picture.h"
#include "bus/UiServices.h"
#include "bus/BusDriver.h"
#include "bus/SharedState.h"
#include "sequences/RunnerControls.h"
#include "sequences/Sequences.h"
#include "testboard/TestBoard.h"

namespace vantorel::benchsupport {

class NullPicture : public bus::Picture {
public:
    double ScaleWidth() const override { return 667; }
    double ScaleHeight() const override { return 47; }
    void Cls() override {}
    void Line(double, double, double, double, bus::Colour) override {}
    void setDrawStyle(bus::DrawStyle) override {}
    bus::DrawStyle drawStyle() const override { return bus::DrawStyle::Solid; }
    double CurrentX() const override { return 0; }
    double CurrentY() const override { return 0; }
    void setCurrentX(double) override {}
    void setCurrentY(double) override {}
    void Print(std::string_view) override {}
};

class NullUi : public bus::UiServices {
public:
    int MsgBox(std::string_view, int) override { return bus::kMbResultOk; }
    void DoEvents() override {}
};

// PictureT is the strip the runs draw on: NullPicture, or the Qt picture.
template <class PictureT>
class BenchControls : public sequences::RunnerControls {
public:
    std::array<std::array<std::string, 4>, 2> boxes{};
    PictureT picture;
    std::size_t appended = 0;
    float bar = 0;

    std::string CommandText(int sequence, int slot) override { return Box(sequence, slot); }
    void setCommandText(int sequence, int slot, const std::string& text) override { Box(sequence, slot) = text; }
    void AppendText(sequences::ResultBox, std::string_view entry) override { appended += entry.size(); }
    void setAnalogBeValue(float value) override { bar = value; }
    float AnalogBeValue() override { return bar; }
    void setAnalogBeSzCaption(const std::string&) override {}
    int AnalogKiValue() override { return 200; }
    void setStatusPanelText(int, const std::string&) override {}
    bus::Picture& Kep1() override { return picture; }
    void SelectNoff() override {}
    int MsgBox(std::string_view, int) override { return bus::kMbResultOk; }

private:
    std::string& Box(int sequence, int slot) {
        return boxes[static_cast<std::size_t>(sequence - 1)][static_cast<std::size_t>(slot - 1)];
    }
};

// A powered-on board with the engine on top: port open for I2C or Microwire, reset
// setting 9, start bit on, observation off, the trace heights of the strip, and the
// board's decoded-event log off so that it does not grow over the benchmark. The EEPROM's
// write cycle takes no time, so that every run of a write finds the chip answering.
template <class PictureT>
struct RunRig {
    explicit RunRig(bool microwire) {
        bus.Plot.DataTraceY = static_cast<float>(controls.picture.ScaleHeight() * 0.2);
        bus.Plot.ClockTraceY = static_cast<float>(controls.picture.ScaleHeight() * 0.66);
        state.PowerOn = bus::VbTrue;
        state.ResetTime = 9;
        state.StartBit = bus::VbTrue;
        if (microwire)
            bus.MwOpenPort(board);
        else
            bus.OpenPort(board);
        board.monitor().setEnabled(false);
        board.setEepromWriteTime(std::chrono::microseconds{0});
    }
    bus::SharedState state;
    testboard::TestBoard board;
    BenchControls<PictureT> controls;
    NullUi ui;
    bus::BusDriver bus{state, board, controls.picture, ui};
    sequences::SequenceEngine engine{state, bus, controls};
};

}  // namespace vantorel::benchsupport
