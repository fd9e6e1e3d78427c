// A camera of the test's own making: it logs anyone in and answers /rpc as the test says, so that a test can
// hand the stream-client library replies no real camera would send, and see exactly what the library sent.
#ifndef KELOMIRA_TESTS_ROGUE_CAMERA_H
#define KELOMIRA_TESTS_ROGUE_CAMERA_H

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kelomira::testing {

class RogueCamera {
public:
    // Writes the reply to a request body.
    using Answer = std::function<void(const std::string& body, httplib::Response& response)>;

    explicit RogueCamera(Answer answer) : answer_(std::move(answer)) {
        server_.Post("/login/challenge", [](const httplib::Request&, httplib::Response& response) {
            const nlohmann::json challenge = {
                {"nonce", std::string(64, 'a')}, {"salt", std::string(32, 'b')}, {"iterations", 10000}};
            response.set_content(challenge.dump(), "application/json");
        });
        server_.Post("/login", [](const httplib::Request&, httplib::Response& response) {
            const nlohmann::json answer = {{"token", std::string(32, 'c')},
                                           {"device", nlohmann::json::object()}};
            response.set_content(answer.dump(), "application/json");
        });
        server_.Post("/rpc", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                bodies_.push_back(request.body);
            }
            answer_(request.body, response);
        });
        server_.Post("/logout", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{}", "application/json");
        });
        server_.set_tcp_nodelay(true);  // as the client: otherwise every exchange waits for a delayed ACK
        port_ = server_.bind_to_any_port("127.0.0.1");
        serving_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }
    // Log out first: the server's workers wait for kept-alive connections to close.
    ~RogueCamera() {
        server_.stop();
        serving_.join();
    }
    RogueCamera(const RogueCamera&) = delete;
    RogueCamera& operator=(const RogueCamera&) = delete;

    int Port() const { return port_; }
    std::vector<std::string> Bodies() const {
        std::lock_guard lock(mutex_);
        return bodies_;
    }

    // The top-level "id" of a request body, when it has an integer one.
    static std::optional<std::uint64_t> IdOf(const std::string& body) {
        const nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
        if (!request.is_object() || !request.contains("id") || !request["id"].is_number_unsigned()) {
            return std::nullopt;
        }
        return request["id"].get<std::uint64_t>();
    }

    // What a sound camera answers: {"id": <the request's id>, "result": true}, without id for a request
    // without one.
    static std::string SoundReply(const std::string& body) {
        nlohmann::json reply = {{"result", true}};
        if (auto id = IdOf(body)) {
            reply["id"] = *id;
        }
        return reply.dump();
    }

private:
    Answer answer_;
    httplib::Server server_;
    std::thread serving_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> bodies_;
};

}  // namespace kelomira::testing

#endif
