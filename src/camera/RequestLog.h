#ifndef KELOMIRA_CAMERA_REQUEST_LOG_H
#define KELOMIRA_CAMERA_REQUEST_LOG_H

#include <chrono>
#include <cstddef>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace kelomira::camera {

struct RequestLogEntry {
    std::chrono::system_clock::time_point time;
    std::string method;
    nlohmann::json params;
};

// Every request the camera received, in order: in memory and, when a file is open, one JSON object a line.
// Callers pass only what may be shown: never a password, key, proof or token.
class RequestLog {
public:
    // Appends to path; false with *error when the file cannot be opened.
    bool OpenFile(const std::string& path, std::string* error);
    void Add(std::string method, nlohmann::json params);

    std::vector<RequestLogEntry> Entries() const;
    std::size_t Count(std::string_view method) const;

    static std::string FormatLine(const RequestLogEntry& entry);

private:
    mutable std::mutex mutex_;
    std::vector<RequestLogEntry> entries_;
    std::ofstream file_;
};

}  // namespace kelomira::camera

#endif
