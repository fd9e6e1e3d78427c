// How the bridge reaches cameras as they are: HTTP Digest or Basic beside the WS-UsernameToken, HTTPS with a
// self-signed certificate, several profiles.
#include <gtest/gtest.h>

#include <cctype>

#include "BridgeFixture.h"
#include "CameraFront.h"
#include "OnvifProxy.h"
#include "bridge/BridgeSettings.h"
#include "onvif/SoapXml.h"
#include "onvif/client/OnvifHttp.h"

namespace kelomira::testing {
namespace {

using nlohmann::json;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// "ab01..." as "AB:01:...", the form people compare.
std::string Pairs(const std::string& hex) {
    // Two digits are taken at a time, with a colon before each pair but the first: "ab01" gives
    // "ab", then "ab:01". Empty input gives empty text, and an odd last digit would stand alone.
    std::string text;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        text += (i == 0 ? "" : ":") + hex.substr(i, 2);
    }
    for (char& c : text) {
        // toupper is undefined for negative values, hence the cast to unsigned char. Digits and
        // colons pass through unchanged.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

class OnvifAccess : public BridgeFixture {
protected:
    // The bridge's start with settings against url: "" when it started and moved the camera, else the error.
    std::string StartAndMove(const json& settings, const std::string& url) {
        std::string error;
        // Null and an empty object both count as empty here, so either one starts the bridge with
        // "" as its settings.
        if (!StartBridge(settings.empty() ? "" : settings.dump(), url, &error)) {
            // An empty return means success, so a failed start that left no message must still
            // return some text.
            return error.empty() ? std::string("no start, no error") : error;
        }
        // A start proves only what the bridge asks for while starting. One move on top shows that
        // the same login and profile also serve for control.
        const json moved = Call("ptz.moveAbsolutely", {{"position", {90, 10, 1}}, {"speed", nullptr}});
        return moved["result"] == true ? std::string() : moved.dump();
    }
};

TEST_F(OnvifAccess, HttpDigestIsAnsweredAndAWrongPasswordRefusedInPlainWords) {
    faceHttpDigest_ = true;
    StartDevice("");
    const std::string user = kTestUser;
    const std::string password = kOnvifPassword;
    const std::string nobody;
    const std::string noPin;
    const std::string envelope = camera::onvif::Envelope({}, "<tds:GetServiceCapabilities/>");
    const std::string action = std::string(camera::onvif::ns::kDevice) + "/GetServiceCapabilities";

    // The face asks for Digest even before the log-in's token, and says that it does.
    const camera::onvif::HttpAnswer anonymous =
        camera::onvif::PostSoap(FaceUrl(), action, envelope, {nobody, nobody, false, noPin}, {});
    EXPECT_EQ(anonymous.status, 401);
    // A reply did come, as the 401 shows, yet reached is false. Callers must read status to tell a
    // refused login from silence.
    EXPECT_FALSE(anonymous.reached);
    const camera::onvif::HttpAnswer capabilities =
        camera::onvif::PostSoap(FaceUrl(), action, envelope, {user, password, false, noPin}, {});
    ASSERT_TRUE(capabilities.reached) << capabilities.error;
    EXPECT_TRUE(Contains(capabilities.body, "HttpDigest=\"true\"")) << capabilities.body;

    // The refused start and the good one below run against the same device. Wrong digests count
    // toward the lockout, so the second start works only if the refused one did not use up the
    // attempts.
    bridgeOnvifPassword_ = "not the camera's password";
    const std::string refused = StartAndMove({}, "");
    EXPECT_TRUE(Contains(refused, "the camera refused the user name or password (HTTP Digest)")) << refused;

    bridgeOnvifPassword_ = kOnvifPassword;
    EXPECT_EQ(StartAndMove({}, ""), "");
    // The bridge's snapshot is the camera's, fetched through Digest as well.
    const std::string bridgeUser = kTestUser;
    // Two logins are at work: the bridge checks its caller against kTestPassword, while it logs in
    // to the camera with kOnvifPassword. A picture comes back only when both are right.
    const std::string bridgePassword = kTestPassword;
    const camera::onvif::HttpAnswer picture =
        camera::onvif::GetWithLogin("http://127.0.0.1:" + std::to_string(Bridge().Port()) + "/snapshot.jpg",
                                    {bridgeUser, bridgePassword, false, noPin}, {});
    EXPECT_EQ(picture.status, 200) << picture.error << picture.body;
    EXPECT_EQ(picture.contentType, "image/jpeg");
}

TEST_F(OnvifAccess, WrongDigestsCountTowardTheLockout) {
    faceHttpDigest_ = true;
    StartDevice("");
    const std::string user = kTestUser;
    const std::string wrong = "a guess";
    const std::string right = kOnvifPassword;
    const std::string noPin;
    const std::string envelope = camera::onvif::Envelope({}, "<tds:GetSystemDateAndTime/>");
    const std::string action = std::string(camera::onvif::ns::kDevice) + "/GetSystemDateAndTime";
    // The count comes from the camera options, so the test follows a changed limit. Each try must
    // still get 401: a client has to fetch a challenge before it can answer one, and if those
    // challenges counted too, 423 would come before the loop ends.
    for (int attempt = 0; attempt < TestCameraOptions().lockoutAttempts; ++attempt) {
        EXPECT_EQ(
            camera::onvif::PostSoap(FaceUrl(), action, envelope, {user, wrong, false, noPin}, {}).status,
            401);
    }
    // The password is right this time, so 423 shows that the lockout is decided ahead of the
    // login.
    EXPECT_EQ(camera::onvif::PostSoap(FaceUrl(), action, envelope, {user, right, false, noPin}, {}).status,
              423);
}

TEST_F(OnvifAccess, HttpBasicOnlyWhereAllowedAndOnlyOverHttps) {
    StartDevice("");
    struct Case {
        const char* name;
        bool https;
        bool allowed;
        const char* expected;  // in the error; "" for a bridge that works
    };
    // The first row breaks both conditions, and its error must name the missing permission, not
    // the missing HTTPS. The third row has the permission and fails on the transport alone.
    const Case cases[] = {
        {"not allowed", false, false, "(\"allowBasicAuth\": true)"},
        {"not allowed, over https", true, false, "(\"allowBasicAuth\": true)"},
        {"allowed, but over plain http", false, true, "the bridge uses Basic only over https"},
        {"allowed, over https", true, true, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets a front of its own before the same device, because HTTP or HTTPS is chosen
        // when the front is built.
        CameraFront front(Device().OnvifPort(), {row.https, true, kTestUser, kOnvifPassword});
        ASSERT_TRUE(front.Running());
        json settings = {{"allowBasicAuth", row.allowed}};
        if (row.https) {
            // Pinning the front's certificate keeps trust out of the question, so that only the
            // Basic rule decides the HTTPS rows. The fingerprint has to come from this row's
            // front.
            settings["tlsFingerprint"] = front.Fingerprint();
        }
        const std::string outcome = StartAndMove(settings, front.DeviceUrl());
        // This looks at the first character, not at the pointer, so "" marks the row that must
        // work.
        if (*row.expected == '\0') {
            EXPECT_EQ(outcome, "");
        } else {
            EXPECT_TRUE(Contains(outcome, row.expected)) << outcome;
        }
    }
}

TEST_F(OnvifAccess, ASelfSignedCertificateIsTakenOnlyWhenPinned) {
    StartDevice("");
    CameraFront front(Device().OnvifPort(), {true, false, {}, {}});
    ASSERT_TRUE(front.Running());
    const std::string seen = Pairs(front.Fingerprint());
    std::string other = front.Fingerprint();
    // Another hex digit replaces the first one, '0' by '1' and anything else by '0'. The value
    // stays well formed but is sure to differ, so it fails at the comparison and not while the
    // settings are read.
    other[0] = other[0] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        json settings;
        std::vector<std::string> expected;  // in the error; none for a bridge that works
    };
    // Both failing rows want the fingerprint that was seen in the error, in the colon form, which
    // the second row shows can be used as a setting. The last row wants the pinned one as well, so
    // the two can be compared.
    const Case cases[] = {
        {"pinned as plain hex", {{"tlsFingerprint", front.Fingerprint()}}, {}},
        {"pinned as colon pairs", {{"tlsFingerprint", seen}}, {}},
        {"not pinned", json::object(), {"not trusted by this system", seen, "\"tlsFingerprint\""}},
        {"another pinned", {{"tlsFingerprint", other}}, {seen, "not the pinned " + Pairs(other)}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string outcome = StartAndMove(row.settings, front.DeviceUrl());
        // With nothing expected the loop below has no rounds, so success needs this check of its
        // own.
        if (row.expected.empty()) {
            EXPECT_EQ(outcome, "");
        }
        for (const std::string& part : row.expected) {
            EXPECT_TRUE(Contains(outcome, part)) << outcome;
        }
    }
}

TEST_F(OnvifAccess, TheSettingsPickTheProfile) {
    StartDevice("");
    OnvifProxy proxy(Device().OnvifPort());
    // Before the camera's one profile: a copy of it under another token, whose requests the camera refuses,
    // and a profile without PTZ.
    proxy.SetChange("GetProfiles", [](OnvifProxy::Answer answer) {
        const std::size_t begin = answer.body.find("<trt:Profiles ");
        // The end lies past the closing tag, so that real is one whole element that can be
        // inserted again. The first closing tag is the right one because the camera has one
        // profile.
        const std::size_t end = answer.body.find("</trt:Profiles>") + std::string("</trt:Profiles>").size();
        const std::string real = answer.body.substr(begin, end - begin);
        const std::string copy = ReplaceAll(real, "token=\"Profile_1\"", "token=\"Profile_0\"");
        std::string video = ReplaceAll(real, "token=\"Profile_1\"", "token=\"Video_2\"");
        const std::size_t ptz = video.find("<tt:PTZConfiguration");
        const std::size_t ptzEnd =
            video.find("</tt:PTZConfiguration>") + std::string("</tt:PTZConfiguration>").size();
        // The whole PTZConfiguration element goes, both tags included, which leaves well-formed
        // XML for a profile that has video only.
        video.erase(ptz, ptzEnd - ptz);
        // The body has not been touched up to here, since real, copy and video are separate
        // strings, so begin still points at the first profile. The order becomes Video_2,
        // Profile_0, Profile_1.
        answer.body.insert(begin, video + copy);
        return answer;
    });
    const std::string listed = "(the profiles: Video_2 (no PTZ configuration), Profile_0, Profile_1)";
    struct Case {
        const char* profile;
        const char* expected;  // in the error; "" for a bridge that works
    };
    // A profile without PTZ and an unknown token get the same list in their error. In the first
    // row Video_2 must be passed over, although it comes first.
    const Case cases[] = {
        {nullptr, "NoProfile"},  // the first with PTZ, Profile_0, which the camera refuses
        {"Profile_1", ""},
        {"Video_2", listed.c_str()},
        {"Profile_9", listed.c_str()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.profile != nullptr ? row.profile : "(default)");
        // Without a name the key is left out altogether, because an empty profile is refused as a
        // setting.
        const json settings = row.profile != nullptr ? json{{"profile", row.profile}} : json::object();
        const std::string outcome = StartAndMove(settings, proxy.DeviceUrl());
        if (*row.expected == '\0') {
            EXPECT_EQ(outcome, "");
        } else {
            EXPECT_TRUE(Contains(outcome, row.expected)) << outcome;
        }
    }
}

TEST(OnvifAccessSettings, RefusesWhatCannotBeUsed) {
    struct Case {
        json document;
        const char* field;
    };
    // The fingerprint rows each miss by one rule: "AB:CD" is far too short, 64 times 'g' has the
    // right length but no hex digits, and 66 times 'a' is hex but two digits too long.
    const Case cases[] = {
        {{{"allowBasicAuth", "yes"}}, "allowBasicAuth"},
        {{{"tlsFingerprint", "AB:CD"}}, "tlsFingerprint"},
        {{{"tlsFingerprint", std::string(64, 'g')}}, "tlsFingerprint"},
        {{{"tlsFingerprint", std::string(66, 'a')}}, "tlsFingerprint"},
        {{{"profile", ""}}, "profile"},
        {{{"profile", 7}}, "profile"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.document.dump());
        std::string error;
        EXPECT_FALSE(camera::bridge::BridgeSettings::Parse(row.document, &error));
        EXPECT_TRUE(Contains(error, row.field)) << error;
    }
    std::string error;
    // Colons do not count toward the length and need not be regular: "ab", 60 zeros and "Cd" make
    // 64 digits, with a single colon among them.
    const auto read = camera::bridge::BridgeSettings::Parse(
        {{"tlsFingerprint", "ab" + std::string(60, '0') + ":Cd"}, {"allowBasicAuth", true}}, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(read->allowBasicAuth);
    // Whatever form was given, the stored one is upper-case pairs: 64 digits become 32 pairs with
    // 31 colons, 95 characters.
    EXPECT_EQ(read->tlsFingerprint, Pairs("ab" + std::string(60, '0') + "cd"));
}

}  // namespace
}  // namespace kelomira::testing
