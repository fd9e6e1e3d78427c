// The camera's live picture over real HTTP: the digest exchange with libcurl and with hand-made headers, the
// shared lockout with the stream-client library's log-in, and pictures that follow the camera, decoded and
// compared with the panorama picture at the angles the projection names.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "CameraTestSupport.h"
#include "DigestTestClient.h"
#include "JpegTestDecode.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kSnapshotPath = "/snapshot.jpg";

// Pan and tilt are in degrees. Zoom starts at 1 rather than 0 because the projection below divides
// by it.
struct Position {
    double pan = 0;
    double tilt = 0;
    double zoom = 1;
};

// The code tells whether the transfer worked and status what the camera answered. A 401 therefore
// comes with CURLE_OK, and tests check both.
struct CurlReply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string contentType;
    std::string body;
};

// One libcurl handle, reused as a viewer would: after the first exchange curl answers the nonce it has with
// a rising count, until the camera calls it stale.
class CurlSession {
public:
    // The unique_ptr owns the handle and frees it with curl_easy_cleanup. Nonce and count live in
    // the handle, so a new session starts without them.
    CurlSession(int port, const std::string& password)
        : curl_(curl_easy_init(), &curl_easy_cleanup),
          url_("http://127.0.0.1:" + std::to_string(port) + kSnapshotPath),
          password_(password) {}

    // Sets all options again on each call. That is needed at least for the write target, since
    // reply is a new local object each time and the handle would otherwise still point to the last
    // one.
    CurlReply Get() {
        CurlReply reply;
        CURL* curl = curl_.get();
        curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
        // Bypasses any proxy named in the environment, which could not reach this machine's
        // loopback address.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_DIGEST);
        curl_easy_setopt(curl, CURLOPT_USERNAME, kTestUser);
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
        reply.code = curl_easy_perform(curl);
        // Gives the status of the last response. A successful exchange thus reads 200, although
        // the camera answered 401 first.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        const char* type = nullptr;
        // The string belongs to the handle and is null if the response had no Content-Type, so it
        // is checked and then copied.
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr) {
            reply.contentType = type;
        }
        return reply;
    }

private:
    // Static because curl takes a plain function pointer; the string arrives through body. A
    // return value other than size * count makes curl abort the transfer.
    static std::size_t Append(char* data, std::size_t size, std::size_t count, void* body) {
        static_cast<std::string*>(body)->append(data, size * count);
        return size * count;
    }

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl_;
    std::string url_;
    std::string password_;
};

struct PlainReply {
    int status = 0;
    std::vector<std::string> challenges;  // the WWW-Authenticate values, in order
    std::string body;
};

bool Near(const uint8_t* a, const uint8_t* b, int tolerance) {
    return std::abs(a[0] - b[0]) <= tolerance && std::abs(a[1] - b[1]) <= tolerance &&
           std::abs(a[2] - b[2]) <= tolerance;
}

// The panorama picture's colour that a view pixel shows from position at, by the projection's formulas
// (default limits: 13 1/3 frame units per degree both ways, 60 x 33.75 degrees at zoom 1); null where the
// panorama is not even around that place, since both pictures went through JPEG, or where the view looks
// past the panorama's edge.
const uint8_t* PanoramaColour(const DecodedJpeg& view, const DecodedJpeg& panorama, const Position& at, int x,
                              int y) {
    const double units = 4800.0 / 360;
    const double width = 60 / at.zoom * units;
    const double height = 33.75 / at.zoom * units;
    // Same wrapping as for the pan of a full turn: a view centred on pan 0 has its left half at
    // negative fx, and adding 4800 moves it to the panorama's right end. At pan 180 the centre
    // falls on 2400, the middle of the frame.
    const double fx = at.pan * units - width / 2 + (x + 0.5) * width / view.width;
    const double fy = (at.tilt + 15) * units - height / 2 + (y + 0.5) * height / view.height;
    const int px = static_cast<int>(std::floor(std::fmod(fx + 4800, 4800) * panorama.width / 4800));
    const int py = static_cast<int>(std::floor(fy * panorama.height / 1200));
    // Keeps two pixels free on all sides, so that the 5 x 5 neighbourhood read below stays inside
    // the picture. Points right at the panorama's left and right seam are dropped as well.
    if (py < 2 || py >= panorama.height - 2 || px < 2 || px >= panorama.width - 2) {
        return nullptr;
    }
    const uint8_t* colour = panorama.Pixel(px, py);
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            // Demands that all 25 pixels around the place resemble the middle one. A projection
            // error of a pixel or a smeared edge then cannot decide the comparison.
            if (!Near(panorama.Pixel(px + dx, py + dy), colour, 12)) {
                return nullptr;
            }
        }
    }
    return colour;
}

