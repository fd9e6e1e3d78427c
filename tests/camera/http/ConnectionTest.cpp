#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "CameraTestSupport.h"
#include "RawConnection.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kLimit = 1024 * 1024;

std::string Chunk(const std::string& data) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

// Chunks of 64 KiB, bytes in all, without the last chunk unless finished.
std::string ChunkedBody(std::size_t bytes, bool finished) {
    std::string body;
    for (std::size_t sent = 0; sent < bytes; sent += 65536) {
        body += Chunk(std::string(std::min<std::size_t>(65536, bytes - sent), ' '));
    }
    return finished ? body + "0\r\n\r\n" : body;
}

std::string Head(const std::string& requestLine, const std::string& headers = "") {
    return requestLine + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

// However a body comes, the camera holds no more than the limit of it: it answers as soon as the body grows
// past it, though the body is still coming or never ends.
TEST(CameraConnections, BodiesOverTheLimitAreRefusedAsTheyArrive) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        bool closes;
    } cases[] = {
        {"chunked, past the limit and never ending",
         Head("POST /rpc", chunked) + ChunkedBody(2 * kLimit, false), 413, true},
        {"chunked, at the limit", Head("POST /rpc", chunked) + ChunkedBody(kLimit, true), 401, false},
        {"a chunk size that never ends", Head("POST /rpc", chunked) + std::string(3 * kLimit, '1'), 413,
         true},
        {"a length over the limit, before any of the body",
         Head("POST /rpc", "Content-Length: " + std::to_string(kLimit + 1) + "\r\n"), 413, true},
        {"no length: no body", Head("POST /rpc") + std::string(kLimit, '{'), 401, false},
        {"a body on a route that takes none", Head("PUT /rpc", chunked) + ChunkedBody(2 * kLimit, false), 404,
         true},
        {"a body on a path that takes none", Head("POST /other", chunked) + ChunkedBody(2 * kLimit, false),
         404, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(camera->Port());
        ASSERT_TRUE(connection.Connected());
        const auto start = Clock::now();
        connection.Send(c.bytes);  // may end early, once the camera has answered and stopped reading
        EXPECT_EQ(connection.ReadStatus(2000), c.status);
        EXPECT_LT(Clock::now() - start, 2s);
        if (c.closes) {
            EXPECT_TRUE(connection.ClosedWithin(3000)) << "a body read only in part ends its connection";
        }
    }
}

TEST(CameraConnections, OneAddressHoldsAtMostItsShareOfConnections) {
    camera::CameraOptions options = TestCameraOptions();
    options.connections.perAddress = 4;
    auto camera = StartCamera(options);
    ASSERT_TRUE(camera);
    const std::string get = Head("GET /nothing");
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(camera->Port(), "127.0.0.9"));
        ASSERT_TRUE(held.back()->Send(get));
        ASSERT_EQ(held.back()->ReadStatus(2000), 404) << i;
    }
    RawConnection fifth(camera->Port(), "127.0.0.9");
    fifth.Send(get);
    EXPECT_EQ(fifth.ReadStatus(2000), 503);
    EXPECT_TRUE(fifth.ClosedWithin(2000));

    RawConnection other(camera->Port(), "127.0.0.10");
    ASSERT_TRUE(other.Send(get));
    EXPECT_EQ(other.ReadStatus(2000), 404) << "other addresses have their own share";

    // A connection that ends gives its place back.
    held.pop_back();
    int status = 0;
    for (const auto deadline = Clock::now() + 2s; status != 404 && Clock::now() < deadline;) {
        RawConnection again(camera->Port(), "127.0.0.9");
        again.Send(get);
        status = again.ReadStatus(2000);
    }
    EXPECT_EQ(status, 404);
}

