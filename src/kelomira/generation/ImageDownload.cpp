/*
 * Fetches a picture over HTTP with libcurl and lets it replace a file only when it is complete and
 * accepted. DownloadFile splits the URL, opens a PendingFile beside the target and gives libcurl
 * two callbacks that share one Transfer: WriteBody fills the file, and CheckAllowance decides
 * whether to go on. Status, length and the body check then settle whether the file is renamed over
 * the target; on an earlier return its destructor removes it. EncodeUrlPath and MakeDirectories
 * stand apart from that path and serve callers directly.
 */
#include "generation/ImageDownload.h"

#include "images/ImageFileWrites.h"
#include "images/ScaledCopy.h"
#include "platform/MessageBox.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace kelomira {
namespace {

// One connect attempt: the platform's "connect retries" of 1 counts attempts, so an unreachable camera holds
// the view for one time-out.
constexpr long kConnectTimeoutMs = 5000;
// A camera that stops sending ends the download after 30 s below 1 KiB/s, also before the length is known.
constexpr long kSlowestBytesPerSecond = 1024;
constexpr long kStallSeconds = 30;

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
// Texts from curl_url_get are allocated by libcurl and must go back through curl_free, not delete.
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

// libcurl's global set-up must be done before its other calls, and once even when threads race.
// SplitDownloadUrl triggers it, so DownloadFile has to split the URL before it creates its handle.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A file beside the target that becomes the target only when committed; otherwise it is removed.
class PendingFile {
public:
    // The name keeps the target's directory, since rename cannot cross file systems: a.jpg becomes
    // something like a.jpg.part-0012abcd. If no file can be created, IsOpen stays false.
    explicit PendingFile(const std::string& target) : target_(target) {
        // A fresh name of our own, created with the permissions the user's umask gives any new file.
        std::random_device random;
        for (int attempt = 0; attempt < 16 && file_ == nullptr; ++attempt) {
            // Six characters, eight hex digits and the terminator take 15 bytes.
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".part-%08x", static_cast<unsigned>(random()));
            const std::string name = target + suffix;
            // O_EXCL makes an existing name fail instead of being overwritten. That is the one
            // error another random name can cure, so any other ends the attempts.
            const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return;
            }
            file_ = fdopen(fd, "wb");
            if (file_ == nullptr) {
                // path_ is not set yet, so the destructor would neither close the descriptor nor
                // remove the file.
                close(fd);
                unlink(name.c_str());
                return;
            }
            path_ = name;
        }
    }
    // Does only what is left: Close clears file_ and Commit clears path_, so a committed file is
    // not touched.
    ~PendingFile() {
        if (file_ != nullptr)
            std::fclose(file_);
        if (!path_.empty())
            unlink(path_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    long long Size() const { return size_; }

    bool Write(const char* data, size_t length) {
        // Tested before writing, so the file never grows past the limit.
        if (size_ + static_cast<long long>(length) > kMaxDownloadBytes)
            return false;
        if (std::fwrite(data, 1, length, file_) != length)
            return false;
        size_ += static_cast<long long>(length);
        return true;
    }
    // Puts all of it on disk and closes the file, which stays where it is until committed.
    bool Close() {
        // fflush hands the buffer to the system and fsync puts it on disk. Both must precede the
        // rename, or a crash could leave the target's name on incomplete data.
        const bool written = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
        const bool closed = std::fclose(file_) == 0;
        // fclose gives up the stream even when it fails, so the destructor must not close it
        // again.
        file_ = nullptr;
        return written && closed;
    }
    const std::string& Path() const { return path_; }
    // Replaces the target; after Close only.
    bool Commit() {
        // rename swaps the file in one step: a reader finds either the old picture or the whole
        // new one.
        if (std::rename(path_.c_str(), target_.c_str()) != 0)
            return false;
        path_.clear();
        NoteImageFileWritten();
        return true;
    }

private:
    std::string target_;
    std::string path_;
    FILE* file_ = nullptr;
    long long size_ = 0;
};

// What the callbacks of one download share.
struct Transfer {
    // The pointers are borrowed from DownloadFile, whose locals outlive the blocking
    // curl_easy_perform.
    CURL* curl;
    PendingFile* file;
    std::chrono::steady_clock::time_point start;
    TransferLimits limits;
    const std::atomic<bool>* abandon;
};

std::chrono::milliseconds TransferAllowance(long long contentLength, const TransferLimits& limits) {
    // Larger bodies are refused anyway; the bound keeps the product in range.
    const long long bytes = std::min(contentLength, kMaxDownloadBytes);
    // With the defaults 1 MiB gets 4000 ms on top of the 5000 ms grace, while 100 MiB would need
    // 400 s and is cut to the ceiling. The lower bound of 1 prevents a division by zero.
    const std::chrono::milliseconds body{bytes * 1000 / std::max(1ll, limits.slowestUsefulBytesPerSecond)};
    return std::min(limits.grace + body, limits.ceiling);
}

size_t WriteBody(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<Transfer*>(userData);
    // Still empty means this is the first block; the headers have arrived by then, so status and
    // length can be asked for.
    if (transfer->file->Size() == 0) {
        // Without status 200 and a Content-Length the download fails anyway: the body is not waited for.
        long status = 0;
        curl_off_t contentLength = -1;
        curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
        if (status != 200 || contentLength < 0)
            return 0;
    }
    const size_t length = size * count;
    // A short count makes libcurl abort the transfer.
    return transfer->file->Write(data, length) ? length : 0;
}

// Nonzero ends the transfer: when it is abandoned, and once the length is known, when its allowance is spent.
int CheckAllowance(void* userData, curl_off_t downloadTotal, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<const Transfer*>(userData);
    // Asked before the length test, so a download can be abandoned while the length is still
    // unknown.
    if (transfer->abandon != nullptr && transfer->abandon->load())
        return 1;
    // Zero means the length is not known yet; until then the connect, stall and total time-outs
    // bound the wait.
    if (downloadTotal <= 0)
        return 0;
    const auto spent = std::chrono::steady_clock::now() - transfer->start;
    return spent > TransferAllowance(downloadTotal, transfer->limits) ? 1 : 0;
}

std::string UrlHost(const std::string& host) {
    // A colon marks an IPv6 address, which a URL must carry in brackets: fe80::2 becomes
    // [fe80::2].
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

bool ParsePort(const std::string& text, int& port) {
    // Five digits at most keep atoi in range; the range test then refuses 0 and values such as
    // 99999.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::atoi(text.c_str());
    return port > 0 && port <= 65535;
}

// Expects both brackets in the host part, which SplitDownloadUrl has checked.
bool SplitBracketed(const std::string& url, DownloadTarget& target) {
    const size_t open = url.find('[');
    const size_t close = url.find(']');
    if (close < open)
        return false;
    target.host = url.substr(open + 1, close - open - 1);
    const size_t colon = url.find(':', close);
    const size_t slash = url.find('/', close);
    if (slash == std::string::npos || target.host.empty())
        return false;
    target.port = 80;
    if (colon != std::string::npos && colon < slash &&
        !ParsePort(url.substr(colon + 1, slash - colon - 1), target.port))
        return false;
    target.path = url.substr(slash);
    return true;
}

bool SplitWithCurl(const std::string& url, DownloadTarget& target) {
    std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    // Copies one part of the URL into out and frees libcurl's text; false when the URL lacks that
    // part.
    auto part = [&](CURLUPart which, unsigned flags, std::string& out) {
        char* text = nullptr;
        if (curl_url_get(parsed.get(), which, &text, flags) != CURLUE_OK)
            return false;
        std::unique_ptr<char, CurlTextDeleter> owned(text);
        out = text;
        return true;
    };
    std::string scheme, port, query;
    if (!part(CURLUPART_SCHEME, 0, scheme) || scheme != "http" || !part(CURLUPART_HOST, 0, target.host) ||
        !part(CURLUPART_PORT, CURLU_DEFAULT_PORT, port) || !ParsePort(port, target.port) ||
        !part(CURLUPART_PATH, 0, target.path))
        return false;
    // libcurl keeps the query apart from the path, so it is joined on again: /a.jpg?x=1. A URL
    // without one is fine.
    if (part(CURLUPART_QUERY, 0, query))
        target.path += "?" + query;
    return true;
}

// 0 when the directory exists afterwards; a file of that name is no directory (EEXIST).
int MakeDirectory(const std::string& path) {
    // Creating first and asking afterwards leaves no gap in which another process could make the
    // directory and cause a failure.
    if (mkdir(path.c_str(), 0755) == 0)
        return 0;
    // Saved at once, because stat may overwrite errno.
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return 0;
    return error;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool NeedsEscape(unsigned char c) {
    return c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr;
}

}  // namespace

std::string EncodeUrlPath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Without a '#' find returns npos and the whole path is kept.
    const std::string kept = path.substr(0, path.find('#'));
    std::string encoded;
    encoded.reserve(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        const auto c = static_cast<unsigned char>(kept[i]);
        // Existing escapes are recognised so they are not encoded twice: "/a b%20c%.jpg" becomes
        // "/a%20b%20c%25.jpg".
        const bool startsEscape =
            c == '%' && i + 2 < kept.size() && IsHexDigit(kept[i + 1]) && IsHexDigit(kept[i + 2]);
        if (NeedsEscape(c) || (c == '%' && !startsEscape)) {
            encoded += '%';
            // c is unsigned, so a byte beyond ASCII cannot give a negative index.
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        } else {
            encoded += static_cast<char>(c);
        }
    }
    return encoded;
}

bool SplitDownloadUrl(const std::string& url, DownloadTarget& target) {
    InitCurlOnce();
    // Brackets count only in the host part: the path comes from the camera and must not name the host.
    const size_t scheme = url.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    // Without a slash the count is still huge after the subtraction, and substr stops at the end
    // of the text.
    const std::string hostPart = url.substr(hostStart, url.find('/', hostStart) - hostStart);
    if (hostPart.find('[') != std::string::npos && hostPart.find(']') != std::string::npos)
        return SplitBracketed(url, target);
    return SplitWithCurl(url, target);
}

int MakeDirectories(const std::string& path) {
    if (path.empty())
        return 0;
    // Works from the outermost directory inward, as mkdir needs an existing parent. A leading
    // slash gives an empty first prefix, whose error the length test skips.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (const int error = MakeDirectory(prefix); error != 0 && prefix.size() > 3)
            return error;
    }
    // The loop stops at the last slash, so for /data/img the img directory is still to be made.
    if (path.back() != '/')
        return MakeDirectory(path);
    return 0;
}

