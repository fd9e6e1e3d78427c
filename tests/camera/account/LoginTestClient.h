// The camera's log-in as a test drives it over plain HTTP, from a loopback address of the test's choosing.
#ifndef KELOMIRA_TESTS_CAMERA_LOGIN_TEST_CLIENT_H
#define KELOMIRA_TESTS_CAMERA_LOGIN_TEST_CLIENT_H

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LoginProof.h"

namespace kelomira::testing {

struct LoginProofFields {
    std::string nonce;
    std::string proof;
};

// A fresh challenge for user: its nonce, salt and iterations; null when there was none.
inline nlohmann::json Challenge(httplib::Client& http, const std::string& user) {
    auto reply = http.Post("/login/challenge", nlohmann::json({{"user", user}}).dump(), "application/json");
    if (!reply || reply->status != 200) {
        ADD_FAILURE() << "no challenge";
        return nullptr;
    }
    return nlohmann::json::parse(reply->body, nullptr, false);
}

inline LoginProofFields ProveFor(httplib::Client& http, const std::string& user,
                                 const std::string& password) {
    namespace proof = morvane::proof;
    const nlohmann::json challenge = Challenge(http, user);
    if (!challenge.is_object()) {
        return {};
    }
    std::vector<unsigned char> nonce, salt;
    proof::FromHex(challenge.value("nonce", ""), nonce);
    proof::FromHex(challenge.value("salt", ""), salt);
    proof::SecretKey key;
    proof::DeriveKey(password, salt, challenge.value("iterations", 0), key);
    return {challenge.value("nonce", ""), proof::ToHex(proof::Prove(key, nonce))};
}

// The status of POST /login; -1 without an answer.
inline int PostLogin(httplib::Client& http, const std::string& user, const LoginProofFields& proof) {
    auto reply = http.Post(
        "/login", nlohmann::json({{"user", user}, {"nonce", proof.nonce}, {"proof", proof.proof}}).dump(),
        "application/json");
    return reply ? reply->status : -1;
}

// Each client from an address of its own, as the camera counts failures per address too.
inline std::unique_ptr<httplib::Client> ClientFrom(const std::string& address, int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_interface(address);
    client->set_tcp_nodelay(true);  // else a POST's body waits for the ACK of its header
    return client;
}

}  // namespace kelomira::testing

#endif
