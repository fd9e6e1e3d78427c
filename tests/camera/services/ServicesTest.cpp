// The camera's services through the real stream-client library and codec, with the module's request texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "CameraTestSupport.h"
#include "QrxJsonsdk.h"
#include "Scenario.h"
#include "rpc/RpcErrors.h"
#include "services/Projection.h"
#include "services/SetupTables.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// These texts are printf patterns. Their first argument is the object id of the service addressed,
// a uint32_t for %u, and the others must match in number and type, because Format passes them to
// snprintf as they are.
constexpr const char* kStatusRequest = R"({"object":%u, "method":"ptz.getStatus","params":null})";
constexpr const char* kMovementRequest =
    R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzMovement"}})";
constexpr const char* kPresetsRequest = R"({"object":%u, "method":"ptz.getPresets","params":null})";
constexpr const char* kPresetConfigRequest =
    R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzPreset"}})";
constexpr const char* kTourConfigRequest =
    R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzTour"}})";
// %f needs doubles, so whole numbers are passed as 200.0, not 200. It prints six decimals, enough
// for values such as 170.25 to arrive unchanged.
constexpr const char* kMoveRequest =
    R"({"object":%u, "method": "ptz.moveAbsolutely","params" : {"position":[%f,%f,%f], "speed":null}})";
// arg1 counts from 1 for presets and for tours, while the movement record and the tour points
// count from 0.
constexpr const char* kStartRequest =
    R"({"object":%u, "method" : "ptz.start", "params" : {"channel" : 0, "code" : "%s","arg1" : %d,"arg2" : 0,"arg3" : 0}})";
constexpr const char* kContinuousRequest =
    R"({"object":%u, "method":"ptz.moveContinuously","params":{"speed":[%f,%f,%f],"timeoutMs":%d}})";
constexpr const char* kStopRequest = R"({"object":%u, "method":"ptz.stop","params":null})";
// The name goes in without JSON escaping, so one with a quote or a backslash would break the
// request text.
constexpr const char* kSetPresetRequest =
    R"({"object":%u, "method":"ptz.setPreset","params":{"index":%d,"name":"%s"}})";
constexpr const char* kRenamePresetRequest =
    R"({"object":%u, "method":"ptz.renamePreset","params":{"index":%d,"name":"%s"}})";
constexpr const char* kDeletePresetRequest =
    R"({"object":%u, "method":"ptz.deletePreset","params":{"index":%d}})";
// Used both as the size of the text a point list is packed into and as the capacity for replies
// that carry a list.
constexpr int kPointListBuffer = 53248;

template <typename... Args>
std::string Format(const char* pattern, Args... args) {
    // snprintf runs twice: without a buffer it only returns the length, and the extra byte makes
    // room for the terminating NUL.
    std::vector<char> text(std::snprintf(nullptr, 0, pattern, args...) + 1);
    std::snprintf(text.data(), text.size(), pattern, args...);
    // The string is built up to the NUL, so the terminator does not become part of it.
    return text.data();
}

template <typename Record>
int Parse(const char* command, const std::string& reply, Record& record) {
    int used = 0;
    // sizeof record is the size of the caller's struct, so a list held by a pointer has to be
    // passed dereferenced. The record is not cleared first, which lets the preset tests parse two
    // replies into the same one. The result is the codec's own, 1 for success.
    return QRX_CLIENT_ParseData(command, reply.c_str(), &record, sizeof record, &used);
}

bool Near(const double (&position)[3], camera::PtzPosition expected, double tolerance = 1e-6) {
    // Pan is compared without wrapping, so 0 and 360 are far apart here. A tolerance of 0 asks for
    // equal values, which the tests use to show that nothing moved at all.
    return std::abs(position[0] - expected.pan) <= tolerance &&
           std::abs(position[1] - expected.tilt) <= tolerance &&
           std::abs(position[2] - expected.zoom) <= tolerance;
}

// A camera with the given scenario (the default camera for ""), logged in, its three object ids fetched with
// the module's factory requests.
class CameraServices : public ::testing::Test {
protected:
    // writable: preset changes go into the scenario file at scenarioPath_.
    void StartWith(const std::string& scenario, bool writable = false) {
        // The ASSERT lines below only leave this method, so tests call it inside
        // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a camera that did not start.
        camera::CameraOptions options = TestCameraOptions();
        // Without a scenario text no file is written and no path is set, and then writable has no
        // effect.
        if (!scenario.empty()) {
            WriteFile(scenarioPath_, scenario);
            options.scenarioPath = scenarioPath_.string();
            options.scenarioWritable = writable;
        }
        camera_ = StartCamera(options);
        ASSERT_TRUE(camera_);
        ASSERT_EQ(CLIENT_Init(), 1);
        handle_ = Login(camera_->Port()).handle;
        ASSERT_GT(handle_, 0);
        // The object ids are asked from each camera that is started instead of being assumed, and
        // this needs the login above.
        kmc_ = FetchId(R"({"method" : "keloMiraControl.factory.instance", "params" : {"channel":0}})");
        config_ = FetchId(R"({"method" : "configManager.factory.instance", "params" : null})");
        ptz_ = FetchId(R"({"method" : "ptz.factory.instance", "params" : {"channel":0}})");
    }
    void TearDown() override { StopCamera(); }
    // Logs out while the camera is still there to be talked to, and destroys it afterwards. Tests
    // that start several cameras call this themselves. Because handle_ goes back to 0 and
    // resetting an empty pointer does nothing, the call from TearDown is then harmless.
    void StopCamera() {
        if (handle_ > 0) {
            CLIENT_Logout(handle_);
        }
        handle_ = 0;
        camera_.reset();
    }

    uint32_t FetchId(const char* request) {
        RequestResult result = Request(handle_, request);
        // The checks below do not stop the test. The id starts as 0, which is no service's id, so
        // after a failure the requests sent with it are refused.
        uint32_t id = 0;
        EXPECT_EQ(result.ok, 1) << request;
        EXPECT_EQ(Parse("getInstanceID", result.reply, id), 1) << result.reply;
        return id;
    }

    RequestResult Send(const std::string& request, int capacity = 20480) {
        return Request(handle_, request, capacity);
    }

    PtzStatus Status() {
        // The record starts zeroed, so what a failed parse leaves unset reads as an empty state.
        // That is not Idle, and a wait for Idle goes on.
        PtzStatus status{};
        RequestResult result = Send(Format(kStatusRequest, ptz_));
        EXPECT_EQ(Parse("GetStatus", result.reply, status), 1) << result.reply;
        return status;
    }

