#include "testboard/TestBoard.h"

#include <string>

namespace vantorel::testboard {

namespace {

constexpr std::uint8_t kEepromAddress = 0xA0;
constexpr std::uint8_t kConverterAddress = 0x90;
constexpr std::uint8_t kPortAddress = 0x40;

constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendHex2(std::string& out, std::uint8_t v) {
    out += kHexDigits[v >> 4];
    out += kHexDigits[v & 0x0F];
}

using Micros = std::chrono::microseconds;

// ---------------------------------------------------------------------------------
// The three I2C chips share one bus and one protocol engine: every chip listens to
// the address byte, the addressed one takes part in the rest of the transaction.
// ---------------------------------------------------------------------------------
class I2cChips {
public:
    enum class Chip : std::uint8_t { None, Eeprom, Converter, Port };

    // Chip output on SDA: true = released (the pull-up wins), false = pulled low.
    bool sdaOut() const { return sdaOut_; }

    // Back to waiting for a start condition; a page write not ended by a stop is dropped.
    void reset() {
        phase_ = Phase::Idle;
        sdaOut_ = true;
        chip_ = Chip::None;
        pageFilled_ = 0;
    }

    // The volatile state as the chips have it when their supply comes up.
    void powerUp() {
        reset();
        pointer = 0;
        eepromBusyUntil_ = Micros{0};
        converterControl = 0;
        converterOutput = 0;
        converterResult_ = 0x80;
        converterInput_ = 0;
        latch = 0xFF;
    }

    void onStart() {
        reset();
        phase_ = Phase::Receive;
        bits_ = 0;
        shift_ = 0;
        reading_ = false;
        index_ = 0;
    }

    void onStop(Micros now) {
        if (chip_ == Chip::Eeprom && pageFilled_ != 0) {
            const auto page = static_cast<std::uint8_t>(pointer & 0xF8);
            for (int i = 0; i < 8; ++i)
                if (pageFilled_ & (1 << i)) eeprom[page | i] = page_[static_cast<std::size_t>(i)];
            eepromBusyUntil_ = now + eepromWriteTime;
        }
        reset();
    }

    // Rising SCL edge, sda = the level on the wire.
    void onRise(bool sda, Micros now) {
        switch (phase_) {
        case Phase::Receive:
            shift_ = static_cast<std::uint8_t>((shift_ << 1) | (sda ? 1 : 0));
            if (++bits_ == 8) phase_ = received(shift_, now) ? Phase::AckPending : Phase::Idle;
            break;
        case Phase::AckDrive:
            phase_ = Phase::AckHeld;   // the master samples our acknowledge now
            break;
        case Phase::Send:
            if (++bits_ == 8) phase_ = Phase::SendDone;
            break;
        case Phase::MasterAck:
            // Low: the master wants another byte; high: the read ends here.
            phase_ = sda ? Phase::Idle : Phase::MasterAcked;
            break;
        case Phase::Idle:
        case Phase::AckPending:
        case Phase::AckHeld:
        case Phase::SendDone:
        case Phase::MasterAcked:
            break;
        }
    }

    // Falling SCL edge: the only moment a chip changes its output.
    void onFall() {
        switch (phase_) {
        case Phase::AckPending:
            sdaOut_ = false;
            phase_ = Phase::AckDrive;
            break;
        case Phase::AckHeld:
            sdaOut_ = true;
            if (reading_) {
                loadByte();
            } else {
                phase_ = Phase::Receive;
                bits_ = 0;
                shift_ = 0;
            }
            break;
        case Phase::Send:
            sdaOut_ = ((out_ >> (7 - bits_)) & 1) != 0;
            break;
        case Phase::SendDone:
            sdaOut_ = true;   // the ninth bit is the master's
            phase_ = Phase::MasterAck;
            break;
        case Phase::MasterAcked:
            loadByte();
            break;
        case Phase::Idle:
        case Phase::Receive:
        case Phase::AckDrive:
        case Phase::MasterAck:
            break;
        }
    }

    std::array<std::uint8_t, 256> eeprom{};
    std::uint8_t pointer = 0;
    Micros eepromWriteTime = TestBoard::kEepromWriteTime;
    std::uint8_t converterControl = 0;
    std::uint8_t converterOutput = 0;
    std::array<std::uint8_t, 4> converterInputs{};
    std::uint8_t latch = 0xFF;
    std::uint8_t inputs = 0xFF;

