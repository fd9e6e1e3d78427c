/*
 * Runs one HTTP transfer at a time on a worker thread and turns the way it ended into a picture or
 * a named problem. Fetch puts the request in pending_ and wakes Run, which performs it, stores
 * result_ and calls finished_; TakeResult empties result_ and so makes room for the next Fetch.
 * mutex_ guards pending_, result_, busy_ and stopping_. During a transfer the curl handles belong
 * to the worker thread, apart from the wake-up the destructor sends.
 */
#include "SnapshotFetcher.h"

#include <QByteArray>
#include <QCoreApplication>

#include <curl/curl.h>

#include <algorithm>

namespace kelomira::viewer {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What one transfer's callbacks share.
struct Body {
    QByteArray bytes;
    long long maxBytes = 0;
    // Tells AppendBody's own stop from other write errors, since curl reports both as
    // CURLE_WRITE_ERROR.
    bool tooLarge = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* userData) {
    auto* body = static_cast<Body*>(userData);
    const size_t length = size * count;
    // Counts what is already there plus this piece, so a body that comes without an announced
    // length is held to the limit too; exactly maxBytes still passes.
    if (body->bytes.size() + static_cast<long long>(length) > body->maxBytes) {
        body->tooLarge = true;
        return 0;  // a short count ends the transfer
    }
    body->bytes.append(data, static_cast<qsizetype>(length));
    return length;
}

// Each answer of the digest exchange starts with its status line; only the last answer's body counts.
size_t StartOfAnswer(char* data, size_t size, size_t count, void* userData) {
    const size_t length = size * count;
    // curl hands over one header line per call, without a terminating null, hence the length check
    // before five bytes are compared.
    if (length >= 5 && std::equal(data, data + 5, "HTTP/"))
        static_cast<Body*>(userData)->bytes.clear();
    return length;
}

void WipeString(std::string& text) {
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

// Looks for the bytes FF D8 FF that a JPEG starts with; the size is tested first, so the three
// reads stay inside the array.
bool IsJpeg(const QByteArray& bytes) {
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

SnapshotResult Classify(CURLcode code, long status, Body& body) {
    SnapshotResult result;
    result.status = status;
    switch (code) {
        case CURLE_OK:
            break;
        case CURLE_OPERATION_TIMEDOUT:
            result.problem = SnapshotProblem::Timeout;
            return result;
        case CURLE_FILESIZE_EXCEEDED:
            result.problem = SnapshotProblem::TooLarge;
            return result;
        case CURLE_WRITE_ERROR:
            result.problem = body.tooLarge ? SnapshotProblem::TooLarge : SnapshotProblem::Other;
            result.detail = curl_easy_strerror(code);
            return result;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            result.problem = SnapshotProblem::Unreachable;
            return result;
        default:
            result.problem = SnapshotProblem::Other;
            result.detail = curl_easy_strerror(code);
            return result;
    }
    if (status == 401) {
        result.problem = SnapshotProblem::WrongCredentials;
    } else if (status != 200) {
        result.problem = SnapshotProblem::HttpStatus;
    } else {
        // A null picture covers both failures: a body that does not start as a JPEG, and one that
        // does but cannot be decoded.
        if (IsJpeg(body.bytes))
            result.picture = QImage::fromData(body.bytes, "JPEG");
        if (result.picture.isNull())
            result.problem = SnapshotProblem::NotJpeg;
    }
    return result;
}

}  // namespace

struct CSnapshotFetcher::Curl {
    Curl() : multi(curl_multi_init()), easy(curl_easy_init()) {}
    // Perform takes the easy handle off the multi handle before it returns, and the worker has
    // been joined by now, so both can be freed in this order.
    ~Curl() {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }
    CURLM* multi;
    CURL* easy;
};

CSnapshotFetcher::CSnapshotFetcher(std::function<void()> finished, SnapshotLimits limits)
    : finished_(std::move(finished)), limits_(limits) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // The worker uses curl_, so the handles must exist before the thread starts.
    curl_ = std::make_unique<Curl>();
    thread_ = std::thread([this] { Run(); });
}

CSnapshotFetcher::~CSnapshotFetcher() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // The notify above reaches a worker waiting for a request, this call one that is polling in
    // Perform. A wake-up sent just before the poll is not lost: the next poll returns at once.
    if (curl_->multi != nullptr)
        curl_multi_wakeup(curl_->multi);
    thread_.join();
    // A request that Fetch queued but Run never picked up still holds its password.
    if (pending_)
        WipeString(pending_->password);
}

