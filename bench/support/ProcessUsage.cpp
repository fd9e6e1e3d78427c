#include "ProcessUsage.h"

#include <time.h>

#include <fstream>
#include <string>

std::optional<double> ProcessorSeconds(pid_t pid) {
    // The process's CPU-time clock counts in nanoseconds; /proc's figures count in ticks of 10 ms.
    clockid_t clock;
    timespec used{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0)
        return std::nullopt;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

std::optional<double> ResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string key = "VmRSS:";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size(), key) == 0)
            return std::stod(line.substr(key.size())) / 1024;  // "VmRSS:   46624 kB"
    return std::nullopt;
}
