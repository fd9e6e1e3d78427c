/*
 * Takes one snapshot of a process from /proc: memory from text files, descriptors and threads by
 * counting directory entries. The helpers report a failed read as -1, and SampleProcess turns a
 * single -1 into no sample at all, so callers do not get a partly filled one.
 */
#include "ProcessProbe.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace soak {
namespace {

// The number after "key:" in a /proc file of "key: value kB" lines, or -1.
long ReadKiB(const std::string& path, const std::string& key) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        // The colon check keeps Pss from matching longer keys such as Pss_Anon. stol skips the
        // padding before the number and stops at the unit.
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':')
            return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

int CountEntries(const std::string& path) {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        ++count;
    return error ? -1 : count;
}

int CountPooledThreads(const std::string& taskPath) {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it(taskPath, error), end; !error && it != end;
         it.increment(error)) {
        std::ifstream comm(it->path() / "comm");
        std::string name;
        // A thread that ends between the listing and this read gives no name and is passed over.
        // The name is 15 characters long, exactly the most that comm can hold.
        if (std::getline(comm, name) && name == "Thread (pooled)")
            ++count;
    }
    return error ? -1 : count;
}

}  // namespace

std::optional<ProcessSample> SampleProcess(pid_t pid, double seconds) {
    const std::string proc = "/proc/" + std::to_string(pid);
    ProcessSample sample;
    sample.seconds = seconds;
    sample.rssKiB = ReadKiB(proc + "/status", "VmRSS");
    sample.pssKiB = ReadKiB(proc + "/smaps_rollup", "Pss");
    sample.fds = CountEntries(proc + "/fd");
    sample.threads = CountEntries(proc + "/task");
    sample.pooledThreads = CountPooledThreads(proc + "/task");
    if (sample.rssKiB < 0 || sample.pssKiB < 0 || sample.fds < 0 || sample.threads < 0 ||
        sample.pooledThreads < 0)
        return std::nullopt;
    return sample;
}

}  // namespace soak
