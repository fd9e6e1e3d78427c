/*
 * Builds the camera's base URL and lends out HTTP connections. Connection() takes an idle
 * connection or makes a new one and wraps it in a PooledConnection, whose destructor hands it back
 * through Release unless it was discarded. The mutex guards only the idle list, so requests on
 * different connections run side by side. A PooledConnection refers to its Session and must not
 * outlive it.
 */
#include "Session.h"

#include "LoginProof.h"
#include "Morvane.h"

namespace morvane {

namespace {
// Idle connections kept per login: the module uses a handle from two threads. More threads still work; their
// extra connections close after use.
constexpr std::size_t kMaxIdleConnections = 2;

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsIpv6Char(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}
}  // namespace

bool IsValidHost(std::string_view host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    bool allHost = true;
    bool allIpv6 = true;
    for (char c : host) {
        allHost = allHost && IsHostChar(c);
        allIpv6 = allIpv6 && IsIpv6Char(c);
    }
    // "cam-1" passes as a host name; "cam:80" fails both tests, since ':' is no host character and
    // 'm' is no hex digit.
    return allHost || (allIpv6 && host.find(':') != std::string_view::npos);
}

Session::Session(std::string_view host, int port) {
    // A colon marks an IPv6 literal, which needs brackets so that its own colons do not run into
    // the one before the port.
    const bool ipv6 = host.find(':') != std::string_view::npos;
    baseUrl_ = "http://";
    baseUrl_ += ipv6 ? "[" : "";
    baseUrl_ += host;
    baseUrl_ += ipv6 ? "]" : "";
    baseUrl_ += ":" + std::to_string(port);
}

Session::~Session() {
    proof::Wipe(token_);
}

Session::PooledConnection::~PooledConnection() {
    if (connection_) {
        session_.Release(std::move(connection_));
    }
}

HttpReply Session::PooledConnection::Post(std::string_view path, std::string_view body, std::size_t bodyLimit,
                                          bool withToken, int requestTimeoutMs) {
    // A null connection is reported like a transport error, so callers need no check of their own.
    if (!connection_) {
        HttpReply reply;
        reply.error = MORVANE_ERR_OUT_OF_MEMORY;
        return reply;
    }
    std::string url = session_.baseUrl_;
    url += path;
    // Read anew for each request, so a change of the time-outs also reaches sessions that are
    // already open.
    Timeouts timeouts = CurrentTimeouts();
    if (requestTimeoutMs > 0) {
        timeouts.requestMs = requestTimeoutMs;
    }
    return connection_->Post(url, withToken ? std::string_view(session_.token_) : std::string_view(), body,
                             bodyLimit, timeouts);
}

HttpReply Session::Post(std::string_view path, std::string_view body, std::size_t bodyLimit, bool withToken) {
    // The temporary is destroyed before the caller gets the reply, so the connection is back in
    // the pool by then.
    return Connection().Post(path, body, bodyLimit, withToken);
}

std::unique_ptr<HttpConnection> Session::Acquire() {
    {
        std::lock_guard lock(poolMutex_);
        if (!idle_.empty()) {
            // Takes the connection returned last, the one that has been idle for the shortest
            // time.
            std::unique_ptr<HttpConnection> connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
    }
    // Runs after the lock is released, so making a handle does not hold up other threads.
    return HttpConnection::Create();
}

void Session::Release(std::unique_ptr<HttpConnection> connection) {
    std::lock_guard lock(poolMutex_);
    // With two already idle, a third stays in the parameter and is closed when that is destroyed.
    if (idle_.size() < kMaxIdleConnections) {
        idle_.push_back(std::move(connection));
    }
}

}  // namespace morvane
