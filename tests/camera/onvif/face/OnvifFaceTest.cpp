// The simulated camera's ONVIF face seen from the wire: its WS-Security log-in, its faults and its request
// log.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>

#include "CameraTestSupport.h"
#include "OnvifFaceFixture.h"
#include "onvif/SoapXml.h"
#include "onvif/WsSecurity.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
namespace onvif = camera::onvif;

// The body most tests here post. It needs a log-in, as the table of log-in cases further down
// shows, so a 200 for it means that the token was taken.
constexpr const char* kGetProfiles = R"(<trt:GetProfiles/>)";

using OnvifFace = OnvifFaceFixture;

TEST_F(OnvifFace, TakesAFreshDigestOnceAndWithinItsTimeWindow) {
    // Signed once and kept as text: the second post below then carries the same nonce, time and
    // digest, and only a memory of used nonces can refuse it.
    const std::string request = Signed(kGetProfiles);
    httplib::Result first = Post(request);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_NE(first->body.find("trt:GetProfilesResponse"), std::string::npos);

    EXPECT_TRUE(NotAuthorized(Post(request))) << "the same nonce again";
    EXPECT_TRUE(NotAuthorized(Post(onvif::Envelope({}, kGetProfiles)))) << "no token";
    EXPECT_TRUE(NotAuthorized(Post(onvif::Envelope(
        onvif::SecurityHeader("operator", kTestPassword, std::chrono::system_clock::now()), kGetProfiles))))
        << "the account's password under another name";
    // The time window has two sides. A token stamped 10 minutes back and one stamped 10 minutes
    // ahead are both refused, though password and nonce are in order; the exact width of the
    // window is not pinned here.
    EXPECT_TRUE(
        NotAuthorized(Post(Signed(kGetProfiles, kTestPassword, std::chrono::system_clock::now() - 10min))));
    EXPECT_TRUE(
        NotAuthorized(Post(Signed(kGetProfiles, kTestPassword, std::chrono::system_clock::now() + 10min))));
    // The time comes without any log-in, so that a client can set its clock by it.
    httplib::Result time = Post(onvif::Envelope({}, "<tds:GetSystemDateAndTime/>"));
    ASSERT_TRUE(time);
    EXPECT_EQ(time->status, 200);
}

// Sixteen bytes are 128 bits, but the 22 characters before the padding hold 132, so 16 different
// texts decode to one nonce. The digest is taken over the decoded bytes and holds for each of
// them; a record of used nonces that compared the text would let the other 15 spellings replay the
// request.
TEST_F(OnvifFace, ANonceSpelledAnotherWayIsTheSameNonce) {
    const std::string request = Signed(kGetProfiles);
    const std::string open = "EncodingType=\"" + std::string(onvif::ns::kBase64Binary) + "\">";
    // Index of the nonce's first character, just past the attribute and the bracket that closes
    // the tag. The nonce runs from there to the next '<'.
    const std::size_t at = request.find(open) + open.size();
    const std::string nonce = request.substr(at, request.find('<', at) - at);
    ASSERT_EQ(nonce.size(), 24u);  // 16 bytes: the 22nd character carries 2 bits and 4 that are not used
    ASSERT_EQ(nonce.substr(22), "==");
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The six bits of the 22nd character. With 'g', value 32, the two bits that count are 10, and
    // the loop below tries the values 32 to 47, the letters 'g' to 'v'.
    const std::size_t value = alphabet.find(nonce[21]);
    // The request has to be accepted once, or the nonce would not be used up and the refusals
    // below would prove nothing.
    ASSERT_EQ(Post(request)->status, 200);

    for (std::size_t unused = 0; unused < 16; ++unused) {
        std::string respelled = request;
        // 0x30 keeps the two upper bits, which belong to the nonce, and the loop fills the four
        // lower ones. One of the 16 rounds gives back the original spelling.
        respelled[at + 21] = alphabet[(value & 0x30) | unused];
        SCOPED_TRACE(respelled.substr(at, 24));
        // Shows that the respelled text is the same nonce, so that the refusal on the next line is
        // about its reuse and not about a digest that no longer fits.
        EXPECT_EQ(onvif::Base64Decode(respelled.substr(at, 24)), onvif::Base64Decode(nonce));
        EXPECT_TRUE(NotAuthorized(Post(respelled))) << "every spelling, this one's too, is the used nonce";
    }
}