    // One change of every kind to presets 1 to 3 (3 is no tour's point): a new preset 5, one saved over 2,
    // a rename of 1 and a delete of 3.
    void ChangePresets() {
        // One preset is added and one deleted, so three presets stay three: afterwards the numbers
        // are 1, 2 and 5.
        ASSERT_EQ(Send(Format(kSetPresetRequest, ptz_, 5, "E"), 1024).ok, 1);
        ASSERT_EQ(Send(Format(kSetPresetRequest, ptz_, 2, "B2"), 1024).ok, 1);
        ASSERT_EQ(Send(Format(kRenamePresetRequest, ptz_, 1, "A1"), 1024).ok, 1);
        ASSERT_EQ(Send(Format(kDeletePresetRequest, ptz_, 3), 1024).ok, 1);
    }

    // The reply's params as JSON: null for an error reply.
    json Answer(const std::string& request) {
        // Parsing without exceptions turns a text that is not JSON into a discarded value. That is
        // not an object, so it ends as null like an error reply does.
        const json reply = json::parse(Send(request, kPointListBuffer).reply, nullptr, false);
        return reply.is_object() && reply.value("result", json()) == true ? reply.value("params", json())
                                                                          : json();
    }
    // If Answer gives null, operator[] makes an object of that temporary and returns a null
    // member. The caller then sees a table of size 0 and a failed comparison, not an exception.
    json PresetTable() { return Answer(Format(kPresetConfigRequest, config_))["table"]; }
    json PresetList() { return Answer(Format(kPresetsRequest, ptz_))["presets"]; }

    PtzMovementConfig Movement() {
        PtzMovementConfig movement{};
        RequestResult result = Send(Format(kMovementRequest, config_), 51200);
        EXPECT_EQ(Parse("PtzMovement", result.reply, movement), 1) << result.reply;
        return movement;
    }

    // Packs list under command, sends it and parses the reply into list; the codec's result.
    int PointExchange(const char* command, PointList& list) {
        // The id travels inside the list, where the codec takes it from, so it is set for each
        // exchange.
        list.objectId = kmc_;
        std::vector<char> text(kPointListBuffer);
        EXPECT_GT(QRX_CLIENT_PacketData(command, &list, sizeof list, text.data(), kPointListBuffer), 0);
        RequestResult result = Send(text.data(), kPointListBuffer);
        EXPECT_EQ(result.ok, 1) << result.reply;
        // The list is input and output at once. A caller that still needs the values it sent has
        // to copy them before the exchange.
        return Parse(command, result.reply, list);
    }

    // Polls the status until accept takes it or the bound passes; the last status seen.
    template <typename Accept>
    PtzStatus WaitForStatus(Accept accept, std::chrono::milliseconds bound = 10s) {
        // A steady clock keeps the bound right even if the system time is set meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + bound;
        PtzStatus status = Status();
        // Running out of time is not a failure here: the last status is returned as it is, so the
        // caller has to check it again.
        while (!accept(status) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
            status = Status();
        }
        return status;
    }

    // The order of these members matters. scenarioPath_ is initialized from dir_, and members are
    // destroyed in reverse, so the server in camera_ is gone before the folder it may write into.
    TempDir dir_;
    std::filesystem::path scenarioPath_ = dir_.File("scenario.json");
    std::unique_ptr<camera::CameraServer> camera_;
    // 0 means not logged in; StopCamera logs out only above it.
    int handle_ = 0;
    uint32_t kmc_ = 0;
    uint32_t config_ = 0;
    uint32_t ptz_ = 0;
};

bool Idle(const PtzStatus& status) {
    // The state is a character array, so it is made a string to compare the text and not the
    // address. The function is also passed as the condition to WaitForStatus.
    return std::string(status.state) == "Idle";
}

TEST_F(CameraServices, DefaultCameraAnswersEveryCodecCommand) {
    ASSERT_NO_FATAL_FAILURE(StartWith(""));
    EXPECT_NE(kmc_, 0u);
    EXPECT_NE(config_, 0u);
    EXPECT_NE(ptz_, 0u);
    // The ids have to differ, because a service refuses a method that is addressed to another
    // service's object.
    EXPECT_TRUE(kmc_ != config_ && config_ != ptz_ && kmc_ != ptz_);

    const PtzMovementConfig movement = Movement();
    EXPECT_STREQ(movement.action, "None");
    EXPECT_EQ(movement.number, 0);
    const PtzStatus status = Status();
    EXPECT_STREQ(status.state, "Idle");
    EXPECT_TRUE(Near(status.position, {180, 30, 1}));

    // The preset panel's sequence: the list, then the positions into the same record, then the boxes.
    auto presets = std::make_unique<PointList>();
    ASSERT_EQ(Parse("GetPtzPreset", Send(Format(kPresetsRequest, ptz_), kPointListBuffer).reply, *presets),
              1);
    // The count is asserted, not just expected, because the code below indexes twelve entries.
    ASSERT_EQ(presets->count, 12);
    ASSERT_EQ(
        Parse("PtzPreset", Send(Format(kPresetConfigRequest, config_), kPointListBuffer).reply, *presets), 1);
    ASSERT_EQ(presets->count, 12);
    EXPECT_STREQ(presets->entries[0].codecName, "Gate");
    // The positions are copied out now because the next exchange parses its reply into the same
    // record.
    std::vector<camera::PtzPosition> positions;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(presets->entries[i].number, i + 1);
        const double* p = presets->entries[i].position;
        positions.push_back({p[0], p[1], p[2]});
    }
    ASSERT_EQ(PointExchange("getKeloMiraPoints", *presets), 1);
    ASSERT_EQ(presets->count, 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const QrxRect& box = presets->entries[i].box;
        // A box can reach over the frame, as the projection tests show. That these do not is due
        // to where the default presets lie, not to a rule of the service.
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= 4800 && box.bottom <= 1200);
        EXPECT_TRUE(box.left < box.right && box.top < box.bottom);
        // The service must give just what the projection gives when called directly with the
        // default limits.
        const camera::PanoramaBox expected = camera::PositionToBox(positions[i], camera::PtzLimits{});
        EXPECT_TRUE(box.left == expected.left && box.top == expected.top && box.right == expected.right &&
                    box.bottom == expected.bottom);
    }

    // And back: the boxes give the presets' positions within the round trip's tolerance.
    auto boxes = std::make_unique<PointList>(*presets);
    // The positions are overwritten with -1 first, so the values checked below can only come from
    // the reply and not from the earlier exchange.
    for (int i = 0; i < 12; ++i) {
        std::fill(std::begin(boxes->entries[i].position), std::end(boxes->entries[i].position), -1.0);
    }
    ASSERT_EQ(PointExchange("getPtzCoordinate", *boxes), 1);
    ASSERT_EQ(boxes->count, 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const double* p = boxes->entries[i].position;
        EXPECT_NEAR(p[0], positions[i].pan, 0.0375 + 1e-9);
        EXPECT_NEAR(p[1], positions[i].tilt, 0.0375 + 1e-9);
        // The zoom can be off by one unit in the box's shorter side. 2 % covers that as long as
        // the side has at least 50 units, which is up to zoom 450 / 50 = 9.
        EXPECT_NEAR(p[2], positions[i].zoom, positions[i].zoom * 0.02);
    }

    auto tours = std::make_unique<PtzTourList>();
    ASSERT_EQ(Parse("PtzTour", Send(Format(kTourConfigRequest, config_), 63488).reply, *tours), 1);
    ASSERT_EQ(tours->count, 3);
    EXPECT_STREQ(tours->tours[0].codecName, "Perimeter");
    ASSERT_EQ(tours->tours[0].pointCount, 6);
    for (int p = 0; p < 6; ++p) {
        // The six points lead to presets 1 to 6; their indices count from 0.
        EXPECT_EQ(tours->tours[0].points[p].presetIndex, p);
    }
    EXPECT_EQ(tours->tours[0].points[0].codecDuration, 5);
    EXPECT_GT(tours->tours[1].pointCount, 0);
    // A tour without points is still listed and keeps its id, so the tours stay in step with their
    // numbers.
    EXPECT_EQ(tours->tours[2].pointCount, 0);
    EXPECT_EQ(tours->tours[2].id, 2);
}

