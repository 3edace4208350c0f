#pragma once
// The window's serial-port control MSComm1. Port n opens the device that the environment
// variable VANTOREL_PORT<n> names, else the one the port settings name for n (the `Ports`
// group of the settings file), else /dev/ttyS<n-1>; the name "testboard" opens the
// simulated board instead, which lives as long as the control so that its EEPROMs keep
// their contents from one power-on to the next. A device name may be a link
// (/dev/serial/by-id/...): the device it points to is opened.
//
// A real device runs at 2400 baud, 8 data bits, no parity, 1 stop bit, no flow control.
// QSerialPort opens and configures it; the modem lines are set and read with one ioctl
// each on its descriptor, since on a USB adapter every such call is a round trip to the
// adapter. The levels of DTR and RTS are read once at the open and kept, so a setting that
// would leave its line where it is costs no call (only this control drives them). A device
// that opens but refuses modem-line control (a pseudo-terminal, a /dev/ttyS node without a
// UART behind it) is a failed open. Every failed open is also described on one line of
// the failure log (standard error): the port number, the device and the system's reason.
//
// While the port is closed (never opened, a failed open, or a device that went away) the
// line settings do nothing and CTS and DSR read high, the idle level. A modem-line call that
// fails closes the port. A character for TXD goes out only while the transmit queue is
// empty; otherwise it is dropped, so that it never goes out late, during a later run.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bus/SerialPort.h"

class QSerialPort;

namespace vantorel::testboard {
class TestBoard;
}

namespace vantorel::platform {

class PortControl : public bus::SerialPort {
public:
    // Looks up an environment variable; nullopt when it is not set.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    // The device the settings name for a port number; nullopt or "" when they name none.
    using PortSettings = std::function<std::optional<std::string>(int port)>;
    // Takes one line of text (no line end) that tells the user why a port did not open.
    using FailureLog = std::function<void(const std::string& line)>;

    // The process environment.
    static Environment SystemEnvironment();
    // Writes each line to standard error.
    static FailureLog StandardError();

    explicit PortControl(Environment environment = SystemEnvironment(), PortSettings portSettings = {});
    ~PortControl() override;
    PortControl(const PortControl&) = delete;
    PortControl& operator=(const PortControl&) = delete;

    // The device the given port number opens: a path, kTestBoardName, or "" for none.
    std::string DeviceFor(int port) const;
    static constexpr std::string_view kTestBoardName = "testboard";

    // --- bus::SerialPort ----------------------------------------------------------------
    void setCommPort(int port) override;
    int CommPort() const override;
    bool PortOpen() const override;
    void setPortOpen(bool open) override;
    void setRTSEnable(bool high) override;
    void setDTREnable(bool high) override;
    bool CTSHolding() override;
    bool DSRHolding() override;
    void Output(std::string_view chars) override;

    // The simulated board behind the name "testboard" (the same one across opens).
    testboard::TestBoard& testBoard();

    void setFailureLog(FailureLog log) { failureLog_ = std::move(log); }

private:
    enum class Backend { None, Board, Device };

    void openOn(const std::string& device);
    void openDevice(const std::string& path);
    void closeDevice();   // also the way out when the device fails
    bool deviceOpen() const;
    int descriptor() const;
    // Sets a modem output of the device (TIOCM_RTS or TIOCM_DTR) unless it holds that level.
    void setDeviceLine(int line, bool high, bool& level);
    // A modem input of the device (TIOCM_CTS or TIOCM_DSR); high, the idle level, while the
    // device is closed or when it fails to answer.
    bool devicePinHigh(int line);

    Environment environment_;
    PortSettings portSettings_;
    FailureLog failureLog_ = StandardError();
    int port_ = 0;
    bool rts_ = false;   // the device's levels, from the open on
    bool dtr_ = false;
    Backend backend_ = Backend::None;
    std::unique_ptr<testboard::TestBoard> board_;
    std::unique_ptr<QSerialPort> serial_;
};

}  // namespace vantorel::platform
