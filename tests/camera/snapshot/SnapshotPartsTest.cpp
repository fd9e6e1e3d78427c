// The live picture's parts in-process: the window of the panorama's scene, the corner caption, the scenario
// section and the digest check with a clock the test sets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <ctime>

#include "DigestTestClient.h"
#include "Scenario.h"
#include "panorama/PanoramaPicture.h"
#include "services/CameraSetup.h"
#include "services/Projection.h"
#include "snapshot/DigestAlgorithm.h"
#include "snapshot/DigestAuthenticator.h"
#include "snapshot/SnapshotCaption.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using camera::DigestAlgorithm;
using camera::DigestAuthenticator;
using camera::PtzPosition;
using camera::RgbImage;
using Verdict = DigestAuthenticator::Verdict;

// The view spans 800 of the frame's 4800 units at zoom 1, which is 400 panorama pixels. Spread
// over 640 view pixels, one panorama pixel covers about 1.6 view pixels in both directions.
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 360;
constexpr int kPanoramaWidth = 2400;
constexpr int kPanoramaHeight = 600;

// Pixels are three bytes each, side by side in a row. Neither x nor y is checked here, so callers
// keep them inside the image.
const uint8_t* PixelOf(const RgbImage& image, int x, int y) {
    return image.Row(y) + x * 3;
}

// The colours of the panorama's labels and preset markers, which nothing else in its scene has.
bool IsOverlay(const uint8_t* pixel) {
    // Matches pure white (255, 255, 255) and pure magenta (255, 0, 255) exactly, so a blended edge
    // pixel does not count.
    return pixel[0] == 255 && pixel[2] == 255 && (pixel[1] == 255 || pixel[1] == 0);
}

// Compares channel by channel, with the tolerance included; 0 demands equal colours. The bytes are
// promoted to int before the subtraction, so a negative difference does not wrap.
bool Near(const uint8_t* a, const uint8_t* b, int tolerance) {
    for (int channel = 0; channel < 3; ++channel) {
        if (std::abs(a[channel] - b[channel]) > tolerance) {
            return false;
        }
    }
    return true;
}

// The panorama pixel under a view pixel's centre, by the projection's formulas with the default limits:
// 13 1/3 frame units per degree both ways, 60 x 33.75 degrees at zoom 1.
bool PanoramaPixelUnder(const PtzPosition& position, int x, int y, int& px, int& py) {
    const double units = 4800.0 / 360;
    const double width = 60 / position.zoom * units;
    const double height = 33.75 / position.zoom * units;
    // A view may reach across pan 0, so the added 4800 keeps fmod's argument positive; fmod would
    // otherwise return a negative remainder. At pan 5 and zoom 1 the leftmost pixel has fx = 66.7
    // - 400 + 0.6 = -332.7, which wraps to 4467.3 and gives px 2233.
    const double fx = position.pan * units - width / 2 + (x + 0.5) * width / kViewWidth;
    // Tilt -15 is the frame's top edge and larger tilts lie lower. Tilt 30 puts the centre at 45 *
    // 13.33 = 600, halfway down the 1200 units.
    const double fy = (position.tilt + 15) * units - height / 2 + (y + 0.5) * height / kViewHeight;
    px = static_cast<int>(std::floor(std::fmod(fx + 4800, 4800) * kPanoramaWidth / 4800));
    py = static_cast<int>(std::floor(fy * kPanoramaHeight / 1200));
    // There is no wrapping vertically. The result is false when the view looks past the top or
    // bottom edge; px and py are written even then, but py is no valid row.
    return py >= 0 && py < kPanoramaHeight;
}

