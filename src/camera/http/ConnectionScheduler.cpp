/*
 * Passes each accepted connection between one epoll thread, which reads requests ahead, and a pool
 * of workers, which serve them. Adopt puts a connection in arrivals_, Advance follows its bytes
 * until a request can be served, ready_ carries it to a worker, and HandBack returns it to
 * arrivals_. Ownership travels with the unique_ptr, so the thread holding it works on the
 * connection without a lock, while mutex_ covers the queues, the flags and open_. waiting_ and
 * waitingBytes_ are used on the waiting room's thread alone. Before Start has succeeded, or once
 * Stop has begun, an adopted socket is just closed.
 */
#include "http/ConnectionScheduler.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace kelomira::camera {

namespace {

using Clock = PeerConnection::Clock;
using std::chrono::milliseconds;

// How long a worker waits for the next request on the connection it just served: first awake, giving way
// to any other thread that wants its processor, then asleep.
constexpr auto kFollowUpSpin = std::chrono::microseconds(100);
constexpr int kFollowUpWaitMs = 1;

// The connection whose request this thread serves, for the handler's calls below; null off the workers.
thread_local PeerConnection* current = nullptr;

constexpr std::string_view kTooManyConnections =
    "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
constexpr std::string_view kHeaderTooLarge =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
constexpr std::string_view kBadRequest =
    "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
constexpr std::string_view kRequestTimeout =
    "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";

// A short refusal, sent only as far as the socket takes it at once.
void SendWithoutWaiting(int fd, std::string_view text) {
    (void)!send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool AddressOf(const sockaddr_storage& address, socklen_t length, std::string& host, int& port) {
    char text[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, text, sizeof text, nullptr, 0,
                    NI_NUMERICHOST) != 0) {
        return false;
    }
    host = text;
    port = address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port)
                                         : ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    return true;
}

}  // namespace

// Sets a flag that Serve looks at once the reply is flushed, and that Serve clears before the next
// request.
void CloseConnectionAfterReply() {
    if (current != nullptr) {
        current->closeAfterReply = true;
    }
}

// The flag is set by ConnectionStream::Fill when the connection's deadline passes while a worker
// waits for more of the request.
bool RequestReadTimedOut() {
    return current != nullptr && current->timedOut;
}

bool RequestReadOverLimit() {
    return current != nullptr && current->overLimit;
}

namespace {

// Takes the smaller of the configured total and what the descriptor limit leaves. With a total of
// 512, a limit of 1024 leaves 960 and the result is 512; a limit of 256 leaves 192, which wins; a
// limit of 100 is not above 128, so half of it, 50, is used. A total of zero or less counts as 1.
std::size_t TotalWithinDescriptors(int total) {
    constexpr rlim_t kKeptForFiles = 64;
    rlimit descriptors{};
    std::size_t bound = static_cast<std::size_t>(std::max(total, 1));
    if (getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY) {
        const rlim_t room = descriptors.rlim_cur > 2 * kKeptForFiles ? descriptors.rlim_cur - kKeptForFiles
                                                                     : descriptors.rlim_cur / 2;
        bound = std::min<std::size_t>(bound, static_cast<std::size_t>(room));
    }
    return bound;
}

}  // namespace

ConnectionScheduler::ConnectionScheduler(const ConnectionLimits& limits, ServeFunction serve)
    : limits_(limits),
      total_(TotalWithinDescriptors(limits.total)),
      serve_(std::move(serve)),
      addresses_(limits.perAddress) {}

ConnectionScheduler::~ConnectionScheduler() {
    Stop();
}

