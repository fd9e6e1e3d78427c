#pragma once

#include <sys/types.h>

#include <optional>

namespace soak {

// What the viewer holds at one moment, read from outside through /proc.
struct ProcessSample {
    double seconds = 0;  // since the soak started
    long rssKiB = 0;     // VmRSS of /proc/PID/status
    long pssKiB = 0;     // Pss of /proc/PID/smaps_rollup
    int fds = 0;         // entries of /proc/PID/fd
    int threads = 0;     // entries of /proc/PID/task
    // Threads of Qt's thread pools ("Thread (pooled)"). A pool keeps as many as were last busy at once, up
    // to its maximum, each with its event dispatcher's wake-up descriptor: they come and go with the work.
    int pooledThreads = 0;
};

// Nothing when the process is gone or /proc does not tell.
std::optional<ProcessSample> SampleProcess(pid_t pid, double seconds);

}  // namespace soak
