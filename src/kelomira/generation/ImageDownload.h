#pragma once

#include <atomic>
#include <chrono>
#include <functional>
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

// How long a download may block the user-interface thread: the grace plus the announced Content-Length at
// the slowest rate worth waiting for, and never more than the ceiling, connecting included.
// With the defaults a 2 MiB panorama may take 13 s and a 10 MiB one 45 s; nothing takes more than a minute.
struct TransferLimits {
    long long slowestUsefulBytesPerSecond = 256 * 1024;
    std::chrono::milliseconds grace{5000};
    std::chrono::milliseconds ceiling{60000};
};

// Whether a whole body, in the file at bodyPath, may replace the download's target.
using BodyCheck = std::function<bool(const std::string& bodyPath)>;

// Downloads url over HTTP into filePath. Succeeds only on status 200 with a Content-Length that the whole
// body matches, within the limits, and a body that check accepts (by default: a usable panorama,
// IsUsablePanorama). The body goes to a temporary file beside filePath that replaces it only then, so a
// failed, cut or abandoned download leaves the earlier file as it was. A raised abandon ends the transfer at
// libcurl's next progress call. An unparsable URL shows the "AfxParseURL failed" message box, so a caller off
// the user-interface thread splits the URL first (SplitDownloadUrl).
bool DownloadFile(const std::string& url, const std::string& filePath, const TransferLimits& limits = {},
                  const BodyCheck& check = {}, const std::atomic<bool>* abandon = nullptr);

}  // namespace kelomira
