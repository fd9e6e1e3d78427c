// A GET over a bare socket that keeps whatever the server sent, also a body cut short, for checking the exact
// bytes and headers of the camera's web server.
#ifndef KELOMIRA_TESTS_CAMERA_RAW_HTTP_GET_H
#define KELOMIRA_TESTS_CAMERA_RAW_HTTP_GET_H

#include <map>
#include <optional>
#include <string>

namespace kelomira::testing {

struct RawHttpResponse {
    int status = 0;                              // 0: no status line arrived
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;                            // de-chunked when the response was chunked
    bool chunkedComplete = false;                // the last chunk arrived

    std::optional<std::size_t> ContentLength() const;
    bool Has(const std::string& name) const { return headers.count(name) != 0; }
};

// Sends "GET path" with Connection: close to 127.0.0.1:port and reads until the server closes, at most
// timeoutMs of silence.
RawHttpResponse RawHttpGet(int port, const std::string& path, int timeoutMs = 10000);

}  // namespace kelomira::testing

#endif