bool ConnectionScheduler::Start(std::string* error) {
    epoll_ = UniqueFd(epoll_create1(EPOLL_CLOEXEC));
    // Non-blocking, so that reading the counter can never stall the waiting room.
    wake_ = UniqueFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_.Get();
    if (!epoll_.Valid() || !wake_.Valid() ||
        epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, wake_.Get(), &event) != 0) {
        *error = std::string("cannot watch connections: ") + std::strerror(errno);
        return false;
    }
    // The new threads need this mutex before they do anything, so they hold back until every
    // worker has been created.
    std::lock_guard lock(mutex_);
    started_ = true;
    waitingRoom_ = std::thread([this] { RunWaitingRoom(); });
    for (int i = 0; i < limits_.workers; ++i) {
        workers_.emplace_back([this] { RunWorker(); });
    }
    return true;
}

void ConnectionScheduler::Adopt(int fd) {
    sockaddr_storage peer{};
    sockaddr_storage local{};
    socklen_t peerLength = sizeof peer;
    socklen_t localLength = sizeof local;
    std::string peerHost;
    std::string localHost;
    int peerPort = 0;
    int localPort = 0;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        !AddressOf(peer, peerLength, peerHost, peerPort) ||
        !AddressOf(local, localLength, localHost, localPort)) {
        // No PeerConnection owns the socket yet, so the early returns have to close it themselves.
        close(fd);
        return;
    }
    // The slot is taken before the connection exists and then moves into it, so a refused peer
    // costs no more than a short reply.
    std::optional<AddressCounter::Slot> slot = addresses_.Admit(peerHost);
    if (!slot) {
        SendWithoutWaiting(fd, kTooManyConnections);
        close(fd);
        return;
    }
    auto connection = std::make_unique<PeerConnection>(fd, std::move(peerHost), peerPort,
                                                       std::move(localHost), localPort, std::move(*slot));
    connection->phase = PeerConnection::Phase::Header;
    // The time runs from the accept, so a peer that connects and sends nothing expires as well.
    connection->deadline = Clock::now() + milliseconds(limits_.headerTimeoutMs);
    {
        std::lock_guard lock(mutex_);
        if (!started_ || stopping_) {
            return;  // closed as it goes
        }
        // Checking stopping_ and adding to open_ happen under one lock: either Stop finds this
        // socket in open_, or this call has seen stopping_ and dropped the connection.
        open_.insert(fd);
        arrivals_.push_back(std::move(connection));
    }
    // Without this the waiting room could sleep on in epoll_wait, up to a second, before it
    // noticed the arrival.
    Wake();
}

void ConnectionScheduler::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        stopping_ = true;
        // Wakes every worker waiting on a peer; the sockets close where they are owned.
        for (const int fd : open_) {
            // shutdown makes a blocked poll or recv return, yet keeps the number reserved. Closing
            // here could let the number be reused while another thread still works with it.
            shutdown(fd, SHUT_RDWR);
        }
    }
    // stopping_ was set under the mutex, so a worker is either before its check and sees it, or
    // already waiting and gets this signal.
    readySignal_.notify_all();
    Wake();
    if (waitingRoom_.joinable()) {
        waitingRoom_.join();
    }
    for (std::thread& worker : workers_) {
        worker.join();
    }
    // What no thread picked up is moved out first and closed after the lock is released, because
    // Close takes mutex_ itself and would deadlock.
    std::vector<Connection> left;
    {
        std::lock_guard lock(mutex_);
        left = std::move(arrivals_);
        for (Connection& connection : ready_) {
            left.push_back(std::move(connection));
        }
        ready_.clear();
    }
    for (Connection& connection : left) {
        Close(std::move(connection));
    }
}

// Adds one to the eventfd counter. Several calls before the waiting room wakes merge into a single
// wake-up, which is enough because TakeArrivals empties the whole queue.
void ConnectionScheduler::Wake() {
    const std::uint64_t one = 1;
    (void)!::write(wake_.Get(), &one, sizeof one);
}

bool ConnectionScheduler::Stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void ConnectionScheduler::Close(Connection connection) {
    if (!connection) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // The number leaves open_ while the socket is still open. The other way round, a new
        // socket could receive the same number and this line would erase the newcomer's entry.
        open_.erase(connection->fd);
    }
    connection.reset();  // closes the socket, after Stop can no longer shut it down
}

