#pragma once
// Steering the emulated adapter (libvantorel_adapter.so, loaded with LD_PRELOAD) from a
// test or benchmark in the same process. The library exports the vantorel_adapter_*
// functions; Adapter() finds them at run time, so a program built with this header also
// runs without the library (Adapter().loaded() is then false).
#include <stddef.h>

extern "C" {

// Calls the adapter answered since the last clear; a call that failed counts too.
struct VantorelAdapterCounts {
    unsigned long long tiocmget;
    unsigned long long tiocmbis;
    unsigned long long tiocmbic;
    unsigned long long tiocmset;
    unsigned long long tiocoutq;
    unsigned long long writes;
    unsigned long long chars;
};

}  // extern "C"

#ifndef VANTOREL_ADAPTER_LIBRARY_SIDE
#include <dlfcn.h>

#include <string>
#include <vector>

namespace vantorel::adaptertest {

class AdapterControl {
public:
    // The board's DSR wiring (testboard::DsrWiring in order).
    enum Dsr { DsrToRts = 0, DsrHeldLow = 1, DsrHeldHigh = 2, DsrLowAfterFirstRise = 3 };

    AdapterControl() {
        counts_ = Find<decltype(counts_)>("vantorel_adapter_counts");
        clear_ = Find<decltype(clear_)>("vantorel_adapter_clear_counts");
        latency_ = Find<decltype(latency_)>("vantorel_adapter_set_latency_us");
        fail_ = Find<decltype(fail_)>("vantorel_adapter_fail_after");
        dsr_ = Find<decltype(dsr_)>("vantorel_adapter_set_dsr");
        txd_ = Find<decltype(txd_)>("vantorel_adapter_txd");
        open_ = Find<decltype(open_)>("vantorel_adapter_port_open");
        stall_ = Find<decltype(stall_)>("vantorel_adapter_stall_transmitter");
    }

    bool loaded() const { return counts_ && clear_ && latency_ && fail_ && dsr_ && txd_ && open_ && stall_; }

    VantorelAdapterCounts counts() const {
        VantorelAdapterCounts c{};
        counts_(&c);
        return c;
    }
    // Modem-line calls: the sets and the reads.
    unsigned long long lineCalls() const {
        const auto c = counts();
        return c.tiocmget + c.tiocmbis + c.tiocmbic + c.tiocmset;
    }
    void clearCounts() const { clear_(); }
    void setLatencyUs(long us) const { latency_(us); }
    // The adapter answers this many more calls, then fails every call with EIO; negative:
    // it never fails (plugged in again).
    void failAfter(long calls) const { fail_(calls); }
    void setDsr(Dsr wiring) const { dsr_(wiring); }
    // Every character that has gone out on TXD, oldest first.
    std::vector<unsigned char> txd() const {
        std::vector<unsigned char> out(txd_(nullptr, 0));
        txd_(out.data(), out.size());
        return out;
    }
    bool boardOpen() const { return open_() != 0; }
    // While stalled the transmitter sends nothing; what was written waits in its queue.
    void stallTransmitter(bool stalled) const { stall_(stalled ? 1 : 0); }

private:
    template <class F>
    static F Find(const char* name) {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }

    void (*counts_)(VantorelAdapterCounts*) = nullptr;
    void (*clear_)() = nullptr;
    void (*latency_)(long) = nullptr;
    void (*fail_)(long) = nullptr;
    void (*dsr_)(int) = nullptr;
    size_t (*txd_)(unsigned char*, size_t) = nullptr;
    int (*open_)() = nullptr;
    void (*stall_)(int) = nullptr;
};

inline const AdapterControl& Adapter() {
    static const AdapterControl control;
    return control;
}

}  // namespace vantorel::adaptertest
#endif