bool CSnapshotFetcher::Fetch(SnapshotRequest request) {
    {
        std::lock_guard lock(mutex_);
        if (busy_ || result_ || stopping_)
            return false;
        busy_ = true;
        pending_ = std::move(request);
    }
    wake_.notify_one();
    return true;
}

std::optional<SnapshotResult> CSnapshotFetcher::TakeResult() {
    std::lock_guard lock(mutex_);
    std::optional<SnapshotResult> result = std::move(result_);
    // Moving out of an optional leaves it engaged, and Fetch refuses as long as result_ holds a
    // value.
    result_.reset();
    return result;
}

void CSnapshotFetcher::Run() {
    for (;;) {
        SnapshotRequest request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
            if (stopping_)
                return;
            request = std::move(*pending_);
            pending_.reset();
        }
        SnapshotResult result = Perform(request);
        WipeString(request.password);
        {
            std::lock_guard lock(mutex_);
            // The destructor may have set this during the transfer; the result is then dropped and
            // finished_ is not called.
            if (stopping_)
                return;
            result_ = std::move(result);
            busy_ = false;
        }
        // Called without the lock and after busy_ is cleared, so the callback can itself call
        // TakeResult and then Fetch.
        finished_();
    }
}

SnapshotResult CSnapshotFetcher::Perform(const SnapshotRequest& request) {
    CURL* curl = curl_->easy;
    if (curl == nullptr || curl_->multi == nullptr)
        return {SnapshotProblem::Other, 0,
                QCoreApplication::translate("SnapshotFetcher", "libcurl did not start"), QImage()};
    Body body;
    body.maxBytes = limits_.maxBytes;
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The camera is reached directly, as its log-in is; redirects are not followed.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Digest only: the password never crosses the wire, also when a camera offers Basic.
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_DIGEST);
    curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.ceiling.count()));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &StartOfAnswer);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &body);

    // Polling the multi handle lets the destructor end a hung transfer at once, and the allowance grow
    // once the picture's length is known.
    curl_multi_add_handle(curl_->multi, curl);
    const Clock::time_point start = Clock::now();
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(curl_->multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(curl_->multi, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
                    code = message->data.result;
            break;
        }
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // With the default limits an announced 1 MiB at 256 KiB a second adds 4000 ms to the grace
        // of 5000 ms, 9000 ms in all; 32 MiB would add 128000 ms and is cut to the ceiling of
        // 15000 ms. While no length is known the grace alone counts, connecting included.
        const milliseconds body = length > 0
                                      ? milliseconds(std::min<long long>(length, limits_.maxBytes) * 1000 /
                                                     std::max(1ll, limits_.slowestUsefulBytesPerSecond))
                                      : milliseconds(0);
        const milliseconds allowance = std::min(limits_.grace + body, limits_.ceiling);
        const auto remaining = std::chrono::duration_cast<milliseconds>(allowance - (Clock::now() - start));
        if (remaining.count() <= 0) {
            code = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        // Waits for network activity, but a second at most, so the loop comes round to work out
        // the allowance and look at stopping_ again.
        curl_multi_poll(curl_->multi, nullptr, 0,
                        static_cast<int>(std::min<long long>(remaining.count(), 1000)), nullptr);
        std::lock_guard lock(mutex_);
        if (stopping_) {
            // Classify would make this Other, but Run drops the result once stopping_ is set.
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The easy handle has to leave the multi handle before the next Perform can add it again; both
    // handles live on, and with them the open connection.
    curl_multi_remove_handle(curl_->multi, curl);
    return Classify(code, status, body);
}

}  // namespace kelomira::viewer