// The waiting room.

void ConnectionScheduler::RunWaitingRoom() {
    std::array<epoll_event, 64> events{};
    for (;;) {
        TakeArrivals();
        if (Stopping()) {
            break;
        }
        // At most 64 events come back at a time; epoll is level-triggered here, so sockets left
        // over are reported in the next round. On an error count is -1, the loop below is skipped
        // and the deadlines are still checked.
        const int count =
            epoll_wait(epoll_.Get(), events.data(), static_cast<int>(events.size()), MsToNextDeadline());
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == wake_.Get()) {
                std::uint64_t ignored = 0;
                (void)!::read(fd, &ignored, sizeof ignored);
                continue;
            }
            // An event carries just the descriptor number, so the connection is looked up, and a
            // number no longer in waiting_ is ignored.
            if (auto entry = waiting_.find(fd); entry != waiting_.end()) {
                OnReadable(entry);
            }
        }
        CloseExpired();
    }
    // Unwatch erases the entry, so each pass starts again from begin().
    while (!waiting_.empty()) {
        Close(Unwatch(waiting_.begin()));
    }
}

void ConnectionScheduler::TakeArrivals() {
    std::vector<Connection> arrivals;
    {
        std::lock_guard lock(mutex_);
        // Swapping keeps the lock short and leaves it free for Close, Dispatch and MakeRoom, which
        // lock it themselves.
        arrivals.swap(arrivals_);
    }
    for (Connection& connection : arrivals) {
        // Only a new connection has to find room. One that a worker handed back has served at
        // least one request and was already counted in open_.
        if (connection->requestsServed == 0 && connection->phase == PeerConnection::Phase::Header &&
            !MakeRoom()) {
            SendWithoutWaiting(connection->fd, kTooManyConnections);
            Close(std::move(connection));
            continue;
        }
        // A connection handed back may hold the next request already.
        switch (connection->phase == PeerConnection::Phase::Lingering ? Progress::Wait
                                                                      : Advance(*connection)) {
            case Progress::Wait:
                Watch(std::move(connection));
                break;
            case Progress::Whole:
                Dispatch(std::move(connection));
                break;
            case Progress::HeaderTooLarge:
                RefuseHeader(*connection, kHeaderTooLarge);
                Watch(std::move(connection));
                break;
            case Progress::AmbiguousFraming:
                RefuseHeader(*connection, kBadRequest);
                Watch(std::move(connection));
                break;
        }
    }
}

// open_ already holds the connection that asks, hence the <= below: with total_ at 512, the 512th
// passes and the 513th needs another to go. Connections being served count too, but only those in
// waiting_ can be closed, so this may fail while workers are busy.
bool ConnectionScheduler::MakeRoom() {
    std::size_t open = 0;
    {
        std::lock_guard lock(mutex_);
        open = open_.size();
    }
    if (open <= total_) {
        return true;
    }
    // Idle: kept alive between requests, or connected without a byte of a request yet. The oldest is the one
    // that has waited longest, whichever kind it is.
    const auto waitingSince = [this](const PeerConnection& c) -> std::optional<Clock::time_point> {
        if (c.phase == PeerConnection::Phase::Idle) {
            // Taking the time-out off the deadline gives back the moment the wait began, which
            // makes both kinds comparable. With 2 s idle and 5 s header time-outs, an idle
            // deadline at 10 s means waiting since 8 s, while a header deadline at 12 s means
            // since 7 s, so the latter is older despite its later deadline.
            return c.deadline - milliseconds(limits_.idleTimeoutMs);
        }
        if (c.phase == PeerConnection::Phase::Header && c.Pending().empty()) {
            return c.deadline - milliseconds(limits_.headerTimeoutMs);
        }
        return std::nullopt;
    };
    auto oldest = waiting_.end();
    std::optional<Clock::time_point> oldestSince;
    for (auto entry = waiting_.begin(); entry != waiting_.end(); ++entry) {
        const std::optional<Clock::time_point> since = waitingSince(*entry->second);
        if (since && (!oldestSince || *since < *oldestSince)) {
            oldest = entry;
            oldestSince = since;
        }
    }
    if (oldest == waiting_.end()) {
        return false;
    }
    Close(Unwatch(oldest));
    return true;
}

