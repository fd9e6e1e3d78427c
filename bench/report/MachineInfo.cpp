/*
 * Takes the CPU model and the load averages from Linux's /proc files and the CPU count from
 * sysconf; text that cannot be read leaves a filler, not an error.
 */
#include "MachineInfo.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

MachineInfo ReadMachineInfo() {
    MachineInfo info;
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            info.cpuModel =
                colon == std::string::npos ? line : line.substr(line.find_first_not_of(' ', colon + 1));
            // Each logical CPU has its own block; the first one is enough.
            break;
        }
    }
    if (info.cpuModel.empty())
        info.cpuModel = "unknown";
    info.cores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    std::ifstream loadavg("/proc/loadavg");
    std::string one, five, fifteen;
    loadavg >> one >> five >> fifteen;
    info.loadAverage = one + " / " + five + " / " + fifteen;
    return info;
}