// Sample points of a view, leaving out the top-left corner with its caption.
template <typename Visit>
void ForEachSample(const DecodedJpeg& view, Visit visit) {
    // Starting at 4 in steps of 8 lands inside JPEG's 8 x 8 blocks, not on their borders. A 640 x
    // 360 view has 80 x 45 = 3600 such points, of which the caption's corner takes 40 x 11 = 440.
    for (int y = 4; y < view.height; y += 8) {
        for (int x = 4; x < view.width; x += 8) {
            if (x >= view.width / 2 || y >= view.height / 4) {
                visit(x, y);
            }
        }
    }
}

// The share of sample points where the view shows the panorama's colour from position at.
double ShareLikePanorama(const DecodedJpeg& view, const DecodedJpeg& panorama, const Position& at) {
    // Counts uneven places in neither number, so the share is taken from the points that can be
    // judged.
    int compared = 0;
    int alike = 0;
    ForEachSample(view, [&](int x, int y) {
        if (const uint8_t* expected = PanoramaColour(view, panorama, at, x, y)) {
            ++compared;
            // The tolerance is wider than in comparisons of raw pictures, because view and
            // panorama were compressed separately.
            alike += Near(view.Pixel(x, y), expected, 24) ? 1 : 0;
        }
    });
    EXPECT_GT(compared, 200) << "too few even places to compare";
    // EXPECT does not stop the function, so a count of zero still gets here and must not be
    // divided by. The result 0 then fails the caller's check as well.
    return compared > 0 ? static_cast<double>(alike) / compared : 0;
}

// Where the projection says that views from two positions differ: how many such sample points the view
// shows as seen from each.
struct Votes {
    // Points where both positions predict an even colour and the two colours clearly differ. The
    // view may match neither, so forOne and forOther need not add up to this.
    int points = 0;
    int forOne = 0;
    int forOther = 0;
};

Votes WhereTheyDiffer(const DecodedJpeg& view, const DecodedJpeg& panorama, const Position& one,
                      const Position& other) {
    Votes votes;
    ForEachSample(view, [&](int x, int y) {
        const uint8_t* fromOne = PanoramaColour(view, panorama, one, x, y);
        const uint8_t* fromOther = PanoramaColour(view, panorama, other, x, y);
        // The colours must differ by more than 48 in some channel, twice the tolerance of 24 used
        // below. A view pixel therefore cannot lie within 24 of both, and no point votes for both
        // positions.
        if (fromOne == nullptr || fromOther == nullptr || Near(fromOne, fromOther, 48)) {
            return;
        }
        ++votes.points;
        votes.forOne += Near(view.Pixel(x, y), fromOne, 24) ? 1 : 0;
        votes.forOther += Near(view.Pixel(x, y), fromOther, 24) ? 1 : 0;
    });
    return votes;
}

