#pragma once
// Plain fakes of the controls a run touches and of the toolkit services the bus needs,
// for the engine tests: they hold the texts and values, and record every call in order.
// Hooks run inside a message box and inside a pending-events pass, so a test can start
// another run from there, as a timer tick in the real window would.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bus/UiServices.h"
#include "sequences/RunnerControls.h"
#include "support/RecordingPicture.h"

namespace vantorel::testsupport {

class FakeControls : public sequences::RunnerControls {
public:
    struct MsgBoxCall {
        std::string prompt;
        int buttons = 0;
    };
    struct Rewrite {
        int sequence = 0;
        int slot = 0;
        std::string text;
    };

    // --- what the controls hold ------------------------------------------------------
    // boxes[0] = C1..C4, boxes[1] = D1..D4; every box starts with "Stop" as in the window.
    std::array<std::array<std::string, 4>, 2> boxes{{{"Stop", "Stop", "Stop", "Stop"},
                                                     {"Stop", "Stop", "Stop", "Stop"}}};
    std::array<std::string, 4> results{};   // Hex1, Dump1, Hex2, Dump2
    float analogBe = 0.0f;
    std::string analogBeSz;
    int analogKi = 0;
    std::array<std::string, 12> panels{};   // 1..11 used
    RecordingPicture picture;

    // --- what was called -------------------------------------------------------------
    std::vector<std::string> calls;         // one line per call, in order
    std::vector<MsgBoxCall> msgBoxes;
    std::vector<Rewrite> rewrites;
    int noffSelected = 0;

    // Runs while a message box is "open" (after the call is recorded).
    std::function<void()> whileMsgBoxOpen;
    // Runs after every recorded call, with its line: lets a test look at the bus then.
    std::function<void(const std::string&)> onCall;

    void setBoxes(int sequence, const std::array<std::string, 4>& texts) { boxes.at(Index(sequence)) = texts; }
    std::string& box(int sequence, int slot) { return boxes.at(Index(sequence)).at(Index(slot)); }
    std::string& result(sequences::ResultBox b) { return results.at(static_cast<std::size_t>(b)); }
    std::string acks() const { return panels[4] + "|" + panels[5] + "|" + panels[6] + "|" + panels[7]; }

    // --- RunnerControls ----------------------------------------------------------------
    std::string CommandText(int sequence, int slot) override { return box(sequence, slot); }
    void setCommandText(int sequence, int slot, const std::string& text) override {
        Note("rewrite " + std::to_string(sequence) + "." + std::to_string(slot) + "=" + text);
        rewrites.push_back({sequence, slot, text});
        box(sequence, slot) = text;
    }
    void AppendText(sequences::ResultBox b, std::string_view entry) override {
        Note("append " + std::to_string(static_cast<int>(b)) + "=" + std::string(entry));
        result(b) += entry;
    }
    void setAnalogBeValue(float value) override {
        Note("bar");
        analogBe = value;
    }
    float AnalogBeValue() override { return analogBe; }
    void setAnalogBeSzCaption(const std::string& caption) override {
        Note("label=" + caption);
        analogBeSz = caption;
    }
    int AnalogKiValue() override { return analogKi; }
    void setStatusPanelText(int panel, const std::string& text) override {
        Note("panel " + std::to_string(panel) + "=" + text);
        panels.at(static_cast<std::size_t>(panel)) = text;
    }
    bus::Picture& Kep1() override { return picture; }
    void SelectNoff() override {
        Note("noff");
        ++noffSelected;
    }
    int MsgBox(std::string_view prompt, int buttons) override {
        Note("msgbox " + std::string(prompt));
        msgBoxes.push_back({std::string(prompt), buttons});
        if (whileMsgBoxOpen) whileMsgBoxOpen();
        return bus::kMbResultOk;
    }

private:
    void Note(const std::string& line) {
        calls.push_back(line);
        if (onCall) onCall(line);
    }
    static std::size_t Index(int oneBased) { return static_cast<std::size_t>(oneBased - 1); }
};

// The bus driver's toolkit services: message boxes are recorded and answered OK; a hook
// runs inside each pending-events pass.
class FakeUi : public bus::UiServices {
public:
    std::vector<std::string> msgBoxes;
    int doEventsPasses = 0;
    std::function<void()> onDoEvents;

    int MsgBox(std::string_view prompt, int) override {
        msgBoxes.emplace_back(prompt);
        return bus::kMbResultOk;
    }
    void DoEvents() override {
        ++doEventsPasses;
        if (onDoEvents) onDoEvents();
    }
};

}  // namespace vantorel::testsupport
