/*
 * Records each request it is given as one JSON line in the open file and as an entry in a bounded
 * window, and counts it by method. Add cuts and dumps the fields first, then under one lock writes
 * the line, raises the count and drops the oldest entries until the limits hold. Params stay
 * dumped text, which Line inserts unchanged and Entries parses again.
 */
#include "rpc/RequestLog.h"

#include <algorithm>

#include <cstring>
#include <ctime>

namespace kelomira::camera {

namespace {

using nlohmann::json;

std::string Dump(const json& value) {
    // Invalid UTF-8 is replaced instead of throwing, so a request with broken bytes is still
    // logged; the compact form keeps it on one line.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string TimeStamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(time);
    const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return stamp;
}

std::string ParamsText(const json& params) {
    std::string text = Dump(params);
    if (text.size() > RequestLog::kMaxParamsBytes) {
        // The notice is dumped as a JSON string, so the result still parses: params of 70000 bytes
        // become "(cut: 70000 bytes)", quotes included.
        text = Dump("(cut: " + std::to_string(text.size()) + " bytes)");
    }
    return text;
}

}  // namespace

bool RequestLog::OpenFile(const std::string& path, std::string* error) {
    std::lock_guard lock(mutex_);
    file_.open(path, std::ios::out | std::ios::app);
    if (!file_) {
        *error = "request log " + path + ": cannot be opened: " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string RequestLog::CutText(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    constexpr std::string_view kMark = "…";
    // The mark takes 3 bytes: with maxBytes 128 the cut starts at 125, and if byte 125 continues a
    // character that began at 124, it moves to 124.
    std::size_t end = maxBytes > kMark.size() ? maxBytes - kMark.size() : 0;
    // Back up over continuation bytes, so that the cut falls before a character's first byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(text.substr(0, end)) + std::string(kMark);
}

void RequestLog::SetWindowEntries(std::size_t entries) {
    std::lock_guard lock(mutex_);
    // A smaller window takes effect at the next Add, which drops the surplus.
    windowEntries_ = std::min(entries, kWindowEntries);
}

void RequestLog::Add(std::string method, json params, std::string_view body, bool known) {
    Stored stored{std::chrono::system_clock::now(), CutText(method, kMaxMethodBytes), ParamsText(params),
                  std::string(body.substr(0, kMaxBodyBytes)), body.size() > kMaxBodyBytes};
    const std::string line = Line(stored);
    std::lock_guard lock(mutex_);
    if (file_.is_open()) {
        file_ << line << '\n';
        file_.flush();
    }
    auto count = counts_.find(known ? std::string_view(method) : kOtherMethods);
    if (count == counts_.end()) {
        count = counts_.emplace(known ? method : std::string(kOtherMethods), 0).first;
    }
    ++count->second;
    windowBytes_ += stored.Bytes();
    window_.push_back(std::move(stored));
    // With windowEntries_ at 0 the entry just added leaves at once, though it has been counted. An
    // emptied window has 0 bytes, which ends the loop.
    while (window_.size() > windowEntries_ || windowBytes_ > kWindowBytes) {
        windowBytes_ -= window_.front().Bytes();
        window_.pop_front();
    }
}

std::vector<RequestLogEntry> RequestLog::Entries() const {
    std::lock_guard lock(mutex_);
    std::vector<RequestLogEntry> entries;
    entries.reserve(window_.size());
    for (const Stored& stored : window_) {
        entries.push_back({stored.time, stored.method, json::parse(stored.paramsText, nullptr, false),
                           stored.body, stored.bodyCut});
    }
    return entries;
}

std::size_t RequestLog::Count(std::string_view method) const {
    std::lock_guard lock(mutex_);
    auto found = counts_.find(method);
    return found != counts_.end() ? found->second : 0;
}

std::string RequestLog::Line(const Stored& stored) {
    // Assembled from the stored texts, so a line costs no second tree of the params; members in the order
    // nlohmann writes them.
    return R"({"method":)" + Dump(stored.method) + R"(,"params":)" + stored.paramsText + R"(,"time":")" +
           TimeStamp(stored.time) + "\"}";
}

std::string RequestLog::FormatLine(const RequestLogEntry& entry) {
    // An entry taken from the window is not cut a second time, as its texts already fit the
    // limits.
    return Line({entry.time, CutText(entry.method, kMaxMethodBytes), ParamsText(entry.params), {}, false});
}

}  // namespace kelomira::camera