// A request whose framing two readers could take differently is refused and its connection closed, as
// RFC 9112 asks; one that says the same thing twice, or a GET with an empty body, is served.
TEST(CameraConnections, AmbiguousFramingIsRefusedWithItsConnection) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);
    const std::string hidden = Head("GET /kelomira/panorama-1.jpg");
    const std::string length = std::to_string(hidden.size());
    struct Case {
        const char* name;
        std::string bytes;
        int status;
    } cases[] = {
        {"a GET whose body is a second request",
         Head("GET /nothing", "Content-Length: " + length + "\r\n") + hidden, 400},
        {"a coding that is not chunked", Head("POST /rpc", "Transfer-Encoding: xchunked\r\n") + "0\r\n\r\n",
         400},
        {"chunked after another coding",
         Head("POST /rpc", "Transfer-Encoding: identity, chunked\r\n") + "0\r\n\r\n", 400},
        {"chunked twice",
         Head("POST /rpc", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n") + "0\r\n\r\n",
         400},
        {"a space before the colon", Head("POST /rpc", "Transfer-Encoding : chunked\r\n") + "0\r\n\r\n", 400},
        {"two lengths", Head("POST /rpc", "Content-Length: 2\r\nContent-Length: 3\r\n") + "{}", 400},
        {"a length and chunks",
         Head("POST /rpc", "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n") + "0\r\n\r\n", 400},
        {"a length that is no number", Head("POST /rpc", "Content-Length: +2\r\n") + "{}", 400},
        {"a folded field", Head("POST /rpc", "X-Note: a\r\n b\r\nContent-Length: 2\r\n") + "{}", 400},
        {"the same length twice", Head("POST /rpc", "Content-Length: 2, 2\r\n") + "{}", 401},
        {"a GET with an empty body", Head("GET /nothing", "Content-Length: 0\r\n"), 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(camera->Port());
        ASSERT_TRUE(connection.Send(c.bytes));
        EXPECT_EQ(connection.ReadStatus(3000), c.status);
        if (c.status == 400) {
            EXPECT_TRUE(connection.ClosedWithin(3000));
        }
    }
    for (const auto& entry : camera->RequestLog()) {
        EXPECT_FALSE(entry.params.is_object() && entry.params.value("path", "") == "/kelomira/panorama-1.jpg")
            << "the hidden request was served";
    }
}

// Idle connections from many addresses hold every place the camera has: a new client still gets in, for the
// oldest idle connection goes to make room, and no other.
TEST(CameraConnections, ANewClientGetsInWhenIdleConnectionsHoldEveryPlace) {
    CLIENT_Init();
    camera::CameraOptions options = TestCameraOptions();
    options.connections.total = 24;
    auto camera = StartCamera(options);
    ASSERT_TRUE(camera);
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 24; ++i) {
        idle.push_back(
            std::make_unique<RawConnection>(camera->Port(), "127.0.0." + std::to_string(2 + i / 8)));
        ASSERT_TRUE(idle.back()->Connected());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // an order of age the camera can tell
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Login(camera->Port()).error, 0) << "a log-in beside the idle connections";
    }
    EXPECT_TRUE(idle[0]->ClosedWithin(1000)) << "the oldest made room";
    EXPECT_FALSE(idle[23]->ClosedWithin(100)) << "the newest stays";
}

// A kept-alive connection serves 1000 requests, as the protocol says, and is then closed.
TEST(CameraConnections, AConnectionCarriesAThousandRequests) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);
    RawConnection connection(camera->Port());
    ASSERT_TRUE(connection.Connected());
    for (int i = 1; i <= 1000; ++i) {
        ASSERT_TRUE(connection.Send(Head("HEAD /nothing"))) << "request " << i;  // replies without a body
        ASSERT_EQ(connection.ReadStatus(2000), 404) << "request " << i;
    }
    EXPECT_TRUE(connection.ClosedWithin(2000));
}

