#pragma once
// The serial-port control as the bus driver, the window and the line test use it:
// the port number, open/close, the two modem outputs (RTS = clock, DTR = data out),
// the two modem inputs (CTS = data in, DSR = line-test loop) and one-character output
// on TXD (the Microwire reset pulse).
//
// A closed port ignores line settings and reads the idle high level on CTS and DSR,
// so a failed power-on or an unplugged adapter never crashes the caller.
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantorel::bus {

// Raised by SerialPort::setPortOpen(true) when the port cannot be opened.
class PortError : public std::runtime_error {
public:
    PortError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

// Error codes of the control (the numbers the original control reported).
inline constexpr int kPortErrorInvalidPort = 8002;   // no such port / cannot be opened
inline constexpr int kPortErrorAlreadyOpen = 8005;   // port in use

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Chooses the port that the next open opens; does not open it.
    virtual void setCommPort(int port) = 0;
    virtual int CommPort() const = 0;

    virtual bool PortOpen() const = 0;
    // true opens the chosen port (2400 baud, 8N1, no handshaking) and throws PortError
    // when that fails; false closes it.
    virtual void setPortOpen(bool open) = 0;

    virtual void setRTSEnable(bool high) = 0;
    virtual void setDTREnable(bool high) = 0;
    virtual bool CTSHolding() = 0;
    virtual bool DSRHolding() = 0;

    // Queues the characters for TXD; does not wait for them to go out.
    virtual void Output(std::string_view chars) = 0;
};

}  // namespace vantorel::bus
