#ifndef MORVANE_HTTP_CONNECTION_H
#define MORVANE_HTTP_CONNECTION_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "HttpReply.h"
#include "Timeouts.h"

namespace morvane {

// One libcurl easy handle: it keeps its connection to the camera open between requests.
class HttpConnection {
public:
    // Null when libcurl cannot make a handle (out of memory).
    static std::unique_ptr<HttpConnection> Create();

    // POSTs body to url. A body of bodyLimit bytes or more is not read (MORVANE_ERR_REPLY_TOO_LARGE), so a
    // huge reply never grows memory past the caller's buffer size; response headers beyond 64 KiB are a
    // protocol error. token, when not empty, is sent as the session's bearer token.
    HttpReply Post(const std::string& url, std::string_view token, std::string_view body,
                   std::size_t bodyLimit, Timeouts timeouts);

private:
    struct EasyCleanup {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    explicit HttpConnection(CURL* easy) : easy_(easy) {}

    std::unique_ptr<CURL, EasyCleanup> easy_;
};

}  // namespace morvane

#endif