TEST_F(CameraServices, PresetCallMoveAndTourShowInStatusAndMovement) {
    ASSERT_NO_FATAL_FAILURE(StartWith(R"({
        "speeds": {"pan": 200, "tilt": 200, "zoom": 50}, "tourSecondMs": 100, "position": [0, 30, 1],
        "presets": [{"Index": 1, "Name": "A", "Position": [100, 10, 1]},
                    {"Index": 2, "Name": "B", "Position": [160, 10, 2]}],
        "tours": [{"Name": "AB", "Presets": [{"PresetIndex": 0, "Duration": 5}, {"PresetIndex": 1, "Duration": 5}]},
                  {"Name": "Empty", "Presets": []}]})"));

    // 160 degrees at 200 a second: the camera is on its way for 800 ms.
    ASSERT_EQ(Send(Format(kStartRequest, ptz_, "GotoPreset", 2), 1024).ok, 1);
    const PtzStatus travelling = Status();
    EXPECT_STREQ(travelling.state, "Moving");
    // Strictly between start and target: the status has to follow the camera along its way and
    // must not show the target early.
    EXPECT_TRUE(travelling.position[0] > 0 && travelling.position[0] < 160);
    PtzMovementConfig movement = Movement();
    EXPECT_STREQ(movement.action, "Preset");
    // Called with arg1 2, reported as 1.
    EXPECT_EQ(movement.number, 1);
    PtzStatus status = WaitForStatus(Idle);
    EXPECT_STREQ(status.state, "Idle");
    EXPECT_TRUE(Near(status.position, {160, 10, 2}));
    EXPECT_STREQ(Movement().action, "Preset") << "while the camera stands at the preset";

    ASSERT_EQ(Send(Format(kMoveRequest, ptz_, 170.25, 12.5, 1.5), 1024).ok, 1);
    EXPECT_STREQ(Movement().action, "None");
    // Waits for the position as well as for Idle, so that no other standstill can end the wait.
    status = WaitForStatus([](const PtzStatus& s) {
        return Idle(s) && Near(s.position, {170.25, 12.5, 1.5});
    });
    EXPECT_TRUE(Near(status.position, {170.25, 12.5, 1.5}));

    // The tour: to A, dwell 500 ms, to B, dwell, to A again.
    ASSERT_EQ(Send(Format(kStartRequest, ptz_, "StartTour", 1), 1024).ok, 1);
    movement = Movement();
    EXPECT_STREQ(movement.action, "Tour");
    EXPECT_EQ(movement.number, 0);
    // Each dwell is 5 tour seconds of 100 ms, so the camera stands for 500 ms, plenty for a poll
    // with pauses of 5 ms. Neighbouring stops differ, so a wait cannot end on the stop before.
    // Coming back to the first shows that the tour repeats, and Movement says Tour even while the
    // camera stands.
    for (camera::PtzPosition stop : {camera::PtzPosition{100, 10, 1}, {160, 10, 2}, {100, 10, 1}}) {
        SCOPED_TRACE(stop.pan);
        status = WaitForStatus([stop](const PtzStatus& s) { return Idle(s) && Near(s.position, stop); });
        EXPECT_TRUE(Idle(status) && Near(status.position, stop));
        EXPECT_STREQ(Movement().action, "Tour");
    }
    // The camera is dwelling at the first preset when the stop arrives, and it stays Idle since no
    // further leg begins.
    ASSERT_EQ(Send(Format(kStartRequest, ptz_, "StopTour", 1), 1024).ok, 1);
    EXPECT_STREQ(Movement().action, "None");
    EXPECT_STREQ(Status().state, "Idle");
}

