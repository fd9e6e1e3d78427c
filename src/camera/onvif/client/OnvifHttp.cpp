#include "onvif/client/OnvifHttp.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kelomira::camera::onvif {

namespace {

struct Sink {
    std::string body;
    std::size_t limit = 0;
    bool tooLarge = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* context) {
    auto* sink = static_cast<Sink*>(context);
    const std::size_t bytes = size * count;
    if (sink->body.size() + bytes > sink->limit) {
        sink->tooLarge = true;
        return 0;  // ends the transfer
    }
    sink->body.append(data, bytes);
    return bytes;
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Headers = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

Easy NewHandle(const std::string& url, const HttpLimits& limits, Sink& sink) {
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Easy curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return curl;
    }
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeoutMs));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    sink.limit = limits.maxBodyBytes;
    return curl;
}

HttpAnswer Perform(CURL* handle, Sink& sink, const HttpLimits& limits) {
    HttpAnswer answer;
    const CURLcode code = curl_easy_perform(handle);
    if (sink.tooLarge) {
        answer.error = "the answer is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        return answer;
    }
    if (code != CURLE_OK) {
        answer.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        answer.error = answer.timedOut ? "no answer within " + std::to_string(limits.timeoutMs) + " ms"
                                       : std::string(curl_easy_strerror(code));
        return answer;
    }
    answer.reached = true;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
    char* type = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr) {
        answer.contentType = type;
    }
    answer.body = std::move(sink.body);
    return answer;
}

}  // namespace

HttpAnswer PostSoap(const std::string& url, std::string_view action, const std::string& envelope,
                    const HttpLimits& limits) {
    Sink sink;
    Easy curl = NewHandle(url, limits, sink);
    if (!curl) {
        return {false, false, 0, {}, {}, "libcurl could not start"};
    }
    const std::string type =
        "Content-Type: application/soap+xml; charset=utf-8; action=\"" + std::string(action) + "\"";
    Headers headers(curl_slist_append(nullptr, type.c_str()), curl_slist_free_all);
    // libcurl would otherwise wait for a "100 Continue" on larger bodies.
    curl_slist* all = curl_slist_append(headers.get(), "Expect:");
    if (all == nullptr) {
        return {false, false, 0, {}, {}, "out of memory"};
    }
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, envelope.data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(envelope.size()));
    return Perform(curl.get(), sink, limits);
}

HttpAnswer GetWithLogin(const std::string& url, const std::string& user, const std::string& password,
                        const HttpLimits& limits) {
    Sink sink;
    Easy curl = NewHandle(url, limits, sink);
    if (!curl) {
        return {false, false, 0, {}, {}, "libcurl could not start"};
    }
    curl_easy_setopt(curl.get(), CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_DIGEST | CURLAUTH_BASIC));
    curl_easy_setopt(curl.get(), CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, password.c_str());
    return Perform(curl.get(), sink, limits);
}

std::string HostOf(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return {};
    }
    char* scheme = nullptr;
    char* host = nullptr;
    std::string result;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        const std::string_view kind = scheme;
        if (kind == "http" || kind == "https") {
            result = host;
        }
    }
    curl_free(scheme);
    curl_free(host);
    return result;
}

}  // namespace kelomira::camera::onvif
