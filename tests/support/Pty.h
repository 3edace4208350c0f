#pragma once
// A pseudo-terminal standing for a device behind QSerialPort: it opens and carries
// characters like a serial port. By itself it has no modem lines; under the emulated
// adapter (tests/adapter) its slave answers them from the simulated board.
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace vantorel::testsupport {

class Pty {
public:
    Pty() : master_(posix_openpt(O_RDWR | O_NOCTTY)) {
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
            if (const char* name = ptsname(master_)) slave_ = name;
        }
    }
    ~Pty() { hangUp(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // The slave's path, /dev/pts/N; empty when the machine has no pseudo-terminals.
    const std::string& device() const { return slave_; }
    // The other end goes away, as when an adapter is pulled out: the device is hung up.
    void hangUp() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

private:
    int master_;
    std::string slave_;
};

}  // namespace vantorel::testsupport
