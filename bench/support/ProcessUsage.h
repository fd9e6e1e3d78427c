#pragma once

#include <sys/types.h>

#include <optional>

// What another process has used, read from outside.
// Processor time of all its threads so far, those that ended included, in seconds.
std::optional<double> ProcessorSeconds(pid_t pid);
// Its resident memory now (VmRSS), in MiB.
std::optional<double> ResidentMiB(pid_t pid);