TEST(CameraConnections, SlowPeersAreCutOffAtTheirDeadlines) {
    struct Case {
        const char* name;
        std::string start;    // sent at once
        std::string trickle;  // then one byte of it every 50 ms
        std::size_t maxWaitingBytes = camera::ConnectionLimits{}.maxWaitingBytes;
    } cases[] = {
        {"a connection that sends nothing", "", ""},
        {"a header that trickles", "GET / HTTP/1.1\r\n", std::string(100, 'x')},
        {"a body that trickles", Head("POST /rpc", "Content-Length: 100\r\n"), std::string(100, '{')},
        {"a body that trickles at a worker, the waiting room being full",
         Head("POST /rpc", "Content-Length: 100\r\n"), std::string(100, '{'), 1},
        {"an idle kept-alive connection", Head("GET /nothing"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera::CameraOptions options = TestCameraOptions();
        options.connections.headerTimeoutMs = 300;
        options.connections.bodyTimeoutMs = 300;
        options.connections.idleTimeoutMs = 300;
        options.connections.maxWaitingBytes = c.maxWaitingBytes;
        auto camera = StartCamera(options);
        ASSERT_TRUE(camera);
        RawConnection connection(camera->Port());
        const auto start = Clock::now();
        ASSERT_TRUE(connection.Send(c.start));
        std::atomic<bool> stop{false};
        std::thread trickle([&] {
            for (std::size_t i = 0; i < c.trickle.size() && !stop; ++i) {
                std::this_thread::sleep_for(50ms);
                if (!connection.Send(c.trickle.substr(i, 1))) {
                    break;
                }
            }
        });
        EXPECT_TRUE(connection.ClosedWithin(2000));
        const auto took = Clock::now() - start;
        stop = true;
        trickle.join();
        EXPECT_GE(took, 250ms);
        EXPECT_LT(took, 1500ms);
    }
}

// Neither connections that send nothing nor ones that send a byte every 3 s, of their header or of their
// body, keep the camera from others: without the waiting room the 40 slow bodies alone would hold all 32
// workers.
TEST(CameraConnections, ALogInCompletesBeside300IdleAnd40SlowConnectionsOfEachKind) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);
    RegisterEcho(camera->Router());
    auto from = [&](int block, int i, int perAddress) {
        return std::make_unique<RawConnection>(
            camera->Port(), "127.0." + std::to_string(block) + "." + std::to_string(1 + i / perAddress));
    };
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(from(1, i, 10));
        ASSERT_TRUE(idle.back()->Connected()) << i;
    }
    const std::string head = Head("POST /rpc", "Content-Length: 100\r\n");
    struct Slow {
        std::unique_ptr<RawConnection> connection;
        std::string bytes;  // what it sends, a byte every 3 s
        std::size_t sent = 0;
    };
    std::vector<Slow> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back({from(2, i, 4), head});  // its header, a byte at a time
        auto body = from(3, i, 4);              // a whole header, then its body a byte at a time
        ASSERT_TRUE(body->Send(head)) << i;
        slow.push_back({std::move(body), std::string(100, '{')});
    }
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        while (!stop) {
            for (Slow& s : slow) {
                s.connection->Send(s.bytes.substr(s.sent++ % s.bytes.size(), 1));
            }
            for (int waited = 0; waited < 30 && !stop; ++waited) {
                std::this_thread::sleep_for(100ms);
            }
        }
    });
    std::this_thread::sleep_for(200ms);  // every connection accepted and waiting

    ASSERT_EQ(CLIENT_Init(), 1);
    const auto start = Clock::now();
    LoginResult login = Login(camera->Port());
    RequestResult request = Request(login.handle, R"({"method":"test.echo","params":null})");
    const auto took = Clock::now() - start;
    stop = true;
    trickle.join();
    ASSERT_GT(login.handle, 0) << login.error;
    EXPECT_EQ(request.ok, 1);
    EXPECT_LT(took, 1s);
    CLIENT_Logout(login.handle);
}

}  // namespace
}  // namespace kelomira::testing