// The view shows what the projection has it see from one, and not from other, where the two differ.
void ExpectSeenFrom(const DecodedJpeg& view, const DecodedJpeg& panorama, const Position& one,
                    const Position& other) {
    const Votes votes = WhereTheyDiffer(view, panorama, one, other);
    // A handful of points would make the shares meaningless. At the minimum of 20, at least 16
    // must speak for one and at most 2 for the other.
    EXPECT_GE(votes.points, 20) << "the two views hardly differ";
    EXPECT_GE(votes.forOne, votes.points * 8 / 10) << votes.forOne << " of " << votes.points;
    EXPECT_LE(votes.forOther, votes.points / 10) << votes.forOther << " of " << votes.points;
}

// A camera started from a scenario, with a log-in through the stream-client library for moving it.
class LiveCamera : public ::testing::Test {
protected:
    // Can be called several times in one test: log-in and camera of the previous round go first,
    // then the new scenario is written and a new camera reads it. lockoutAttempts sets how many
    // failures lock an address.
    void StartWith(json scenario, int lockoutAttempts = 5) {
        // Logs out while the old camera is still running; the next line destroys it.
        TearDown();
        camera_.reset();
        WriteFile(dir_.File("scenario.json"), scenario.dump());
        camera::CameraOptions options = TestCameraOptions();
        options.scenarioPath = dir_.File("scenario.json").string();
        options.lockoutAttempts = lockoutAttempts;
        camera_ = StartCamera(options);
        ASSERT_TRUE(camera_);
        ASSERT_EQ(CLIENT_Init(), 1);
    }
    // Runs both from StartWith and from gtest at the end. Setting handle_ back to 0 keeps the
    // second call from logging out twice, and tests that never logged in skip it.
    void TearDown() override {
        if (handle_ > 0) {
            CLIENT_Logout(handle_);
            handle_ = 0;
        }
    }
    int Port() const { return camera_->Port(); }

    // Needs a running camera. The factory call returns the id of a PTZ object, which MoveTo and
    // Status put into their requests, so both work only after this.
    void LogIn() {
        handle_ = Login(Port()).handle;
        ASSERT_GT(handle_, 0);
        RequestResult factory =
            Request(handle_, R"({"method" : "ptz.factory.instance", "params" : {"channel":0}})");
        // The arguments make parsing report errors without throwing. A missing result reads as 0,
        // which the next line rejects.
        ptz_ = json::parse(factory.reply, nullptr, false).value("result", 0u);
        ASSERT_GT(ptz_, 0u) << factory.reply;
    }

    // Returns when the camera has accepted the request, not when it has arrived. Use WaitUntilIdle
    // before expecting the target in a picture.
    void MoveTo(const Position& target) {
        char request[256];
        std::snprintf(
            request, sizeof request,
            R"({"object":%u, "method": "ptz.moveAbsolutely","params" : {"position":[%f,%f,%f], "speed":null}})",
            ptz_, target.pan, target.tilt, target.zoom);
        ASSERT_EQ(Request(handle_, request).ok, 1);
    }

    // The position ptz.getStatus reports, and whether the camera moves.
    Position Status(bool* moving = nullptr) {
        RequestResult result = Request(
            handle_, R"({"object":)" + std::to_string(ptz_) + R"(,"method":"ptz.getStatus","params":null})");
        const json status = json::parse(result.reply, nullptr, false)["params"]["status"];
        if (moving != nullptr) {
            *moving = status.value("MoveStatus", "") == "Moving";
        }
        // If the reply has no Position, this gives pan 0, tilt 0 and zoom 1 instead of failing.
        const json position = status.value("Position", json::array({0, 0, 1}));
        return {position[0].get<double>(), position[1].get<double>(), position[2].get<double>()};
    }

    // Asks every 20 ms for up to 10 seconds. On timeout it records a failure and returns, so the
    // test goes on. A status without MoveStatus counts as standing still.
    void WaitUntilIdle() {
        const auto deadline = Clock::now() + 10s;
        bool moving = true;
        while (Clock::now() < deadline) {
            Status(&moving);
            if (!moving) {
                return;
            }
            std::this_thread::sleep_for(20ms);
        }
        ADD_FAILURE() << "the camera never stood still";
    }

