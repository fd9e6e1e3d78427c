#ifndef KELOMIRA_CAMERA_ONVIF_ONVIF_HTTP_H
#define KELOMIRA_CAMERA_ONVIF_ONVIF_HTTP_H

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace kelomira::camera::onvif {

// One HTTP exchange with an ONVIF device through libcurl: never through a proxy, no redirects, http and https
// only, every wait bounded. Safe to use from several threads at once (each exchange has its own handle).
struct HttpAnswer {
    bool reached = false;  // false: no answer; error says why
    bool timedOut = false;
    long status = 0;
    std::string contentType;
    std::string body;
    std::string error;
};

struct HttpLimits {
    int connectTimeoutMs = 5000;
    int timeoutMs = 10000;
    std::size_t maxBodyBytes = 1024 * 1024;
};

// Who we are to the camera at the HTTP level, and how its certificate is checked. The strings are the
// caller's and must outlive the exchange.
struct HttpAccess {
    const std::string& user;
    const std::string& password;
    // HTTP Digest answers a camera that asks for it; Basic sends the password in clear, so only when allowed
    // and only over https.
    bool allowBasic = false;
    // The camera's certificate's SHA-256 fingerprint (NormalFingerprint form), or empty for the system's
    // trust.
    const std::string& tlsFingerprint;
    // Set once the camera has asked for an HTTP log-in: later POSTs answer its challenge at once.
    std::atomic<bool>* loginAsked = nullptr;
};

// POSTs a SOAP 1.2 envelope with the action of operation (namespace "/" name) in its content type, logging in
// at the HTTP level when the camera answers 401.
HttpAnswer PostSoap(const std::string& url, std::string_view action, const std::string& envelope,
                    const HttpAccess& access, const HttpLimits& limits);
// GETs url, logging in as PostSoap does.
HttpAnswer GetWithLogin(const std::string& url, const HttpAccess& access, const HttpLimits& limits);

// The host part of an http or https URL ("[::1]" for IPv6), or empty when url is none.
std::string HostOf(const std::string& url);

}  // namespace kelomira::camera::onvif

#endif
