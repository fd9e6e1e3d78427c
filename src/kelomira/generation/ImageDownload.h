#pragma once

#include <string>

namespace kelomira {

// Host, port and object path of a download URL.
struct DownloadTarget {
    std::string host;  // without brackets
    int port = 80;
    std::string path;  // from the first '/' after the host on, the slash included
};

// Splits url. A bracketed host ("http://[fe80::2]:8080/a.jpg") is taken between the first '[' and ']', the
// port between the next ':' and '/' (80 without a colon); other URLs go through libcurl's URL parser. False
// when the URL cannot be split.
bool SplitDownloadUrl(const std::string& url, DownloadTarget& target);

// The camera's URL path ready to follow: the bytes a URL may not hold raw (blanks and other controls, bytes
// beyond ASCII, and " < > \ ^ ` { | }) and a '%' that starts no escape are percent-encoded; escapes and
// everything else stay as they are. The fragment ('#' on) is dropped: it is never sent.
std::string EncodeUrlPath(const std::string& path);

// Creates every directory along path ('/'-separated); 0 on success, otherwise the error number. Existing
// directories are fine, and failures on texts of three characters or fewer are ignored.
int MakeDirectories(const std::string& path);

// Largest panorama the module downloads.
constexpr long long kMaxDownloadBytes = 256ll * 1024 * 1024;

// Downloads url over HTTP into filePath. Succeeds only on status 200 with a Content-Length that the whole
// body matches. The body goes to a temporary file beside filePath that replaces it only then, so a failed or
// cut download leaves the earlier file as it was. An unparsable URL shows the "AfxParseURL failed" message
// box.
bool DownloadFile(const std::string& url, const std::string& filePath);

}  // namespace kelomira