// The replay holds a correct digest, so code that cleared the count before looking at the nonce
// would take it for a good log-in. Guess 3 would then count as the first again and the right
// password after it would get in. As it is, the count stands at 2 before and after the replay, and
// guess 3 makes it 3.
TEST_F(OnvifFace, AReplayedRequestLeavesTheCountOfWrongPasswords) {
    const std::string request = Signed(kGetProfiles);
    ASSERT_EQ(Post(request)->status, 200);
    EXPECT_TRUE(NotAuthorized(Post(Signed(kGetProfiles, "guess 1"))));
    EXPECT_TRUE(NotAuthorized(Post(Signed(kGetProfiles, "guess 2"))));
    EXPECT_TRUE(NotAuthorized(Post(request))) << "the replay";
    EXPECT_TRUE(NotAuthorized(Post(Signed(kGetProfiles, "guess 3"))));
    EXPECT_TRUE(NotAuthorized(Post(Signed(kGetProfiles))))
        << "three wrong guesses lock, the replay between them "
           "notwithstanding";
}

TEST_F(OnvifFace, WrongPasswordsHaveTheAddressRefusedAsTheLogInDoesAndOnlyIt) {
    // Three wrong passwords are what it takes to have the address refused; the fourth post,
    // rightly signed, already meets the lock.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(NotAuthorized(Post(Signed(kGetProfiles, "guess " + std::to_string(i)))));
    }
    EXPECT_TRUE(NotAuthorized(Post(Signed(kGetProfiles)))) << "refused: the right password too";
    // This log-in goes to the camera's other port, where no wrong password was sent. The locked
    // error shows that the ONVIF face and the log-in share one count.
    LoginResult login = Login(camera_->Port());
    EXPECT_EQ(login.error, MORVANE_ERR_ACCOUNT_LOCKED);

    httplib::Client elsewhere("127.0.0.1", camera_->OnvifPort());
    // Binds the client to another loopback address, so the camera sees a different peer. The
    // account and the password are the same as before, which leaves the address as the only
    // difference.
    elsewhere.set_interface("127.0.0.2");
    httplib::Result result =
        elsewhere.Post("/onvif/media_service", Signed(kGetProfiles), "application/soap+xml");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200) << "an address that has not been guessing gets in";
}

