#ifndef MORVANE_SESSION_H
#define MORVANE_SESSION_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "HttpConnection.h"

namespace morvane {

// One login to one camera: where it is, the session token once logged in, and a small pool of open
// connections so that threads sharing a login handle do not queue behind each other.
class Session {
public:
    // A connection taken from the pool; it goes back when this goes away, unless discarded.
    class PooledConnection {
    public:
        PooledConnection(Session& session, std::unique_ptr<HttpConnection> connection)
            : session_(session), connection_(std::move(connection)) {}
        ~PooledConnection();
        PooledConnection(const PooledConnection&) = delete;
        PooledConnection& operator=(const PooledConnection&) = delete;

        // POSTs body to path ("/rpc"), with the session token when withToken is set.
        // requestTimeoutMs above 0 replaces the request time-out of CLIENT_SetTimeouts for this request.
        HttpReply Post(std::string_view path, std::string_view body, std::size_t bodyLimit, bool withToken,
                       int requestTimeoutMs = 0);
        // Closes the connection instead of keeping it: what is left in its stream cannot be trusted.
        void Discard() { connection_.reset(); }

    private:
        Session& session_;
        std::unique_ptr<HttpConnection> connection_;
    };

    // host is a host name or IP address as already checked by IsValidHost.
    Session(std::string_view host, int port);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Set once, before the session is shared between threads.
    void SetToken(std::string token) { token_ = std::move(token); }
    bool HasToken() const { return !token_.empty(); }

    // POSTs over a pooled connection and keeps the connection for later requests.
    HttpReply Post(std::string_view path, std::string_view body, std::size_t bodyLimit, bool withToken);
    PooledConnection Connection() { return PooledConnection(*this, Acquire()); }

    // Ids for JSON-RPC requests: 1, 2, 3 and on, never the same twice for this login, from any thread.
    std::uint64_t NextRequestId() { return nextRequestId_.fetch_add(1, std::memory_order_relaxed); }

private:
    // Null when libcurl cannot make a handle (out of memory).
    std::unique_ptr<HttpConnection> Acquire();
    void Release(std::unique_ptr<HttpConnection> connection);

    std::string baseUrl_;
    std::string token_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<HttpConnection>> idle_;
    std::atomic<std::uint64_t> nextRequestId_{1};
};

// True for a DNS name or an IPv4 or IPv6 literal: nothing that could change the URL built from it.
bool IsValidHost(std::string_view host);

}  // namespace morvane

#endif
