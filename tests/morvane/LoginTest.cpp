/*
 * Logs in through the client library against three kinds of peer: a test camera, a bare socket
 * that never answers, and an HTTP server that answers wrongly. A login is two requests, a
 * challenge and then the login itself, and the tests check the error returned, what
 * CLIENT_GetLastError keeps and, through the camera's log and session count, what reached the
 * other side. The fixture initialises the library before each test, since a login without that is
 * refused.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "CameraTestSupport.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class ClientLogin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CLIENT_Init(), 1); }
};

// A socket bound to a free loopback port; listening when asked, but never accepting.
class LoopbackSocket {
public:
    // The address is zeroed, so bind gets port 0 and the kernel picks a free one; getsockname then
    // reads back which. Without listen a connection to the port is refused, with it the kernel
    // completes the handshake by itself.
    explicit LoopbackSocket(bool listening) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (listening) {
            listen(fd_, 8);
        }
    }
    ~LoopbackSocket() { close(fd_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(ClientLogin, RightPasswordGivesNewHandlesAndDeviceInfo) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);
    MorvaneDeviceInfo info{};
    int error = -1;
    // The request port may be 0, as here, or the same as the port; another value is refused.
    const int first =
        CLIENT_LoginEx("127.0.0.1", camera->Port(), kTestUser, kTestPassword, 0, nullptr, &info, 0, &error);
    ASSERT_GT(first, 0);
    EXPECT_EQ(error, MORVANE_OK);
    EXPECT_EQ(CLIENT_GetLastError(), MORVANE_OK);
    EXPECT_STRNE(info.model, "");
    EXPECT_STRNE(info.serialNumber, "");
    EXPECT_EQ(info.channelCount, 1);

    // Handles are never reused, also after a logout.
    ASSERT_EQ(CLIENT_Logout(first), 1);
    LoginResult second = Login(camera->Port());
    EXPECT_GT(second.handle, first);
    // One session, not two: the logout ended the first on the camera as well.
    EXPECT_EQ(camera->SessionCount(), 1u);

    std::vector<std::string> methods;
    for (const auto& entry : camera->RequestLog()) {
        methods.push_back(entry.method);
        // Matches the challenge and the login entries. The log shows the user name alone for both,
        // so no proof of the password ends up in it.
        if (entry.method.starts_with("login")) {
            EXPECT_EQ(entry.params, json({{"user", kTestUser}}));
        }
    }
    EXPECT_EQ(methods,
              (std::vector<std::string>{"login.challenge", "login", "logout", "login.challenge", "login"}));
    CLIENT_Logout(second.handle);
}

TEST_F(ClientLogin, DeviceTextsLongerThanTheirFieldsAreCutAndTerminated) {
    camera::CameraOptions options = TestCameraOptions();
    options.model = std::string(100, 'M');
    // The field's last byte is for the terminator, so a text as long as the whole field is the
    // shortest that must be cut.
    options.serialNumber = std::string(sizeof MorvaneDeviceInfo::serialNumber, 'S');  // one too many
    auto camera = StartCamera(options);
    ASSERT_TRUE(camera);
    MorvaneDeviceInfo info;
    std::memset(&info, '#', sizeof info);  // a lost terminator shows as a field without NUL
    int error = -1;
    const int handle =
        CLIENT_LoginEx("127.0.0.1", camera->Port(), kTestUser, kTestPassword, 0, nullptr, &info, 0, &error);
    ASSERT_GT(handle, 0) << error;
    const struct {
        const char* name;
        const char* field;
        size_t size;
        char letter;
    } fields[] = {{"model", info.model, sizeof info.model, 'M'},
                  {"serialNumber", info.serialNumber, sizeof info.serialNumber, 'S'}};
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        // Must come before the comparison: building a string from a field without a terminator
        // would read past its end.
        ASSERT_NE(std::memchr(field.field, '\0', field.size), nullptr);
        EXPECT_EQ(std::string(field.field), std::string(field.size - 1, field.letter));
    }
    EXPECT_EQ(info.channelCount, 1);
    CLIENT_Logout(handle);
}

TEST_F(ClientLogin, WrongPasswordAndUnknownUserCannotBeToldApart) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);
    EXPECT_EQ(Login(camera->Port(), kTestUser, "wrong").error, MORVANE_ERR_WRONG_CREDENTIALS);
    EXPECT_EQ(Login(camera->Port(), "nobody", kTestPassword).error, MORVANE_ERR_WRONG_CREDENTIALS);
    EXPECT_EQ(CLIENT_GetLastError(), MORVANE_ERR_WRONG_CREDENTIALS);
    EXPECT_EQ(camera->SessionCount(), 0u);

    // The challenge is where a name could show: each name keeps one salt, every challenge a new nonce.
    httplib::Client http("127.0.0.1", camera->Port());
    // Asks the camera directly, past the client, because the client's result does not show the
    // salt or nonce.
    auto challenge = [&](const std::string& user) {
        auto response = http.Post("/login/challenge", json({{"user", user}}).dump(), "application/json");
        EXPECT_TRUE(response);
        EXPECT_EQ(response->status, 200);
        return json::parse(response->body);
    };
    // An unknown name must look like a known one in each respect: a salt that changed between
    // calls, had another length or came with another iteration count would give it away.
    const json known1 = challenge(kTestUser), known2 = challenge(kTestUser);
    const json unknown1 = challenge("nobody"), unknown2 = challenge("nobody");
    EXPECT_EQ(known1["salt"], known2["salt"]);
    EXPECT_EQ(unknown1["salt"], unknown2["salt"]);
    EXPECT_NE(known1["salt"], unknown1["salt"]);
    EXPECT_EQ(known1["salt"].get<std::string>().size(), unknown1["salt"].get<std::string>().size());
    EXPECT_EQ(known1["iterations"], unknown1["iterations"]);
    EXPECT_NE(known1["nonce"], known2["nonce"]);
    EXPECT_NE(unknown1["nonce"], unknown2["nonce"]);
}

TEST_F(ClientLogin, LockoutRefusesEvenTheRightPasswordUntilItEnds) {
    camera::CameraOptions options = TestCameraOptions();
    // With three attempts allowed, the early failure is what tests the reset: had it still
    // counted, the second of the three failures below would lock the address and the third would
    // report a lock instead of wrong credentials.
    options.lockoutAttempts = 3;
    options.lockoutSeconds = 1;
    auto camera = StartCamera(options);
    ASSERT_TRUE(camera);

    // Failures count only in a row: a success in between starts the address's count again. (One failure
    // before it: the three below are all the name takes at once from an address that failed before.)
    EXPECT_EQ(Login(camera->Port(), kTestUser, "wrong").error, MORVANE_ERR_WRONG_CREDENTIALS);
    LoginResult between = Login(camera->Port());
    ASSERT_GT(between.handle, 0);
    CLIENT_Logout(between.handle);

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Login(camera->Port(), kTestUser, "wrong").error, MORVANE_ERR_WRONG_CREDENTIALS) << i;
    }
    // Taken after the third failure has returned, so a little of the one-second lock may already
    // be over. That is why the wait is checked against 900 ms and not a full second.
    const auto lockedAt = std::chrono::steady_clock::now();
    LoginResult locked = Login(camera->Port());
    EXPECT_EQ(locked.handle, 0);
    EXPECT_EQ(locked.error, MORVANE_ERR_ACCOUNT_LOCKED);
    // The address is refused whatever name it tries.
    EXPECT_EQ(Login(camera->Port(), "nobody", "wrong").error, MORVANE_ERR_ACCOUNT_LOCKED);

    LoginResult unlocked;
    const auto deadline = lockedAt + 10s;
    // Tries again every 50 ms, and until the lock ends each answer must be the lock error. Were
    // the lock renewed by these tries, it would never run out and the deadline would end the loop
    // without a handle.
    while ((unlocked = Login(camera->Port())).handle == 0 && std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(unlocked.error, MORVANE_ERR_ACCOUNT_LOCKED);
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_GT(unlocked.handle, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - lockedAt, 900ms);
    CLIENT_Logout(unlocked.handle);
}

TEST_F(ClientLogin, MalformedArgumentsAreRefusedWithoutTraffic) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);
    const int port = camera->Port();
    int reservedTarget = 0;
    struct Case {
        const char* name;
        const char* address;
        int port;
        const char* user;
        const char* password;
        int loginMode;
        void* reserved;
        // Follows the port in the rows that test something else, so that a single argument is
        // wrong in each and the refusal can be put down to it.
        int requestPort;
    } cases[] = {
        {"null address", nullptr, port, kTestUser, kTestPassword, 0, nullptr, port},
        {"empty address", "", port, kTestUser, kTestPassword, 0, nullptr, port},
        {"address with a path", "127.0.0.1/evil?", port, kTestUser, kTestPassword, 0, nullptr, port},
        {"address with credentials", "user@127.0.0.1", port, kTestUser, kTestPassword, 0, nullptr, port},
        {"port zero", "127.0.0.1", 0, kTestUser, kTestPassword, 0, nullptr, 0},
        {"port too large", "127.0.0.1", 70000, kTestUser, kTestPassword, 0, nullptr, 70000},
        {"null user", "127.0.0.1", port, nullptr, kTestPassword, 0, nullptr, port},
        {"empty user", "127.0.0.1", port, "", kTestPassword, 0, nullptr, port},
        {"user not UTF-8", "127.0.0.1", port, "\xff\xfe", kTestPassword, 0, nullptr, port},
        {"null password", "127.0.0.1", port, kTestUser, nullptr, 0, nullptr, port},
        {"login mode", "127.0.0.1", port, kTestUser, kTestPassword, 1, nullptr, port},
        {"reserved", "127.0.0.1", port, kTestUser, kTestPassword, 0, &reservedTarget, port},
        {"other request port", "127.0.0.1", port, kTestUser, kTestPassword, 0, nullptr, port + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value that is not the expected error, so a call that leaves it unwritten
        // fails.
        int error = -1;
        EXPECT_EQ(CLIENT_LoginEx(c.address, c.port, c.user, c.password, c.loginMode, c.reserved, nullptr,
                                 c.requestPort, &error),
                  0);
        EXPECT_EQ(error, MORVANE_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(CLIENT_GetLastError(), MORVANE_ERR_INVALID_ARGUMENT);
    }
    // Checked before the valid login below, which adds its own entries to the log.
    EXPECT_EQ(camera->RequestLog().size(), 0u);
    // The error pointer and the info area are optional.
    const int handle =
        CLIENT_LoginEx("127.0.0.1", port, kTestUser, kTestPassword, 0, nullptr, nullptr, 0, nullptr);
    EXPECT_GT(handle, 0);
    CLIENT_Logout(handle);
}

TEST_F(ClientLogin, ClosedPortIsUnreachable) {
    int port = 0;
    {
        // The inner scope closes the socket before the login, which leaves a port number the
        // kernel had just found free and nobody listening on it.
        LoopbackSocket closed(false);
        port = closed.Port();
    }
    EXPECT_EQ(Login(port).error, MORVANE_ERR_UNREACHABLE);
}

TEST_F(ClientLogin, ServerThatNeverAnswersTimesOut) {
    LoopbackSocket silent(true);  // the kernel completes the connection; nobody reads
    // Short timeouts for this test alone. The 5 s limit below is loose on purpose: it only has to
    // tell a timeout from a hang.
    ScopedTimeouts timeouts(1000, 400);
    const auto start = std::chrono::steady_clock::now();
    LoginResult result = Login(silent.Port());
    EXPECT_EQ(result.handle, 0);
    EXPECT_EQ(result.error, MORVANE_ERR_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// A peer that is no camera of ours: the client must not weaken its proof or put junk into headers.
TEST_F(ClientLogin, RogueLoginAnswersAreProtocolErrors) {
    // A challenge the client accepts, so that the rows with a bad token get as far as the login
    // answer.
    const json goodChallenge = {
        {"nonce", std::string(64, 'a')}, {"salt", std::string(32, 'b')}, {"iterations", 10000}};
    struct Case {
        const char* name;
        std::string challenge;
        std::string login;
    } cases[] = {
        {"challenge not JSON", "nonce please", "{}"},
        {"too few iterations",
         json({{"nonce", std::string(64, 'a')}, {"salt", "bb"}, {"iterations", 1}}).dump(), "{}"},
        {"nonce not hex", json({{"nonce", "zz"}, {"salt", "bb"}, {"iterations", 10000}}).dump(), "{}"},
        {"token with a line break", goodChallenge.dump(),
         json({{"token", std::string(32, 'a') + "\r\nX-Evil: 1"}}).dump()},
        {"token too short", goodChallenge.dump(), json({{"token", "abcd"}}).dump()},
        {"no token", goodChallenge.dump(), json({{"device", json::object()}}).dump()},
        {"a NUL after a good answer", goodChallenge.dump(),
         json({{"token", std::string(32, 'a')}}).dump() + std::string("\0junk", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Server rogue;
        int logins = 0;
        rogue.Post("/login/challenge", [&](const httplib::Request&, httplib::Response& response) {
            response.set_content(c.challenge, "application/json");
        });
        rogue.Post("/login", [&](const httplib::Request&, httplib::Response& response) {
            ++logins;
            response.set_content(c.login, "application/json");
        });
        // Bound before the thread starts, so the port is known here; the loop below then waits
        // until the server is really running, so that neither the login nor the stop comes too
        // early.
        const int port = rogue.bind_to_any_port("127.0.0.1");
        std::thread serving([&] { rogue.listen_after_bind(); });
        while (!rogue.is_running()) {
            std::this_thread::yield();
        }
        EXPECT_EQ(Login(port).error, MORVANE_ERR_PROTOCOL);
        // Rows with a bad challenge carry "{}" as their login answer, which marks them here: the
        // client has to give up before it sends a login.
        if (c.login == "{}") {
            EXPECT_EQ(logins, 0) << "sent a proof after a bad challenge";
        }
        // Comes before the join, since the serving thread returns only once the server has
        // stopped. The handlers refer to this round's variables, so the thread must end within it.
        rogue.stop();
        serving.join();
    }
}

}  // namespace
}  // namespace kelomira::testing