    static constexpr std::uint8_t kOutputEnable = 0x40;
    static constexpr std::uint8_t kAutoIncrement = 0x04;

private:
    enum class Phase : std::uint8_t {
        Idle,          // waiting for a start condition (not addressed, or done)
        Receive,       // shifting in a byte from the master
        AckPending,    // 8 bits in, acknowledge goes out at the next falling edge
        AckDrive,      // holding SDA low, waiting for the ninth rising edge
        AckHeld,       // ninth clock high, release at the next falling edge
        Send,          // shifting out a byte to the master
        SendDone,      // 8 bits out, release SDA at the next falling edge
        MasterAck,     // waiting for the master's ninth bit
        MasterAcked,   // acknowledged: next byte goes out at the falling edge
    };

    // A complete byte from the master; returns whether it is acknowledged.
    bool received(std::uint8_t byte, Micros now) {
        if (chip_ == Chip::None) {
            const auto base = static_cast<std::uint8_t>(byte & 0xFE);
            if (base == kEepromAddress && now >= eepromBusyUntil_) chip_ = Chip::Eeprom;
            else if (base == kConverterAddress) chip_ = Chip::Converter;
            else if (base == kPortAddress) chip_ = Chip::Port;
            else return false;
            reading_ = (byte & 1) != 0;
            index_ = 0;
            return true;
        }
        switch (chip_) {
        case Chip::Eeprom:
            if (index_ == 0) {
                pointer = byte;
            } else {
                const int at = pointer & 7;
                page_[static_cast<std::size_t>(at)] = byte;
                pageFilled_ = static_cast<std::uint8_t>(pageFilled_ | (1 << at));
                pointer = static_cast<std::uint8_t>((pointer & 0xF8) | ((at + 1) & 7));
            }
            break;
        case Chip::Converter:
            if (index_ == 0) {
                converterControl = byte;
                converterInput_ = byte & 3;
            } else {
                converterOutput = byte;
            }
            break;
        case Chip::Port:
            latch = byte;
            break;
        case Chip::None:
            break;
        }
        if (index_ < 2) ++index_;
        return true;
    }

    // The converter sends the previous result and converts the selected input meanwhile.
    std::uint8_t convert() {
        const std::uint8_t previous = converterResult_;
        converterResult_ = converterInput_ == 0 && (converterControl & kOutputEnable)
                               ? converterOutput
                               : converterInputs[static_cast<std::size_t>(converterInput_)];
        if (converterControl & kAutoIncrement) converterInput_ = (converterInput_ + 1) & 3;
        return previous;
    }

    void loadByte() {
        switch (chip_) {
        case Chip::Eeprom: out_ = eeprom[pointer++]; break;
        case Chip::Converter: out_ = convert(); break;
        case Chip::Port: out_ = static_cast<std::uint8_t>(latch & inputs); break;
        case Chip::None: out_ = 0xFF; break;
        }
        phase_ = Phase::Send;
        bits_ = 0;
        sdaOut_ = (out_ & 0x80) != 0;
    }

    Phase phase_ = Phase::Idle;
    Chip chip_ = Chip::None;
    bool reading_ = false;
    bool sdaOut_ = true;
    int bits_ = 0;
    std::uint8_t shift_ = 0;
    std::uint8_t out_ = 0xFF;
    int index_ = 0;   // bytes received after the address (capped at 2)
    std::array<std::uint8_t, 8> page_{};
    std::uint8_t pageFilled_ = 0;   // one bit per page byte written since the start
    Micros eepromBusyUntil_{0};
    std::uint8_t converterResult_ = 0x80;
    int converterInput_ = 0;
};

// ---------------------------------------------------------------------------------
// 93C46-style Microwire EEPROM, 64 x 16 bits.
// ---------------------------------------------------------------------------------
class Microwire {
public:
    bool selected() const { return selected_; }
    // Selected and out of the reset pulse: rising clock edges clock bits in.
    bool clocking() const { return selected_ && armed_; }

    // DO: busy (low) while a write cycle runs and the chip is selected, else the read data
    // or high.
    bool dataOut(Micros now) const {
        if (clocking() && busy(now)) return false;
        return do_;
    }

    void powerUp() {
        deselect();
        writeEnabled = false;
        pending_ = Program::None;
        busyUntil_ = Micros{0};
    }

    // The supply goes: chip select falls with it.
    void powerDown(Micros now) {
        chipSelectFalls(now);
        deselect();
    }

    // The reset pulse: chip select falls, then the chip waits for a start bit, selected
    // once the pulse is over.
    void resetPulse(Micros now) {
        chipSelectFalls(now);
        selected_ = true;
        armed_ = false;
        state_ = State::WaitStart;
        do_ = true;
    }

