// The ONVIF face's moves from the wire: continuous and relative moves, Stop of either kind of axis, the home
// position, what the node declares for them, and a face told to leave some kinds of moves out.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "CameraTestSupport.h"
#include "CommandLine.h"
#include "onvif/SoapXml.h"
#include "onvif/WsSecurity.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
namespace onvif = camera::onvif;
using Clock = std::chrono::steady_clock;

// Ten and twenty times the default speeds: moves between cases end at once.
constexpr const char* kSwiftCamera =
    R"({"speeds": {"pan": 3600, "tilt": 1800, "zoom": 400}, "position": [100, 30, 1]})";
// The default camera: 180 degrees a second of pan, 90 of tilt, 20 zoom steps; from [180, 30, 1].
constexpr camera::PtzPosition kMotionStart{180, 30, 1};

// <tptz:Operation> for the camera's profile with more arguments inside.
std::string Ptz(const std::string& operation, const std::string& inside = {},
                const std::string& profile = "Profile_1") {
    // The profile token goes in front of the other arguments even when it is empty:
    // Ptz("GotoHomePosition", "", "") sends an empty ProfileToken element, not a request without
    // one. Both strings go in as they are, so text with & or < in it has to be escaped by the
    // caller.
    return "<tptz:" + operation + "><tptz:ProfileToken>" + profile + "</tptz:ProfileToken>" + inside +
           "</tptz:" + operation + ">";
}

// An empty timeout leaves the Timeout element out altogether, so this helper cannot send an empty
// one. velocity is the inner XML, the PanTilt and Zoom elements with their tt prefix.
std::string Continuous(const std::string& velocity, const std::string& timeout = {}) {
    return Ptz("ContinuousMove", "<tptz:Velocity>" + velocity + "</tptz:Velocity>" +
                                     (timeout.empty() ? "" : "<tptz:Timeout>" + timeout + "</tptz:Timeout>"));
}

// As with Continuous, an empty speed means no Speed element at all, which is a different request
// from a speed of 0.
std::string Relative(const std::string& translation, const std::string& speed = {}) {
    return Ptz("RelativeMove", "<tptz:Translation>" + translation + "</tptz:Translation>" +
                                   (speed.empty() ? "" : "<tptz:Speed>" + speed + "</tptz:Speed>"));
}

// There is no SetUp: a test calls Start or StartFast first, because Call, Status and Place go
// through camera_, which is null until then. Requests go over HTTP as a client would send them,
// while positions are read from the camera's services directly, so a check does not depend on the
// ONVIF status reply.
class OnvifFaceMotion : public ::testing::Test {
protected:
    // The ASSERT leaves only this function when the camera does not start; the calling test runs
    // on after the recorded failure. Port 0 asks the system for a free port, which Call learns
    // from OnvifPort().
    void Start(camera::CameraOptions options = TestCameraOptions()) {
        CLIENT_Init();
        options.onvifPort = 0;
        camera_ = StartCamera(std::move(options));
        ASSERT_NE(camera_, nullptr);
    }
    // With these speeds a quarter turn of pan takes 90 / 3600 s, or 25 ms, so tests about where a
    // move ends need not wait long. Tests that measure time or catch the camera on its way use
    // Start with the default speeds instead.
    void StartFast() {
        camera::CameraOptions options = TestCameraOptions();
        options.scenarioText = kSwiftCamera;
        Start(std::move(options));
    }

