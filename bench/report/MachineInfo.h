#pragma once

#include <string>

// What the figures were measured on.
struct MachineInfo {
    std::string cpuModel;
    int cores = 0;            // online CPUs of the machine
    std::string loadAverage;  // 1, 5 and 15 minutes, now
};

MachineInfo ReadMachineInfo();
