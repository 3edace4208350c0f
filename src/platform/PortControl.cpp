#include "platform/PortControl.h"

#include <cerrno>
#include <cstdlib>

#include <poll.h>

#include <QFileInfo>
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

PortControl::PortControl(Environment environment)
    : environment_(std::move(environment)), board_(std::make_unique<testboard::TestBoard>()) {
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
    if (PortOpen()) throw bus::PortError(bus::kPortErrorAlreadyOpen, "Port already open");
    // What a vanished device or board left behind is closed before the next open.
    setPortOpen(false);

    const std::string device = DeviceFor(port_);
    if (device.empty()) throw bus::PortError(bus::kPortErrorInvalidPort, "Invalid port number");
    if (device == kTestBoardName) {
        board_->setCommPort(port_);
        board_->setPortOpen(true);   // the board's own failure switch throws its PortError
        backend_ = Backend::Board;
        return;
    }
    openDevice(device);
    backend_ = Backend::Device;
}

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
    const QString name = QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
    serial_->setPortName(name);
    serial_->setBaudRate(QSerialPort::Baud2400);
    serial_->setDataBits(QSerialPort::Data8);
    serial_->setParity(QSerialPort::NoParity);
    serial_->setStopBits(QSerialPort::OneStop);
    serial_->setFlowControl(QSerialPort::NoFlowControl);
    serial_->clearError();
    if (serial_->open(QIODevice::ReadWrite)) return;

    const auto error = serial_->error();
    const std::string reason = serial_->errorString().toStdString();
    serial_->close();
    // Qt reports a port held by another program and a port we may not open alike; a
    // device we could read and write is taken to be in use.
    const QFileInfo info(name);
    const bool busy = (error == QSerialPort::PermissionError && info.exists() && info.isReadable() &&
                       info.isWritable()) ||
                      error == QSerialPort::OpenError;
    if (busy) throw bus::PortError(bus::kPortErrorAlreadyOpen, "Port already open: " + path + ": " + reason);
    throw bus::PortError(bus::kPortErrorInvalidPort, "Invalid port: " + path + ": " + reason);
}

void PortControl::closeDevice() {
    if (serial_ && serial_->isOpen()) serial_->close();
}

void PortControl::setRTSEnable(bool high) {
    if (backend_ == Backend::Board) return board_->setRTSEnable(high);
    if (backend_ != Backend::Device || !serial_->isOpen()) return;
    if (!serial_->setRequestToSend(high)) closeDevice();
}

void PortControl::setDTREnable(bool high) {
    if (backend_ == Backend::Board) return board_->setDTREnable(high);
    if (backend_ != Backend::Device || !serial_->isOpen()) return;
    if (!serial_->setDataTerminalReady(high)) closeDevice();
}

bool PortControl::CTSHolding() {
    if (backend_ == Backend::Board) return board_->CTSHolding();
    return devicePinHigh(QSerialPort::ClearToSendSignal);
}

bool PortControl::DSRHolding() {
    if (backend_ == Backend::Board) return board_->DSRHolding();
    return devicePinHigh(QSerialPort::DataSetReadySignal);
}

bool PortControl::devicePinHigh(int signal) {
    if (backend_ != Backend::Device || !serial_->isOpen()) return true;
    serial_->clearError();
    const auto pins = serial_->pinoutSignals();
    if (serial_->error() != QSerialPort::NoError || !serial_->isOpen()) {
        closeDevice();
        return true;
    }
    return pins.testFlag(static_cast<QSerialPort::PinoutSignal>(signal));
}

void PortControl::Output(std::string_view chars) {
    if (backend_ == Backend::Board) return board_->Output(chars);
    if (backend_ != Backend::Device || !serial_->isOpen() || chars.empty()) return;
    // At 2400 baud the transmitter sends 240 characters a second; Microwire runs can come
    // faster. While the driver's buffer is full the characters are dropped: waiting would
    // hold up the bus, and a queue would send the reset pulses of runs long past and grow
    // without end.
    pollfd fd{static_cast<int>(serial_->handle()), POLLOUT, 0};
    int ready = 0;
    do ready = poll(&fd, 1, 0);
    while (ready < 0 && errno == EINTR);
    if (ready < 0 || (fd.revents & (POLLERR | POLLHUP | POLLNVAL))) {
        closeDevice();
        return;
    }
    if (!(fd.revents & POLLOUT)) return;
    const auto size = static_cast<qint64>(chars.size());
    if (serial_->write(chars.data(), size) != size) {
        closeDevice();
        return;
    }
    // Hands the bytes to the driver now, without waiting for them to go out.
    serial_->flush();
}

testboard::TestBoard& PortControl::testBoard() { return *board_; }

}  // namespace vantorel::platform