// The phases follow one another within a single call, so a small request that arrives in one piece
// goes from Idle to Whole at once. Both the waiting room and a worker looking for a follow-up
// request call this, each while it owns the connection.
ConnectionScheduler::Progress ConnectionScheduler::Advance(PeerConnection& connection) {
    const Clock::time_point now = Clock::now();
    if (connection.phase == PeerConnection::Phase::Idle && !connection.Pending().empty()) {
        connection.phase = PeerConnection::Phase::Header;
        connection.deadline = now + milliseconds(limits_.headerTimeoutMs);
    }
    if (connection.phase == PeerConnection::Phase::Header) {
        const std::optional<std::size_t> headerEnd = connection.HeaderEnd();
        if (!headerEnd) {
            // Without a header end, 32768 pending bytes still wait under the default limit, and
            // one more is too many.
            return connection.Pending().size() > limits_.maxHeaderBytes ? Progress::HeaderTooLarge
                                                                        : Progress::Wait;
        }
        const std::string_view header = connection.Pending().substr(0, *headerEnd);
        // Checked before Begin, so the body's extent is never worked out from such a header. The
        // phase stays Header, so another call gives the same answer.
        if (FramingIsAmbiguous(header)) {
            return Progress::AmbiguousFraming;
        }
        connection.framing.Begin(header, limits_.maxBodyBytes);
        connection.phase = PeerConnection::Phase::Body;
        // This deadline goes with the connection to the worker: Serve does not renew it, and
        // ConnectionStream::Fill waits by it if the body is still incomplete.
        connection.deadline = now + milliseconds(limits_.bodyTimeoutMs);
    }
    if (connection.phase != PeerConnection::Phase::Body) {
        return Progress::Wait;
    }
    // Whatever the framing says, no more than a request may take is read ahead: the parser refuses the rest.
    if (connection.framing.Scan(connection.Pending()) != RequestFraming::Verdict::NeedMore ||
        connection.Pending().size() >= RequestLimit()) {
        // Whole means that a worker should take over, not that the request is valid or complete.
        // Any verdict but NeedMore ends the wait, and so does reaching the byte limit.
        return Progress::Whole;
    }
    return Progress::Wait;
}

std::size_t ConnectionScheduler::RequestLimit() const {
    // A chunked body's framing may take as much again as its content.
    return limits_.maxHeaderBytes + 2 * limits_.maxBodyBytes;
}

void ConnectionScheduler::RefuseHeader(PeerConnection& connection, std::string_view reply) {
    SendWithoutWaiting(connection.fd, reply);
    // Only the sending half closes. Closing the whole socket with unread input could reset the TCP
    // connection and cost the peer the reply. The Lingering phase then makes OnReadable drop what
    // still comes.
    shutdown(connection.fd, SHUT_WR);
    connection.phase = PeerConnection::Phase::Lingering;
    connection.deadline = Clock::now() + milliseconds(limits_.lingerMs);
}

void ConnectionScheduler::Watch(Connection connection) {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = connection->fd;
    // Bytes that arrived before this registration are not lost, as level-triggered epoll reports a
    // socket that is readable already.
    if (epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, connection->fd, &event) != 0) {
        Close(std::move(connection));
        return;
    }
    const int fd = connection->fd;
    // Counted here before the pointer is moved away, raised by OnReadable for each read, and taken
    // off by Unwatch, so the sum always matches the buffers in waiting_.
    waitingBytes_ += connection->Pending().size();
    waiting_.emplace(fd, std::move(connection));
}

