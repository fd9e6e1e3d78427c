/*
 * Runs HTTP exchanges with a camera through libcurl and turns every outcome into an HttpAnswer.
 * PostSoap and GetWithLogin build a new handle for each exchange with NewHandle, which points
 * libcurl at the buffers of an Exchange; Perform then runs it and sorts the result into oversized
 * body, transport error, refused log-in or answer. A POST may take two exchanges, the second with
 * credentials, and the loginAsked flag shared through HttpAccess spares later POSTs the first one.
 * HostOf stands apart and only parses URLs.
 */
#include "onvif/client/OnvifHttp.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "onvif/client/TlsPin.h"

namespace kelomira::camera::onvif {

namespace {

struct Sink {
    std::string body;
    std::size_t limit = 0;
    bool tooLarge = false;
};

// libcurl may call this many times for one body. Reaching the limit exactly is allowed: with a
// limit of 1048576 and 1048000 bytes held, a chunk of 576 is kept and one of 577 ends the
// transfer.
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

bool IsHttps(const std::string& url) {
    return url.size() >= 8 && curl_strnequal(url.c_str(), "https://", 8) != 0;
}

// One exchange's state that libcurl's callbacks write into; it must stay where it is while the handle lives.
struct Exchange {
    Sink sink;
    TlsCheck tls;
    // Starts empty so that TlsRefusal can tell whether libcurl wrote a message.
    char curlError[CURL_ERROR_SIZE] = {};
    bool login = true;  // answers an HTTP log-in challenge
    // A bit mask of CURLAUTH_ values; it stays 0 when the transfer fails, since Perform then
    // returns before reading it.
    long offered = 0;   // the schemes a 401 offered
};

// Gives a null handle when libcurl cannot start or the TLS check cannot be set up, so no request
// goes out without that check. The handle keeps pointers into exchange, which must therefore
// outlive it.
Easy NewHandle(const std::string& url, const HttpAccess& access, const HttpLimits& limits,
               Exchange& exchange) {
    Sink& sink = exchange.sink;
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Easy curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return curl;
    }
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Matches every host, so proxies named in environment variables are ignored too.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TCP_NODELAY, 1L);
    // The second limit covers the whole transfer, connecting included: with 10000 ms, a connection
    // made after 4000 ms leaves 6000 ms for the rest.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeoutMs));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, exchange.curlError);
    sink.limit = limits.maxBodyBytes;
    exchange.tls.pin = access.tlsFingerprint;
    if (!ApplyTlsCheck(handle, exchange.tls)) {
        return Easy(nullptr, curl_easy_cleanup);
    }
    // With login off, the request carries no credentials and a 401 comes straight back for
    // PostSoap to judge.
    if (exchange.login && !access.user.empty()) {
        // Digest alone, or with Basic beside it: either way libcurl asks first and answers the challenge, and
        // sends no password before the camera asks.
        const bool basic = access.allowBasic && IsHttps(url);
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH,
                         static_cast<long>(basic ? CURLAUTH_DIGEST | CURLAUTH_BASIC : CURLAUTH_DIGEST));
        curl_easy_setopt(handle, CURLOPT_USERNAME, access.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, access.password.c_str());
    }
    return curl;
}

// A refused TLS handshake in words, naming the certificate the camera showed.
std::string TlsRefusal(const Exchange& exchange, CURLcode code) {
    const std::string& seen = exchange.tls.seen;
    // Tested before the code is looked at, so a pin mismatch is named whichever error libcurl
    // reports for it.
    if (!exchange.tls.pin.empty() && !seen.empty() && seen != exchange.tls.pin) {
        return "the camera's certificate has the SHA-256 fingerprint " + seen + ", not the pinned " +
               exchange.tls.pin;
    }
    if (code == CURLE_PEER_FAILED_VERIFICATION && exchange.tls.pin.empty() && !seen.empty()) {
        const std::string why = exchange.curlError[0] != '\0' ? exchange.curlError : curl_easy_strerror(code);
        return "the camera's certificate is not trusted by this system (" + why +
               "); its SHA-256 fingerprint is " + seen +
               ": once you have checked that it is the camera's, pin it with \"tlsFingerprint\" in the "
               "bridge settings";
    }
    // Empty tells Perform to fall back on libcurl's own text for the code.
    return {};
}