TEST_F(CameraServices, ContinuousMoveTurnsUntilAStopItsTimeOutOrANewMove) {
    ASSERT_NO_FATAL_FAILURE(StartWith(R"({
        "position": [100, 70, 1], "tourSecondMs": 100,
        "presets": [{"Index": 1, "Name": "A", "Position": [100, 30, 1]},
                    {"Index": 2, "Name": "B", "Position": [140, 30, 1]}],
        "tours": [{"Name": "AB", "Presets": [{"PresetIndex": 0}, {"PresetIndex": 1}]}]})"));
    auto position = [](const PtzStatus& status) {
        return camera::PtzPosition{status.position[0], status.position[1], status.position[2]};
    };
    // One Idle status could be a moment between two movements, so a second is taken 50 ms later
    // and must show exactly the same position. At 90 degrees a second the camera would have gone
    // 4.5 degrees in that time.
    auto standsStill = [&](const PtzStatus& status) {
        std::this_thread::sleep_for(50ms);
        const PtzStatus later = Status();
        return Idle(status) && Idle(later) && Near(later.position, position(status), 0);
    };

    // Until the stop: the camera turns and then stands where the stop found it.
    ASSERT_EQ(Send(Format(kContinuousRequest, ptz_, 90.0, 0.0, 0.0, 5000), 1024).ok, 1);
    EXPECT_STREQ(Status().state, "Moving");
    EXPECT_STREQ(Movement().action, "None");
    ASSERT_EQ(Send(Format(kStopRequest, ptz_), 1024).ok, 1);
    PtzStatus status = Status();
    EXPECT_TRUE(standsStill(status));
    camera::PtzPosition at = position(status);
    // How far the camera got depends on the time between the two requests, so only the direction
    // can be checked.
    EXPECT_GT(at.pan, 100);

    // Until its time-out: 100 ms at the speed, wherever the requests' travel time falls.
    ASSERT_EQ(Send(Format(kContinuousRequest, ptz_, -90.0, 0.0, 0.0, 100), 1024).ok, 1);
    status = WaitForStatus(Idle, 2s);
    // The camera stops at its own time-out and not when somebody asks, so the distance is exact
    // however slow the requests are: 90 degrees a second for 100 ms are 9 degrees.
    EXPECT_TRUE(Near(status.position, {at.pan - 9, 70, 1}));

    // Speeds beyond the camera's are its own (180, 90, 20); tilt stops at 75 while pan and zoom go on.
    at = position(status);
    ASSERT_EQ(Send(Format(kContinuousRequest, ptz_, 1000.0, 1000.0, 1000.0, 100), 1024).ok, 1);
    status = WaitForStatus(Idle, 2s);
    // 100 ms at the camera's own speeds give 18 degrees of pan, 9 of tilt, which end at 75 instead
    // of 79, and 2 steps of zoom from 1 to 3.
    EXPECT_TRUE(Near(status.position, {at.pan + 18, 75, 3}));

    // A new move replaces the one under way: pan stops turning at once, not after 5 s.
    ASSERT_EQ(Send(Format(kContinuousRequest, ptz_, 180.0, 0.0, 0.0, 5000), 1024).ok, 1);
    ASSERT_EQ(Send(Format(kContinuousRequest, ptz_, 0.0, -90.0, 0.0, 100), 1024).ok, 1);
    status = WaitForStatus(Idle, 2s);
    EXPECT_TRUE(standsStill(status));
    // Tilt comes down from 75 by 90 * 0.1 = 9 degrees. Pan is left unchecked, because where it
    // stopped depends on when the second request arrived.
    EXPECT_NEAR(status.position[1], 66, 1e-6);

    // A tour ends, and stays ended once the move is over.
    ASSERT_EQ(Send(Format(kStartRequest, ptz_, "StartTour", 1), 1024).ok, 1);
    EXPECT_STREQ(Movement().action, "Tour");
    ASSERT_EQ(Send(Format(kContinuousRequest, ptz_, 0.0, 0.0, -20.0, 100), 1024).ok, 1);
    EXPECT_STREQ(Movement().action, "None");
    status = WaitForStatus(Idle, 2s);
    // Standing still after the move shows that the tour does not take over again once the 100 ms
    // are up.
    EXPECT_TRUE(standsStill(status));
    EXPECT_EQ(camera_->Services()->RunningTourId(), std::nullopt);

    EXPECT_EQ(camera_->CountRequests("ptz.moveContinuously"), 6u);
    EXPECT_EQ(camera_->CountRequests("ptz.stop"), 1u);
}

TEST_F(CameraServices, PresetsSavedRenamedAndDeletedShowInBothListsAsThePanelReadsThem) {
    ASSERT_NO_FATAL_FAILURE(StartWith(""));
    ASSERT_EQ(Send(Format(kMoveRequest, ptz_, 200.0, 20.0, 2.0), 1024).ok, 1);
    // This relies on the move being under way when its reply arrives; otherwise the first status
    // could still be the old standstill. The camera has to stand at a known place because a save
    // takes the position of that moment.
    ASSERT_TRUE(Near(WaitForStatus(Idle).position, {200, 20, 2}));
    // 21 three-byte characters: 63 bytes, which the codec's name field holds whole.
    std::string longName;
    for (int i = 0; i < 21; ++i) {
        longName += "\u20AC";
    }

    // The panel's reload: the list, then the positions into the same record.
    auto reload = [this] {
        auto presets = std::make_unique<PointList>();
        EXPECT_EQ(
            Parse("GetPtzPreset", Send(Format(kPresetsRequest, ptz_), kPointListBuffer).reply, *presets), 1);
        EXPECT_EQ(
            Parse("PtzPreset", Send(Format(kPresetConfigRequest, config_), kPointListBuffer).reply, *presets),
            1);
        return presets;
    };
    // The pointer leads into the list passed in and is void once presets is reloaded. The return
    // type is written out because nullptr and a pointer to an entry would not deduce to the same
    // type.
    auto find = [](const PointList& list, int number) -> const PointEntry* {
        for (int i = 0; i < list.count; ++i) {
            if (list.entries[i].number == number) {
                return &list.entries[i];
            }
        }
        return nullptr;
    };

    // Into an empty slot: a 13th preset at the camera's position, enabled.
    ASSERT_EQ(Send(Format(kSetPresetRequest, ptz_, 13, "Dock"), 1024).ok, 1);
    auto presets = reload();
    ASSERT_EQ(presets->count, 13);
    // 13 is the highest number, so it comes last in a list kept in the order of the numbers.
    EXPECT_EQ(presets->entries[12].number, 13);
    EXPECT_STREQ(presets->entries[12].codecName, "Dock");
    EXPECT_TRUE(Near(presets->entries[12].position, {200, 20, 2}));
    // The entry is compared as a whole, so a member too many or too few fails as well.
    EXPECT_EQ(PresetTable()[12], json::parse(R"({"Index": 13, "Name": "Dock", "Enable": true,
                                                 "Position": [200.0, 20.0, 2.0]})"));

    // Over an existing one (8 is no tour's point): its place in the list stays, position and name change.
    ASSERT_EQ(Send(Format(kMoveRequest, ptz_, 210.5, 30.0, 1.0), 1024).ok, 1);
    ASSERT_TRUE(Near(WaitForStatus(Idle).position, {210.5, 30, 1}));
    ASSERT_EQ(Send(Format(kSetPresetRequest, ptz_, 8, longName.c_str()), 1024).ok, 1);
    presets = reload();
    ASSERT_EQ(presets->count, 13);
    EXPECT_EQ(presets->entries[7].number, 8);
    EXPECT_EQ(presets->entries[7].codecName, longName);
    EXPECT_TRUE(Near(presets->entries[7].position, {210.5, 30, 1}));

    // Renamed: the position stays.
    ASSERT_EQ(Send(Format(kRenamePresetRequest, ptz_, 13, "Dock \u00DCbersicht"), 1024).ok, 1);
    presets = reload();
    ASSERT_NE(find(*presets, 13), nullptr);
    EXPECT_STREQ(find(*presets, 13)->codecName, "Dock \u00DCbersicht");
    EXPECT_TRUE(Near(find(*presets, 13)->position, {200, 20, 2}));

    // Deleted: gone from both lists; the tours are as they were.
    const json tours = Answer(Format(kTourConfigRequest, config_));
    ASSERT_EQ(Send(Format(kDeletePresetRequest, ptz_, 8), 1024).ok, 1);
    presets = reload();
    EXPECT_EQ(presets->count, 12);
    EXPECT_EQ(find(*presets, 8), nullptr);
    // The two lists come from different services, so both are asked for their size.
    EXPECT_EQ(PresetList().size(), 12u);
    EXPECT_EQ(PresetTable().size(), 12u);
    EXPECT_EQ(Answer(Format(kTourConfigRequest, config_)), tours);
    // A preset call goes to a saved one like to any other.
    ASSERT_EQ(Send(Format(kStartRequest, ptz_, "GotoPreset", 13), 1024).ok, 1);
    EXPECT_TRUE(Near(WaitForStatus(Idle).position, {200, 20, 2}));
    // Two saves, one rename and one delete were sent above.
    EXPECT_EQ(camera_->CountRequests("ptz.setPreset"), 2u);
    EXPECT_EQ(camera_->CountRequests("ptz.renamePreset"), 1u);
    EXPECT_EQ(camera_->CountRequests("ptz.deletePreset"), 1u);
}