    void onFall() {
        if (selected_) armed_ = true;
    }

    // Rising SK edge while clocking(); a busy chip takes no bit.
    void onRise(bool di, Micros now) {
        if (!clocking() || busy(now)) return;
        switch (state_) {
        case State::WaitStart:
            if (di) {
                state_ = State::Command;
                bits_ = 0;
                command_ = 0;
            }
            break;
        case State::Command:
            command_ = static_cast<std::uint8_t>((command_ << 1) | (di ? 1 : 0));
            if (++bits_ == 8) decode();
            break;
        case State::DataIn:
            data_ = static_cast<std::uint16_t>((data_ << 1) | (di ? 1 : 0));
            if (++bits_ == 16) {
                program(dataFor_);
                state_ = State::Done;
            }
            break;
        case State::Reading:
            do_ = ((memory[address_] >> readBit_) & 1) != 0;
            if (readBit_ == 0) {
                readBit_ = 15;
                address_ = static_cast<std::uint8_t>((address_ + 1) & 63);
            } else {
                --readBit_;
            }
            break;
        case State::Done:
            break;
        }
    }

    std::array<std::uint16_t, 64> memory{};
    bool writeEnabled = false;
    Micros writeTime = TestBoard::kMicrowireWriteTime;

private:
    enum class State : std::uint8_t { WaitStart, Command, DataIn, Reading, Done };
    // A write whose command is complete, waiting for chip select to fall.
    enum class Program : std::uint8_t { None, Word, All };

    bool busy(Micros now) const { return now < busyUntil_; }

    void deselect() {
        selected_ = false;
        armed_ = false;
        state_ = State::WaitStart;
        do_ = true;
    }

    void decode() {
        const int opcode = command_ >> 6;
        address_ = static_cast<std::uint8_t>(command_ & 63);
        state_ = State::Done;
        switch (opcode) {
        case 2:   // READ: dummy 0, then D15 first after each further rising edge
            do_ = false;
            readBit_ = 15;
            state_ = State::Reading;
            break;
        case 1:   // WRITE
            startData(Program::Word);
            break;
        case 3:   // ERASE
            data_ = 0xFFFF;
            program(Program::Word);
            break;
        default:
            switch (address_ >> 4) {
            case 3: writeEnabled = true; break;    // EWEN
            case 0: writeEnabled = false; break;   // EWDS
            case 2:                                // ERAL
                data_ = 0xFFFF;
                program(Program::All);
                break;
            default: startData(Program::All); break;   // WRAL
            }
            break;
        }
    }

    void startData(Program kind) {
        dataFor_ = kind;
        bits_ = 0;
        data_ = 0;
        state_ = State::DataIn;
    }

    // A complete write command waits for chip select to fall; ignored while write-disabled.
    void program(Program kind) {
        if (writeEnabled) pending_ = kind;
    }

    void chipSelectFalls(Micros now) {
        if (pending_ == Program::None) return;
        if (pending_ == Program::All) memory.fill(data_);
        else memory[address_] = data_;
        pending_ = Program::None;
        busyUntil_ = now + writeTime;
    }

    State state_ = State::WaitStart;
    bool selected_ = false;
    bool armed_ = false;
    bool do_ = true;
    int bits_ = 0;
    std::uint8_t command_ = 0;
    std::uint8_t address_ = 0;
    std::uint16_t data_ = 0;
    int readBit_ = 15;
    Program dataFor_ = Program::None;   // what the data bits being clocked in are for
    Program pending_ = Program::None;   // complete, waiting for chip select to fall
    Micros busyUntil_{0};
};

// Decodes the I2C wires for the monitor, independently of the chips.
class I2cDecoder {
public:
    void reset() { framing_ = false; }
    void onStart(BusMonitor& m) {
        m.record({MonitorEvent::Kind::Start});
        framing_ = true;
        bits_ = 0;
        shift_ = 0;
    }
    void onStop(BusMonitor& m) {
        m.record({MonitorEvent::Kind::Stop});
        framing_ = false;
    }
    void onRise(BusMonitor& m, bool sda) {
        if (!framing_) return;
        if (bits_ < 8) {
            shift_ = static_cast<std::uint8_t>((shift_ << 1) | (sda ? 1 : 0));
            ++bits_;
        } else {
            m.record({MonitorEvent::Kind::Byte, shift_, !sda});
            bits_ = 0;
            shift_ = 0;
        }
    }

private:
    bool framing_ = false;
    int bits_ = 0;
    std::uint8_t shift_ = 0;
};

}  // namespace

std::string BusMonitor::describe() const {
    std::string out;
    out.reserve(events_.size() * 4);
    for (const auto& e : events_) {
        if (!out.empty()) out += ' ';
        switch (e.kind) {
        case MonitorEvent::Kind::Start: out += 'S'; break;
        case MonitorEvent::Kind::Stop: out += 'P'; break;
        case MonitorEvent::Kind::Byte:
            appendHex2(out, e.value);
            out += e.acked ? '+' : '-';
            break;
        case MonitorEvent::Kind::MwSelect:
            out += 'R';
            appendHex2(out, e.value);
            break;
        case MonitorEvent::Kind::MwBit: out += e.value ? '1' : '0'; break;
        }
    }
    return out;
}

struct TestBoard::Impl {
    int commPort = 1;
    bool open = false;
    bool unplugged = false;
    bool openFails = false;
    bool dataInHeldLow = false;
    DsrWiring dsrWiring = DsrWiring::ToRts;

