// The emulated adapter: a shared library loaded with LD_PRELOAD that turns every
// pseudo-terminal slave the process opens into a serial adapter wired to the simulated
// test board. It answers the modem-line ioctls on such a descriptor from the board:
//   TIOCMBIS / TIOCMBIC / TIOCMSET  DTR drives the data line, RTS the clock
//   TIOCMGET                        CTS and DSR as the board drives them, DTR and RTS as set
//   TIOCOUTQ                        characters written and not yet sent at 2400 baud, 8N1
// and a character written to the descriptor goes out on TXD: it reaches the board once
// the characters before it have been sent (10 bit times each), so a queued reset pulse
// arrives late, as on a real transmitter. The first open of a slave opens the board's
// port (DTR and RTS high, as a tty open leaves them), the last close closes it.
// Other descriptors and other ioctls go to the C library untouched.
//
// Environment, read once when the library loads:
//   VANTOREL_ADAPTER_LATENCY_US  added to every modem-line call, standing for the round
//                                trip to a USB adapter (default 0)
//   VANTOREL_ADAPTER_FAIL_AFTER  the number of calls (modem-line ioctls, TIOCOUTQ, writes)
//                                that succeed; every later one fails with EIO, as on an
//                                adapter that was pulled out
//   VANTOREL_ADAPTER_REPORT      a file that gets the counts and the board's decoded bus
//                                traffic when the process ends
// A test in the same process steers it through the functions in AdapterControl.h (counts,
// latency, failure point, DSR wiring, a stalled transmitter, what went out on TXD).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#define VANTOREL_ADAPTER_LIBRARY_SIDE
#include "AdapterControl.h"
#include "testboard/TestBoard.h"

#define VANTOREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Clock = std::chrono::steady_clock;

// One character at 2400 baud: start bit, 8 data bits, stop bit.
constexpr auto kCharTime = std::chrono::nanoseconds(10'000'000'000LL / 2400);
constexpr int kMaxFd = 4096;

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (end && *end == '\0') ? value : fallback;
}

