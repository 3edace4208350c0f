#pragma once
// The window's serial-port control MSComm1. Port n opens the device that the environment
// variable VANTOREL_PORT<n> names, or /dev/ttyS<n-1> when it is not set; the name
// "testboard" opens the simulated board instead, which lives as long as the control so
// that its EEPROMs keep their contents from one power-on to the next.
//
// A real device runs at 2400 baud, 8 data bits, no parity, 1 stop bit, no flow control.
// While the port is closed (never opened, a failed open, or a device that went away) the
// line settings do nothing and CTS and DSR read high, the idle level. A character for TXD
// is dropped while the driver's transmit buffer is full.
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

    // The process environment.
    static Environment SystemEnvironment();

    explicit PortControl(Environment environment = SystemEnvironment());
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

private:
    enum class Backend { None, Board, Device };

    void openDevice(const std::string& path);
    void closeDevice();   // also the way out when the device fails
    // A modem input of the real device (a QSerialPort::PinoutSignal); high, the idle level,
    // while the device is closed or when it fails to answer.
    bool devicePinHigh(int signal);

    Environment environment_;
    int port_ = 0;
    Backend backend_ = Backend::None;
    std::unique_ptr<testboard::TestBoard> board_;
    std::unique_ptr<QSerialPort> serial_;
};

}  // namespace vantorel::platform