    // Each request gets a client and a security header of its own, the header stamped with the
    // current time. The Result is empty when no answer came, so callers test it before they read
    // the status or the body.
    httplib::Result Call(const std::string& body) {
        httplib::Client client("127.0.0.1", camera_->OnvifPort());
        return client.Post(
            "/onvif/ptz_service",
            onvif::Envelope(onvif::SecurityHeader(kTestUser, kTestPassword, std::chrono::system_clock::now()),
                            body),
            "application/soap+xml");
    }
    // The reply's body, after checking that it is a 200.
    std::string Ok(const std::string& body) {
        const httplib::Result result = Call(body);
        // A failure here does not end the test. It is recorded with the request and the caller
        // gets an empty string, in which a search for an expected element fails as well.
        if (!result || result->status != 200) {
            ADD_FAILURE() << body << " -> " << (result ? result->body : "no answer");
            return {};
        }
        return result->body;
    }
    camera::PtzModel::Status Status() { return camera_->Services()->StatusNow(); }
    // Polls every 10 ms and gives up after 5 s with a failure, returning the last status it saw. A
    // test that waits here needs a move that ends by itself within that time.
    camera::PtzModel::Status WaitUntilIdle() {
        const auto give_up = Clock::now() + 5s;
        camera::PtzModel::Status status = Status();
        while (status.moving && Clock::now() < give_up) {
            std::this_thread::sleep_for(10ms);
            status = Status();
        }
        EXPECT_FALSE(status.moving) << "the camera never came to rest";
        return status;
    }
    // Moves through the services, not through ONVIF, so that preparing a case does not lean on the
    // operations being tested. It returns with the camera at rest, and the next request starts
    // from a known position.
    void Place(const camera::PtzPosition& position) {
        ASSERT_TRUE(camera_->Services()->MoveTo(position));
        WaitUntilIdle();
    }
    // The tolerance covers the rounding when shares of a range become degrees and zoom steps. Pan
    // is compared as a plain number without wrapping, so 359.9999999 and 0 would count as far
    // apart; expected values should keep clear of that border.
    static void ExpectAt(const camera::PtzPosition& actual, const camera::PtzPosition& expected) {
        EXPECT_NEAR(actual.pan, expected.pan, 1e-6);
        EXPECT_NEAR(actual.tilt, expected.tilt, 1e-6);
        EXPECT_NEAR(actual.zoom, expected.zoom, 1e-6);
    }

    // Null until Start. A test that needs several cameras resets it between two calls of Start.
    std::unique_ptr<camera::CameraServer> camera_;
};

// Traced from [180, 30, 1] over one second: pan gains 0.5 * 180 = 90 and ends at 270, tilt gains
// 0.2 * 90 = 18 and ends at 48, zoom gains 0.1 * 20 = 2 and ends at 3. A negative y raises the
// tilt value, as that value grows downwards.
TEST_F(OnvifFaceMotion, TurnsAtTheAskedShareOfItsTopSpeedsUntilTheTimeout) {
    Start();
    // The move begins at some moment between asked and answered, and the status is read between
    // before and after. These four times bound how long the camera can have been turning, so a
    // slow machine does not break the check.
    const auto asked = Clock::now();
    // Half the pan speed towards higher pan, a fifth of the tilt speed down (towards tiltMax), a tenth of
    // the zoom speed in.
    Ok(Continuous(R"(<tt:PanTilt x="0.5" y="-0.2"/><tt:Zoom x="0.1"/>)", "PT1S"));
    const auto answered = Clock::now();
    std::this_thread::sleep_for(200ms);
    const auto before = Clock::now();
    const camera::PtzModel::Status during = Status();
    const auto after = Clock::now();
    EXPECT_TRUE(during.moving);
    const auto seconds = [](Clock::duration span) { return std::chrono::duration<double>(span).count(); };
    // 90 degrees a second, however long the request and this read took.
    EXPECT_GE(during.position.pan - 180, 90 * seconds(before - answered) - 1e-6);
    // The upper bound takes the longest possible span, from before the request to after the read;
    // the lower one takes the shortest. After the sleep of 200 ms the lower bound is at least 90 *
    // 0.2 = 18 degrees.
    EXPECT_LE(during.position.pan - 180, 90 * seconds(after - asked) + 1e-6);

    // The time-out ends it: one second's worth of each speed.
    ExpectAt(WaitUntilIdle().position, {270, 48, 3});
    // Measured from before the request, so a slow reply can only lengthen the span. A move that
    // ended ahead of its timeout would fail here.
    EXPECT_GE(Clock::now() - asked, 1s);

    // Every spelling of a duration that fits the range is taken.
    for (const char* timeout : {"PT0.5S", "PT1M", "P0DT0H0M2S", "PT0.1S"}) {
        // PT0.1S and PT1M are accepted here, while PT0.01S and PT61S are refused in the table of
        // faults below. Only the reply is checked, and Stop ends each move so that nobody waits
        // out the minute.
        SCOPED_TRACE(timeout);
        Ok(Continuous(R"(<tt:Zoom x="-0.1"/>)", timeout));
        Ok(Ptz("Stop"));
    }
}