// Unix98 pseudo-terminal slaves (/dev/pts/N) are character devices of majors 136 to 143.
bool IsPtySlave(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

class Adapter {
public:
    Adapter() {
        latencyNs_ = EnvNumber("VANTOREL_ADAPTER_LATENCY_US", 0) * 1000;
        failAfter_ = EnvNumber("VANTOREL_ADAPTER_FAIL_AFTER", -1);
        if (const char* report = std::getenv("VANTOREL_ADAPTER_REPORT"); report && *report) report_ = report;
    }
    Adapter(const Adapter&) = delete;
    Adapter& operator=(const Adapter&) = delete;

    bool emulated(int fd) const { return fd >= 0 && fd < kMaxFd && fds_[fd].load(std::memory_order_relaxed); }

    void opened(int fd) {
        if (fd < 0 || fd >= kMaxFd || !IsPtySlave(fd)) return;
        std::lock_guard lock(mutex_);
        fds_[fd] = true;
        if (openCount_++ == 0) {
            board().setPortOpen(true);
            dtr_ = rts_ = true;
            tx_.clear();
            txFreeAt_ = Clock::now();
        }
    }

    void closed(int fd) {
        std::lock_guard lock(mutex_);
        if (!emulated(fd)) return;
        fds_[fd] = false;
        if (--openCount_ == 0) {
            deliver(Clock::now());
            tx_.clear();
            board().setPortOpen(false);
        }
    }

    // The answer to an ioctl on an emulated descriptor; false when it is not one of ours.
    bool ioctl(unsigned long request, void* arg, int& result) {
        const bool modem = request == TIOCMGET || request == TIOCMBIS || request == TIOCMBIC || request == TIOCMSET;
        if (!modem && request != TIOCOUTQ) return false;
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        deliver(now);
        count(request);
        if (modem) waitLatency();
        if (pulledOut()) {
            errno = EIO;
            result = -1;
            return true;
        }
        int* bits = static_cast<int*>(arg);
        switch (request) {
        case TIOCMGET:
            *bits = (dtr_ ? TIOCM_DTR : 0) | (rts_ ? TIOCM_RTS : 0) | (board().CTSHolding() ? TIOCM_CTS : 0) |
                    (board().DSRHolding() ? TIOCM_DSR : 0);
            break;
        case TIOCMBIS: drive(*bits, true); break;
        case TIOCMBIC: drive(*bits, false); break;
        case TIOCMSET:
            drive(*bits, true);
            drive(~*bits, false);
            break;
        case TIOCOUTQ: *bits = queued(now); break;
        default: break;
        }
        result = 0;
        return true;
    }

    ssize_t write(const void* data, size_t size) {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        deliver(now);
        ++counts_.writes;
        if (pulledOut()) {
            errno = EIO;
            return -1;
        }
        const auto* chars = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            const auto start = std::max(now, txFreeAt_);
            tx_.push_back({chars[i], start});
            txFreeAt_ = start + kCharTime;
        }
        counts_.chars += size;
        deliver(now);
        return static_cast<ssize_t>(size);
    }

    // --- control --------------------------------------------------------------------
    VantorelAdapterCounts counts() {
        std::lock_guard lock(mutex_);
        return counts_;
    }
    void clearCounts() {
        std::lock_guard lock(mutex_);
        counts_ = {};
    }
    void setLatencyUs(long us) { latencyNs_ = us * 1000; }
    void failAfter(long calls) {
        std::lock_guard lock(mutex_);
        failAfter_ = calls;
    }
    void setDsr(int wiring) {
        std::lock_guard lock(mutex_);
        board().setDsrWiring(static_cast<vantorel::testboard::DsrWiring>(wiring));
    }
    size_t txd(unsigned char* out, size_t max) {
        std::lock_guard lock(mutex_);
        deliver(Clock::now());
        const auto& sent = board().txd();
        for (size_t i = 0; i < sent.size() && i < max; ++i) out[i] = sent[i];
        return sent.size();
    }
    bool portOpen() {
        std::lock_guard lock(mutex_);
        return board().PortOpen();
    }
    // A stalled transmitter sends nothing: what is written waits in the queue until it
    // goes on again, and then goes out one character time after another.
    void stallTransmitter(bool stalled) {
        std::lock_guard lock(mutex_);
        if (stalled_ == stalled) return;
        stalled_ = stalled;
        if (stalled) return;
        auto start = Clock::now();
        for (auto& q : tx_) {
            q.start = start;
            start += kCharTime;
        }
        if (!tx_.empty()) txFreeAt_ = start;
        deliver(Clock::now());
    }

private:
    struct Queued {
        unsigned char ch;
        Clock::time_point start;
    };

    vantorel::testboard::TestBoard& board() {
        if (!board_) {
            board_ = new vantorel::testboard::TestBoard();   // lives until the process ends
            board_->setRealTime(true);   // write cycles end in real time, as on the chips
            board_->monitor().setEnabled(!report_.empty());
        }
        return *board_;
    }

    void count(unsigned long request) {
        switch (request) {
        case TIOCMGET: ++counts_.tiocmget; break;
        case TIOCMBIS: ++counts_.tiocmbis; break;
        case TIOCMBIC: ++counts_.tiocmbic; break;
        case TIOCMSET: ++counts_.tiocmset; break;
        case TIOCOUTQ: ++counts_.tiocoutq; break;
        default: break;
        }
    }

    // Counts the call against the failure point; true once the adapter is gone.
    bool pulledOut() {
        if (failAfter_ < 0) return false;
        if (failAfter_ == 0) return true;
        --failAfter_;
        return false;
    }

    void waitLatency() const {
        const long ns = latencyNs_;
        if (ns <= 0) return;
        const auto until = Clock::now() + std::chrono::nanoseconds(ns);
        // Sleep through most of it, spin the rest: a sleep alone overshoots by tens of
        // microseconds, more than the round trip it stands for.
        constexpr long kSpinNs = 150'000;
        if (ns > kSpinNs) {
            const timespec nap{0, ns - kSpinNs};
            nanosleep(&nap, nullptr);
        }
        while (Clock::now() < until) {
        }
    }

    void drive(int bits, bool high) {
        if (bits & TIOCM_DTR) {
            dtr_ = high;
            board().setDTREnable(high);
        }
        if (bits & TIOCM_RTS) {
            rts_ = high;
            board().setRTSEnable(high);
        }
    }

    // Characters whose start bit has begun reach the board.
    void deliver(Clock::time_point now) {
        while (!stalled_ && !tx_.empty() && tx_.front().start <= now) {
            const char ch = static_cast<char>(tx_.front().ch);
            tx_.pop_front();
            board().Output(std::string_view(&ch, 1));
        }
    }

    // Characters not yet completely sent.
    int queued(Clock::time_point now) const {
        if (stalled_) return static_cast<int>(tx_.size());
        if (txFreeAt_ <= now) return 0;
        return static_cast<int>((txFreeAt_ - now + kCharTime - std::chrono::nanoseconds(1)) / kCharTime);
    }

public:
    void writeReport() {
        std::lock_guard lock(mutex_);
        if (report_.empty()) return;
        std::FILE* f = std::fopen(report_.c_str(), "w");
        if (!f) return;
        std::fprintf(f, "tiocmget %llu\ntiocmbis %llu\ntiocmbic %llu\ntiocmset %llu\ntiocoutq %llu\nwrites %llu\n",
                     counts_.tiocmget, counts_.tiocmbis, counts_.tiocmbic, counts_.tiocmset, counts_.tiocoutq,
                     counts_.writes);
        if (board_) std::fprintf(f, "bus %s\n", board_->monitor().describe().c_str());
        std::fclose(f);
    }

private:
    std::mutex mutex_;
    std::atomic<bool> fds_[kMaxFd]{};
    int openCount_ = 0;
    bool dtr_ = true;
    bool rts_ = true;
    std::deque<Queued> tx_;
    Clock::time_point txFreeAt_{};
    std::atomic<long> latencyNs_{0};
    long failAfter_ = -1;
    bool stalled_ = false;
    VantorelAdapterCounts counts_{};
    std::string report_;
    vantorel::testboard::TestBoard* board_ = nullptr;
};