    bool dtr = true;
    bool rts = true;
    bool rtsFirstHighOver = false;

    I2cChips i2c;
    Microwire mw;
    I2cDecoder decoder;
    BusMonitor monitor;

    bool logging = false;
    std::vector<LineOp> log;
    std::vector<std::uint8_t> txd;

    // Board time: clockBase plus, in real time, the steady clock since realTimeFrom.
    bool realTime = false;
    Micros clockBase{0};
    std::chrono::steady_clock::time_point realTimeFrom;

    Impl() {
        i2c.eeprom.fill(0xFF);
        mw.memory.fill(0xFFFF);
    }

    Micros now() const {
        if (!realTime) return clockBase;
        return clockBase + std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now() - realTimeFrom);
    }

    void note(LineOp::Kind kind, bool level, std::uint8_t ch = 0) {
        if (logging) log.push_back({kind, level, ch});
    }

    // The I2C chips take part only while the Microwire chip is not selected.
    bool i2cListening() const { return open && !mw.selected(); }

    bool sda() const { return !open || (dtr && i2c.sdaOut()); }

    // Opening the port powers the board up.
    void openPort() {
        open = true;
        dtr = true;   // a tty open raises DTR and RTS: the bus starts idle
        rts = true;
        rtsFirstHighOver = false;
        i2c.powerUp();
        mw.powerUp();
        decoder.reset();
    }

    void closePort() {
        open = false;
        i2c.reset();
        mw.powerDown(now());
        decoder.reset();
    }

    void setDtr(bool high) {
        if (!open || high == dtr) return;
        const bool before = sda();
        dtr = high;
        if (!i2cListening() || !rts) return;
        const bool after = sda();
        if (before == after) return;
        if (!after) {
            i2c.onStart();
            decoder.onStart(monitor);
        } else {
            i2c.onStop(now());
            decoder.onStop(monitor);
        }
    }

    void setRts(bool high) {
        if (!open || high == rts) return;
        rts = high;
        if (high) {
            if (mw.selected()) {
                if (mw.clocking()) {
                    mw.onRise(dtr, now());
                    monitor.record({MonitorEvent::Kind::MwBit, static_cast<std::uint8_t>(dtr ? 1 : 0)});
                }
            } else {
                const bool level = sda();
                i2c.onRise(level, now());
                decoder.onRise(monitor, level);
            }
        } else {
            rtsFirstHighOver = true;
            if (mw.selected()) mw.onFall();
            else i2c.onFall();
        }
    }

    bool cts() const {
        if (!open) return true;
        if (dataInHeldLow) return false;
        return sda() && mw.dataOut(now());
    }

    bool dsr() const {
        if (!open) return true;
        switch (dsrWiring) {
        case DsrWiring::ToRts: return rts;
        case DsrWiring::HeldLow: return false;
        case DsrWiring::HeldHigh: return true;
        case DsrWiring::LowAfterFirstRise: return rtsFirstHighOver && rts;
        }
        return rts;
    }

    void output(std::string_view chars) {
        for (const char c : chars) {
            const auto code = static_cast<std::uint8_t>(c);
            note(LineOp::Kind::Output, false, code);
            if (!open) continue;
            if (txd.size() >= kTxdKept)
                txd.erase(txd.begin(), txd.begin() + static_cast<std::ptrdiff_t>(kTxdKept / 2));
            txd.push_back(code);
            if (!mw.selected()) {
                i2c.reset();   // the I2C chips stop listening
                decoder.reset();
            }
            mw.resetPulse(now());
            monitor.record({MonitorEvent::Kind::MwSelect, code});
        }
    }
};