// Leaves the epoll registration alone: Dispatch removes it, and otherwise the caller closes the
// socket, which removes it too. The iterator is invalid afterwards.
ConnectionScheduler::Connection ConnectionScheduler::Unwatch(Waiting::iterator entry) {
    Connection connection = std::move(entry->second);
    waiting_.erase(entry);
    waitingBytes_ -= connection->Pending().size();
    return connection;
}

void ConnectionScheduler::Dispatch(Connection connection) {
    // Has to precede the push to ready_. After that a worker owns the socket and may close it, and
    // until it is removed epoll would keep waking this thread for bytes meant for the worker.
    epoll_ctl(epoll_.Get(), EPOLL_CTL_DEL, connection->fd, nullptr);  // ENOENT when it was never watched
    connection->phase = PeerConnection::Phase::Serving;
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(connection));
    }
    readySignal_.notify_one();
}

// Reads up to 16 * 16384 = 262144 bytes per wake-up; what is left makes epoll report the socket
// again. After a Close or Dispatch the function must return, since both the entry and the
// reference are gone.
void ConnectionScheduler::OnReadable(Waiting::iterator entry) {
    PeerConnection& connection = *entry->second;
    char buffer[16384];
    // A bounded number of reads per wake-up, so that one fast sender cannot hold the room.
    for (int reads = 0; reads < 16; ++reads) {
        const ssize_t got = recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (got <= 0) {
            Close(Unwatch(entry));  // the peer closed, or the connection failed
            return;
        }
        if (connection.phase == PeerConnection::Phase::Lingering) {
            continue;  // dropped
        }
        connection.Append(buffer, static_cast<std::size_t>(got));
        waitingBytes_ += static_cast<std::size_t>(got);
        Progress progress = Advance(connection);
        // Past the room's budget, a body goes on arriving at a worker, as it would without the room.
        if (progress == Progress::Wait && connection.phase == PeerConnection::Phase::Body &&
            waitingBytes_ > limits_.maxWaitingBytes) {
            // Only in the Body phase, because a worker should not have to wait for a header. The
            // worker reads the rest through its stream, under the same body deadline.
            progress = Progress::Whole;
        }
        switch (progress) {
            case Progress::Wait:
                break;
            case Progress::Whole:
                Dispatch(Unwatch(entry));
                return;
            case Progress::HeaderTooLarge:
                RefuseHeader(connection, kHeaderTooLarge);
                // The connection stays in waiting_ and registered, so its remaining input is
                // drained until the peer closes or the linger time ends.
                return;
            case Progress::AmbiguousFraming:
                RefuseHeader(connection, kBadRequest);
                return;
        }
    }
}

void ConnectionScheduler::CloseExpired() {
    const Clock::time_point now = Clock::now();
    for (auto entry = waiting_.begin(); entry != waiting_.end();) {
        PeerConnection& connection = *entry->second;
        if (connection.deadline > now) {
            ++entry;
            continue;
        }
        if (connection.phase == PeerConnection::Phase::Header ||
            connection.phase == PeerConnection::Phase::Body) {
            // Idle and Lingering connections close without a word: the first owe no reply and the
            // second have had theirs.
            SendWithoutWaiting(connection.fd, kRequestTimeout);
        }
        // The increment happens before Unwatch erases the element, and erasing from an
        // unordered_map leaves the other iterators valid.
        Close(Unwatch(entry++));
    }
}

