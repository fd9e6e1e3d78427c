#ifndef KELOMIRA_CAMERA_ONVIF_ONVIF_HTTP_H
#define KELOMIRA_CAMERA_ONVIF_ONVIF_HTTP_H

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

// POSTs a SOAP 1.2 envelope with the action of operation (namespace "/" name) in its content type.
HttpAnswer PostSoap(const std::string& url, std::string_view action, const std::string& envelope,
                    const HttpLimits& limits);
// GETs url with the user name and password through HTTP Digest or Basic, whichever the server asks for.
HttpAnswer GetWithLogin(const std::string& url, const std::string& user, const std::string& password,
                        const HttpLimits& limits);

// The host part of an http or https URL ("[::1]" for IPv6), or empty when url is none.
std::string HostOf(const std::string& url);

}  // namespace kelomira::camera::onvif

#endif
