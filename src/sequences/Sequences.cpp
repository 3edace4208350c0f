/*
 * Runs the four command boxes of a sequence in order as one bus run, with one path for I2C and one
 * for Microwire. Both paths leave at once when the power is off or the bus is busy, hold the busy
 * scope until they return, and let BeginRun reset the panels and plot before the first bus action.
 * Each box is then read when its turn comes and becomes a byte read, a byte write or, for
 * Microwire, a string of single bits. A Stop box, an invalid box or the end of slot 4 closes the
 * bus and puts the Stop text back on the sequence's panel.
 */
#include "sequences/Sequences.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "bus/UiServices.h"
#include "sequences/Numbers.h"

namespace vantorel::sequences {

namespace {

constexpr const char* kConstantErrorIic =
    "Error! Wrong Constans value!\r\nValid value 0...255 or &h0...&hFF";
constexpr const char* kConstantErrorMw = "Error! Wrong Constans value!\r\nValid value 0...255";
constexpr const char* kIllegalCharacterError =
    "Wrong command! Illegal character in string!\r\nValid characters 0 and 1 !";

// The keywords, matched exactly and case-sensitively against the whole box text.
constexpr std::string_view kStop = "Stop";
// Dump1, Dump2 and Indicator read a byte from the bus, while Potmeter writes one. Text that
// matches no keyword is taken as a constant, or as a bit string in a Microwire run when it starts
// with x or X.
constexpr std::string_view kDump1 = "Dump1";
constexpr std::string_view kDump2 = "Dump2";
constexpr std::string_view kIndicator = "Indicator";
constexpr std::string_view kPotmeter = "Potmeter";

constexpr std::uint8_t kSolidMark = 1;
constexpr std::uint8_t kDottedMark = 2;

int SequencePanel(int sequence) { return sequence == 1 ? 2 : 3; }

// A byte constant's value, or nothing when it lies outside 0..255 (the whole part is
// tested as a double, so huge values and out-of-range texts fail the test).
bool ConstantValue(const std::string& text, std::int32_t& value) {
    const ParsedNumber parsed = ParseNumber(text);
    if (parsed.outOfRange) return false;
    const double whole = WholePart(parsed.value);
    // The range test is negated as a whole so that a NaN fails too. A parsed 255.9 passes as 255
    // and 256 fails; on failure value is left untouched.
    if (!(whole >= 0.0 && whole <= 255.0)) return false;
    value = static_cast<std::int32_t>(whole);
    return true;
}

}  // namespace

SequenceEngine::SequenceEngine(bus::SharedState& state, bus::BusDriver& bus, RunnerControls& controls)
    : state_(state),
      bus_(bus),
      controls_(controls),
      runText_{"Sequence 1: Run", "Sequence 2: Run"},
      stopText_{"Sequence 1: Stop", "Sequence 2: Stop"},
      noText_(),
      notApplicable_("NA"),
      acknowledged_("A") {}

const std::string& SequenceEngine::RunText(int sequence) const { return runText_[sequence == 1 ? 0 : 1]; }
const std::string& SequenceEngine::StopText(int sequence) const { return stopText_[sequence == 1 ? 0 : 1]; }

void SequenceEngine::RunIicSequence1() { RunIic(1); }
void SequenceEngine::RunIicSequence2() { RunIic(2); }
void SequenceEngine::RunMwSequence1() { RunMw(1); }
void SequenceEngine::RunMwSequence2() { RunMw(2); }

void SequenceEngine::Mark(std::uint8_t mode) {
    if (state_.ObservationOn == 0) return;
    const std::uint8_t level = 0;
    bus_.PlotObservation(noText_, level, mode);
}

void SequenceEngine::BeginRun(int sequence, const std::string& ackText) {
    controls_.setStatusPanelText(SequencePanel(sequence), RunText(sequence));
    // Panels 4 to 7 belong to slots 1 to 4, so results from the previous run are overwritten
    // before this one starts.
    for (int p = 4; p <= 7; ++p) controls_.setStatusPanelText(p, ackText);

    bus::Picture& kep1 = controls_.Kep1();
    kep1.Cls();
    bus_.Plot.ObsX = 0;
    bus_.Plot.ObsDataX = 0;
    bus_.Plot.ObsClockX = 0;
    if (state_.ObservationOn != 0) {
        kep1.setCurrentY(bus_.Plot.DataTraceY);
        kep1.Print("D");
        kep1.setCurrentY(bus_.Plot.ClockTraceY);
        kep1.Print("C");
    }
}

void SequenceEngine::ShowIndicator(std::int32_t value) {
    controls_.setAnalogBeValue(static_cast<float>(value));
    // The caption is built from the value read back from the control, so it shows what the control
    // holds rather than the argument.
    controls_.setAnalogBeSzCaption(NumberText(static_cast<double>(controls_.AnalogBeValue())));
}

void SequenceEngine::AppendDump(ResultBox hexBox, ResultBox decBox, std::int32_t value) {
    // Both boxes are fed from the same low 8 bits of value.
    const auto byte = static_cast<std::uint8_t>(value);
    controls_.AppendText(hexBox, HexDumpEntry(byte));
    controls_.AppendText(decBox, DecDumpEntry(byte));
}

void SequenceEngine::RunIic(int sequence) {
    if (state_.PowerOn == 0) return;
    // A run started from inside another one's message box (a timer tick, a click) is dropped.
    if (bus_.Busy()) return;
    // This must come after the Busy test, or the run would see its own mark and drop itself. It
    // lasts through every return below, message box included.
    const bus::BusDriver::BusyScope busy(bus_);

    const int panel = SequencePanel(sequence);
    BeginRun(sequence, noText_);

    // No address is sent here, so the first box has to supply it. For example, 160 (&hA0)
    // addresses a chip at A0 for writing and 161 for reading.
    bus_.IicStart();
    Mark(kDottedMark);

    for (int slot = 1; slot <= 4; ++slot) {
        const std::string text = controls_.CommandText(sequence, slot);
        if (text == kStop) {
            bus_.IicStop();
            controls_.setStatusPanelText(panel, StopText(sequence));
            return;
        }
        if (text == kDump1 || text == kDump2 || text == kIndicator) {
            // The last byte of a transaction is answered with a no-acknowledge bit: in
            // slot 4 always, before it when the next box ends the run.
            const std::int16_t ack =
                (slot < 4 && controls_.CommandText(sequence, slot + 1) != kStop) ? 1 : 0;
            // With boxes 161, Dump1, Dump1, Stop, slot 2 reads with ack 1 because another read
            // follows, and slot 3 reads with ack 0 because slot 4 is Stop.
            const std::int32_t value = bus_.IicReadByte(ack);
            if (text == kDump1)
                AppendDump(ResultBox::Hex1, ResultBox::Dump1, value);
            else if (text == kDump2)
                AppendDump(ResultBox::Hex2, ResultBox::Dump2, value);
            else
                ShowIndicator(value);
        } else {
            std::int32_t value = 0;
            if (text == kPotmeter) {
                // The box keeps its keyword, so each run samples the control afresh.
                value = controls_.AnalogKiValue();
            } else {
                if (!ConstantValue(text, value)) {
                    // The stop condition goes out only after the message box returns; until then
                    // the transaction stays open and the bus stays busy. Bytes from earlier slots
                    // have already been sent.
                    controls_.MsgBox(kConstantErrorIic, bus::kMbOkOnly);
                    bus_.IicStop();
                    controls_.setStatusPanelText(panel, StopText(sequence));
                    controls_.SelectNoff();
                    return;
                }
                // The box is rewritten with the value actually sent, so &h1F becomes 31.
                controls_.setCommandText(sequence, slot, NumberText(value));
            }
            std::int32_t copy = value;
            const std::int16_t ack = bus_.IicWriteByte(copy);
            Mark(kSolidMark);
            // An acknowledge is a low bit, hence 0. Slot 1 reports on panel 4 and slot 4 on panel
            // 7; without an acknowledge the panel stays blank and the run continues.
            if (ack == 0) controls_.setStatusPanelText(3 + slot, acknowledged_);
        }
        Mark(kDottedMark);
    }

    bus_.IicStop();
    controls_.setStatusPanelText(panel, StopText(sequence));
}

void SequenceEngine::RunMw(int sequence) {
    if (state_.PowerOn == 0) return;
    // A run started from inside MwReset's pending-events pass or an error's message box
    // is dropped; the outer run goes on unchanged.
    if (bus_.Busy()) return;
    const bus::BusDriver::BusyScope busy(bus_);

    const int panel = SequencePanel(sequence);
    // Microwire has no acknowledge bit, so the four panels keep this text for the whole run.
    BeginRun(sequence, notApplicable_);

    bus_.MwReset(state_.ResetTime);
    if (state_.StartBit != 0) {
        Mark(kDottedMark);
        // A high bit is passed as -1 and a low bit as 0, here and in the bit strings below.
        const std::int16_t one = -1;
        bus_.MwSendBit(one);
        Mark(kSolidMark);
    } else {
        Mark(kDottedMark);
    }

    // This closes the run but cannot leave the slot loop, so the caller must return right after
    // it.
    const auto fail = [&](const char* message) {
        controls_.MsgBox(message, bus::kMbOkOnly);
        bus_.MwEnd();
        controls_.setStatusPanelText(panel, StopText(sequence));
        controls_.SelectNoff();
    };

    for (int slot = 1; slot <= 4; ++slot) {
        const std::string text = controls_.CommandText(sequence, slot);
        if (text == kStop) {
            bus_.MwEnd();
            controls_.setStatusPanelText(panel, StopText(sequence));
            return;
        }
        if (text == kDump1) {
            AppendDump(ResultBox::Hex1, ResultBox::Dump1, bus_.MwReadByte());
        } else if (text == kDump2) {
            AppendDump(ResultBox::Hex2, ResultBox::Dump2, bus_.MwReadByte());
        } else if (text == kIndicator) {
            ShowIndicator(bus_.MwReadByte());
        } else if (text == kPotmeter) {
            std::int32_t copy = controls_.AnalogKiValue();
            bus_.MwWriteByte(copy);
        } else if (!text.empty() && (text[0] == 'x' || text[0] == 'X')) {
            // Bits go out left to right as they are checked: x110 sends 1, 1, 0. In x10a the 1 and
            // 0 are already on the wire when the a ends the run, and a lone x sends nothing.
            for (std::size_t i = 1; i < text.size(); ++i) {
                if (text[i] != '0' && text[i] != '1') {
                    fail(kIllegalCharacterError);
                    return;
                }
                const std::int16_t bit = text[i] == '1' ? -1 : 0;
                bus_.MwSendBit(bit);
            }
        } else {
            // An empty box also lands here, because the test for x looks at the first character
            // only when there is one.
            std::int32_t value = 0;
            if (!ConstantValue(text, value)) {
                fail(kConstantErrorMw);
                return;
            }
            controls_.setCommandText(sequence, slot, NumberText(value));
            std::int32_t copy = value;
            bus_.MwWriteByte(copy);
        }
        Mark(kDottedMark);
    }

    bus_.MwEnd();
    controls_.setStatusPanelText(panel, StopText(sequence));
}

}  // namespace vantorel::sequences
