// The process's peak resident memory, which Linux lets a process start again from its current figure.
#pragma once

#include <fstream>
#include <string>

namespace kelomira::testing {

// Whether memory figures mean anything here: a sanitizer's shadow memory swamps them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kMemoryFiguresHold = false;
#else
inline constexpr bool kMemoryFiguresHold = true;
#endif

// VmHWM in KiB; -1 when it cannot be read.
inline long long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long long kb = -1;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// Starts the peak again from what is resident now.
inline bool ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return PeakResidentKb() > 0;
}

}  // namespace kelomira::testing
