#pragma once
// The code of the error that opening a serial port raises; 0 when it opens.
#include "bus/SerialPort.h"

namespace vantorel::testsupport {

inline int OpenErrorCode(bus::SerialPort& port) {
    try {
        port.setPortOpen(true);
    } catch (const bus::PortError& e) {
        return e.code();
    }
    return 0;
}

}  // namespace vantorel::testsupport