TEST_F(OnvifFaceMotion, StopsPanTiltAndZoomEachOnItsOwn) {
    Start();
    struct Case {
        const char* name;
        const char* firstStop;  // halts one kind of axis, the other goes on
        bool panGoesOn;
    };
    // The second case leaves PanTilt out and still expects pan and tilt to halt: an element
    // missing from Stop counts as true. The plain Stop at the end of each case relies on the same
    // rule for both.
    const Case cases[] = {
        {"zoom first", "<tptz:PanTilt>false</tptz:PanTilt><tptz:Zoom>true</tptz:Zoom>", true},
        {"pan and tilt first", "<tptz:Zoom>false</tptz:Zoom>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten seconds is far longer than a case takes, so it is Stop and not the timeout that ends
        // the movement. The second case starts from wherever the first one left the camera, which
        // is why the checks compare with stopped and not with fixed positions.
        Ok(Continuous(R"(<tt:PanTilt x="0.5" y="0.1"/><tt:Zoom x="0.5"/>)", "PT10S"));
        std::this_thread::sleep_for(50ms);
        Ok(Ptz("Stop", c.firstStop));
        // Read after Stop was answered, so the halted axis already stands still and can be
        // compared exactly, without a tolerance.
        const camera::PtzPosition stopped = Status().position;
        std::this_thread::sleep_for(100ms);
        const camera::PtzModel::Status later = Status();
        EXPECT_TRUE(later.moving);
        if (c.panGoesOn) {
            EXPECT_EQ(later.position.zoom, stopped.zoom);
            // At 90 degrees a second the pan covers at least 9 degrees in the 100 ms, and the zoom
            // at 10 steps a second at least 1. The margins of 4 and 0.4 stay under half of that.
            EXPECT_GT(later.position.pan, stopped.pan + 4);
        } else {
            EXPECT_EQ(later.position.pan, stopped.pan);
            EXPECT_EQ(later.position.tilt, stopped.tilt);
            EXPECT_GT(later.position.zoom, stopped.zoom + 0.4);
        }
        Ok(Ptz("Stop"));  // both, as left out
        const camera::PtzModel::Status halted = Status();
        EXPECT_FALSE(halted.moving);
    }

    // An absolute move's zoom goes on to its target when pan and tilt stop.
    Place(kMotionStart);
    // No timeout bounds this move; it ends at its target. The zoom has 29 steps to go, 1.45 s at
    // 20 a second, so the Stop sent after 100 ms finds it still on its way.
    Ok(Ptz("AbsoluteMove", R"(<tptz:Position><tt:PanTilt x="0.9" y="0"/><tt:Zoom x="1"/></tptz:Position>)"));
    std::this_thread::sleep_for(100ms);
    Ok(Ptz("Stop", "<tptz:PanTilt>true</tptz:PanTilt><tptz:Zoom>false</tptz:Zoom>"));
    const camera::PtzPosition stopped = Status().position;
    EXPECT_GT(stopped.pan, 180);
    const camera::PtzPosition arrived = WaitUntilIdle().position;
    // Pan and tilt have to rest exactly where Stop caught them, while the zoom still reaches 30,
    // the target of the absolute move.
    ExpectAt(arrived, {stopped.pan, stopped.tilt, 30});
}

TEST_F(OnvifFaceMotion, MovesRelativelyByAShareOfTheRangeAndStopsAtItsBorders) {
    StartFast();
    struct Case {
        const char* name;
        const char* translation;
        camera::PtzPosition expected;  // from [100, 30, 1]
    };
    // A translation of 1 is the whole range: 360 degrees of pan, 90 of tilt, 29 zoom steps. Pan
    // wraps, so 100 - 180 = -80 becomes 280. Tilt and zoom stop at their ends: 30 - 67.5 = -37.5
    // is held at -15, and a zoom of -1 from 1 stays at 1. Half the zoom range gives 1 + 14.5 =
    // 15.5.
    const Case cases[] = {
        {"a quarter of the pan range", R"(<tt:PanTilt x="0.25" y="0"/>)", {190, 30, 1}},
        {"back past 0", R"(<tt:PanTilt x="-0.5" y="0"/>)", {280, 30, 1}},
        {"a quarter of tilt down", R"(<tt:PanTilt x="0" y="-0.25"/>)", {100, 52.5, 1}},
        {"up past tiltMin: stops there", R"(<tt:PanTilt x="0" y="0.75"/>)", {100, -15, 1}},
        {"zoom alone, half its range", R"(<tt:Zoom x="0.5"/>)", {100, 30, 15.5}},
        {"in the translation space named",
         R"(<tt:PanTilt x="0.25" y="0" space="http://www.onvif.org/ver10/tptz/PanTiltSpaces/TranslationGenericSpace"/>)"
         R"(<tt:Zoom x="-1" space="http://www.onvif.org/ver10/tptz/ZoomSpaces/TranslationGenericSpace"/>)",
         {190, 30, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected positions count from here. Without going back first, the translations of
        // the cases would add up.
        Place({100, 30, 1});
        Ok(Relative(c.translation));
        ExpectAt(WaitUntilIdle().position, c.expected);
    }
}

TEST_F(OnvifFaceMotion, ASpeedSlowsTheMoveAndNoSpeedKeepsAnAxisWhereItIs) {
    Start();
    const auto asked = Clock::now();
    // 90 degrees at half of 180 a second: a second, not half of one.
    Ok(Relative(R"(<tt:PanTilt x="0.25" y="0"/>)", R"(<tt:PanTilt x="0.5" y="1"/><tt:Zoom x="1"/>)"));
    // At full speed the 90 degrees would be done after 500 ms; at half speed about 63 of them are
    // done after 700 ms. Still moving at this point therefore shows that the speed was applied.
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(Status().moving);
    ExpectAt(WaitUntilIdle().position, {270, 30, 1});
    EXPECT_GE(Clock::now() - asked, 1s);

    // Pan has a distance to go but a speed of 0, so it stays at 270, and the move still has to
    // come to rest instead of waiting for it. Tilt goes up a quarter of its 90 degrees, from 30 to
    // 7.5.
    Ok(Relative(R"(<tt:PanTilt x="0.25" y="0.25"/>)", R"(<tt:PanTilt x="0" y="1"/>)"));
    ExpectAt(WaitUntilIdle().position, {270, 7.5, 1});
}

TEST_F(OnvifFaceMotion, GoesHomeToTheScenariosStartUntilAnotherHomeIsSet) {
    StartFast();
    // Away from the start on all three axes, so that going home has something to show on each.
    Place({300, 10, 5});
    Ok(Ptz("GotoHomePosition"));
    ExpectAt(WaitUntilIdle().position, {100, 30, 1});

    Place({200, 10, 5});
    // The home becomes the position the camera has at this moment, [200, 10, 5]. The next Place
    // leads away from it, since otherwise GotoHomePosition would pass without moving.
    Ok(Ptz("SetHomePosition"));
    Place({20, 60, 2});
    // The speed may change how long the way home takes, not where it ends; here just the end is
    // checked.
    Ok(Ptz("GotoHomePosition", R"(<tptz:Speed><tt:PanTilt x="1" y="1"/><tt:Zoom x="0.5"/></tptz:Speed>)"));
    ExpectAt(WaitUntilIdle().position, {200, 10, 5});
}

TEST_F(OnvifFaceMotion, RefusesWhatItCannotUseWithTheFaultsThePtzServiceNames) {
    Start();
    // A space that is right for a velocity and wrong for a translation. Where it is put into a
    // body below, the quotes around the address belong to the raw strings on either side.
    const std::string velocitySpace = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace";
    struct Case {
        const char* name;
        std::string body;
        const char* fault;
    };
    // Cases for another profile also lack their velocity or translation and still expect
    // ter:NoProfile, so the profile is checked before the arguments. A well-formed timeout out of
    // range gives ter:TimeoutNotSupported, while one that cannot be read, or that counts in
    // months, gives ter:InvalidArgVal.
    const Case cases[] = {
        {"a continuous move of another profile", Ptz("ContinuousMove", "", "Profile_2"), "ter:NoProfile"},
        {"no velocity", Ptz("ContinuousMove"), "ter:InvalidVelocity"},
        {"a velocity outside -1..1", Continuous(R"(<tt:PanTilt x="1.5" y="0"/>)"), "ter:InvalidVelocity"},
        {"a velocity that is no number", Continuous(R"(<tt:PanTilt x="fast" y="0"/>)"),
         "ter:InvalidVelocity"},
        {"a zoom velocity without x", Continuous(R"(<tt:Zoom/>)"), "ter:InvalidVelocity"},
        {"a position space for a velocity",
         Continuous(
             R"(<tt:PanTilt x="0.1" y="0" space="http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace"/>)"),
         "ter:SpaceNotSupported"},
        {"a time-out beyond a minute", Continuous(R"(<tt:Zoom x="0.1"/>)", "PT61S"),
         "ter:TimeoutNotSupported"},
        {"a time-out below a tenth of a second", Continuous(R"(<tt:Zoom x="0.1"/>)", "PT0.01S"),
         "ter:TimeoutNotSupported"},
        {"a time-out that is no duration", Continuous(R"(<tt:Zoom x="0.1"/>)", "soon"), "ter:InvalidArgVal"},
        {"a time-out in months", Continuous(R"(<tt:Zoom x="0.1"/>)", "P1M"), "ter:InvalidArgVal"},
        {"no translation", Ptz("RelativeMove"), "ter:InvalidTranslation"},
        {"a translation outside -1..1", Relative(R"(<tt:PanTilt x="0" y="-1.2"/>)"),
         "ter:InvalidTranslation"},
        {"a velocity space for a translation",
         Relative(R"(<tt:PanTilt x="0.1" y="0" space=")" + velocitySpace + R"("/>)"),
         "ter:SpaceNotSupported"},
        {"a speed above 1", Relative(R"(<tt:Zoom x="0.1"/>)", R"(<tt:PanTilt x="2" y="1"/>)"),
         "ter:InvalidSpeed"},
        {"a speed below 0", Relative(R"(<tt:Zoom x="0.1"/>)", R"(<tt:Zoom x="-0.1"/>)"), "ter:InvalidSpeed"},
        {"a relative move of another profile", Ptz("RelativeMove", "", "other"), "ter:NoProfile"},
        {"home for another profile", Ptz("GotoHomePosition", "", ""), "ter:NoProfile"},
        {"a speed home that is no number",
         Ptz("GotoHomePosition", R"(<tptz:Speed><tt:Zoom x=""/></tptz:Speed>)"), "ter:InvalidSpeed"},
        {"setting home of another profile", Ptz("SetHomePosition", "", "x"), "ter:NoProfile"},
        {"a stop that is no boolean", Ptz("Stop", "<tptz:PanTilt>maybe</tptz:PanTilt>"), "ter:InvalidArgVal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const httplib::Result result = Call(c.body);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
        EXPECT_NE(result->body.find(c.fault), std::string::npos) << result->body;
        // The specific fault comes together with the general ter:InvalidArgVal, so both are looked
        // for. In the cases whose own fault is ter:InvalidArgVal the two searches are the same.
        EXPECT_NE(result->body.find("ter:InvalidArgVal"), std::string::npos) << result->body;
    }
    // Checked once after all cases, as the camera is started a single time and nothing but the
    // refused requests reaches it.
    const camera::PtzModel::Status status = Status();
    EXPECT_FALSE(status.moving) << "no refused request moved the camera";
    ExpectAt(status.position, kMotionStart);
}

TEST_F(OnvifFaceMotion, DeclaresAndOffersOnlyTheKindsOfMovesItIsToldOf) {
    struct Kind {
        const char* operation;              // a move of the kind, good when offered
        std::vector<const char*> declared;  // in the node, the configuration or its options when offered
    };
    // The spelling Pant in the second name is the ONVIF schema's own; correcting it would make the
    // search fail.
    const Kind absolute{"<tptz:Position><tt:PanTilt x=\"0\" y=\"0\"/></tptz:Position>",
                        {"AbsolutePanTiltPositionSpace", "DefaultAbsolutePantTiltPositionSpace"}};
    const Kind relative{"<tptz:Translation><tt:Zoom x=\"0.1\"/></tptz:Translation>",
                        {"RelativePanTiltTranslationSpace", "RelativeZoomTranslationSpace",
                         "DefaultRelativePanTiltTranslationSpace"}};
    const Kind continuous{"<tptz:Velocity><tt:Zoom x=\"0.1\"/></tptz:Velocity>",
                          {"ContinuousPanTiltVelocitySpace", "ContinuousZoomVelocitySpace",
                           "DefaultContinuousZoomVelocitySpace", "DefaultPTZTimeout"}};
    struct Case {
        const char* moves;  // as --onvif-moves takes them
        bool absolute;
        bool relative;
        bool continuous;
    };
    // The flags repeat by hand what the list says, so that the parser is compared with something
    // other than itself.
    const Case cases[] = {
        {"absolute,relative,continuous", true, true, true},
        {"relative,continuous", false, true, true},
        {"absolute,continuous", true, false, true},
        {"absolute", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        std::string error;
        // The port has to be among the arguments: --onvif-moves without --onvif-port is refused,
        // as the last of the refused command lines below shows.
        const std::optional<camera::ProgramOptions> program = camera::ParseCommandLine(
            {"--password-file", "p", "--onvif-port", "0", "--onvif-moves", c.moves}, &error);
        ASSERT_TRUE(program) << error;
        EXPECT_EQ(program->camera.onvifAbsoluteMoves, c.absolute);
        EXPECT_EQ(program->camera.onvifRelativeMoves, c.relative);
        EXPECT_EQ(program->camera.onvifContinuousMoves, c.continuous);

        // Only the three flags are taken from the parsed command line. Everything else stays as in
        // the other tests.
        camera::CameraOptions options = TestCameraOptions();
        options.onvifAbsoluteMoves = program->camera.onvifAbsoluteMoves;
        options.onvifRelativeMoves = program->camera.onvifRelativeMoves;
        options.onvifContinuousMoves = program->camera.onvifContinuousMoves;
        Start(std::move(options));
        // The three replies are searched as one text, so a name counts as declared whichever of
        // them carries it.
        const std::string declarations =
            Ok("<tptz:GetNodes/>") + Ok("<tptz:GetConfigurations/>") +
            Ok("<tptz:GetConfigurationOptions><tptz:ConfigurationToken>PtzConfig_1</tptz:ConfigurationToken>"
               "</tptz:GetConfigurationOptions>");
        // Expected whatever kinds are offered. The shortest timeout, for one, is still named when
        // continuous moves are left out.
        for (const char* always : {"<tt:HomeSupported>true</tt:HomeSupported>", "PanTiltSpeedSpace",
                                   "ZoomSpeedSpace", "DefaultPTZSpeed", "<tt:Min>PT0.1S</tt:Min>"}) {
            EXPECT_NE(declarations.find(always), std::string::npos) << always;
        }
        // The order has to match operations below, because one index runs over both.
        const std::pair<const Kind*, bool> kinds[] = {
            {&absolute, c.absolute}, {&relative, c.relative}, {&continuous, c.continuous}};
        const char* operations[] = {"AbsoluteMove", "RelativeMove", "ContinuousMove"};
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& [kind, offered] = kinds[i];
            SCOPED_TRACE(operations[i]);
            for (const char* declared : kind->declared) {
                // The prefix ties the match to the start of an element's name, so
                // <tt:AbsolutePanTiltPositionSpace is not found inside <tt:DefaultAbsolute and so
                // on. The comparison works both ways: a kind left out must not be declared
                // anywhere.
                EXPECT_EQ(declarations.find(std::string("<tt:") + declared) != std::string::npos, offered)
                    << declared;
            }
            const httplib::Result result = Call(Ptz(operations[i], kind->operation));
            ASSERT_TRUE(result);
            // The request itself is good, so a kind left out is answered as the receiver's fault
            // with 500, not as the sender's with 400.
            EXPECT_EQ(result->status, offered ? 200 : 500) << result->body;
            if (!offered) {
                EXPECT_NE(result->body.find("ter:ActionNotSupported"), std::string::npos) << result->body;
                EXPECT_NE(result->body.find("s:Receiver"), std::string::npos) << result->body;
            }
        }
        // The old camera has to go before the next Start. Assigning over camera_ would destroy it
        // only after the new one had been started, and two would run side by side for a while.
        camera_.reset();
    }

    // What the command line refuses.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--onvif-port", "0", "--onvif-moves", "absolute,sideways"},
          {"--onvif-port", "0", "--onvif-moves", "absolute,"},
          {"--onvif-port", "0", "--onvif-moves", ""},
          {"--onvif-moves", "absolute"}}) {
        // The password file is given each time so that its absence cannot be the reason for the
        // refusal; the error has to name --onvif-moves. Refused are an unknown kind, an empty
        // entry after a comma, an empty list and a list without a port.
        std::vector<std::string> all = {"--password-file", "p"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::string error;
        EXPECT_FALSE(camera::ParseCommandLine(all, &error)) << arguments.back();
        EXPECT_NE(error.find("--onvif-moves"), std::string::npos) << error;
    }
    EXPECT_NE(std::string(camera::kUsage).find("--onvif-moves LIST"), std::string::npos);
}

}  // namespace
}  // namespace kelomira::testing
