#include "onvif/client/StreamUri.h"

#include <curl/curl.h>

#include <memory>
#include <string_view>

namespace kelomira::camera::onvif {

namespace {

// One part of a parsed URL, empty when it has none.
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    std::string value;
    if (curl_url_get(url, part, &text, 0) == CURLUE_OK && text != nullptr) {
        value = text;
    }
    curl_free(text);
    return value;
}

}  // namespace

std::optional<std::string> PassableStreamUri(const std::string& uri) {
    if (uri.empty() || uri.size() > kMaxStreamUriBytes) {
        return std::nullopt;
    }
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    // libcurl plays rtsp but not rtsps: both are parsed as generic URLs.
    if (!parsed ||
        curl_url_set(parsed.get(), CURLUPART_URL, uri.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    const std::string scheme = UrlPart(parsed.get(), CURLUPART_SCHEME);
    if ((scheme != "rtsp" && scheme != "rtsps") || UrlPart(parsed.get(), CURLUPART_HOST).empty()) {
        return std::nullopt;
    }
    // libcurl takes "rtsp:///stream" for the host "stream": a URI must name its host itself.
    const std::size_t authority = scheme.size() + 3;
    if (uri.size() <= authority || uri.compare(scheme.size(), 3, "://") != 0 || uri[authority] == '/') {
        return std::nullopt;
    }
    if (curl_url_set(parsed.get(), CURLUPART_USER, nullptr, 0) != CURLUE_OK ||
        curl_url_set(parsed.get(), CURLUPART_PASSWORD, nullptr, 0) != CURLUE_OK ||
        curl_url_set(parsed.get(), CURLUPART_OPTIONS, nullptr, 0) != CURLUE_OK) {
        return std::nullopt;
    }
    std::string passable = UrlPart(parsed.get(), CURLUPART_URL);
    if (passable.empty()) {
        return std::nullopt;
    }
    return passable;
}

}  // namespace kelomira::camera::onvif
