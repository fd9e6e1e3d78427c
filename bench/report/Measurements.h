#pragma once

#include <map>
#include <optional>
#include <string>

// Every number one run of the benchmark programs produced, by key: times in microseconds, counters as
// they are. A Google Benchmark result gives "<run name>" (its median real time, or the only run's) and
// "<run name>:<counter>"; a driver's result gives its figure names.
class Measurements {
public:
    // Reads one result file, Google Benchmark's JSON or a driver's; false with *error when it cannot.
    bool Load(const std::string& path, std::string* error);
    std::optional<double> Find(const std::string& key) const;
    // A sum of keys joined with '+'; nothing when any is missing.
    std::optional<double> Sum(const std::string& keys) const;

private:
    std::map<std::string, double> values_;
};