// Never destroyed: the program's own exit handlers may still close descriptors.
Adapter& TheAdapter() {
    static Adapter* adapter = new Adapter();
    return *adapter;
}

__attribute__((destructor)) void WriteReportAtExit() { TheAdapter().writeReport(); }

// Made at load time, before any thread of the program can race for it.
[[maybe_unused]] const bool kMade = (TheAdapter(), true);

bool OpenCreates(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

int Opened(int fd) {
    if (fd >= 0) TheAdapter().opened(fd);
    return fd;
}

}  // namespace

// --- the C library calls the adapter stands in front of ---------------------------------

VANTOREL_EXPORT int open(const char* path, int flags, ...) {
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if (OpenCreates(flags)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    return Opened(next(path, flags, mode));
}

VANTOREL_EXPORT int open64(const char* path, int flags, ...) {
    static const auto next = Next<int (*)(const char*, int, ...)>("open64");
    mode_t mode = 0;
    if (OpenCreates(flags)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    return Opened(next(path, flags, mode));
}

VANTOREL_EXPORT int openat(int dir, const char* path, int flags, ...) {
    static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
    mode_t mode = 0;
    if (OpenCreates(flags)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    return Opened(next(dir, path, flags, mode));
}

VANTOREL_EXPORT int openat64(int dir, const char* path, int flags, ...) {
    static const auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
    mode_t mode = 0;
    if (OpenCreates(flags)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    return Opened(next(dir, path, flags, mode));
}

VANTOREL_EXPORT int close(int fd) {
    static const auto next = Next<int (*)(int)>("close");
    if (TheAdapter().emulated(fd)) TheAdapter().closed(fd);
    return next(fd);
}

VANTOREL_EXPORT ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (TheAdapter().emulated(fd)) return TheAdapter().write(data, size);
    return next(fd, data, size);
}

VANTOREL_EXPORT int ioctl(int fd, unsigned long request, ...) {
    static const auto next = Next<int (*)(int, unsigned long, ...)>("ioctl");
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    if (TheAdapter().emulated(fd)) {
        int result = 0;
        if (TheAdapter().ioctl(request, arg, result)) return result;
    }
    return next(fd, request, arg);
}

// --- control for tests in the same process ----------------------------------------------

VANTOREL_EXPORT void vantorel_adapter_counts(VantorelAdapterCounts* out) { *out = TheAdapter().counts(); }
VANTOREL_EXPORT void vantorel_adapter_clear_counts() { TheAdapter().clearCounts(); }
VANTOREL_EXPORT void vantorel_adapter_set_latency_us(long us) { TheAdapter().setLatencyUs(us); }
VANTOREL_EXPORT void vantorel_adapter_fail_after(long calls) { TheAdapter().failAfter(calls); }
VANTOREL_EXPORT void vantorel_adapter_set_dsr(int wiring) { TheAdapter().setDsr(wiring); }
VANTOREL_EXPORT size_t vantorel_adapter_txd(unsigned char* out, size_t max) { return TheAdapter().txd(out, max); }
VANTOREL_EXPORT int vantorel_adapter_port_open() { return TheAdapter().portOpen() ? 1 : 0; }
VANTOREL_EXPORT void vantorel_adapter_stall_transmitter(int stalled) { TheAdapter().stallTransmitter(stalled != 0); }
