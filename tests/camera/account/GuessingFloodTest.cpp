// Wrong passwords from eight addresses as fast as they go, on all three ways in at once (the log-in, the live
// picture and the ONVIF face), while the real user works through all three from an address of its own.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "CameraTestSupport.h"
#include "DigestTestClient.h"
#include "LoginTestClient.h"
#include "onvif/SoapXml.h"
#include "onvif/WsSecurity.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using FloodClock = std::chrono::steady_clock;

constexpr int kAttempts = 3;
constexpr auto kLockTime = 1s;
constexpr int kAttackers = 8;
constexpr auto kAttack = 3s;
constexpr const char* kGetProfiles = "<trt:GetProfiles/>";

// The attackers, each from an address of its own, until the flood goes.
class Flood {
public:
    Flood(int port, int onvifPort) {
        for (int n = 0; n < kAttackers; ++n) {
            threads_.emplace_back([this, port, onvifPort, n] {
                Guess(port, onvifPort, "127.0.0." + std::to_string(2 + n), checked_[n]);
            });
        }
    }
    ~Flood() { Stop(); }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    void Stop() {
        stop_ = true;
        for (std::thread& thread : threads_) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }
    // Whether every attacker has had a guess checked.
    bool AllChecked() const {
        return std::all_of(checked_.begin(), checked_.end(), [](const std::atomic<int>& n) { return n > 0; });
    }
    int Checked() const {
        int sum = 0;
        for (const std::atomic<int>& n : checked_) {
            sum += n;
        }
        return sum;
    }
    int Sent() const { return sent_; }

private:
    // Wrong proofs by turns on the log-in, the live picture and the ONVIF face, each as cheap to make as it
    // gets. Counts the answers that were checked failures, which the ONVIF fault does not tell: so the face
    // comes in only after a failure that showed, and the first failure of every attacker's is counted.
    void Guess(int port, int onvifPort, const std::string& address, std::atomic<int>& checked) {
        auto http = ClientFrom(address, port);
        http->set_keep_alive(true);
        auto onvif = ClientFrom(address, onvifPort);
        onvif->set_keep_alive(true);
        DigestFields digest;
        digest.password = "wrong";
        digest.nonce = std::string(64, 'f');  // a wrong response is checked whatever the nonce
        const httplib::Headers wrongDigest = {{"Authorization", DigestAuthorization(digest)}};
        // A wrong token is checked however often it comes.
        const std::string wrongToken = camera::onvif::Envelope(
            camera::onvif::SecurityHeader(kTestUser, "wrong", std::chrono::system_clock::now()),
            kGetProfiles);
        for (int way = 0; !stop_; way = (way + 1) % (checked > 0 ? 3 : 2), ++sent_) {
            if (way == 0) {
                const std::string nonce = Challenge(*http, kTestUser).value("nonce", "");
                if (PostLogin(*http, kTestUser, {nonce, std::string(64, '0')}) == 403) {
                    ++checked;
                }
            } else if (way == 1) {
                auto reply = http->Get("/snapshot.jpg", wrongDigest);
                if (reply && reply->status == 401 &&
                    reply->get_header_value("WWW-Authenticate").find("stale=true") == std::string::npos) {
                    ++checked;
                }
            } else {
                onvif->Post("/onvif/media_service", wrongToken, "application/soap+xml");
            }
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::array<std::atomic<int>, kAttackers> checked_{};
    std::vector<std::thread> threads_;
};

// The real user's digest exchange on one nonce, each picture with the next count.
class PictureViewer {
public:
    explicit PictureViewer(httplib::Client& http) : http_(http) {
        auto refusal = http_.Get("/snapshot.jpg");
        std::optional<DigestChallenge> challenge =
            refusal ? ParseDigestChallenge(refusal->get_header_value("WWW-Authenticate")) : std::nullopt;
        EXPECT_TRUE(challenge) << "no digest challenge";
        fields_.password = kTestPassword;
        fields_.nonce = challenge ? challenge->nonce : std::string();
    }

    int Get() {
        char nc[9];
        std::snprintf(nc, sizeof nc, "%08x", ++count_);
        fields_.nc = nc;
        auto reply = http_.Get("/snapshot.jpg", {{"Authorization", DigestAuthorization(fields_)}});
        return reply ? reply->status : -1;
    }

private:
    httplib::Client& http_;
    DigestFields fields_;
    unsigned count_ = 0;
};

TEST(GuessingFlood, EightGuessingAddressesKeepOutNeitherTheRealUserNorANewAddress) {
    camera::CameraOptions options = TestCameraOptions();
    options.lockoutAttempts = kAttempts;
    options.lockoutSeconds = std::chrono::seconds(kLockTime).count();
    options.onvifPort = 0;
    auto camera = StartCamera(options);
    ASSERT_TRUE(camera);
    const int port = camera->Port();

    auto user = ClientFrom("127.0.0.20", port);
    user->set_keep_alive(true);
    ASSERT_EQ(PostLogin(*user, kTestUser, ProveFor(*user, kTestUser, kTestPassword)), 200);
    PictureViewer viewer(*user);
    auto onvif = ClientFrom("127.0.0.20", camera->OnvifPort());
    onvif->set_keep_alive(true);

    const auto start = FloodClock::now();
    Flood flood(port, camera->OnvifPort());

    // Every request of the real user's gets in, on each way.
    int rounds = 0;
    std::optional<FloodClock::time_point> allGuessing;
    int newcomer = 0;  // the status of a log-in from an address that never failed
    while (FloodClock::now() - start < kAttack || newcomer == 0) {
        SCOPED_TRACE(rounds);
        ASSERT_EQ(PostLogin(*user, kTestUser, ProveFor(*user, kTestUser, kTestPassword)), 200);
        ASSERT_EQ(viewer.Get(), 200);
        auto signedRequest = onvif->Post(
            "/onvif/media_service",
            camera::onvif::Envelope(
                camera::onvif::SecurityHeader(kTestUser, kTestPassword, std::chrono::system_clock::now()),
                kGetProfiles),
            "application/soap+xml");
        ASSERT_TRUE(signedRequest);
        ASSERT_EQ(signedRequest->status, 200) << signedRequest->body;
        ++rounds;

        // Once every attacker has failed, none spends from new addresses' guesses: one lock time later they
        // are all back.
        if (!allGuessing && flood.AllChecked()) {
            allGuessing = FloodClock::now();
        }
        if (allGuessing && newcomer == 0 && FloodClock::now() - *allGuessing >= kLockTime) {
            auto other = ClientFrom("127.0.0.21", port);
            newcomer = PostLogin(*other, kTestUser, ProveFor(*other, kTestUser, kTestPassword));
        }
        ASSERT_LT(FloodClock::now() - start, kAttack + 2s) << "not every attacker had a checked failure";
    }
    flood.Stop();
    const double seconds = std::chrono::duration<double>(FloodClock::now() - start).count();
    EXPECT_EQ(newcomer, 200);

    // Two buckets of kAttempts, each refilled at kAttempts a lock time.
    const int guesses = flood.Checked();
    const double bound = 2 * (kAttempts + kAttempts * seconds / std::chrono::seconds(kLockTime).count());
    EXPECT_GT(guesses, 0);
    EXPECT_LE(guesses, bound) << "in " << seconds << " s";
    EXPECT_GT(flood.Sent(), 10 * bound) << "a flood that hardly tried the budget";
    std::printf("%d rounds of the real user; %d of %d wrong proofs checked in %.2f s (at most %.1f)\n",
                rounds, guesses, flood.Sent(), seconds, bound);
}

}  // namespace
}  // namespace kelomira::testing
