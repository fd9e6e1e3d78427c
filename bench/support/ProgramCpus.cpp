/*
 * Turns a CPU list into an affinity mask and applies it to each thread found in the process's
 * /proc task folder. The list is parsed in full before any thread is touched. A refusal midway
 * leaves the threads already handled on the new CPUs.
 */
#include "ProgramCpus.h"

#include <sched.h>

#include <cerrno>

#include <filesystem>
#include <sstream>

namespace {

bool ReadCpuList(const std::string& list, cpu_set_t& set) {
    CPU_ZERO(&set);
    std::istringstream items(list);
    int count = 0;
    for (std::string item; std::getline(items, item, ',');) {
        // For a lone number find gives npos, and substr(0, npos) is the whole item, so "5" reads
        // as 5 to 5 and "2-3" as 2 to 3.
        const auto dash = item.find('-');
        try {
            const int first = std::stoi(item.substr(0, dash));
            const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
            if (first < 0 || last < first || last >= CPU_SETSIZE)
                return false;
            for (int cpu = first; cpu <= last; ++cpu, ++count)
                CPU_SET(cpu, &set);
        } catch (const std::exception&) {
            return false;
        }
    }
    // An empty list sets no CPU and is refused here; text that is no number has already thrown in
    // stoi.
    return count > 0;
}

}  // namespace

bool PinProcess(pid_t pid, const std::string& cpus, std::string* problem) {
    cpu_set_t set;
    if (!ReadCpuList(cpus, set)) {
        *problem = "\"" + cpus + "\" is not a list of CPUs such as 0,1 or 2-3";
        return false;
    }
    // A thread started while the list is read may be missed once; the second pass sees it. A thread that
    // ended meanwhile (ESRCH) needs no CPUs.
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (int pass = 0; pass < 2 && !error; ++pass)
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            // Entries are named by thread id, and sched_setaffinity moves just that one thread.
            const pid_t thread = static_cast<pid_t>(std::stol(task.path().filename().string()));
            if (sched_setaffinity(thread, sizeof set, &set) != 0 && errno != ESRCH) {
                *problem = "CPUs " + cpus + " refused for process " + std::to_string(pid);
                return false;
            }
        }
    if (error) {
        *problem = "the threads of process " + std::to_string(pid) + " could not be listed";
        return false;
    }
    return true;
}