TestBoard::TestBoard() : impl_(std::make_unique<Impl>()) {}
TestBoard::~TestBoard() = default;

void TestBoard::setCommPort(int port) { impl_->commPort = port; }
int TestBoard::CommPort() const { return impl_->commPort; }
bool TestBoard::PortOpen() const { return impl_->open; }

void TestBoard::setPortOpen(bool open) {
    Impl& b = *impl_;
    if (!open) {
        if (b.open) b.closePort();
        return;
    }
    if (b.unplugged || b.openFails)
        throw bus::PortError(bus::kPortErrorInvalidPort,
                             "Port " + std::to_string(b.commPort) + " cannot be opened");
    if (b.open)
        throw bus::PortError(bus::kPortErrorAlreadyOpen,
                             "Port " + std::to_string(b.commPort) + " is already open");
    b.openPort();
}

void TestBoard::setRTSEnable(bool high) {
    impl_->note(LineOp::Kind::SetRts, high);
    impl_->setRts(high);
}

void TestBoard::setDTREnable(bool high) {
    impl_->note(LineOp::Kind::SetDtr, high);
    impl_->setDtr(high);
}

bool TestBoard::CTSHolding() {
    const bool level = impl_->cts();
    impl_->note(LineOp::Kind::ReadCts, level);
    return level;
}

bool TestBoard::DSRHolding() {
    const bool level = impl_->dsr();
    impl_->note(LineOp::Kind::ReadDsr, level);
    return level;
}

void TestBoard::Output(std::string_view chars) { impl_->output(chars); }

void TestBoard::setDsrWiring(DsrWiring wiring) { impl_->dsrWiring = wiring; }
void TestBoard::setDataInHeldLow(bool held) { impl_->dataInHeldLow = held; }
void TestBoard::setOpenFails(bool fails) { impl_->openFails = fails; }

void TestBoard::unplug() {
    impl_->unplugged = true;
    if (impl_->open) impl_->closePort();
}

std::array<std::uint8_t, 256>& TestBoard::eeprom() { return impl_->i2c.eeprom; }
std::uint8_t TestBoard::eepromPointer() const { return impl_->i2c.pointer; }
std::uint8_t TestBoard::converterOutput() const { return impl_->i2c.converterOutput; }
bool TestBoard::converterOutputEnabled() const {
    return (impl_->i2c.converterControl & I2cChips::kOutputEnable) != 0;
}
void TestBoard::setConverterInput(int input, std::uint8_t level) {
    impl_->i2c.converterInputs[static_cast<std::size_t>(input & 3)] = level;
}
std::uint8_t TestBoard::portLatch() const { return impl_->i2c.latch; }
void TestBoard::setPortInputs(std::uint8_t pins) { impl_->i2c.inputs = pins; }
std::array<std::uint16_t, 64>& TestBoard::microwire() { return impl_->mw.memory; }
bool TestBoard::microwireWriteEnabled() const { return impl_->mw.writeEnabled; }
bool TestBoard::microwireSelected() const { return impl_->mw.selected(); }

void TestBoard::setRealTime(bool on) {
    Impl& b = *impl_;
    b.clockBase = b.now();   // the clock goes on from where it stands
    b.realTime = on;
    b.realTimeFrom = std::chrono::steady_clock::now();
}
void TestBoard::advanceClock(std::chrono::microseconds by) { impl_->clockBase += by; }
std::chrono::microseconds TestBoard::clock() const { return impl_->now(); }
void TestBoard::setEepromWriteTime(std::chrono::microseconds t) { impl_->i2c.eepromWriteTime = t; }
void TestBoard::setMicrowireWriteTime(std::chrono::microseconds t) { impl_->mw.writeTime = t; }

BusMonitor& TestBoard::monitor() { return impl_->monitor; }
void TestBoard::setLogging(bool on) { impl_->logging = on; }
const std::vector<LineOp>& TestBoard::log() const { return impl_->log; }
void TestBoard::clearLog() { impl_->log.clear(); }
const std::vector<std::uint8_t>& TestBoard::txd() const { return impl_->txd; }

bool TestBoard::sda() const { return impl_->sda(); }
bool TestBoard::scl() const { return !impl_->open || impl_->rts; }

}  // namespace vantorel::testboard
