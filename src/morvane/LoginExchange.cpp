/*
 * Logs in with two POSTs over one Session. The first sends the user name and brings back a nonce,
 * a salt and an iteration count; the second returns the nonce with a proof computed from the
 * password, and its answer carries the token. Both go through Exchange, which reduces transport,
 * status and JSON failures to one MorvaneError, so LogIn looks for fields only in a JSON object.
 * The password itself goes into neither request.
 */
#include "LoginExchange.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "LoginProof.h"

namespace morvane {

namespace {

using nlohmann::json;

// Log-in answers are small; anything larger is not a camera talking.
constexpr std::size_t kLoginReplyLimit = 64 * 1024;
constexpr std::size_t kMaxTokenHexLength = 256;

// Reached only for a status other than 200, so even another success code such as 204 becomes a
// protocol error.
int StatusError(long status) {
    switch (status) {
        case 403:
            return MORVANE_ERR_WRONG_CREDENTIALS;
        case 423:
            return MORVANE_ERR_ACCOUNT_LOCKED;
        default:
            return MORVANE_ERR_PROTOCOL;
    }
}

// Posts a log-in step and parses its answer as a JSON object.
int Exchange(Session& session, std::string_view path, const json& request, json& answer) {
    HttpReply reply = session.Post(path, request.dump(), kLoginReplyLimit, false);
    // The limit here is a constant, not a buffer size the caller of LogIn could raise, so the size
    // error is turned into a protocol error.
    if (reply.error == MORVANE_ERR_REPLY_TOO_LARGE) {
        return MORVANE_ERR_PROTOCOL;
    }
    if (reply.error != MORVANE_OK) {
        return reply.error;
    }
    if (reply.status != 200) {
        return StatusError(reply.status);
    }
    // The JSON reader would stop at a NUL and take what came before it for the whole answer.
    if (reply.body.find('\0') != std::string::npos) {
        return MORVANE_ERR_PROTOCOL;
    }
    // With exceptions off, malformed text gives a discarded value. That is not an object, so the
    // next line rejects it along with arrays and bare numbers.
    answer = json::parse(reply.body, nullptr, false);
    return answer.is_object() ? MORVANE_OK : MORVANE_ERR_PROTOCOL;
}

bool ReadHex(const json& answer, const char* name, std::vector<unsigned char>& out) {
    auto found = answer.find(name);
    return found != answer.end() && found->is_string() &&
           proof::FromHex(found->get_ref<const std::string&>(), out);
}

// Copies at most size - 1 bytes and then terminates, so size must be at least 1: a 48-byte field
// keeps 47 bytes of text. A missing or non-string member leaves an empty string.
void CopyText(const json& object, const char* name, char* field, std::size_t size) {
    std::string text;
    auto found = object.find(name);
    if (found != object.end() && found->is_string()) {
        text = found->get<std::string>();
    }
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

void FillDeviceInfo(const json& answer, MorvaneDeviceInfo& info) {
    static const json kNone = json::object();
    auto found = answer.find("device");
    // Without a device object the reads below run on an empty one and give empty strings and a
    // channel count of 0.
    const json& device = found != answer.end() && found->is_object() ? *found : kNone;
    CopyText(device, "model", info.model, sizeof info.model);
    CopyText(device, "serialNumber", info.serialNumber, sizeof info.serialNumber);
    auto channels = device.find("channelCount");
    // The range is tested on the wide type before narrowing to int: 1024 is kept, while 1025 and
    // -1 both become 0.
    info.channelCount = channels != device.end() && channels->is_number_integer() &&
                                channels->get<long long>() >= 0 && channels->get<long long>() <= 1024
                            ? channels->get<int>()
                            : 0;
}

}  // namespace

int LogIn(Session& session, const char* user, const char* password, MorvaneDeviceInfo* info) {
    json challengeRequest = {{"user", user}};
    std::string userCheck;
    try {
        // Serialised here only to test the name, so a bad one is refused before anything is sent
        // and the later dumps of the same name cannot throw for it.
        userCheck = challengeRequest.dump();  // throws on a name that is not UTF-8
    } catch (const json::exception&) {
        return MORVANE_ERR_INVALID_ARGUMENT;
    }

    json challenge;
    if (int error = Exchange(session, "/login/challenge", challengeRequest, challenge); error != MORVANE_OK) {
        return error;
    }
    std::vector<unsigned char> nonce;
    std::vector<unsigned char> salt;
    auto iterations = challenge.find("iterations");
    // Requires a nonce of at least 16 bytes (32 / 2), a salt that is not empty and 10000 to
    // 5000000 iterations. The order matters: iterations is dereferenced only after the test
    // against end(), and the upper bound lets the later get<int>() keep the exact value.
    if (!ReadHex(challenge, "nonce", nonce) || nonce.size() < proof::kNonceSize / 2 ||
        !ReadHex(challenge, "salt", salt) || salt.empty() || iterations == challenge.end() ||
        !iterations->is_number_integer() || iterations->get<long long>() < proof::kMinIterations ||
        iterations->get<long long>() > proof::kMaxIterations) {
        return MORVANE_ERR_PROTOCOL;
    }

    std::string proofHex;
    {
        // The key lives only in this block, so its destructor wipes it before the second request
        // goes out.
        proof::SecretKey key;
        if (!proof::DeriveKey(password, salt, iterations->get<int>(), key)) {
            return MORVANE_ERR_OUT_OF_MEMORY;
        }
        auto mac = proof::Prove(key, nonce);
        proofHex = proof::ToHex(mac);
        // A plain array has no wiping destructor as SecretKey has, so it is cleared by hand.
        OPENSSL_cleanse(mac.data(), mac.size());
    }
    json loginRequest = {{"user", user}, {"nonce", proof::ToHex(nonce)}, {"proof", proofHex}};
    proof::Wipe(proofHex);

    json answer;
    if (int error = Exchange(session, "/login", loginRequest, answer); error != MORVANE_OK) {
        return error;
    }
    // Accepts an even number of hex digits from 32 (2 * 16) to 256. The type test has to come
    // first, because get_ref throws on a value that is not a string.
    auto token = answer.find("token");
    // The token goes into a request header: only plain hex of a sensible length is accepted.
    if (token == answer.end() || !token->is_string() ||
        token->get_ref<const std::string&>().size() < 2 * proof::kTokenSize ||
        token->get_ref<const std::string&>().size() > kMaxTokenHexLength ||
        !proof::IsHex(token->get_ref<const std::string&>())) {
        return MORVANE_ERR_PROTOCOL;
    }
    // Stored only after every check has passed, so a failed log-in leaves the session's token as
    // it was.
    session.SetToken(token->get<std::string>());
    if (info != nullptr) {
        FillDeviceInfo(answer, *info);
    }
    return MORVANE_OK;
}

}  // namespace morvane
