// Helpers for tests that talk to the simulated camera through the real stream-client library.
#ifndef KELOMIRA_TESTS_CAMERA_TEST_SUPPORT_H
#define KELOMIRA_TESTS_CAMERA_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CameraServer.h"
#include "Morvane.h"

namespace kelomira::testing {

inline constexpr const char* kTestUser = "admin";
inline constexpr const char* kTestPassword = "correct horse battery";

// A fresh directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelomira-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path File(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline camera::CameraOptions TestCameraOptions() {
    camera::CameraOptions options;
    options.user = kTestUser;
    options.password = kTestPassword;
    options.keyIterations = 10000;  // the lowest the client accepts: keeps log-ins fast
    return options;
}

// A started camera on a free loopback port, or null after a test failure.
inline std::unique_ptr<camera::CameraServer> StartCamera(
    camera::CameraOptions options = TestCameraOptions()) {
    auto server = std::make_unique<camera::CameraServer>(std::move(options));
    std::string error;
    if (!server->Start(&error)) {
        ADD_FAILURE() << "camera did not start: " << error;
        return nullptr;
    }
    return server;
}

// method answers with the params it got and the request's object id.
inline void RegisterEcho(camera::RpcRouter& router, const std::string& method = "test.echo") {
    router.Register(method, [](const camera::RpcCall& call) {
        nlohmann::json params = {{"echo", call.params}};
        if (call.objectId) {
            params["object"] = *call.objectId;
        }
        return camera::RpcReply::Result(true, params);
    });
}

struct LoginResult {
    int handle = 0;
    int error = -1;
};

inline LoginResult Login(int port, const char* user = kTestUser, const char* password = kTestPassword) {
    LoginResult result;
    MorvaneDeviceInfo info{};
    result.handle = CLIENT_LoginEx("127.0.0.1", port, user, password, 0, nullptr, &info, port, &result.error);
    return result;
}

struct RequestResult {
    int ok = 0;
    int error = -1;
    std::string reply;
};

inline RequestResult Request(int handle, const std::string& request, int capacity = 5120) {
    std::vector<char> reply(capacity + 1, '#');
    RequestResult result;
    result.ok = CLIENT_SyncRequest(handle, request.c_str(), reply.data(), capacity);
    result.error = CLIENT_GetLastError();
    EXPECT_EQ(reply[capacity], '#') << "written past capacity";
    result.reply.assign(reply.data(), strnlen(reply.data(), capacity));
    return result;
}

// A reply without the request id the camera echoes into it.
inline nlohmann::json WithoutId(const std::string& reply) {
    nlohmann::json parsed = nlohmann::json::parse(reply, nullptr, false);
    if (parsed.is_object()) {
        parsed.erase("id");
    }
    return parsed;
}

// Restores the library's default time-outs when it goes out of scope.
struct ScopedTimeouts {
    ScopedTimeouts(int connectMs, int requestMs) { CLIENT_SetTimeouts(connectMs, requestMs); }
    ~ScopedTimeouts() { CLIENT_SetTimeouts(0, 0); }
};

}  // namespace kelomira::testing

#endif
