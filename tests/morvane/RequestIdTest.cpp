/*
 * Checks how the client library puts an id into a JSON request and how strictly it holds the reply
 * against that id. The tests start a RogueCamera, log in to it and send requests through the
 * handle; the camera keeps the body as received and lets the test's callback write the answer. The
 * tests then compare the kept bytes, or the error and reply the caller got. A login is declared
 * after its camera, so that it logs out before the server stops and waits for its connections.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "CameraTestSupport.h"
#include "RogueCamera.h"

namespace kelomira::testing {
namespace {

using nlohmann::json;

class ClientRequestId : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CLIENT_Init(), 1); }
};

// A login to a rogue camera, logged out before the camera goes away (declare it after the camera).
class ScopedLogin {
public:
    // EXPECT and not ASSERT, since a fatal assertion returns from the function and cannot stand in
    // a constructor. A failed login is recorded and the test goes on.
    explicit ScopedLogin(const RogueCamera& camera) : handle_(Login(camera.Port()).handle) {
        EXPECT_GT(handle_, 0);
    }
    // Also runs when an ASSERT leaves the test early. Copying is deleted because a copy would log
    // out the same handle a second time.
    ~ScopedLogin() { CLIENT_Logout(handle_); }
    ScopedLogin(const ScopedLogin&) = delete;
    ScopedLogin& operator=(const ScopedLogin&) = delete;

    int Handle() const { return handle_; }

private:
    int handle_;
};

// Adds no brace or comma of its own, so before and after must bring them: "{", 7 and "}" give
// {"id":7}.
std::string WithIdMember(const std::string& before, std::uint64_t id, const std::string& after) {
    return before + "\"id\":" + std::to_string(id) + after;
}

TEST_F(ClientRequestId, GoesIntoTheObjectAndEveryOtherByteStays) {
    RogueCamera camera([](const std::string& body, httplib::Response& response) {
        response.set_content(RogueCamera::SoundReply(body), "application/json");
    });
    ScopedLogin login(camera);
    const int handle = login.Handle();

    struct Case {
        const char* name;
        std::string request;
        std::string before;  // the text sent is before + "id":<n> + after
        std::string after;
    } cases[] = {
        {"a request of the module", R"({"method" : "ptz.factory.instance", "params" : {"channel":0}})", "{",
         R"(,"method" : "ptz.factory.instance", "params" : {"channel":0}})"},
        {"blanks before and inside the brace", " \n\t{ \"object\":5,\"method\":\"x\"} \n", " \n\t{",
         ", \"object\":5,\"method\":\"x\"} \n"},
        {"an empty object", "{}", "{", "}"},
        {"an empty object with blanks", "{ \n }", "{", " \n }"},
        {"an id deeper down is the caller's", R"({"params":{"id":3}})", "{", R"(,"params":{"id":3}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Request(handle, c.request).error, MORVANE_OK);
        const std::string sent = camera.Bodies().back();
        const std::optional<std::uint64_t> id = RogueCamera::IdOf(sent);
        ASSERT_TRUE(id) << sent;
        // The id is read back from the sent text itself, so the test fixes its place and the bytes
        // around it but not its value.
        EXPECT_EQ(sent, WithIdMember(c.before, *id, c.after));
    }

    // What is no JSON object cannot take an id: it goes out as it is, and its reply must carry none.
    for (const std::string request : {"[1, 2]", "ptz.getStatus please", R"({"method":"x"} {})"}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(Request(handle, request).error, MORVANE_OK);
        // The first text is an array and the other two do not parse as a whole, so IdOf finds no
        // id and SoundReply answers without one, which the library accepts.
        EXPECT_EQ(camera.Bodies().back(), request);
    }

    // An id of the caller's own could repeat one the library gave: refused before any traffic.
    const std::size_t sent = camera.Bodies().size();
    for (const std::string request : {R"({"id": 4, "method":"x"})", R"({"method":"x", "id": "mine"})"}) {
        SCOPED_TRACE(request);
        RequestResult result = Request(handle, request);
        EXPECT_EQ(result.ok, 0);
        EXPECT_EQ(result.error, MORVANE_ERR_INVALID_ARGUMENT);
    }
    // An unchanged count shows that neither refused request reached /rpc.
    EXPECT_EQ(camera.Bodies().size(), sent);
}

TEST_F(ClientRequestId, IsNewForEveryRequestOfAHandleAlsoFromTwoThreads) {
    RogueCamera camera([](const std::string& body, httplib::Response& response) {
        response.set_content(RogueCamera::SoundReply(body), "application/json");
    });
    ScopedLogin login(camera);
    const int handle = login.Handle();
    constexpr int kPerThread = 150;
    auto run = [&] {
        for (int i = 0; i < kPerThread; ++i) {
            EXPECT_EQ(Request(handle, R"({"method":"test.echo","params":null})").error, MORVANE_OK);
        }
    };
    std::thread first(run), second(run);
    first.join();
    second.join();

    std::set<std::uint64_t> ids;
    for (const std::string& body : camera.Bodies()) {
        const std::optional<std::uint64_t> id = RogueCamera::IdOf(body);
        ASSERT_TRUE(id) << body;
        // Ids start at 1 or above, which also keeps the id - 1 of the next test from wrapping
        // below zero.
        EXPECT_GE(*id, 1u);
        ids.insert(*id);
    }
    // The set drops repeats, so 2 * 150 = 300 entries mean that no id was given twice, whichever
    // thread asked.
    EXPECT_EQ(ids.size(), 2u * kPerThread);
}

TEST_F(ClientRequestId, AReplyThatDoesNotAnswerTheRequestIsAProtocolError) {
    // Each answer is built from the request's own id.
    struct Case {
        const char* name;
        std::function<void(std::uint64_t id, httplib::Response&)> answer;
    } cases[] = {
        {"another request's id",
         [](std::uint64_t id, httplib::Response& r) {
             r.set_content(json({{"id", id - 1}, {"result", true}}).dump(), "application/json");
         }},
        {"no id", [](std::uint64_t,
                     httplib::Response& r) { r.set_content(R"({"result":true})", "application/json"); }},
        {"the id as a text",
         [](std::uint64_t id, httplib::Response& r) {
             r.set_content(json({{"id", std::to_string(id)}, {"result", true}}).dump(), "application/json");
         }},
        {"the id twice",
         [](std::uint64_t id, httplib::Response& r) {
             // Written by hand, since a json object holds a key once and could not carry the
             // member twice.
             const std::string member = "\"id\":" + std::to_string(id);
             r.set_content("{" + member + "," + member + ",\"result\":true}", "application/json");
         }},
        {"a NUL after the reply",
         [](std::uint64_t id, httplib::Response& r) {
             // The length 3 is needed: without it the added string would end at the NUL and be
             // empty, and the reply would be sound.
             r.set_content(json({{"id", id}, {"result", true}}).dump() + std::string("\0{}", 3),
                           "application/json");
         }},
        {"a NUL inside a text",
         [](std::uint64_t id, httplib::Response& r) {
             // A raw NUL byte between the quotes, which JSON does not allow; dump() would have
             // written it as an escape.
             r.set_content("{\"id\":" + std::to_string(id) + ",\"result\":true,\"params\":{\"s\":\"a" +
                               std::string(1, '\0') + "b\"}}",
                           "application/json");
         }},
        {"headers of 70 KB",
         [](std::uint64_t id, httplib::Response& r) {
             // The body is sound here and in the next case, so the headers, 70 * 1024 = 71680
             // bytes of padding here, are what must cause the error.
             r.set_header("X-Padding", std::string(70 * 1024, 'x'));
             r.set_content(json({{"id", id}, {"result", true}}).dump(), "application/json");
         }},
        {"one header line of 300 KB",
         [](std::uint64_t id, httplib::Response& r) {
             r.set_header("X-Padding", std::string(300 * 1024, 'x'));
             r.set_content(json({{"id", id}, {"result", true}}).dump(), "application/json");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the camera, whose callback holds a reference to it. It turns the same
        // camera from the faulty answer to a sound one without a new login.
        bool faulty = true;
        RogueCamera camera([&](const std::string& body, httplib::Response& response) {
            const std::optional<std::uint64_t> id = RogueCamera::IdOf(body);
            if (faulty && id) {
                c.answer(*id, response);
            } else {
                response.set_content(RogueCamera::SoundReply(body), "application/json");
            }
        });
        ScopedLogin login(camera);
        const int handle = login.Handle();
        RequestResult result = Request(handle, R"({"method":"test.echo","params":null})");
        EXPECT_EQ(result.ok, 0);
        EXPECT_EQ(result.error, MORVANE_ERR_PROTOCOL);
        EXPECT_EQ(result.reply, "");
        faulty = false;
        EXPECT_EQ(Request(handle, R"({"method":"test.echo","params":null})").error, MORVANE_OK);
    }

    // A request that went out without an id must get a reply without one.
    RogueCamera camera([](const std::string&, httplib::Response& response) {
        response.set_content(R"({"id":1,"result":true})", "application/json");
    });
    ScopedLogin login(camera);
    EXPECT_EQ(Request(login.Handle(), "[1]").error, MORVANE_ERR_PROTOCOL);
}

}  // namespace
}  // namespace kelomira::testing