// A challenge that the log-in did not get past, in words.
std::string LoginRefusal(long offered, const std::string& url, const HttpAccess& access) {
    if (access.user.empty()) {
        return "the camera asks for an HTTP log-in";
    }
    // Digest is enabled whenever a user is set, so once it was offered and tried, the credentials
    // are what failed. After a POST without log-in this text is dropped, because PostSoap tries
    // again.
    if ((offered & CURLAUTH_DIGEST) != 0) {
        return "the camera refused the user name or password (HTTP Digest)";
    }
    if ((offered & CURLAUTH_BASIC) != 0 && access.allowBasic && IsHttps(url)) {
        return "the camera refused the user name or password (HTTP Basic)";
    }
    if ((offered & CURLAUTH_BASIC) != 0) {
        if (!access.allowBasic) {
            return "the camera asks for HTTP Basic authentication, which sends the password in clear; the "
                   "bridge uses it only where the settings allow it (\"allowBasicAuth\": true) and only over "
                   "https";
        }
        // Reached only when Basic is allowed but the URL is not https.
        return "the camera asks for HTTP Basic authentication over plain http, which would send the password "
               "in clear; the bridge uses Basic only over https";
    }
    return "the camera asks for an HTTP log-in the bridge does not speak (only Digest, and Basic where "
           "allowed)";
}

HttpAnswer Perform(CURL* handle, Exchange& exchange, const std::string& url, const HttpAccess& access,
                   const HttpLimits& limits) {
    HttpAnswer answer;
    Sink& sink = exchange.sink;
    const CURLcode code = curl_easy_perform(handle);
    // Must come before the check of code: a transfer ended by Collect also counts as a failed
    // write, and that error would hide the real reason.
    if (sink.tooLarge) {
        answer.error = "the answer is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        return answer;
    }
    if (code != CURLE_OK) {
        answer.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        answer.error = answer.timedOut ? "no answer within " + std::to_string(limits.timeoutMs) + " ms"
                                       : TlsRefusal(exchange, code);
        if (answer.error.empty()) {
            answer.error = curl_easy_strerror(code);
        }
        return answer;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_easy_getinfo(handle, CURLINFO_HTTPAUTH_AVAIL, &exchange.offered);
    // A 401 without a challenge is a SOAP fault of the WS-Security log-in: the envelope says more.
    if (answer.status == 401 && exchange.offered != 0) {
        answer.error = LoginRefusal(exchange.offered, url, access);
        return answer;
    }
    // Set for any HTTP status that gets this far, a 500 included, since a SOAP fault arrives in
    // the body of such an answer.
    answer.reached = true;
    // The string belongs to the handle, so it is copied and not freed here.
    char* type = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr) {
        answer.contentType = type;
    }
    answer.body = std::move(sink.body);
    return answer;
}

HttpAnswer Unstarted() {
    HttpAnswer answer;
    answer.error = "libcurl could not start (checking certificates needs its OpenSSL build)";
    return answer;
}

// libcurl copies neither the header list nor the envelope, so both must stay alive until Perform
// returns.
HttpAnswer PostOnce(const std::string& url, std::string_view action, const std::string& envelope,
                    const HttpAccess& access, const HttpLimits& limits, Exchange& exchange) {
    Easy curl = NewHandle(url, access, limits, exchange);
    if (!curl) {
        return Unstarted();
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
    return Perform(curl.get(), exchange, url, access, limits);
}

}  // namespace

HttpAnswer PostSoap(const std::string& url, std::string_view action, const std::string& envelope,
                    const HttpAccess& access, const HttpLimits& limits) {
    // Ready for a log-in, libcurl would send an empty body first to learn the scheme: a camera without one
    // would answer that with a fault. So the log-in waits until the camera has asked for it.
    const bool asked = access.loginAsked != nullptr && access.loginAsked->load();
    Exchange first;
    first.login = asked;
    HttpAnswer answer = PostOnce(url, action, envelope, access, limits, first);
    // Mirrors the schemes NewHandle enables, so a second POST is made only when it could answer
    // the challenge.
    const bool answerable = (first.offered & CURLAUTH_DIGEST) != 0 ||
                            ((first.offered & CURLAUTH_BASIC) != 0 && access.allowBasic && IsHttps(url));
    if (asked || answer.status != 401 || first.offered == 0 || !answerable || access.user.empty()) {
        return answer;
    }
    if (access.loginAsked != nullptr) {
        *access.loginAsked = true;
    }
    // A new Exchange has login on and an empty sink; reusing the first would put the 401's body in
    // front of the real answer.
    Exchange second;
    return PostOnce(url, action, envelope, access, limits, second);
}

// Offers the log-in from the start, since a GET has no body that libcurl could hold back while it
// learns the scheme.
HttpAnswer GetWithLogin(const std::string& url, const HttpAccess& access, const HttpLimits& limits) {
    Exchange exchange;
    Easy curl = NewHandle(url, access, limits, exchange);
    if (!curl) {
        return Unstarted();
    }
    return Perform(curl.get(), exchange, url, access, limits);
}

std::string HostOf(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    // Without flags, libcurl refuses a URL that has no scheme, so a bare host name gives an empty
    // result.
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
    // libcurl allocated both strings for the caller; curl_free accepts null, so this also holds
    // when either lookup failed.
    curl_free(scheme);
    curl_free(host);
    return result;
}

}  // namespace kelomira::camera::onvif