bool DownloadFile(const std::string& url, const std::string& filePath, const TransferLimits& limits,
                  const BodyCheck& check, const std::atomic<bool>* abandon) {
    // Taken before anything else, so the time spent connecting counts against the allowance.
    const auto start = std::chrono::steady_clock::now();
    DownloadTarget target;
    if (!SplitDownloadUrl(url, target)) {
        ShowMessageBox("AfxParseURL failed", "Tip");
        return false;
    }
    PendingFile file(filePath);
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!file.IsOpen() || !curl)
        return false;
    // Rebuilt from the split parts, so the request goes to exactly the host and port that were
    // parsed.
    const std::string requestUrl =
        "http://" + UrlHost(target.host) + ":" + std::to_string(target.port) + target.path;
    curl_easy_setopt(curl.get(), CURLOPT_URL, requestUrl.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http");
    // Keeps libcurl from using signals for its time-outs, which would be unsuitable in a process
    // with several threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, kSlowestBytesPerSecond);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // Refuses a larger announced length before the body starts; PendingFile::Write enforces the
    // same limit on the bytes received.
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxDownloadBytes));
    Transfer transfer{curl.get(), &file, start, limits, abandon};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &CheckAllowance);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &transfer);
    // libcurl calls CheckAllowance only when progress reporting is switched on.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);

    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(limits.ceiling.count()));
    if (curl_easy_perform(curl.get()) != CURLE_OK)
        return false;
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    curl_off_t contentLength = -1;
    curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
    // WriteBody is not called for an empty body, so the status is tested here too. Redirects are
    // not followed, so a 302 fails as well.
    if (status != 200 || contentLength < 0 || contentLength != file.Size())
        return false;
    // A whole body that is no usable picture must not replace the panorama either.
    if (!file.Close())
        return false;
    // The check opens the file by its path, so it comes after Close has written everything out.
    const bool usable = check ? check(file.Path()) : IsUsablePanorama(file.Path());
    return usable && file.Commit();
}

}  // namespace kelomira
