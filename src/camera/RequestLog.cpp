/*
 * Keeps received requests in memory and, once a file is open, appends each one there as a line of
 * JSON. One mutex covers both the file and the list, so the two hold entries in the same order
 * from the time the file is opened.
 */
#include "RequestLog.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace kelomira::camera {

bool RequestLog::OpenFile(const std::string& path, std::string* error) {
    std::lock_guard lock(mutex_);
    file_.open(path, std::ios::out | std::ios::app);
    if (!file_) {
        *error = "request log " + path + ": cannot be opened: " + std::strerror(errno);
        return false;
    }
    return true;
}

void RequestLog::Add(std::string method, nlohmann::json params) {
    RequestLogEntry entry{std::chrono::system_clock::now(), std::move(method), std::move(params)};
    std::lock_guard lock(mutex_);
    if (file_.is_open()) {
        // The line is formatted before the entry is moved into the list, as the move would leave
        // its method and params empty.
        file_ << FormatLine(entry) << '\n';
        file_.flush();
    }
    entries_.push_back(std::move(entry));
}

std::vector<RequestLogEntry> RequestLog::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::size_t RequestLog::Count(std::string_view method) const {
    std::lock_guard lock(mutex_);
    return std::count_if(entries_.begin(), entries_.end(),
                         [method](const RequestLogEntry& entry) { return entry.method == method; });
}

std::string RequestLog::FormatLine(const RequestLogEntry& entry) {
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(entry.time);
    // The remainder is the part below a second: 1700000000123 ms gives 123, printed as .123Z.
    const auto millis = duration_cast<milliseconds>(entry.time.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    const nlohmann::json line = {{"time", stamp}, {"method", entry.method}, {"params", entry.params}};
    // Indent -1 keeps the object on one line, and invalid UTF-8 is replaced where the default
    // handler would throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kelomira::camera
