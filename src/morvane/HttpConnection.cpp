#include "HttpConnection.h"

#include <curl/curl.h>

#include "LoginProof.h"
#include "Morvane.h"

namespace morvane {

namespace {

struct BodySink {
    std::string* body;
    std::size_t limit;
    bool overflow = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<BodySink*>(context);
    const size_t length = size * count;
    if (sink->body->size() + length >= sink->limit) {
        sink->overflow = true;
        return 0;  // makes libcurl abort the transfer
    }
    try {
        sink->body->append(data, length);
    } catch (...) {
        return 0;
    }
    return length;
}

// Response headers beyond this are no camera talking; libcurl's own limits would report them as a failed
// receive or as lack of memory.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

struct HeaderSink {
    std::size_t bytes = 0;
    bool complete = false;  // the blank line that ends the headers arrived
    bool overflow = false;
};

size_t CountHeader(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<HeaderSink*>(context);
    const size_t length = size * count;
    sink->bytes += length;
    if (sink->bytes > kMaxHeaderBytes) {
        sink->overflow = true;
        return 0;
    }
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        sink->complete = false;  // a new block of headers, after an interim answer
    } else if (line == "\r\n" || line == "\n") {
        sink->complete = true;
    }
    return length;
}

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    bool Add(const std::string& header) {
        curl_slist* grown = curl_slist_append(list, header.c_str());
        if (grown == nullptr) {
            return false;
        }
        list = grown;
        return true;
    }
};

int TransportError(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return MORVANE_OK;
        case CURLE_OPERATION_TIMEDOUT:
            return MORVANE_ERR_TIMEOUT;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return MORVANE_ERR_UNREACHABLE;
        case CURLE_OUT_OF_MEMORY:
            return MORVANE_ERR_OUT_OF_MEMORY;
        case CURLE_URL_MALFORMAT:
            return MORVANE_ERR_INVALID_ARGUMENT;
        default:
            return MORVANE_ERR_PROTOCOL;
    }
}

}  // namespace

std::unique_ptr<HttpConnection> HttpConnection::Create() {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        return nullptr;
    }
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    // A device link is direct: a proxy from the environment must not see the session token.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, CountHeader);
    // The constructor is private so that every connection carries these options.
    return std::unique_ptr<HttpConnection>(new HttpConnection(easy));
}

HttpReply HttpConnection::Post(const std::string& url, std::string_view token, std::string_view body,
                               std::size_t bodyLimit, Timeouts timeouts) {
    HttpReply reply;
    CURL* easy = easy_.get();
    HeaderList headers;
    std::string authorization;
    if (!token.empty()) {
        authorization = "Authorization: Bearer ";
        authorization += token;
    }
    // "Expect:" stops libcurl from waiting for a 100 Continue on large bodies.
    if (!headers.Add("Content-Type: application/json") || !headers.Add("Expect:") ||
        (!authorization.empty() && !headers.Add(authorization))) {
        reply.error = MORVANE_ERR_OUT_OF_MEMORY;
        return reply;
    }
    BodySink sink{&reply.body, bodyLimit};
    HeaderSink headerSink;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &headerSink);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connectMs));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.requestMs));

    const CURLcode code = curl_easy_perform(easy);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
    long requestBytes = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
    // The handle outlives this call: drop the pointers into this frame.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, nullptr);
    proof::Wipe(authorization);

    // A header line longer than libcurl's own limit never reaches CountHeader: libcurl reports it as lack of
    // memory while the headers are still coming.
    const bool headerLineTooLong = code == CURLE_OUT_OF_MEMORY && requestBytes > 0 && !headerSink.complete;
    if (sink.overflow) {
        reply.error = MORVANE_ERR_REPLY_TOO_LARGE;
        reply.body.clear();
    } else if (headerSink.overflow || headerLineTooLong) {
        reply.error = MORVANE_ERR_PROTOCOL;
        reply.body.clear();
    } else {
        reply.error = TransportError(code);
    }
    return reply;
}

}  // namespace morvane