TEST_F(CameraServices, PresetChangesGoIntoTheScenarioFileOnlyWhenWritable) {
    // Members in an order of their own, and one the camera does not read itself.
    const std::string scenario = R"({
        "tourSecondMs": 100,
        "presets": [{"Index": 1, "Name": "A", "Position": [100, 30, 1]},
                    {"Index": 2, "Name": "B", "Enable": false, "Position": [140, 30, 1]},
                    {"Index": 3, "Name": "C", "Position": [180, 30, 1]}],
        "tours": [{"Name": "AB", "Presets": [{"PresetIndex": 0}, {"PresetIndex": 1, "Duration": 2}]}],
        "faults": {"ptz.fly": {"error": true}},
        "limits": {"tiltMin": -15, "tiltMax": 75, "zoomMax": 30}})";
    // The same file and the same changes run twice, so only the writable flag decides what becomes
    // of the file.
    for (bool writable : {false, true}) {
        SCOPED_TRACE(writable ? "writable" : "not writable");
        ASSERT_NO_FATAL_FAILURE(StartWith(scenario, writable));
        // Set after StartWith, which writes the file, and before the first change. A rewrite that
        // put a new file in its place without carrying the mode over would fail the check at the
        // end.
        ASSERT_EQ(chmod(scenarioPath_.c_str(), 0640), 0);
        ASSERT_NO_FATAL_FAILURE(ChangePresets());
        const json table = PresetTable();
        ASSERT_EQ(table.size(), 3u);
        // There is no wait here: the test relies on the changes being in the file by the time they
        // have been answered.
        const std::string text = ReadFile(scenarioPath_);
        if (!writable) {
            EXPECT_EQ(text, scenario);
            // The camera has to go before the next round, which writes the scenario file anew and
            // starts another one.
            StopCamera();
            continue;
        }
        // ordered_json keeps the members in the order of the text. The plain json type sorts them
        // and would hide a file that came back rearranged.
        const auto written = nlohmann::ordered_json::parse(text, nullptr, false);
        auto original = nlohmann::ordered_json::parse(scenario);
        ASSERT_TRUE(written.is_object()) << text;
        // Converted to plain json, because here the content counts and not the order of the
        // members.
        EXPECT_EQ(json(written["presets"]), table);
        // The tours are written out in full: the same tours, their defaults spelt out.
        EXPECT_EQ(json(written["tours"]), camera::TourTableJson(camera_->Services()->Setup().tours));
        // Both tables were checked above, so they are taken over from the written file. Assigning
        // to a member that exists keeps its place, and the comparison is left with tourSecondMs,
        // faults and limits, their values and the order of all five.
        original["presets"] = written["presets"];
        original["tours"] = written["tours"];
        EXPECT_EQ(written, original) << "every other member as it was, in its place";
        struct stat status {};
        ASSERT_EQ(stat(scenarioPath_.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0640u);

        // The file starts the camera as it is now.
        std::string error;
        // Loading the file again shows that the written form is one the camera accepts and that it
        // leads to the same presets.
        const std::optional<camera::Scenario> reread = camera::Scenario::Load(scenarioPath_.string(), &error);
        ASSERT_TRUE(reread) << error;
        EXPECT_EQ(camera::PresetTableJson(reread->setup.presets), table);
        StopCamera();
    }
}

TEST_F(CameraServices, AScenarioFileWithoutPresetsOrToursGetsTheToursItRanWith) {
    // Neither presets nor tours are in this file, so the camera runs with its default twelve
    // presets and three tours.
    ASSERT_NO_FATAL_FAILURE(StartWith(R"({"tourSecondMs": 100})", true));
    ASSERT_EQ(Send(Format(kSetPresetRequest, ptz_, 13, "Dock"), 1024).ok, 1);
    const json written = json::parse(ReadFile(scenarioPath_), nullptr, false);
    ASSERT_TRUE(written.is_object());
    EXPECT_EQ(written["tourSecondMs"], 100);
    // A single save puts the whole table into the file, the twelve defaults and the new preset,
    // not just the change.
    EXPECT_EQ(written["presets"], PresetTable());
    EXPECT_EQ(written["presets"].size(), 13u);
    const json tours = Answer(Format(kTourConfigRequest, config_))["table"];
    EXPECT_EQ(tours.size(), 3u);
    EXPECT_EQ(written["tours"], tours)
        << "a file with presets of its own would start without the default tours";
}