TEST(LiveViewWindow, ShowsThePanoramaUnderTheFieldOfView) {
    const camera::CameraSetup setup = camera::CameraSetup::Default();
    // One rendering serves as the reference for all positions below, so it must use the same
    // limits and presets as the views.
    const RgbImage panorama =
        camera::RenderPanorama(kPanoramaWidth, kPanoramaHeight, setup.limits, setup.presets);
    struct Case {
        const char* name;
        PtzPosition position;
        // When true, the test demands a good number of overlay pixels. False makes no claim that
        // there are none: the first position has a preset's number at its edge.
        bool overlays;  // labels or markers in view
    };
    const Case kCases[] = {
        {"ground and road at the start position, a preset's number at the edge", {180, 30, 1}, false},
        {"across pan 0 from the west, headings on both sides", {350, -10, 1}, true},
        {"across pan 0 from the east, preset markers on both sides", {5, 40, 1}, true},
        {"the town close up", {110, 0, 3}, false},
        {"the sky above the frame's top edge, with headings", {300, -15, 1}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const RgbImage view = camera::RenderPanoramaWindow(
            kViewWidth, kViewHeight, camera::FieldOfView(c.position, setup.limits), kPanoramaWidth,
            kPanoramaHeight, setup.limits, setup.presets);
        // The loops below index pixels by the expected size, so a view of another size has to end
        // the test here.
        ASSERT_EQ(view.Width(), kViewWidth);
        ASSERT_EQ(view.Height(), kViewHeight);
        // The scene is drawn at the view's own resolution, so only edges and gentle gradients may differ.
        int compared = 0;
        int matching = 0;
        // Takes every tenth pixel both ways from 5 on: 36 rows of 64 points, 2304 in all when the
        // whole view lies on the panorama.
        for (int y = 5; y < kViewHeight; y += 10) {
            for (int x = 5; x < kViewWidth; x += 10) {
                int px = 0;
                int py = 0;
                if (!PanoramaPixelUnder(c.position, x, y, px, py)) {
                    continue;
                }
                ++compared;
                matching += Near(PixelOf(view, x, y), PixelOf(panorama, px, py), 6) ? 1 : 0;
            }
        }
        // Without this floor the share below would pass with nothing compared, as 0 >= 0. With
        // tilt -15 the upper half of the view is above the frame, which still leaves 18 rows or
        // 1152 points.
        EXPECT_GT(compared, 500);
        // Integer arithmetic: of 2304 points at least 2257 must match, so up to 47 may fall on an
        // edge.
        EXPECT_GE(matching, compared * 98 / 100) << matching << " of " << compared;
        // Labels and markers keep their panorama pixels, each shown as a block: pure white and magenta are
        // theirs alone, and lie exactly where the panorama has them.
        int overlayPixels = 0;
        int misplaced = 0;
        // Looks at each pixel rather than a sample, because the strokes of labels are too thin to
        // judge from every tenth pixel.
        for (int y = 0; y < kViewHeight; ++y) {
            for (int x = 0; x < kViewWidth; ++x) {
                int px = 0;
                int py = 0;
                if (!PanoramaPixelUnder(c.position, x, y, px, py)) {
                    continue;
                }
                const uint8_t* shown = PixelOf(view, x, y);
                const uint8_t* expected = PixelOf(panorama, px, py);
                const bool overlay = IsOverlay(expected);
                overlayPixels += overlay ? 1 : 0;
                // Counts two kinds of error: a pixel that is overlay in one picture and not in the
                // other, and one that is overlay in both but white in one and magenta in the
                // other.
                misplaced += overlay != IsOverlay(shown) || (overlay && !Near(shown, expected, 0)) ? 1 : 0;
            }
        }
        // Allows one in 500 for rounding at block edges. The division cuts down, so with fewer
        // than 500 overlay pixels none may be misplaced.
        EXPECT_LE(misplaced, overlayPixels / 500) << "of " << overlayPixels;
        if (c.overlays) {
            EXPECT_GT(overlayPixels, 1000);
        }
    }
}

// Ties three things together: the preset's stored position, the field of view computed from it and
// the place where the marker is drawn. An offset in one of them moves the magenta away from the
// middle.
TEST(LiveViewWindow, APresetsViewHasItsMarkerAtTheCentre) {
    const camera::CameraSetup setup = camera::CameraSetup::Default();
    for (const camera::Preset& preset : setup.presets) {
        SCOPED_TRACE("preset " + std::to_string(preset.number));
        const RgbImage view = camera::RenderPanoramaWindow(
            kViewWidth, kViewHeight, camera::FieldOfView(preset.position, setup.limits), kPanoramaWidth,
            kPanoramaHeight, setup.limits, setup.presets);
        const uint8_t* centre = PixelOf(view, kViewWidth / 2, kViewHeight / 2);
        EXPECT_EQ(centre[0], 255);
        EXPECT_EQ(centre[1], 0);
        EXPECT_EQ(centre[2], 255);
    }
}

TEST(SnapshotCaption, WritesLocalTimeAndPosition) {
    // The caption shows local time, so the zone is fixed for the expected texts to hold on any
    // machine. tzset makes the C library take up the changed variable.
    setenv("TZ", "UTC0", 1);
    tzset();
    // 2024-03-05 07:08:09 UTC
    const auto base = std::chrono::system_clock::from_time_t(1709622489);
    struct Case {
        const char* name;
        std::chrono::milliseconds after;
        PtzPosition position;
        const char* time;
        const char* text;
    };
    // Time is cut but positions are rounded. 2.25 is exact in binary and must become 2.3, a half
    // rounded away from zero, where rounding half to even would give 2.2. Rounding comes before
    // the clean-up: 359.96 becomes 360.0 and is then shown as 0.0, and -0.04 must not appear as
    // -0.0.
    const Case kCases[] = {
        {"whole numbers", 250ms, {180, 30, 1}, "2024-03-05 07:08:09.2", "P 180.0 T 30.0 Z 1.0"},
        {"tenths cut, never rounded into the next second",
         999ms,
         {12.34, -5.06, 2.25},
         "2024-03-05 07:08:09.9",
         "P 12.3 T -5.1 Z 2.3"},
        {"a pan that rounds to 360 and a tilt that rounds to 0",
         1000ms,
         {359.96, -0.04, 30},
         "2024-03-05 07:08:10.0",
         "P 0.0 T 0.0 Z 30.0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const camera::SnapshotCaption caption = camera::CaptionFor(base + c.after, c.position);
        EXPECT_EQ(caption.time, c.time);
        EXPECT_EQ(caption.position, c.text);
    }
}

TEST(SnapshotSettings, ReadFromTheScenario) {
    std::string error;
    std::optional<camera::Scenario> scenario = camera::Scenario::Parse(
        R"({"snapshot": {"width": 320, "height": 180, "algorithms": ["md5"]}})", &error);
    ASSERT_TRUE(scenario) << error;
    EXPECT_EQ(scenario->snapshot.width, 320);
    EXPECT_EQ(scenario->snapshot.height, 180);
    // The text says md5 in lower case, so the name is accepted in that spelling as well as in
    // capitals.
    EXPECT_EQ(scenario->snapshot.algorithms, std::vector<DigestAlgorithm>{DigestAlgorithm::Md5});

    scenario = camera::Scenario::Parse("{}", &error);
    ASSERT_TRUE(scenario) << error;
    EXPECT_EQ(scenario->snapshot.width, 640);
    EXPECT_EQ(scenario->snapshot.height, 360);
    // Vector equality includes the order, which matters because challenges are offered in the
    // order of this list.
    EXPECT_EQ(scenario->snapshot.algorithms,
              (std::vector<DigestAlgorithm>{DigestAlgorithm::Sha256, DigestAlgorithm::Md5}));

    struct Case {
        const char* scenario;
        const char* error;
    };
    // The sizes probe both ends of the ranges: 0 is just below the smallest and 2161 just above
    // the largest height. A list of algorithms is refused when it is empty, repeats a name or has
    // an unknown one.
    const Case kRefused[] = {
        {R"({"snapshot": {"width": 0}})", "snapshot.width: must be an integer from 1 to 3840"},
        {R"({"snapshot": {"height": 2161}})", "snapshot.height: must be an integer from 1 to 2160"},
        {R"({"snapshot": {"width": 64.5}})", "snapshot.width: must be an integer from 1 to 3840"},
        {R"({"snapshot": {"algorithms": []}})", "snapshot.algorithms: must be a list"},
        {R"({"snapshot": {"algorithms": ["SHA-256", "SHA-256"]}})", "snapshot.algorithms: must be a list"},
        {R"({"snapshot": {"algorithms": ["SHA-512-256"]}})", "snapshot.algorithms: must be a list"},
        {R"({"snapshot": {"quality": 90}})", "quality"},
        {R"({"snapshot": [640, 360]})", "snapshot"},
    };
    for (const Case& c : kRefused) {
        SCOPED_TRACE(c.scenario);
        EXPECT_FALSE(camera::Scenario::Parse(c.scenario, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

constexpr const char* kPassword = "correct horse battery";

// Drives the authenticator directly, without HTTP or waiting: the time is an argument of its
// calls. gtest builds a new fixture for each test, so nonces and their counts do not carry over.
class DigestCheck : public ::testing::Test {
protected:
    using Clock = DigestAuthenticator::Clock;

    // The default argument lets gtest construct the fixture without parameters, while a derived
    // fixture can pass tighter limits.
    explicit DigestCheck(DigestAuthenticator::Limits limits = {})
        : digest_("admin", kPassword, {DigestAlgorithm::Sha256, DigestAlgorithm::Md5}, limits) {}

    // Returns the nonce of the first challenge, or an empty string if there is none to parse. The
    // nonce is not bound to that challenge's algorithm: the verdict table below uses it with MD5
    // as well.
    std::string FreshNonce(Clock::time_point now) {
        const std::vector<std::string> challenges = digest_.Challenges(false, now);
        EXPECT_EQ(challenges.size(), 2u);
        std::optional<DigestChallenge> challenge =
            challenges.empty() ? std::nullopt : ParseDigestChallenge(challenges[0]);
        return challenge ? challenge->nonce : std::string();
    }

    Verdict Check(const DigestFields& fields, Clock::time_point now,
                  const std::string& target = "/snapshot.jpg") {
        return digest_.Check(DigestAuthorization(fields), "GET", target, now).verdict;
    }

    DigestAuthenticator digest_;
    // Read once, so that tests express times as offsets from it and do not depend on how fast they
    // run.
    const Clock::time_point start_ = Clock::now();
};

TEST_F(DigestCheck, VerdictsOnEachKindOfHeader) {
    ASSERT_TRUE(digest_.Ready());
    const std::string nonce = FreshNonce(start_);
    DigestFields good;
    good.password = kPassword;
    good.nonce = nonce;
    // Returns a copy of good with one change applied. The lambda holds good by reference but does
    // not alter it, so the rows stay independent of each other.
    auto with = [&good](auto change) {
        DigestFields fields = good;
        change(fields);
        return fields;
    };
    // A wrong password is reported before a bad nonce, so StaleNonce implies that the password was
    // right. Three rows share count 5 and all give NoCredentials: a header with the wrong realm,
    // resource or algorithm is not treated as a guess or a replay.
    struct Case {
        const char* name;
        DigestFields fields;
        Verdict verdict;
    };
    // In order: each row sees the nonce counts the rows before it used.
    const Case kCases[] = {
        {"right password", good, Verdict::Accepted},
        {"the same count again: a replay", good, Verdict::StaleNonce},
        {"the next count, with MD5", with([](DigestFields& f) { f.nc = "00000002", f.algorithm = "MD5"; }),
         Verdict::Accepted},
        {"wrong password", with([](DigestFields& f) { f.nc = "00000003", f.password = "guess"; }),
         Verdict::WrongPassword},
        {"unknown user", with([](DigestFields& f) { f.nc = "00000004", f.user = "root"; }),
         Verdict::WrongPassword},
        {"a nonce never handed out, right password", with([](DigestFields& f) { f.nonce = "0123abcd"; }),
         Verdict::StaleNonce},
        {"a nonce never handed out, wrong password: still a guess",
         with([](DigestFields& f) { f.nonce = "0123abcd", f.password = "guess"; }), Verdict::WrongPassword},
        {"another realm", with([](DigestFields& f) { f.nc = "00000005", f.realm = "Other"; }),
         Verdict::NoCredentials},
        {"another resource", with([](DigestFields& f) { f.nc = "00000005", f.uri = "/other.jpg"; }),
         Verdict::NoCredentials},
        {"a session algorithm",
         with([](DigestFields& f) { f.nc = "00000005", f.algorithm = "SHA-256-sess"; }),
         Verdict::NoCredentials},
        {"a count that is not eight hex digits", with([](DigestFields& f) { f.nc = "5"; }),
         Verdict::NoCredentials},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The time stays at start_ for all rows, so no StaleNonce here can come from the nonce's
        // age.
        EXPECT_EQ(Check(c.fields, start_), c.verdict);
    }
    EXPECT_EQ(digest_.Check("Basic YWRtaW46Y29ycmVjdA==", "GET", "/snapshot.jpg", start_).verdict,
              Verdict::NoCredentials);
    EXPECT_EQ(digest_.Check("", "GET", "/snapshot.jpg", start_).verdict, Verdict::NoCredentials);
    // The header before the addition is the one already used in the first row. If the second nc
    // were simply ignored, this would be a replay and give StaleNonce.
    EXPECT_EQ(
        digest_.Check(DigestAuthorization(good) + ", nc=00000009", "GET", "/snapshot.jpg", start_).verdict,
        Verdict::NoCredentials)
        << "a parameter given twice";
    // The name is handed back even though no such user exists, so the caller can tell who was
    // tried.
    EXPECT_EQ(digest_
                  .Check(DigestAuthorization(with([](DigestFields& f) { f.user = "root"; })), "GET",
                         "/snapshot.jpg", start_)
                  .user,
              "root");
}

TEST_F(DigestCheck, ANonceExpires) {
    DigestFields fields;
    fields.password = kPassword;
    fields.nonce = FreshNonce(start_);
    EXPECT_EQ(Check(fields, start_ + 59s), Verdict::Accepted);
    // Raises the count so that the refusal can only come from age; with the old count it would be
    // stale as a replay anyway. Together the two times place the default lifetime between 59 and
    // 61 seconds.
    fields.nc = "00000002";
    EXPECT_EQ(Check(fields, start_ + 61s), Verdict::StaleNonce);
}

class BoundedDigestCheck : public DigestCheck {
protected:
    // Keeps a lifetime of 60 seconds but room for just three nonces.
    BoundedDigestCheck() : DigestCheck(DigestAuthenticator::Limits{std::chrono::seconds(60), 3}) {}
};

TEST_F(BoundedDigestCheck, TheOldestNonceGoesWhenTheTableIsFull) {
    std::vector<std::string> nonces;
    for (int i = 0; i < 4; ++i) {
        // Spacing the nonces a millisecond apart gives them a definite order of age. The fourth
        // needs a place in a table of three, so nonce 0 has to go.
        nonces.push_back(FreshNonce(start_ + std::chrono::milliseconds(i)));
    }
    DigestFields fields;
    fields.password = kPassword;
    const Verdict kExpected[] = {Verdict::StaleNonce, Verdict::Accepted, Verdict::Accepted,
                                 Verdict::Accepted};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("nonce " + std::to_string(i));
        fields.nonce = nonces[i];
        // One second is far below the lifetime, so the refusal of nonce 0 comes from the table's
        // size. The fields keep the same count throughout, which works because counts are kept per
        // nonce.
        EXPECT_EQ(Check(fields, start_ + 1s), kExpected[i]);
    }
}

// RFC 2069's response, as RTSP clients answer: no qop, nc or cnonce.
std::string AuthorizationWithoutQop(const std::string& nonce, const std::string& password) {
    const std::string uri = "rtsp://127.0.0.1:8554/stream";
    // User, realm and password are hashed together, so the realm must be spelled exactly as the
    // authenticator has it or the right password fails.
    const std::string secret = *camera::DigestHex(DigestAlgorithm::Md5, "admin:KeloMira Camera:" + password);
    const std::string resource = *camera::DigestHex(DigestAlgorithm::Md5, "DESCRIBE:" + uri);
    // This older form hashes just the secret, the nonce and the resource. Having no count in it,
    // it comes out the same for each repetition of a request.
    const std::string response =
        *camera::DigestHex(DigestAlgorithm::Md5, secret + ":" + nonce + ":" + resource);
    return "Digest username=\"admin\", realm=\"KeloMira Camera\", nonce=\"" + nonce + "\", uri=\"" + uri +
           "\", response=\"" + response + "\"";
}

TEST(DigestWithoutQop, TakenWhereAllowedWhileItsNonceLives) {
    const auto start = DigestAuthenticator::Clock::now();
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        // The last limit is the switch under test. The authenticator is built anew for each
        // setting, so neither its nonces nor its state pass from one to the other.
        DigestAuthenticator digest("admin", kPassword, {DigestAlgorithm::Md5},
                                   DigestAuthenticator::Limits{std::chrono::seconds(60), 16, allowed});
        const std::optional<DigestChallenge> challenge =
            ParseDigestChallenge(digest.Challenges(false, start)[0]);
        ASSERT_TRUE(challenge);
        const auto verdict = [&](const std::string& password, DigestAuthenticator::Clock::time_point now) {
            return digest
                .Check(AuthorizationWithoutQop(challenge->nonce, password), "DESCRIBE",
                       "rtsp://127.0.0.1:8554/stream", now)
                .verdict;
        };
        if (!allowed) {
            // The password is right, yet the verdict is NoCredentials and not WrongPassword: a
            // form that is switched off is treated as if no log-in had been tried.
            EXPECT_EQ(verdict(kPassword, start), Verdict::NoCredentials);
            continue;
        }
        EXPECT_EQ(verdict(kPassword, start), Verdict::Accepted);
        EXPECT_EQ(verdict(kPassword, start + 1s), Verdict::Accepted)
            << "each request of a session repeats it";
        // Allowing repetition does not weaken the password check, and the failed guess does not
        // use up the nonce: the next line still finds its age to be the reason.
        EXPECT_EQ(verdict("guess", start + 1s), Verdict::WrongPassword);
        EXPECT_EQ(verdict(kPassword, start + 61s), Verdict::StaleNonce);
    }
}

}  // namespace
}  // namespace kelomira::testing
