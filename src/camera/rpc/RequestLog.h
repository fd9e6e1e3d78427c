#ifndef KELOMIRA_CAMERA_REQUEST_LOG_H
#define KELOMIRA_CAMERA_REQUEST_LOG_H

#include <chrono>
#include <cstddef>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace kelomira::camera {

struct RequestLogEntry {
    std::chrono::system_clock::time_point time;
    std::string method;     // cut to RequestLog::kMaxMethodBytes
    nlohmann::json params;  // as received, or the text "(cut: N bytes)" when longer than kMaxParamsBytes
    std::string body;       // the raw body, its first kMaxBodyBytes; empty for log-in steps and file requests
    bool bodyCut = false;   // body holds only the start of a longer one
};

// Every request the camera received, in order: one JSON object a line in its file (when one is open), the
// most recent ones in memory, and a count per method. Memory stays bounded whatever arrives: every field is
// cut to its limit, the window keeps at most kWindowEntries entries and kWindowBytes of text, and the counts
// keep one key per method the camera knows plus kOtherMethods for the rest. Callers pass only what may be
// shown: never a password, key, proof or token.
class RequestLog {
public:
    static constexpr std::size_t kWindowEntries = 4096;
    static constexpr std::size_t kWindowBytes = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxMethodBytes = 128;
    static constexpr std::size_t kMaxUserBytes = 256;
    static constexpr std::size_t kMaxParamsBytes = 64 * 1024;
    static constexpr std::size_t kMaxBodyBytes = 8 * 1024;
    // Where requests for methods the camera does not know are counted.
    static constexpr std::string_view kOtherMethods = "(other)";

    // Appends to path; false with *error when the file cannot be opened.
    bool OpenFile(const std::string& path, std::string* error);
    // How many of the most recent requests the window keeps, at most kWindowEntries; 0 keeps none, for a
    // camera whose window nobody reads.
    void SetWindowEntries(std::size_t entries);
    // known: count the request under its method's name rather than kOtherMethods.
    void Add(std::string method, nlohmann::json params, std::string_view body = {}, bool known = true);

    // The window, oldest first.
    std::vector<RequestLogEntry> Entries() const;
    // Requests of method since the start, also those that left the window.
    std::size_t Count(std::string_view method) const;

    static std::string FormatLine(const RequestLogEntry& entry);
    // text cut to at most maxBytes, never inside a UTF-8 character, ending in "…" when cut.
    static std::string CutText(std::string_view text, std::size_t maxBytes);

private:
    // The window holds params as text: a parsed tree would take several times its size.
    struct Stored {
        std::chrono::system_clock::time_point time;
        std::string method;
        std::string paramsText;
        std::string body;
        bool bodyCut = false;

        std::size_t Bytes() const { return method.size() + paramsText.size() + body.size(); }
    };

    static std::string Line(const Stored& stored);

    mutable std::mutex mutex_;
    std::deque<Stored> window_;
    std::size_t windowEntries_ = kWindowEntries;
    std::size_t windowBytes_ = 0;
    std::map<std::string, std::size_t, std::less<>> counts_;
    std::ofstream file_;
};

}  // namespace kelomira::camera

#endif