    // from: the loopback address to send from, when not 127.0.0.1.
    PlainReply PlainGet(const std::string& authorization = "", const std::string& from = "") {
        // A new client for each call, given no password, sends exactly one request with exactly
        // this header. Unlike curl it does not answer a challenge by itself, so tests can count
        // requests and attempts.
        httplib::Client http("127.0.0.1", Port());
        if (!from.empty()) {
            // The lockout goes by the sender's address, and another loopback address makes the
            // same machine look like a second client.
            http.set_interface(from);
        }
        httplib::Headers headers;
        if (!authorization.empty()) {
            headers.emplace("Authorization", authorization);
        }
        PlainReply reply;
        auto result = http.Get(kSnapshotPath, headers);
        if (!result) {
            ADD_FAILURE() << "no answer";
            return reply;
        }
        reply.status = result->status;
        reply.body = result->body;
        // The header occurs once per algorithm, so a plain lookup would give just one of them. The
        // multimap keeps equal keys in the order they were added, and tests rely on that order.
        auto [first, last] = result->headers.equal_range("WWW-Authenticate");
        for (auto it = first; it != last; ++it) {
            reply.challenges.push_back(it->second);
        }
        return reply;
    }

    // A fresh nonce from a refusal.
    std::string FreshNonce() {
        // A request without credentials is no guess at a password, so it can be used freely in
        // tests that count failures.
        PlainReply refusal = PlainGet();
        EXPECT_EQ(refusal.status, 401);
        std::optional<DigestChallenge> challenge =
            refusal.challenges.empty() ? std::nullopt : ParseDigestChallenge(refusal.challenges[0]);
        EXPECT_TRUE(challenge);
        return challenge ? challenge->nonce : std::string();
    }

    // The three checks do not stop the test; an answer that is no picture shows up as an empty
    // optional, which the callers assert.
    static std::optional<DecodedJpeg> Picture(CurlSession& session) {
        CurlReply reply = session.Get();
        EXPECT_EQ(reply.code, CURLE_OK);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.contentType, "image/jpeg");
        return DecodeJpeg(reply.body);
    }

    // The panorama picture, with "panorama": {"ready": true} in the scenario.
    std::optional<DecodedJpeg> Panorama() {
        httplib::Client http("127.0.0.1", Port());
        auto reply = http.Get("/kelomira/panorama-1.jpg");
        return reply && reply->status == 200 ? DecodeJpeg(reply->body) : std::nullopt;
    }

    // Declared before camera_ and so destroyed after it: the directory object outlives the camera
    // that was started with a file in it.
    TempDir dir_;
    std::unique_ptr<camera::CameraServer> camera_;
    // Zero stands for not logged in, which is what TearDown looks at.
    int handle_ = 0;
    uint32_t ptz_ = 0;
};