TEST_F(CameraServices, ChangesAtOnceEndInTheFileAsInTheCameraWhileOtherFacesReadThePresets) {
    ASSERT_NO_FATAL_FAILURE(StartWith(R"({"tourSecondMs": 100})", true));
    std::atomic<bool> done{false};
    // What the ONVIF face and the live picture read, beside the changes.
    std::thread reader([this, &done] {
        // This calls the services directly from a thread of its own while requests change the
        // presets. The presets only grow in this test, so at no moment may there be fewer than the
        // first twelve.
        while (!done) {
            EXPECT_GE(camera_->Services()->Setup().presets.size(), 12u);
        }
    });
    std::vector<std::thread> writers;
    // Two writers with ranges that do not overlap, 13 to 22 and 23 to 32. They share one login,
    // and 12 + 20 = 32 presets must be there in the end.
    for (int first : {13, 23}) {
        // first is captured by value, since the loop variable is gone before the thread is done
        // with it.
        writers.emplace_back([this, first] {
            for (int index = first; index < first + 10; ++index) {
                EXPECT_EQ(Send(Format(kSetPresetRequest, ptz_, index, "P"), 1024).ok, 1);
                EXPECT_EQ(Send(Format(kRenamePresetRequest, ptz_, index, "Q"), 1024).ok, 1);
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    // Only set when the writers are done, so the reader runs beside all the changes. It is joined
    // before the test ends because it uses the camera.
    done = true;
    reader.join();
    const json table = PresetTable();
    EXPECT_EQ(table.size(), 32u);
    // Changes that overlap must not reach the file in the wrong order: an older state written last
    // would leave it without the newest preset or name.
    EXPECT_EQ(json::parse(ReadFile(scenarioPath_))["presets"], table);
}

TEST_F(CameraServices, AScenarioFileThatCannotBeWrittenLeavesTheChangeInMemory) {
    // Two ways to make the write fail. The second name has 250 characters, which fits the usual
    // limit of 255 but leaves only five for anything added to it.
    struct Case {
        const char* name;
        std::filesystem::path path;
        bool readOnlyFolder;
    } cases[] = {
        {"read-only folder", dir_.File("locked") / "scenario.json", true},
        {"no room beside it for a temporary name", dir_.File(std::string(245, 's') + ".json"), false},
    };
    const std::string scenario = R"({"tourSecondMs": 100})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // StartWith writes its scenario to scenarioPath_ and hands that path to the camera, so
        // each case puts its own path there.
        scenarioPath_ = c.path;
        std::filesystem::create_directories(c.path.parent_path());
        if (c.readOnlyFolder) {
            // The file has to exist before the folder is locked. Mode 0555 allows no new files,
            // but StartWith can still overwrite one that is there.
            WriteFile(c.path, scenario);
            ASSERT_EQ(chmod(c.path.parent_path().c_str(), 0555), 0);
            // Root writes into it all the same.
            const bool locked = !std::ofstream(c.path.parent_path() / "probe");
            // The probe tells whether the mode has any effect for this user. If not, the write
            // would succeed, so the mode is put back and the case is left out.
            if (!locked) {
                chmod(c.path.parent_path().c_str(), 0755);
                continue;
            }
        }
        ASSERT_NO_FATAL_FAILURE(StartWith(scenario, true));
        // The change is answered as done although the file could not be written, and the rename
        // after it finds the new preset.
        EXPECT_EQ(Send(Format(kSetPresetRequest, ptz_, 13, "Dock"), 1024).ok, 1);
        EXPECT_EQ(Send(Format(kRenamePresetRequest, ptz_, 13, "Dock 2"), 1024).ok, 1);
        EXPECT_EQ(PresetTable().size(), 13u);
        EXPECT_EQ(PresetList()[12], json::parse(R"({"Index": 13, "Name": "Dock 2"})"));
        // The old text is still there in full: a failed write must not leave the file cut short or
        // empty.
        EXPECT_EQ(ReadFile(c.path), scenario);
        StopCamera();
        // The folder becomes writable again so that its content can be deleted.
        chmod(c.path.parent_path().c_str(), 0755);
    }
}

TEST_F(CameraServices, BadInputIsRefusedAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWith(""));
    const PtzStatus before = Status();
    const json presetsBefore = PresetTable();
    // The cases depend on this number: with twelve presets, 13 is the first that does not exist.
    // Of the default tours the third has no points, and 4 lies past the end.
    ASSERT_EQ(presetsBefore.size(), 12u);
    // {ptz}, {config} and {kmc} stand for the services' object ids.
    struct Case {
        const char* name;
        const char* request;
        // The code shows which step refuses. Text that is no JSON, such as 1e999, NaN or a broken
        // UTF-8 byte, is an invalid request; a method sent to another service's object or to none
        // is an unknown object; a method nobody has is an unknown method. The rest are invalid
        // params, among them 1.0 for an integer, which the parser keeps as a floating-point
        // number.
        int code;
    } cases[] = {
        {"move without params", R"({"object":{ptz}, "method":"ptz.moveAbsolutely","params":null})",
         camera::RpcInvalidParams},
        {"move of two numbers",
         R"({"object":{ptz}, "method":"ptz.moveAbsolutely","params":{"position":[1,2]}})",
         camera::RpcInvalidParams},
        {"move to text", R"({"object":{ptz}, "method":"ptz.moveAbsolutely","params":{"position":["1",2,3]}})",
         camera::RpcInvalidParams},
        {"pan over 360",
         R"({"object":{ptz}, "method":"ptz.moveAbsolutely","params":{"position":[360.5,10,1]}})",
         camera::RpcInvalidParams},
        {"negative pan", R"({"object":{ptz}, "method":"ptz.moveAbsolutely","params":{"position":[-1,10,1]}})",
         camera::RpcInvalidParams},
        {"tilt over the limit",
         R"({"object":{ptz}, "method":"ptz.moveAbsolutely","params":{"position":[1,76,1]}})",
         camera::RpcInvalidParams},
        {"zoom below 1",
         R"({"object":{ptz}, "method":"ptz.moveAbsolutely","params":{"position":[1,10,0.5]}})",
         camera::RpcInvalidParams},
        {"zoom over the limit",
         R"({"object":{ptz}, "method":"ptz.moveAbsolutely","params":{"position":[1,10,31]}})",
         camera::RpcInvalidParams},
        {"infinite pan (no JSON)",
         R"({"object":{ptz}, "method":"ptz.moveAbsolutely","params":{"position":[1e999,10,1]}})",
         camera::RpcInvalidRequest},
        {"a speed",
         R"({"object":{ptz}, "method":"ptz.moveAbsolutely","params":{"position":[1,10,1],"speed":5}})",
         camera::RpcInvalidParams},
        {"start without code", R"({"object":{ptz}, "method":"ptz.start","params":{"channel":0,"arg1":1}})",
         camera::RpcInvalidParams},
        {"arg1 not an integer",
         R"({"object":{ptz}, "method":"ptz.start","params":{"code":"GotoPreset","arg1":1.0}})",
         camera::RpcInvalidParams},
        {"unknown code", R"({"object":{ptz}, "method":"ptz.start","params":{"code":"Fly","arg1":1}})",
         camera::RpcInvalidParams},
        {"preset that does not exist",
         R"({"object":{ptz}, "method":"ptz.start","params":{"code":"GotoPreset","arg1":13}})",
         camera::RpcInvalidParams},
        {"tour without points",
         R"({"object":{ptz}, "method":"ptz.start","params":{"code":"StartTour","arg1":3}})",
         camera::RpcInvalidParams},
        {"tour that does not exist",
         R"({"object":{ptz}, "method":"ptz.start","params":{"code":"StartTour","arg1":4}})",
         camera::RpcInvalidParams},
        {"stop of tour 0", R"({"object":{ptz}, "method":"ptz.start","params":{"code":"StopTour","arg1":0}})",
         camera::RpcInvalidParams},
        {"another channel",
         R"({"object":{ptz}, "method":"ptz.start","params":{"channel":1,"code":"GotoPreset","arg1":1}})",
         camera::RpcInvalidParams},
        {"config without name", R"({"object":{config}, "method":"configManager.getConfig","params":null})",
         camera::RpcInvalidParams},
        {"unknown config",
         R"({"object":{config}, "method":"configManager.getConfig","params":{"name":"Wifi"}})",
         camera::RpcInvalidParams},
        {"points not a list",
         R"({"object":{kmc}, "method":"keloMiraControl.getKeloMiraPoints","params":{"points":5}})",
         camera::RpcInvalidParams},
        {"point out of the limits",
         R"({"object":{kmc}, "method":"keloMiraControl.getKeloMiraPoints","params":{"points":[{"position":[1,10,1]},{"position":[1,99,1]}]}})",
         camera::RpcInvalidParams},
        {"box of three",
         R"({"object":{kmc}, "method":"keloMiraControl.getPtzCoordinate","params":{"points":[{"rect":[1,2,3]}]}})",
         camera::RpcInvalidParams},
        {"box of floats",
         R"({"object":{kmc}, "method":"keloMiraControl.getPtzCoordinate","params":{"points":[{"rect":[1,2,3,4.5]}]}})",
         camera::RpcInvalidParams},
        {"move addressed to configManager",
         R"({"object":{config}, "method":"ptz.moveAbsolutely","params":{"position":[1,10,1],"speed":null}})",
         camera::RpcUnknownObject},
        {"preset call without object", R"({"method":"ptz.start","params":{"code":"GotoPreset","arg1":1}})",
         camera::RpcUnknownObject},
        {"config addressed to ptz",
         R"({"object":{ptz}, "method":"configManager.getConfig","params":{"name":"PtzTour"}})",
         camera::RpcUnknownObject},
        {"points addressed to object 0",
         R"({"object":0, "method":"keloMiraControl.getPtzCoordinate","params":{"points":[]}})",
         camera::RpcUnknownObject},
        {"unknown ptz method", R"({"object":{ptz}, "method":"ptz.fly","params":null})",
         camera::RpcUnknownMethod},
        {"factory of another channel", R"({"method":"ptz.factory.instance","params":{"channel":2}})",
         camera::RpcInvalidParams},
        {"continuous move without params",
         R"({"object":{ptz}, "method":"ptz.moveContinuously","params":null})", camera::RpcInvalidParams},
        {"continuous move of null speed",
         R"({"object":{ptz}, "method":"ptz.moveContinuously","params":{"speed":null}})",
         camera::RpcInvalidParams},
        {"continuous move of two speeds",
         R"({"object":{ptz}, "method":"ptz.moveContinuously","params":{"speed":[10,0]}})",
         camera::RpcInvalidParams},
        {"continuous move of four speeds",
         R"({"object":{ptz}, "method":"ptz.moveContinuously","params":{"speed":[10,0,0,0]}})",
         camera::RpcInvalidParams},
        {"continuous move at a text speed",
         R"({"object":{ptz}, "method":"ptz.moveContinuously","params":{"speed":["10",0,0]}})",
         camera::RpcInvalidParams},
        {"continuous move at infinite speed (no JSON)",
         R"({"object":{ptz}, "method":"ptz.moveContinuously","params":{"speed":[1e999,0,0]}})",
         camera::RpcInvalidRequest},
        {"continuous move at NaN (no JSON)",
         R"({"object":{ptz}, "method":"ptz.moveContinuously","params":{"speed":[NaN,0,0]}})",
         camera::RpcInvalidRequest},
        {"time-out 0",
         R"({"object":{ptz}, "method":"ptz.moveContinuously","params":{"speed":[10,0,0],"timeoutMs":0}})",
         camera::RpcInvalidParams},
        {"negative time-out",
         R"({"object":{ptz}, "method":"ptz.moveContinuously","params":{"speed":[10,0,0],"timeoutMs":-1}})",
         camera::RpcInvalidParams},
        {"time-out over 10 s",
         R"({"object":{ptz}, "method":"ptz.moveContinuously","params":{"speed":[10,0,0],"timeoutMs":10001}})",
         camera::RpcInvalidParams},
        {"time-out of a fraction",
         R"({"object":{ptz}, "method":"ptz.moveContinuously","params":{"speed":[10,0,0],"timeoutMs":100.5}})",
         camera::RpcInvalidParams},
        {"time-out as text",
         R"({"object":{ptz}, "method":"ptz.moveContinuously","params":{"speed":[10,0,0],"timeoutMs":"100"}})",
         camera::RpcInvalidParams},
        {"continuous move addressed to configManager",
         R"({"object":{config}, "method":"ptz.moveContinuously","params":{"speed":[10,0,0]}})",
         camera::RpcUnknownObject},
        {"stop without object", R"({"method":"ptz.stop","params":null})", camera::RpcUnknownObject},
        {"save without index", R"({"object":{ptz}, "method":"ptz.setPreset","params":{"name":"X"}})",
         camera::RpcInvalidParams},
        {"save at index 0", R"({"object":{ptz}, "method":"ptz.setPreset","params":{"index":0,"name":"X"}})",
         camera::RpcInvalidParams},
        {"save at a negative index",
         R"({"object":{ptz}, "method":"ptz.setPreset","params":{"index":-3,"name":"X"}})",
         camera::RpcInvalidParams},
        {"save at index 1.0",
         R"({"object":{ptz}, "method":"ptz.setPreset","params":{"index":1.0,"name":"X"}})",
         camera::RpcInvalidParams},
        {"save at a text index",
         R"({"object":{ptz}, "method":"ptz.setPreset","params":{"index":"1","name":"X"}})",
         camera::RpcInvalidParams},
        {"save beyond int32",
         R"({"object":{ptz}, "method":"ptz.setPreset","params":{"index":2147483648,"name":"X"}})",
         camera::RpcInvalidParams},
        {"save without name", R"({"object":{ptz}, "method":"ptz.setPreset","params":{"index":13}})",
         camera::RpcInvalidParams},
        {"name not a text", R"({"object":{ptz}, "method":"ptz.setPreset","params":{"index":13,"name":5}})",
         camera::RpcInvalidParams},
        {"empty name", R"({"object":{ptz}, "method":"ptz.setPreset","params":{"index":13,"name":""}})",
         camera::RpcInvalidParams},
        {"64-byte name",
         R"({"object":{ptz}, "method":"ptz.setPreset","params":{"index":13,"name":"0123456789012345678901234567890123456789012345678901234567890123"}})",
         camera::RpcInvalidParams},
        {"64 bytes ending in a two-byte character",
         R"({"object":{ptz}, "method":"ptz.setPreset","params":{"index":1,"name":"01234567890123456789012345678901234567890123456789012345678901\u00e9"}})",
         camera::RpcInvalidParams},
        {"name with a control character",
         R"({"object":{ptz}, "method":"ptz.setPreset","params":{"index":1,"name":"a\u0001b"}})",
         camera::RpcInvalidParams},
        {"name with NUL",
         R"({"object":{ptz}, "method":"ptz.setPreset","params":{"index":1,"name":"a\u0000b"}})",
         camera::RpcInvalidParams},
        {"name with DEL",
         R"({"object":{ptz}, "method":"ptz.renamePreset","params":{"index":1,"name":"a\u007f"}})",
         camera::RpcInvalidParams},
        {"name with a C1 control",
         R"({"object":{ptz}, "method":"ptz.renamePreset","params":{"index":1,"name":"a\u0085"}})",
         camera::RpcInvalidParams},
        {"name of invalid UTF-8 (no JSON)",
         "{\"object\":{ptz}, \"method\":\"ptz.setPreset\",\"params\":{\"index\":13,\"name\":\"a\xff\"}}",
         camera::RpcInvalidRequest},
        {"rename of an unknown preset",
         R"({"object":{ptz}, "method":"ptz.renamePreset","params":{"index":99,"name":"X"}})",
         camera::RpcInvalidParams},
        {"rename without name", R"({"object":{ptz}, "method":"ptz.renamePreset","params":{"index":1}})",
         camera::RpcInvalidParams},
        {"delete of an unknown preset",
         R"({"object":{ptz}, "method":"ptz.deletePreset","params":{"index":99}})", camera::RpcInvalidParams},
        {"delete of a tour's preset", R"({"object":{ptz}, "method":"ptz.deletePreset","params":{"index":1}})",
         camera::RpcInvalidParams},
        {"delete at index 0", R"({"object":{ptz}, "method":"ptz.deletePreset","params":{"index":0}})",
         camera::RpcInvalidParams},
        {"save addressed to configManager",
         R"({"object":{config}, "method":"ptz.setPreset","params":{"index":13,"name":"X"}})",
         camera::RpcUnknownObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string request = c.request;
        // The first pair fixes the element type, and the others are converted to it.
        for (auto [token, id] : {std::pair{"{ptz}", ptz_}, {"{config}", config_}, {"{kmc}", kmc_}}) {
            // The search starts from the front after each replacement. It ends because the digits
            // put in cannot form a token again.
            for (auto at = request.find(token); at != std::string::npos; at = request.find(token)) {
                request.replace(at, std::string(token).size(), std::to_string(id));
            }
        }
        RequestResult result = Send(request);
        EXPECT_EQ(result.ok, 0);
        const json reply = json::parse(result.reply, nullptr, false);
        EXPECT_EQ(reply["result"], false) << result.reply;
        EXPECT_EQ(reply["error"]["code"], c.code) << result.reply;

        // Checked after each case and not once at the end, so a request that changed something is
        // named by its own trace.
        const PtzStatus after = Status();
        EXPECT_STREQ(after.state, "Idle");
        // A tolerance of 0: a refused move must not shift the camera even slightly.
        EXPECT_TRUE(Near(after.position, {before.position[0], before.position[1], before.position[2]}, 0));
        EXPECT_STREQ(Movement().action, "None");
        EXPECT_EQ(PresetTable(), presetsBefore);
    }
}

TEST_F(CameraServices, CannedRepliesComeFromTheScenarioAndAtRunTime) {
    ASSERT_NO_FATAL_FAILURE(StartWith(R"({"faults": {"keloMiraControl.getKeloMiraPoints":
        {"delayMs": 100, "reply": {"result": true, "params": {"points": [{"rect": [-10, -5, 5000, 1300]}]}}}}})"));
    auto list = std::make_unique<PointList>();
    // One entry of zeros is enough, because the canned reply takes the place of the service's own
    // answer.
    list->count = 1;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(PointExchange("getKeloMiraPoints", *list), 1);
    // The time is taken before the request is packed, so it covers the whole exchange, which
    // cannot be shorter than the 100 ms of delay.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    ASSERT_EQ(list->count, 1);
    const QrxRect& box = list->entries[0].box;
    // The edges lie outside the frame of 4800 by 1200, so they show that the canned box arrives as
    // written, neither clipped nor replaced.
    EXPECT_TRUE(box.left == -10 && box.top == -5 && box.right == 5000 && box.bottom == 1300);

    // Set and cleared while the camera serves: the next request sees each change.
    const json canned = {{"result", true},
                         {"params", {{"status", {{"MoveStatus", "Moving"}, {"Position", {1, 2, 3}}}}}}};
    camera::Fault fault;
    fault.kind = camera::Fault::Kind::CannedReply;
    fault.reply = canned;
    camera_->SetFault("ptz.getStatus", fault);
    EXPECT_EQ(WithoutId(Send(Format(kStatusRequest, ptz_)).reply), canned);
    // 12345 is no service's id. The request is answered all the same, so the fault applies before
    // the object is looked up; the last line shows the refusal once the fault is cleared.
    EXPECT_EQ(WithoutId(Send(Format(kStatusRequest, 12345u)).reply), canned)
        << "whatever the method would answer";
    camera_->ClearFault("ptz.getStatus");
    // The camera itself was never at the canned position (1, 2, 3), and its real status is back at
    // once.
    const PtzStatus status = Status();
    EXPECT_STREQ(status.state, "Idle");
    EXPECT_TRUE(Near(status.position, {180, 30, 1}));
    EXPECT_EQ(Send(Format(kStatusRequest, 12345u)).ok, 0);
}

}  // namespace
}  // namespace kelomira::testing
