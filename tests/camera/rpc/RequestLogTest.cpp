/*
 * Checks the camera's record of requests, which lives in three places: a bounded window of entries
 * in memory, counts by method that outlast the window, and an optional file with one JSON object
 * per line. Some tests drive a whole camera through HTTP and the client library, then compare the
 * window with the file; others call RequestLog directly to reach its limits. Along the way they
 * check that log-in secrets stay out, that long fields are cut and that a file that can't be
 * opened stops the camera from starting.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>

#include "CameraTestSupport.h"
#include "LoginProof.h"

namespace kelomira::testing {
namespace {

using nlohmann::json;
namespace proof = morvane::proof;

// A line that isn't JSON becomes a discarded value instead of throwing, so it still counts as a
// line and fails the caller's checks by its index.
std::vector<json> ReadLines(const std::filesystem::path& path) {
    std::vector<json> lines;
    std::istringstream text(ReadFile(path));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(json::parse(line, nullptr, false));
    }
    return lines;
}

TEST(CameraRequestLog, FileHoldsEveryRequestInOrderAndNoSecret) {
    TempDir dir;
    const auto logPath = dir.File("requests.log");
    camera::CameraOptions options = TestCameraOptions();
    options.requestLogPath = logPath.string();
    auto camera = StartCamera(options);
    ASSERT_TRUE(camera);
    RegisterEcho(camera->Router());

    // A log-in by hand, to know every secret that crossed the wire.
    httplib::Client http("127.0.0.1", camera->Port());
    auto challengeReply =
        http.Post("/login/challenge", json({{"user", kTestUser}}).dump(), "application/json");
    ASSERT_TRUE(challengeReply);
    const json challenge = json::parse(challengeReply->body);
    // The challenge supplies all that the proof needs: the key is derived from password, salt and
    // iterations, then the proof from key and nonce. The password itself is never sent.
    std::vector<unsigned char> nonce, salt;
    ASSERT_TRUE(proof::FromHex(challenge["nonce"].get<std::string>(), nonce));
    ASSERT_TRUE(proof::FromHex(challenge["salt"].get<std::string>(), salt));
    proof::SecretKey key;
    ASSERT_TRUE(proof::DeriveKey(kTestPassword, salt, challenge["iterations"].get<int>(), key));
    const std::string proofHex = proof::ToHex(proof::Prove(key, nonce));
    auto loginReply = http.Post(
        "/login", json({{"user", kTestUser}, {"nonce", challenge["nonce"]}, {"proof", proofHex}}).dump(),
        "application/json");
    ASSERT_TRUE(loginReply);
    ASSERT_EQ(loginReply->status, 200);
    const std::string token = json::parse(loginReply->body)["token"].get<std::string>();
    const httplib::Headers bearer = {{"Authorization", "Bearer " + token}};
    auto rpcReply =
        http.Post("/rpc", bearer, R"({"method":"test.echo","params":{"x":1}})", "application/json");
    ASSERT_TRUE(rpcReply);
    EXPECT_EQ(rpcReply->status, 200);
    ASSERT_TRUE(http.Post("/logout", bearer, "{}", "application/json"));

    // And one through the library.
    ASSERT_EQ(CLIENT_Init(), 1);
    LoginResult login = Login(camera->Port());
    ASSERT_GT(login.handle, 0);
    EXPECT_EQ(Request(login.handle, R"({"object":4,"method":"test.echo","params":null})").ok, 1);
    CLIENT_Logout(login.handle);

    // Both rounds leave the same four entries, as a log-in is two requests. RPC calls are logged
    // under the method named in their body, not under the /rpc path.
    const std::vector<std::string> expectedMethods = {"login.challenge", "login", "test.echo", "logout",
                                                      "login.challenge", "login", "test.echo", "logout"};
    const std::vector<json> lines = ReadLines(logPath);
    const auto entries = camera->RequestLog();
    // Asserted, not just expected, because the loop below indexes all three lists by the same i.
    ASSERT_EQ(lines.size(), expectedMethods.size());
    ASSERT_EQ(entries.size(), expectedMethods.size());
    const std::regex timeFormat(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const json& line = lines[i];
        ASSERT_TRUE(line.is_object());
        // Exactly time, method and params: request bodies stay in memory and don't reach the file.
        EXPECT_EQ(line.size(), 3u);
        EXPECT_TRUE(std::regex_match(line.value("time", ""), timeFormat)) << line;
        EXPECT_EQ(line["method"], expectedMethods[i]);
        EXPECT_EQ(entries[i].method, expectedMethods[i]);
        EXPECT_EQ(entries[i].params, line["params"]);
        // The prefix matches "login" and "login.challenge" but not "logout". Of their parameters
        // only the user is logged; nonce and proof are left out.
        if (expectedMethods[i].starts_with("login")) {
            EXPECT_EQ(line["params"], json({{"user", kTestUser}}));
        }
    }
    EXPECT_EQ(lines[2]["params"], json({{"x", 1}}));

    const std::string text = ReadFile(logPath);
    // The derived key is searched for as well, though it never crossed the wire.
    for (const std::string& secret : {std::string(kTestPassword), token, proofHex,
                                      challenge["nonce"].get<std::string>(), proof::ToHex(key.bytes())}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << "secret in the request log";
    }

    // A restarted camera appends: nothing of the earlier run is lost.
    camera->Stop();
    auto restarted = StartCamera(options);
    ASSERT_TRUE(restarted);
    LoginResult again = Login(restarted->Port());
    ASSERT_GT(again.handle, 0);
    CLIENT_Logout(again.handle);
    const std::vector<json> appended = ReadLines(logPath);
    // The new run adds three lines: challenge, login and logout.
    ASSERT_EQ(appended.size(), lines.size() + 3);
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), appended.begin()));
}

TEST(CameraRequestLog, WindowAndCountsStayBounded) {
    using camera::RequestLog;
    RequestLog log;
    // Ten more than the window holds, so entries 0 to 9 drop out and 10 becomes the oldest.
    const std::size_t total = RequestLog::kWindowEntries + 10;
    for (std::size_t i = 0; i < total; ++i) {
        log.Add("test.echo", {{"i", i}});
    }
    std::vector<camera::RequestLogEntry> entries = log.Entries();
    ASSERT_EQ(entries.size(), RequestLog::kWindowEntries);
    EXPECT_EQ(entries.front().params, json({{"i", 10}})) << "the oldest leave first";
    EXPECT_EQ(entries.back().params, json({{"i", total - 1}}));
    EXPECT_EQ(log.Count("test.echo"), total) << "counts outlive the window";

    // Large entries meet the byte budget long before the entry limit.
    const std::string body(RequestLog::kMaxBodyBytes, 'b');
    // {"text":""} takes 11 bytes around the text, so the dump ends 9 bytes below the limit and is
    // kept as it is, not replaced by a cut note.
    const json params = {{"text", std::string(RequestLog::kMaxParamsBytes - 20, 'p')}};
    for (int i = 0; i < 300; ++i) {
        log.Add(std::string(1000, 'm'), params, body, false);
    }
    entries = log.Entries();
    std::size_t bytes = 0;
    for (const auto& entry : entries) {
        // Adds up the sizes of method, dumped parameters and body, independently of the log's own
        // bookkeeping.
        bytes += entry.method.size() + entry.params.dump().size() + entry.body.size();
    }
    EXPECT_LE(bytes, RequestLog::kWindowBytes);
    EXPECT_LT(entries.size(), 300u);
    // The entries are counted together under kOtherMethods, not under their own name, and the
    // count includes those that have left the window.
    EXPECT_EQ(log.Count(RequestLog::kOtherMethods), 300u);
    // The limit includes the mark: a 1000-byte name is shortened until the text and its "…"
    // together fill exactly kMaxMethodBytes.
    EXPECT_EQ(entries.back().method.size(), RequestLog::kMaxMethodBytes);
    EXPECT_TRUE(entries.back().method.ends_with("…"));

    // A cut never splits a character.
    std::string accents(100, 'x');
    // Each é takes two bytes, so the text is 100 + 40 = 140 bytes long. A cut at byte 125, which
    // would leave room for a three-byte mark within 128, falls inside the é that starts at byte
    // 124.
    for (int i = 0; i < 20; ++i) {
        accents += "é";
    }
    const std::string cut = RequestLog::CutText(accents, 128);
    // dump() throws on invalid UTF-8, so half a character at the cut would show up here.
    EXPECT_NO_THROW((void)json(cut).dump());
}

TEST(CameraRequestLog, ASmallerWindowKeepsFewerEntriesAndTheCountsAndFileEverything) {
    TempDir dir;
    // A window of 0 is valid: nothing is kept in memory, while the counts and the file go on.
    for (const std::size_t window : {std::size_t{3}, std::size_t{0}}) {
        SCOPED_TRACE(window);
        camera::RequestLog log;
        std::string error;
        const auto path = dir.File("window-" + std::to_string(window) + ".log");
        ASSERT_TRUE(log.OpenFile(path.string(), &error)) << error;
        log.SetWindowEntries(window);
        for (int i = 0; i < 5; ++i) {
            log.Add("test.echo", {{"i", i}});
        }
        const std::vector<camera::RequestLogEntry> entries = log.Entries();
        ASSERT_EQ(entries.size(), window);
        // front() must not be called on an empty vector. With a window of 3, entries 0 and 1 of
        // the five have gone and 2 is the oldest.
        if (window > 0) {
            EXPECT_EQ(entries.front().params, json({{"i", 2}}));
        }
        EXPECT_EQ(log.Count("test.echo"), 5u);
        EXPECT_EQ(ReadLines(path).size(), 5u);
    }
}

TEST(CameraRequestLog, FieldsAreCutAndBodiesKeptAsSent) {
    using camera::RequestLog;
    TempDir dir;
    camera::CameraOptions options = TestCameraOptions();
    options.requestLogPath = dir.File("requests.log").string();
    auto camera = StartCamera(options);
    ASSERT_TRUE(camera);
    RegisterEcho(camera->Router());
    ASSERT_EQ(CLIENT_Init(), 1);
    LoginResult login = Login(camera->Port());
    ASSERT_GT(login.handle, 0);

    // The odd spacing and the 2.50 would not survive parsing and dumping, so they show whether the
    // body was kept byte for byte.
    const std::string exact = R"({ "method":"test.echo" ,"params" : {"a":[1, 2.50]}} )";
    const std::string large =
        json({{"method", "test.echo"}, {"params", {{"text", std::string(RequestLog::kMaxParamsBytes, 'x')}}}})
            .dump();
    const std::string unknown = R"({"method":"no.suchMethod","params":null})";
    EXPECT_EQ(Request(login.handle, exact).ok, 1);
    // The request counts as ok only if its whole reply fits, so the room is sized from the
    // request.
    EXPECT_EQ(Request(login.handle, large, 2 * large.size()).ok, 1);
    EXPECT_EQ(Request(login.handle, unknown).ok, 0);
    CLIENT_Logout(login.handle);
    httplib::Client http("127.0.0.1", camera->Port());
    // Sent without a session, since a challenge needs none, so anybody's overlong user name
    // reaches the log.
    const std::string longUser(100000, 'u');
    ASSERT_TRUE(http.Post("/login/challenge", json({{"user", longUser}}).dump(), "application/json"));

    // The client puts its request id right after the opening brace and leaves the rest as it was.
    const auto sent = [](const std::string& text, int id) {
        // Drops the text's own opening brace and writes a new one followed by the id: with id 3,
        // {"method":"a"} becomes {"id":3,"method":"a"}. Ids start at 1 in a new session.
        return "{\"id\":" + std::to_string(id) + "," + text.substr(1);
    };
    const auto entries = camera->RequestLog();
    ASSERT_EQ(entries.size(), 7u);  // challenge, login, the three requests, logout, challenge
    EXPECT_EQ(entries[0].body, "") << "log-in steps keep no body";
    EXPECT_EQ(entries[1].body, "");
    EXPECT_EQ(entries[2].body, sent(exact, 1));
    EXPECT_FALSE(entries[2].bodyCut);
    EXPECT_EQ(entries[2].params, json({{"a", {1, 2.5}}}));
    // A cut body is a plain prefix without a mark; bodyCut is what tells it from a short one.
    EXPECT_EQ(entries[3].body, sent(large, 2).substr(0, RequestLog::kMaxBodyBytes));
    EXPECT_TRUE(entries[3].bodyCut);
    // Parameters over the limit are replaced as a whole by a note with their dumped size, here the
    // text plus the 11 bytes of {"text":""}.
    EXPECT_EQ(entries[3].params, "(cut: " + std::to_string(RequestLog::kMaxParamsBytes + 11) + " bytes)");
    EXPECT_EQ(entries[4].method, "no.suchMethod");
    // The entry keeps the unknown name, but the count goes to the shared kOtherMethods, so
    // invented names don't each add a counter.
    EXPECT_EQ(camera->CountRequests("no.suchMethod"), 0u);
    EXPECT_EQ(camera->CountRequests(RequestLog::kOtherMethods), 1u);
    const std::string loggedUser = entries[6].params["user"].get<std::string>();
    EXPECT_LE(loggedUser.size(), RequestLog::kMaxUserBytes);
    EXPECT_TRUE(loggedUser.starts_with("uuuu"));

    // The file keeps the same cut fields, one line each.
    const std::vector<json> lines = ReadLines(dir.File("requests.log"));
    ASSERT_EQ(lines.size(), entries.size());
    EXPECT_EQ(lines[3]["params"], entries[3].params);
    EXPECT_EQ(lines[6]["params"]["user"], loggedUser);
}

TEST(CameraRequestLog, UnwritableFileStopsTheStart) {
    camera::CameraOptions options = TestCameraOptions();
    options.requestLogPath = "/nonexistent-dir/requests.log";
    camera::CameraServer camera(options);
    std::string error;
    // The directory doesn't exist, so the log can't be opened. Start has to return false and name
    // the path in its error, not run without a log.
    EXPECT_FALSE(camera.Start(&error));
    EXPECT_NE(error.find("/nonexistent-dir/requests.log"), std::string::npos) << error;
}

}  // namespace
}  // namespace kelomira::testing