// The expected size is part of each row, because the scenario's width and height must reach the
// encoder and not just the parser.
TEST_F(LiveCamera, CurlDigestWithEachAlgorithm) {
    struct Case {
        const char* name;
        json snapshot;  // the scenario's section
        const char* password;
        long status;
        int width;
        int height;
    };
    const Case kCases[] = {
        {"both offered, right password", json::object(), kTestPassword, 200, 640, 360},
        {"both offered, wrong password", json::object(), "wrong", 401, 0, 0},
        {"SHA-256 alone, right password", {{"algorithms", {"SHA-256"}}}, kTestPassword, 200, 640, 360},
        {"MD5 alone, right password, the scenario's size",
         {{"algorithms", {"MD5"}}, {"width", 320}, {"height", 240}},
         kTestPassword,
         200,
         320,
         240},
        {"MD5 alone, wrong password", {{"algorithms", {"MD5"}}}, "wrong", 401, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StartWith({{"snapshot", c.snapshot}});
        CurlSession session(Port(), c.password);
        // With a wrong password the second request must still read 401 and not 423. The default of
        // five attempts in StartWith leaves room for that.
        for (int request = 0; request < 2; ++request) {  // the second answers the nonce the first got
            SCOPED_TRACE(request);
            const CurlReply reply = session.Get();
            EXPECT_EQ(reply.code, CURLE_OK);
            ASSERT_EQ(reply.status, c.status);
            // A refusal has no picture to decode, so width and height of such a row are left at 0
            // and not looked at.
            if (c.status != 200) {
                continue;
            }
            EXPECT_EQ(reply.contentType, "image/jpeg");
            std::optional<DecodedJpeg> picture = DecodeJpeg(reply.body);
            ASSERT_TRUE(picture) << "not a valid JPEG";
            EXPECT_EQ(picture->width, c.width);
            EXPECT_EQ(picture->height, c.height);
        }
    }
}

TEST_F(LiveCamera, EachRefusalOffersBothAlgorithmsWithAFreshNonce) {
    StartWith(json::object());
    std::vector<std::string> nonces;
    for (int refusal = 0; refusal < 2; ++refusal) {
        PlainReply reply = PlainGet();
        EXPECT_EQ(reply.status, 401);
        ASSERT_EQ(reply.challenges.size(), 2u);
        std::optional<DigestChallenge> first = ParseDigestChallenge(reply.challenges[0]);
        std::optional<DigestChallenge> second = ParseDigestChallenge(reply.challenges[1]);
        ASSERT_TRUE(first && second) << reply.challenges[0] << "\n" << reply.challenges[1];
        EXPECT_EQ(first->algorithm, "SHA-256") << "the stronger one first";
        EXPECT_EQ(second->algorithm, "MD5");
        for (const DigestChallenge& challenge : {*first, *second}) {
            EXPECT_EQ(challenge.realm, "KeloMira Camera");
            EXPECT_EQ(challenge.qop, "auth");
            // No credentials were sent, so there is no nonce that could have gone stale.
            EXPECT_FALSE(challenge.stale);
            EXPECT_GE(challenge.nonce.size(), 32u);
        }
        nonces.push_back(first->nonce);
    }
    EXPECT_NE(nonces[0], nonces[1]);
    // Two refusals make exactly two entries: PlainGet sends one request per call, and refused
    // requests are logged too.
    EXPECT_EQ(camera_->CountRequests("http.get"), 2u) << "picture requests appear in the request log";
}

TEST_F(LiveCamera, AStaleNonceIsRefusedAsStaleOnlyWithTheRightPassword) {
    StartWith(json::object());
    DigestFields fields;
    fields.password = kTestPassword;
    fields.nonce = FreshNonce();
    // Uses up this nonce with the count in fields, which turns the first row below into a replay.
    EXPECT_EQ(PlainGet(DigestAuthorization(fields)).status, 200);

    struct Case {
        const char* name;
        std::string nonce;
        const char* password;
        // True tells the client that its password was right and the nonce alone was at fault. With
        // a wrong password it has to stay false, or the answer would confirm something untrue.
        bool stale;
    };
    const Case kCases[] = {
        {"the same request again: a replay", fields.nonce, kTestPassword, true},
        {"a nonce the camera never handed out", "00ff00ff00ff00ff", kTestPassword, true},
        {"a nonce the camera never handed out, wrong password", "00ff00ff00ff00ff", "wrong", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DigestFields attempt = fields;
        attempt.nonce = c.nonce;
        attempt.password = c.password;
        PlainReply reply = PlainGet(DigestAuthorization(attempt));
        EXPECT_EQ(reply.status, 401);
        ASSERT_FALSE(reply.challenges.empty());
        std::optional<DigestChallenge> challenge = ParseDigestChallenge(reply.challenges[0]);
        ASSERT_TRUE(challenge);
        EXPECT_EQ(challenge->stale, c.stale);
        EXPECT_NE(challenge->nonce, c.nonce) << "a fresh nonce";
        if (c.stale) {
            // What a client does with stale=true: the same credentials on the new nonce.
            attempt.nonce = challenge->nonce;
            // The count is the same as in the refused request. It is accepted because a new nonce
            // begins with no counts used.
            EXPECT_EQ(PlainGet(DigestAuthorization(attempt)).status, 200);
        }
    }
}

// Failures at either way in have the address refused at both.
TEST_F(LiveCamera, WrongPasswordsLockBothWaysIn) {
    constexpr int kAttempts = 3;
    struct Case {
        const char* name;
        bool atThePicture;
    };
    for (const Case& c : {Case{"wrong passwords at the picture", true}, Case{"wrong log-ins", false}}) {
        SCOPED_TRACE(c.name);
        // Each round has its own camera, so failures of the first way in cannot help to lock the
        // second.
        StartWith(json::object(), kAttempts);
        if (c.atThePicture) {
            // A fresh handle each time: then curl makes exactly one attempt with the password.
            for (int attempt = 0; attempt < kAttempts - 1; ++attempt) {
                // These are two of the three failures; the hand-made guess below is the third. The
                // failure that reaches the limit still gets 401, and the lock shows from the next
                // request on.
                EXPECT_EQ(CurlSession(Port(), "wrong").Get().status, 401);
            }
            // A guess on a nonce that is no longer good counts too: else stale nonces would be free guesses.
            DigestFields guess;
            guess.password = "also wrong";
            guess.nonce = "00ff00ff00ff00ff";
            EXPECT_EQ(PlainGet(DigestAuthorization(guess)).status, 401);
        } else {
            for (int attempt = 0; attempt < kAttempts; ++attempt) {
                EXPECT_EQ(Login(Port(), kTestUser, "wrong").error, MORVANE_ERR_WRONG_CREDENTIALS);
            }
        }
        CurlSession right(Port(), kTestPassword);
        // The password is right here and in the log-in below, so it is the address that is
        // refused, whichever way the failures came in.
        EXPECT_EQ(right.Get().status, 423);
        EXPECT_EQ(Login(Port()).error, MORVANE_ERR_ACCOUNT_LOCKED);
        DigestFields stale;
        stale.password = kTestPassword;
        stale.nonce = "00ff00ff00ff00ff";
        EXPECT_EQ(PlainGet(DigestAuthorization(stale)).status, 423)
            << "not stale=true, which tells the password";
        // Only that address: one that has not been guessing gets the picture.
        DigestFields elsewhere = stale;
        // The nonce is fetched from the locked address: a request without credentials still gets
        // its 401 there. It is then used from another address, so nonces are not tied to the one
        // that asked.
        elsewhere.nonce = FreshNonce();
        EXPECT_EQ(PlainGet(DigestAuthorization(elsewhere), "127.0.0.2").status, 200);
    }
}

TEST_F(LiveCamera, ThePictureMovesWithTheCamera) {
    StartWith({{"panorama", {{"ready", true}}}});
    LogIn();
    std::optional<DecodedJpeg> panorama = Panorama();
    ASSERT_TRUE(panorama);
    CurlSession session(Port(), kTestPassword);

    // The scenario sets no position, so this must equal the camera's default start.
    const Position start{180, 30, 1};
    std::optional<DecodedJpeg> before = Picture(session);
    ASSERT_TRUE(before);
    EXPECT_GE(ShareLikePanorama(*before, *panorama, start), 0.9);

    const Position town{110, 0, 3};
    // Zoom 3 narrows the view to 20 x 11.25 degrees, and the pan is 70 degrees away, so the two
    // views have no common scenery.
    MoveTo(town);
    WaitUntilIdle();
    std::optional<DecodedJpeg> after = Picture(session);
    ASSERT_TRUE(after);
    EXPECT_GE(ShareLikePanorama(*after, *panorama, town), 0.9);
    // Checks both pictures against both positions. A picture that stayed at the start, or one that
    // already showed the target before the move, fails one of the two.
    ExpectSeenFrom(*before, *panorama, start, town);
    ExpectSeenFrom(*after, *panorama, town, start);
}

TEST_F(LiveCamera, PicturesDuringAMoveShowThePositionOfTheirMoment) {
    // A slow pan towards the lake, whose shore crosses the picture as the camera turns.
    StartWith({{"panorama", {{"ready", true}}},
               {"speeds", {{"pan", 5}, {"tilt", 90}, {"zoom", 20}}},
               {"position", {190, 6, 2}}});
    LogIn();
    std::optional<DecodedJpeg> panorama = Panorama();
    ASSERT_TRUE(panorama);
    CurlSession session(Port(), kTestPassword);
    ASSERT_TRUE(Picture(session));  // the digest exchange done, so each picture below is one request

    // Tilt and zoom equal the start, so pan alone changes and one number describes where a picture
    // was taken. The way is 60 degrees, long enough at this slow speed for both pictures to fall
    // within the move.
    const Position target{250, 6, 2};
    MoveTo(target);
    std::vector<std::pair<DecodedJpeg, Position>> pictures;
    for (int picture = 0; picture < 2; ++picture) {
        std::this_thread::sleep_for(1s);
        // The picture does not say exactly when it was taken, so the position is asked before and
        // after it and the middle of the two pans is used.
        const Position before = Status();
        std::optional<DecodedJpeg> taken = Picture(session);
        const Position after = Status();
        ASSERT_TRUE(taken);
        pictures.push_back({*taken, {(before.pan + after.pan) / 2, target.tilt, target.zoom}});
    }
    const Position& first = pictures[0].second;
    const Position& second = pictures[1].second;
    // At 5 degrees a second the pans would be near 195 and 200; the bounds leave room for a slow
    // start and scheduling. Staying below the target shows that the camera was still turning.
    EXPECT_GT(first.pan, 192);
    EXPECT_GT(second.pan, first.pan + 3);
    EXPECT_LT(second.pan, target.pan);
    for (const auto& [picture, position] : pictures) {
        SCOPED_TRACE("at pan " + std::to_string(position.pan));
        // The limit is lower than for a standing camera, since the position is an estimate between
        // two status replies.
        EXPECT_GE(ShareLikePanorama(picture, *panorama, position), 0.85);
        ExpectSeenFrom(picture, *panorama, position, target);
    }
    // Tells the two moments apart from each other, not just from the target: a picture kept from
    // the first request would fail as the second.
    ExpectSeenFrom(pictures[0].first, *panorama, first, second);
    ExpectSeenFrom(pictures[1].first, *panorama, second, first);
}

TEST_F(LiveCamera, OnlyTheCornerTextChangesWhileTheCameraStands) {
    StartWith(json::object());
    CurlSession session(Port(), kTestPassword);
    std::optional<DecodedJpeg> first = Picture(session);
    std::this_thread::sleep_for(150ms);  // past the next tenth of a second
    std::optional<DecodedJpeg> second = Picture(session);
    ASSERT_TRUE(first && second);
    // Starts as an inverted, empty box: the first differing pixel sets all four sides, and right
    // stays -1 if there is none.
    int left = first->width, top = first->height, right = -1, bottom = -1;
    for (int y = 0; y < first->height; ++y) {
        for (int x = 0; x < first->width; ++x) {
            // Compares exactly, without tolerance. The unchanged scene must come out of rendering
            // and compression the same both times.
            if (std::memcmp(first->Pixel(x, y), second->Pixel(x, y), 3) != 0) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, 0) << "the time in the corner did not change";
    // The same corner that ForEachSample leaves out. If the caption grew beyond it, the
    // comparisons with the panorama would start to read its text.
    EXPECT_LT(right, first->width / 2);
    EXPECT_LT(bottom, first->height / 4);
}

}  // namespace
}  // namespace kelomira::testing
