#include "platform/PortControl.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QSerialPort>
#include <QString>

#include "testboard/TestBoard.h"

namespace vantorel::platform {

PortControl::Environment PortControl::SystemEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

PortControl::FailureLog PortControl::StandardError() {
    return [](const std::string& line) { std::cerr << line << std::endl; };
}

PortControl::PortControl(Environment environment, PortSettings portSettings)
    : environment_(std::move(environment)),
      portSettings_(std::move(portSettings)),
      board_(std::make_unique<testboard::TestBoard>()) {
    // The program never reads the board's decoded traffic; keeping it would only grow
    // without bound during a long non-stop run.
    board_->monitor().setEnabled(false);
    // Its chips' write cycles take real time, as on the hardware.
    board_->setRealTime(true);
}

PortControl::~PortControl() {
    if (serial_) serial_->close();
}

std::string PortControl::DeviceFor(int port) const {
    if (port < 1) return {};
    if (environment_) {
        if (auto mapped = environment_("VANTOREL_PORT" + std::to_string(port)); mapped && !mapped->empty())
            return *mapped;
    }
    if (portSettings_) {
        if (auto mapped = portSettings_(port); mapped && !mapped->empty()) return *mapped;
    }
    return "/dev/ttyS" + std::to_string(port - 1);
}

void PortControl::setCommPort(int port) { port_ = port; }

int PortControl::CommPort() const { return port_; }

bool PortControl::PortOpen() const {
    switch (backend_) {
    case Backend::Board: return board_->PortOpen();
    case Backend::Device: return serial_ && serial_->isOpen();
    case Backend::None: break;
    }
    return false;
}

void PortControl::setPortOpen(bool open) {
    if (!open) {
        if (backend_ == Backend::Board) board_->setPortOpen(false);
        if (backend_ == Backend::Device) closeDevice();
        backend_ = Backend::None;
        return;
    }
    const std::string device = DeviceFor(port_);
    try {
        openOn(device);
    } catch (const bus::PortError& e) {
        if (failureLog_)
            failureLog_("vantorel: port " + std::to_string(port_) + (device.empty() ? "" : " (" + device + ")") +
                        ": cannot open: " + e.what());
        throw;
    }
}

void PortControl::openOn(const std::string& device) {
    if (PortOpen()) throw bus::PortError(bus::kPortErrorAlreadyOpen, "the port is open already");
    // What a vanished device or board left behind is closed before the next open.
    setPortOpen(false);

    if (device.empty()) throw bus::PortError(bus::kPortErrorInvalidPort, "no such port number");
    if (device == kTestBoardName) {
        board_->setCommPort(port_);
        board_->setPortOpen(true);   // the board's own failure switch throws its PortError
        backend_ = Backend::Board;
        return;
    }
    openDevice(device);
    backend_ = Backend::Device;
}

namespace {

std::string SystemReason(int error) { return std::strerror(error); }

// The hint for a device the account may not open: the group that owns it.
std::string PermissionHint(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (const struct group* g = ::getgrgid(st.st_gid); g && std::strcmp(g->gr_name, "root") != 0) {
            const std::string owner = g->gr_name;
            return "; the account needs the group " + owner + " that owns " + path + " (sudo adduser $USER " +
                   owner + ", then log in again)";
        }
    }
    return "; the account needs the group that owns " + path + " (dialout on Debian)";
}

}  // namespace