TEST_F(OnvifFace, AnswersWhatItCannotUseWithTheStandardFaults) {
    struct Case {
        const char* name;
        std::string envelope;
        int status;
        const char* fault;
    };
    // The first two envelopes are unsigned and still get their own fault, so form and SOAP version
    // are judged before the token. The others are signed to get as far as the operation. The
    // GetProfiles of the ver20 namespace has a known local name, so a lookup that ignored the
    // namespace would answer it.
    const Case cases[] = {
        {"not XML", "<s:Envelope", 400, "ter:WellFormed"},
        {"SOAP 1.1",
         R"(<e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/"><e:Body/></e:Envelope>)", 400,
         "s:VersionMismatch"},
        {"unknown operation", Signed("<tptz:GeoMove/>"), 500, "ter:ActionNotSupported"},
        {"an operation of another namespace",
         Signed(R"(<GetProfiles xmlns="http://www.onvif.org/ver20/media/wsdl"/>)"), 500,
         "ter:ActionNotSupported"},
        {"no such profile",
         Signed("<tptz:GetStatus><tptz:ProfileToken>other</tptz:ProfileToken></tptz:GetStatus>"), 400,
         "ter:NoProfile"},
        {"outside the ranges",
         Signed(R"(<tptz:AbsoluteMove><tptz:ProfileToken>Profile_1</tptz:ProfileToken><tptz:Position>)"
                R"(<tt:PanTilt x="0" y="1.5"/></tptz:Position></tptz:AbsoluteMove>)"),
         400, "ter:InvalidPosition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Result result = Post(c.envelope);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_NE(result->body.find(c.fault), std::string::npos) << result->body;
    }
    // Compares the camera's own state and not a reply: a move that was partly carried out before
    // its fault was sent would show here.
    EXPECT_EQ(camera_->Services()->StatusNow().position.tilt, 30) << "the refused move changed nothing";
}

TEST_F(OnvifFace, WhatAClientNeedsBeforeItLogsInComesWithoutALogIn) {
    struct Case {
        const char* name;
        std::string body;
        bool beforeLogIn;
        const char* answer;  // in the reply, when it is answered
    };
    const Case cases[] = {
        {"the time, in a POSIX time zone", "<tds:GetSystemDateAndTime/>", true, "<tt:TZ>UTC0</tt:TZ>"},
        {"where the services are", "<tds:GetCapabilities/>", true, "/onvif/ptz_service"},
        {"the services",
         "<tds:GetServices><tds:IncludeCapability>false</tds:IncludeCapability></tds:GetServices>", true,
         "/onvif/media_service"},
        {"the device's capabilities", "<tds:GetServiceCapabilities/>", true, "UsernameToken=\"true\""},
        {"the media service's capabilities", "<trt:GetServiceCapabilities/>", false,
         "NoRTSPStreaming=\"true\""},
        {"the PTZ service's capabilities", "<tptz:GetServiceCapabilities/>", false,
         "StatusPosition=\"true\""},
        {"the profiles", kGetProfiles, false, "Profile_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trailing underscores are needed because unsigned and signed are C++ keywords.
        const httplib::Result unsigned_ = Post(onvif::Envelope({}, c.body));
        ASSERT_TRUE(unsigned_);
        if (c.beforeLogIn) {
            EXPECT_EQ(unsigned_->status, 200);
            EXPECT_NE(unsigned_->body.find(c.answer), std::string::npos) << unsigned_->body;
        } else {
            EXPECT_TRUE(NotAuthorized(unsigned_)) << unsigned_->body;
        }
        // Each body goes out a second time with a token, so the answer text is checked for the
        // operations that need a log-in too.
        const httplib::Result signed_ = Post(Signed(c.body));
        ASSERT_TRUE(signed_);
        EXPECT_EQ(signed_->status, 200);
        EXPECT_NE(signed_->body.find(c.answer), std::string::npos) << signed_->body;
    }
}

TEST_F(OnvifFace, GetServicesGivesEachServicesCapabilitiesWhenAsked) {
    // Posts without a token, since GetServices is answered before the log-in. The argument becomes
    // the text of IncludeCapability.
    const auto services = [&](const char* include) {
        const httplib::Result result =
            Post(onvif::Envelope({}, std::string("<tds:GetServices><tds:IncludeCapability>") + include +
                                         "</tds:IncludeCapability></tds:GetServices>"));
        return result ? result->body : std::string();
    };
    const std::string with = services("true");
    // One text for each service: the device's, the media service's and the PTZ service's. The
    // doubled tag is the device's own Capabilities element inside the wrapper of the same name
    // that GetServices puts around it.
    for (const char* capability :
         {"<tds:Capabilities><tds:Capabilities>", "NoRTSPStreaming=\"true\"", "MoveStatus=\"true\""})
        EXPECT_NE(with.find(capability), std::string::npos) << capability << " in " << with;
    // The bare word matches opening and closing tags alike, so neither a filled nor an empty
    // element may be left in the reply.
    EXPECT_EQ(services("false").find("Capabilities"), std::string::npos);
}

TEST_F(OnvifFace, LogsEachOperationWithItsParametersButNotItsToken) {
    Post(Signed(R"(<tptz:GotoPreset><tptz:ProfileToken>Profile_1</tptz:ProfileToken>)"
                R"(<tptz:PresetToken>4</tptz:PresetToken></tptz:GotoPreset>)"));
    EXPECT_EQ(camera_->CountRequests("onvif.GotoPreset"), 1u);
    const std::vector<camera::RequestLogEntry> log = camera_->RequestLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().method, "onvif.GotoPreset");
    // Parameters are logged under their local names, without the prefix, and as text: the preset
    // is "4" and not the number 4.
    EXPECT_EQ(log.back().params, nlohmann::json({{"ProfileToken", "Profile_1"}, {"PresetToken", "4"}}));
    EXPECT_TRUE(log.back().body.empty()) << "the body holds the token";
    // Confirms that the setup has a preset numbered 4, so the logged request named a real one.
    EXPECT_EQ(camera_->Services()->Setup().presets[3].number, 4);
}

}  // namespace
}  // namespace kelomira::testing
