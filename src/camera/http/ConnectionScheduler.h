#ifndef KELOMIRA_CAMERA_CONNECTION_SCHEDULER_H
#define KELOMIRA_CAMERA_CONNECTION_SCHEDULER_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "http/AddressCounter.h"
#include "http/ConnectionLimits.h"
#include "http/ConnectionStream.h"
#include "http/PeerConnection.h"
#include "http/UniqueFd.h"

namespace kelomira::camera {

// The device port's connections. A connection waits in the waiting room until it has read a whole request,
// header and body: one thread with epoll that reads what arrives and takes no worker however many connections
// wait or however slowly they send. Then a worker serves the request, which needs nothing more from the peer,
// and hands the connection back. So idle and trickling peers cannot starve the others. Every phase has its
// deadline (ConnectionLimits), and one address holds at most perAddress connections: more are refused with
// 503 at once.
class ConnectionScheduler {
public:
    // Serves the one request that stream starts with; false when the connection is to close.
    using ServeFunction =
        std::function<bool(ConnectionStream& stream, bool lastRequest, bool& connectionClosed)>;

    ConnectionScheduler(const ConnectionLimits& limits, ServeFunction serve);
    ~ConnectionScheduler();
    ConnectionScheduler(const ConnectionScheduler&) = delete;
    ConnectionScheduler& operator=(const ConnectionScheduler&) = delete;

    bool Start(std::string* error);
    // Takes an accepted socket; from any thread. Closes it at once when its address has no room or after
    // Stop.
    void Adopt(int fd);
    // Closes every connection and waits for the requests being served to end. Idempotent.
    void Stop();

private:
    using Connection = std::unique_ptr<PeerConnection>;
    using Waiting = std::unordered_map<int, Connection>;

    void RunWaitingRoom();
    enum class Progress { Wait, Whole, HeaderTooLarge, AmbiguousFraming };

    void TakeArrivals();
    // Whether there is room for one more connection in all, after the oldest idle one was closed if need be.
    bool MakeRoom();
    // Moves the connection on by what it has read ahead.
    Progress Advance(PeerConnection& connection);
    // The most bytes a request may take, header and body with its framing.
    std::size_t RequestLimit() const;
    // 431, and the connection lingers.
    void RefuseHeader(PeerConnection& connection, std::string_view reply);
    void OnReadable(Waiting::iterator entry);
    void CloseExpired();
    int MsToNextDeadline() const;
    void Watch(Connection connection);
    Connection Unwatch(Waiting::iterator entry);
    void Dispatch(Connection connection);

    void RunWorker();
    void Serve(Connection connection);
    bool NextRequestArrived(PeerConnection& connection);
    // Into the waiting room, from a worker.
    void HandBack(Connection connection);
    // The reply is out; what the peer still sends is read and dropped until it closes or lingerMs pass.
    void Linger(Connection connection);
    void Close(Connection connection);
    bool Stopping();
    void Wake();

    const ConnectionLimits limits_;
    const std::size_t total_;  // limits_.total, within the descriptors the process may open
    const ServeFunction serve_;
    AddressCounter addresses_;  // before every connection, which gives its slot back when it goes
    UniqueFd epoll_;
    UniqueFd wake_;

    std::mutex mutex_;  // guards what follows, up to waiting_
    bool started_ = false;
    bool stopping_ = false;
    std::set<int> open_;                // every connection's socket, for Stop to shut down
    std::vector<Connection> arrivals_;  // new or handed back, for the waiting room
    std::deque<Connection> ready_;      // with a whole header, for the workers
    std::condition_variable readySignal_;

    Waiting waiting_;               // the waiting room's own
    std::size_t waitingBytes_ = 0;  // read ahead by the connections in waiting_
    std::thread waitingRoom_;
    std::vector<std::thread> workers_;
};

// For the handler of a request, on the worker serving it; nothing elsewhere. The connection closes once the
// reply is out (the peer's rest is read and dropped a while first, so that it gets the reply).
void CloseConnectionAfterReply();
// Whether reading the request ran past the body's deadline, or past the bytes a request may take.
bool RequestReadTimedOut();
bool RequestReadOverLimit();

}  // namespace kelomira::camera

#endif