void PortControl::openDevice(const std::string& path) {
    if (!serial_) {
        serial_ = std::make_unique<QSerialPort>();
        // A device that goes away while open (an adapter pulled out) is hung up: reading
        // it fails, and so does every later call. From then on the port behaves as closed;
        // the event loop no longer hears from it.
        QObject::connect(serial_.get(), &QSerialPort::errorOccurred, serial_.get(),
                         [this](QSerialPort::SerialPortError error) {
                             if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
                                 closeDevice();
                         });
        // Nothing is received on purpose; whatever arrives on RXD is dropped so that it
        // does not pile up during a long run.
        QObject::connect(serial_.get(), &QSerialPort::readyRead, serial_.get(),
                         [this] { serial_->readAll(); });
    }
    // A link such as /dev/serial/by-id/usb-... opens the device it points to.
    const QString target = QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
    serial_->setPortName(target);
    serial_->setBaudRate(QSerialPort::Baud2400);
    serial_->setDataBits(QSerialPort::Data8);
    serial_->setParity(QSerialPort::NoParity);
    serial_->setStopBits(QSerialPort::OneStop);
    serial_->setFlowControl(QSerialPort::NoFlowControl);
    serial_->clearError();
    if (!serial_->open(QIODevice::ReadWrite)) {
        const auto error = serial_->error();
        std::string reason = serial_->errorString().toStdString();
        serial_->close();
        // Qt reports a port held by another program and a port we may not open alike; a
        // device we could read and write is taken to be in use. The open is made with the
        // effective user and groups, so they are the ones asked.
        const bool accessible = ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
        const bool busy = (error == QSerialPort::PermissionError && accessible) || error == QSerialPort::OpenError;
        if (busy) throw bus::PortError(bus::kPortErrorAlreadyOpen, reason + " (the port is in use)");
        if (error == QSerialPort::PermissionError) reason += PermissionHint(target.toStdString());
        throw bus::PortError(bus::kPortErrorInvalidPort, reason);
    }
    // The first modem-line call: it tells the levels the open left on DTR and RTS, and a
    // device without modem-line control fails it.
    int lines = 0;
    if (::ioctl(descriptor(), TIOCMGET, &lines) != 0) {
        const int error = errno;
        serial_->close();
        throw bus::PortError(bus::kPortErrorInvalidPort,
                             "the device refuses modem-line control: " + SystemReason(error));
    }
    rts_ = (lines & TIOCM_RTS) != 0;
    dtr_ = (lines & TIOCM_DTR) != 0;
}

void PortControl::closeDevice() {
    if (serial_ && serial_->isOpen()) serial_->close();
}

bool PortControl::deviceOpen() const { return backend_ == Backend::Device && serial_->isOpen(); }

int PortControl::descriptor() const { return static_cast<int>(serial_->handle()); }

void PortControl::setDeviceLine(int line, bool high, bool& level) {
    if (!deviceOpen() || level == high) return;
    if (::ioctl(descriptor(), high ? TIOCMBIS : TIOCMBIC, &line) != 0) {
        closeDevice();
        return;
    }
    level = high;
}

void PortControl::setRTSEnable(bool high) {
    if (backend_ == Backend::Board) return board_->setRTSEnable(high);
    setDeviceLine(TIOCM_RTS, high, rts_);
}

void PortControl::setDTREnable(bool high) {
    if (backend_ == Backend::Board) return board_->setDTREnable(high);
    setDeviceLine(TIOCM_DTR, high, dtr_);
}

bool PortControl::CTSHolding() {
    if (backend_ == Backend::Board) return board_->CTSHolding();
    return devicePinHigh(TIOCM_CTS);
}

bool PortControl::DSRHolding() {
    if (backend_ == Backend::Board) return board_->DSRHolding();
    return devicePinHigh(TIOCM_DSR);
}

bool PortControl::devicePinHigh(int line) {
    if (!deviceOpen()) return true;
    int lines = 0;
    if (::ioctl(descriptor(), TIOCMGET, &lines) != 0) {
        closeDevice();
        return true;
    }
    return (lines & line) != 0;
}

void PortControl::Output(std::string_view chars) {
    if (backend_ == Backend::Board) return board_->Output(chars);
    if (!deviceOpen() || chars.empty()) return;
    // At 2400 baud a character takes 4.2 ms; Microwire runs can come faster. A character
    // is handed to the driver only while nothing is waiting to go out, so the pulse starts
    // now: waiting would hold up the bus, and a queue would send the reset pulses of runs
    // long past, in the middle of later runs.
    int queued = 0;
    if (::ioctl(descriptor(), TIOCOUTQ, &queued) != 0) {
        closeDevice();
        return;
    }
    if (queued > 0) return;
    ssize_t written = 0;
    do written = ::write(descriptor(), chars.data(), chars.size());
    while (written < 0 && errno == EINTR);
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) closeDevice();
}

testboard::TestBoard& PortControl::testBoard() { return *board_; }

}  // namespace vantorel::platform