// Looks through every waiting connection and sleeps a second at most. Rounding up matters: 0.4 ms
// left becomes 1 ms, where rounding down to 0 would keep the loop spinning until the deadline. A
// deadline already past gives 0.
int ConnectionScheduler::MsToNextDeadline() const {
    Clock::time_point next = Clock::now() + std::chrono::seconds(1);
    for (const auto& [fd, connection] : waiting_) {
        next = std::min(next, connection->deadline);
    }
    const auto left = std::chrono::ceil<milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

// The workers.

void ConnectionScheduler::RunWorker() {
    for (;;) {
        Connection connection;
        {
            std::unique_lock lock(mutex_);
            readySignal_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
            // Stopping wins over queued work; Stop closes what is left in ready_.
            if (stopping_) {
                return;
            }
            connection = std::move(ready_.front());
            ready_.pop_front();
        }
        Serve(std::move(connection));
    }
}

void ConnectionScheduler::Serve(Connection connection) {
    // The reference stays good when the unique_ptr is moved, but not once Close or HandBack has
    // taken the connection.
    PeerConnection& c = *connection;
    do {
        ++c.requestsServed;
        c.phase = PeerConnection::Phase::Serving;
        c.requestBytes = 0;
        c.readLimit = RequestLimit();
        c.overLimit = false;
        c.timedOut = false;
        c.closeAfterReply = false;
        // Decided before serving, so that serve_ is told this is the last request. With the
        // default limit that is the connection's 1000th.
        const bool last = c.requestsServed >= limits_.requestsPerConnection || Stopping();
        bool closed = false;
        current = &c;
        ConnectionStream stream(c, limits_.writeTimeoutMs);
        bool served = serve_(stream, last, closed);
        // Flush stands first so that a held reply header goes out even when serve_ returned false.
        served = stream.Flush() && served;
        current = nullptr;
        if (!served || closed || last || Stopping()) {
            Close(std::move(connection));
            return;
        }
        if (c.closeAfterReply) {
            Linger(std::move(connection));
            return;
        }
        // Bytes of a following request may already be buffered. Advance sees them in the Idle
        // phase and starts the header deadline.
        c.phase = PeerConnection::Phase::Idle;
        c.deadline = Clock::now() + milliseconds(limits_.idleTimeoutMs);
    } while (NextRequestArrived(c));
    HandBack(std::move(connection));
}

// A client that sends its next request as soon as it has the reply is served by the same worker, without the
// two hand-overs through the waiting room. Only a whole request keeps the worker: anything less, after a
// moment's wait, goes back to the room with what arrived.
bool ConnectionScheduler::NextRequestArrived(PeerConnection& connection) {
    // A client that sent several requests in a row may have the next one buffered, and then there
    // is nothing to wait for.
    if (connection.Pending().empty()) {
        pollfd readable{connection.fd, POLLIN, 0};
        // A request that finds its worker asleep pays for waking its processor, which a virtual machine
        // may have handed back: tens of microseconds, more than serving it takes.
        const Clock::time_point spinUntil = Clock::now() + kFollowUpSpin;
        int ready = 0;
        while ((ready = poll(&readable, 1, 0)) == 0 && Clock::now() < spinUntil) {
            sched_yield();
        }
        if (ready == 0) {
            ready = poll(&readable, 1, kFollowUpWaitMs);
        }
        if (ready <= 0 || (readable.revents & POLLIN) == 0) {
            return false;
        }
        char buffer[16384];
        const ssize_t got = recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0) {
            return false;  // the room sees the close, or the error, again
        }
        connection.Append(buffer, static_cast<std::size_t>(got));
    }
    // A refusable header also returns false: the connection goes back to the room, where
    // TakeArrivals runs Advance again, gets the same result and sends the refusal.
    return Advance(connection) == Progress::Whole;
}

void ConnectionScheduler::HandBack(Connection connection) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            arrivals_.push_back(std::move(connection));
        }
    }
    // Still set only when Stop has begun, since the push above empties it. It is closed here,
    // outside the lock that Close needs.
    if (connection) {
        Close(std::move(connection));
        return;
    }
    Wake();
}

void ConnectionScheduler::Linger(Connection connection) {
    // Ends the reply for the peer while its remaining input can still be read; closing right away
    // could reset the connection before the reply was taken.
    shutdown(connection->fd, SHUT_WR);
    connection->phase = PeerConnection::Phase::Lingering;
    connection->deadline = Clock::now() + milliseconds(limits_.lingerMs);
    HandBack(std::move(connection));
}

}  // namespace kelomira::camera
