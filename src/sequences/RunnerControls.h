#pragma once
// Exactly the window controls a sequence run touches. MainWindow implements it; engine
// tests use a plain fake.
#include <string>
#include <string_view>

#include "bus/Picture.h"

namespace vantorel::sequences {

enum class ResultBox { Hex1, Dump1, Hex2, Dump2 };

class RunnerControls {
public:
    virtual ~RunnerControls() = default;

    // Command box text: sequence 1 (C1..C4) or 2 (D1..D4), slot 1..4.
    virtual std::string CommandText(int sequence, int slot) = 0;
    // Rewrites a box; runs the box's change handling (the command chain) as a user edit does.
    virtual void setCommandText(int sequence, int slot, const std::string& text) = 0;

    // Appends to the end of a result box, no line break.
    virtual void AppendText(ResultBox box, std::string_view entry) = 0;

    // Indicator bar Analog_be (0..255), its label Analog_be_sz, the slider Analog_ki.
    virtual void setAnalogBeValue(float value) = 0;
    virtual float AnalogBeValue() = 0;
    virtual void setAnalogBeSzCaption(const std::string& caption) = 0;
    virtual int AnalogKiValue() = 0;

    // Status bar panel 1..11.
    virtual void setStatusPanelText(int panel, const std::string& text) = 0;

    virtual bus::Picture& Kep1() = 0;

    // Sets the option Noff to true, which raises Noff_Click (NonStopMode 0, timer stopped).
    virtual void SelectNoff() = 0;

    // Modal message box (bus::kMbOkOnly etc.); returns the button.
    virtual int MsgBox(std::string_view prompt, int buttons) = 0;
};

}  // namespace vantorel::sequences
