// The camera's services through the real stream-client library and codec, with the module's request texts.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "CameraTestSupport.h"
#include "QrxJsonsdk.h"
#include "rpc/RpcErrors.h"
#include "services/Projection.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kStatusRequest = R"({"object":%u, "method":"ptz.getStatus","params":null})";
constexpr const char* kMovementRequest =
    R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzMovement"}})";
constexpr const char* kPresetsRequest = R"({"object":%u, "method":"ptz.getPresets","params":null})";
constexpr const char* kPresetConfigRequest =
    R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzPreset"}})";
constexpr const char* kTourConfigRequest =
    R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzTour"}})";
constexpr const char* kMoveRequest =
    R"({"object":%u, "method": "ptz.moveAbsolutely","params" : {"position":[%f,%f,%f], "speed":null}})";
constexpr const char* kStartRequest =
    R"({"object":%u, "method" : "ptz.start", "params" : {"channel" : 0, "code" : "%s","arg1" : %d,"arg2" : 0,"arg3" : 0}})";
constexpr int kPointListBuffer = 53248;

template <typename... Args>
std::string Format(const char* pattern, Args... args) {
    std::vector<char> text(std::snprintf(nullptr, 0, pattern, args...) + 1);
    std::snprintf(text.data(), text.size(), pattern, args...);
    return text.data();
}

template <typename Record>
int Parse(const char* command, const std::string& reply, Record& record) {
    int used = 0;
    return QRX_CLIENT_ParseData(command, reply.c_str(), &record, sizeof record, &used);
}

bool Near(const double (&position)[3], camera::PtzPosition expected, double tolerance = 1e-6) {
    return std::abs(position[0] - expected.pan) <= tolerance &&
           std::abs(position[1] - expected.tilt) <= tolerance &&
           std::abs(position[2] - expected.zoom) <= tolerance;
}

// A camera with the given scenario (the default camera for ""), logged in, its three object ids fetched with
// the module's factory requests.
class CameraServices : public ::testing::Test {
protected:
    void StartWith(const std::string& scenario) {
        camera::CameraOptions options = TestCameraOptions();
        if (!scenario.empty()) {
            WriteFile(dir_.File("scenario.json"), scenario);
            options.scenarioPath = dir_.File("scenario.json").string();
        }
        camera_ = StartCamera(options);
        ASSERT_TRUE(camera_);
        ASSERT_EQ(CLIENT_Init(), 1);
        handle_ = Login(camera_->Port()).handle;
        ASSERT_GT(handle_, 0);
        kmc_ = FetchId(R"({"method" : "keloMiraControl.factory.instance", "params" : {"channel":0}})");
        config_ = FetchId(R"({"method" : "configManager.factory.instance", "params" : null})");
        ptz_ = FetchId(R"({"method" : "ptz.factory.instance", "params" : {"channel":0}})");
    }
    void TearDown() override {
        if (handle_ > 0) {
            CLIENT_Logout(handle_);
        }
    }

    uint32_t FetchId(const char* request) {
        RequestResult result = Request(handle_, request);
        uint32_t id = 0;
        EXPECT_EQ(result.ok, 1) << request;
        EXPECT_EQ(Parse("getInstanceID", result.reply, id), 1) << result.reply;
        return id;
    }

    RequestResult Send(const std::string& request, int capacity = 20480) {
        return Request(handle_, request, capacity);
    }

    PtzStatus Status() {
        PtzStatus status{};
        RequestResult result = Send(Format(kStatusRequest, ptz_));
        EXPECT_EQ(Parse("GetStatus", result.reply, status), 1) << result.reply;
        return status;
    }

    PtzMovementConfig Movement() {
        PtzMovementConfig movement{};
        RequestResult result = Send(Format(kMovementRequest, config_), 51200);
        EXPECT_EQ(Parse("PtzMovement", result.reply, movement), 1) << result.reply;
        return movement;
    }

    // Packs list under command, sends it and parses the reply into list; the codec's result.
    int PointExchange(const char* command, PointList& list) {
        list.objectId = kmc_;
        std::vector<char> text(kPointListBuffer);
        EXPECT_GT(QRX_CLIENT_PacketData(command, &list, sizeof list, text.data(), kPointListBuffer), 0);
        RequestResult result = Send(text.data(), kPointListBuffer);
        EXPECT_EQ(result.ok, 1) << result.reply;
        return Parse(command, result.reply, list);
    }

    // Polls the status until accept takes it or the bound passes; the last status seen.
    template <typename Accept>
    PtzStatus WaitForStatus(Accept accept, std::chrono::milliseconds bound = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        PtzStatus status = Status();
        while (!accept(status) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
            status = Status();
        }
        return status;
    }

    TempDir dir_;
    std::unique_ptr<camera::CameraServer> camera_;
    int handle_ = 0;
    uint32_t kmc_ = 0;
    uint32_t config_ = 0;
    uint32_t ptz_ = 0;
};

bool Idle(const PtzStatus& status) {
    return std::string(status.state) == "Idle";
}

TEST_F(CameraServices, DefaultCameraAnswersEveryCodecCommand) {
    ASSERT_NO_FATAL_FAILURE(StartWith(""));
    EXPECT_NE(kmc_, 0u);
    EXPECT_NE(config_, 0u);
    EXPECT_NE(ptz_, 0u);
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
    ASSERT_EQ(presets->count, 12);
    ASSERT_EQ(
        Parse("PtzPreset", Send(Format(kPresetConfigRequest, config_), kPointListBuffer).reply, *presets), 1);
    ASSERT_EQ(presets->count, 12);
    EXPECT_STREQ(presets->entries[0].codecName, "Gate");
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
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= 4800 && box.bottom <= 1200);
        EXPECT_TRUE(box.left < box.right && box.top < box.bottom);
        const camera::PanoramaBox expected = camera::PositionToBox(positions[i], camera::PtzLimits{});
        EXPECT_TRUE(box.left == expected.left && box.top == expected.top && box.right == expected.right &&
                    box.bottom == expected.bottom);
    }

    // And back: the boxes give the presets' positions within the round trip's tolerance.
    auto boxes = std::make_unique<PointList>(*presets);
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
        EXPECT_NEAR(p[2], positions[i].zoom, positions[i].zoom * 0.02);
    }

    auto tours = std::make_unique<PtzTourList>();
    ASSERT_EQ(Parse("PtzTour", Send(Format(kTourConfigRequest, config_), 63488).reply, *tours), 1);
    ASSERT_EQ(tours->count, 3);
    EXPECT_STREQ(tours->tours[0].codecName, "Perimeter");
    ASSERT_EQ(tours->tours[0].pointCount, 6);
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(tours->tours[0].points[p].presetIndex, p);
    }
    EXPECT_EQ(tours->tours[0].points[0].codecDuration, 5);
    EXPECT_GT(tours->tours[1].pointCount, 0);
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
    EXPECT_TRUE(travelling.position[0] > 0 && travelling.position[0] < 160);
    PtzMovementConfig movement = Movement();
    EXPECT_STREQ(movement.action, "Preset");
    EXPECT_EQ(movement.number, 1);
    PtzStatus status = WaitForStatus(Idle);
    EXPECT_STREQ(status.state, "Idle");
    EXPECT_TRUE(Near(status.position, {160, 10, 2}));
    EXPECT_STREQ(Movement().action, "Preset") << "while the camera stands at the preset";

    ASSERT_EQ(Send(Format(kMoveRequest, ptz_, 170.25, 12.5, 1.5), 1024).ok, 1);
    EXPECT_STREQ(Movement().action, "None");
    status = WaitForStatus([](const PtzStatus& s) {
        return Idle(s) && Near(s.position, {170.25, 12.5, 1.5});
    });
    EXPECT_TRUE(Near(status.position, {170.25, 12.5, 1.5}));

    // The tour: to A, dwell 500 ms, to B, dwell, to A again.
    ASSERT_EQ(Send(Format(kStartRequest, ptz_, "StartTour", 1), 1024).ok, 1);
    movement = Movement();
    EXPECT_STREQ(movement.action, "Tour");
    EXPECT_EQ(movement.number, 0);
    for (camera::PtzPosition stop : {camera::PtzPosition{100, 10, 1}, {160, 10, 2}, {100, 10, 1}}) {
        SCOPED_TRACE(stop.pan);
        status = WaitForStatus([stop](const PtzStatus& s) { return Idle(s) && Near(s.position, stop); });
        EXPECT_TRUE(Idle(status) && Near(status.position, stop));
        EXPECT_STREQ(Movement().action, "Tour");
    }
    ASSERT_EQ(Send(Format(kStartRequest, ptz_, "StopTour", 1), 1024).ok, 1);
    EXPECT_STREQ(Movement().action, "None");
    EXPECT_STREQ(Status().state, "Idle");
}

TEST_F(CameraServices, BadInputIsRefusedAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWith(""));
    const PtzStatus before = Status();
    // {ptz}, {config} and {kmc} stand for the services' object ids.
    struct Case {
        const char* name;
        const char* request;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string request = c.request;
        for (auto [token, id] : {std::pair{"{ptz}", ptz_}, {"{config}", config_}, {"{kmc}", kmc_}}) {
            for (auto at = request.find(token); at != std::string::npos; at = request.find(token)) {
                request.replace(at, std::string(token).size(), std::to_string(id));
            }
        }
        RequestResult result = Send(request);
        EXPECT_EQ(result.ok, 0);
        const json reply = json::parse(result.reply, nullptr, false);
        EXPECT_EQ(reply["result"], false) << result.reply;
        EXPECT_EQ(reply["error"]["code"], c.code) << result.reply;

        const PtzStatus after = Status();
        EXPECT_STREQ(after.state, "Idle");
        EXPECT_TRUE(Near(after.position, {before.position[0], before.position[1], before.position[2]}, 0));
        EXPECT_STREQ(Movement().action, "None");
    }
}

TEST_F(CameraServices, CannedRepliesComeFromTheScenarioAndAtRunTime) {
    ASSERT_NO_FATAL_FAILURE(StartWith(R"({"faults": {"keloMiraControl.getKeloMiraPoints":
        {"delayMs": 100, "reply": {"result": true, "params": {"points": [{"rect": [-10, -5, 5000, 1300]}]}}}}})"));
    auto list = std::make_unique<PointList>();
    list->count = 1;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(PointExchange("getKeloMiraPoints", *list), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    ASSERT_EQ(list->count, 1);
    const QrxRect& box = list->entries[0].box;
    EXPECT_TRUE(box.left == -10 && box.top == -5 && box.right == 5000 && box.bottom == 1300);

    // Set and cleared while the camera serves: the next request sees each change.
    const json canned = {{"result", true},
                         {"params", {{"status", {{"MoveStatus", "Moving"}, {"Position", {1, 2, 3}}}}}}};
    camera::Fault fault;
    fault.kind = camera::Fault::Kind::CannedReply;
    fault.reply = canned;
    camera_->SetFault("ptz.getStatus", fault);
    EXPECT_EQ(WithoutId(Send(Format(kStatusRequest, ptz_)).reply), canned);
    EXPECT_EQ(WithoutId(Send(Format(kStatusRequest, 12345u)).reply), canned)
        << "whatever the method would answer";
    camera_->ClearFault("ptz.getStatus");
    const PtzStatus status = Status();
    EXPECT_STREQ(status.state, "Idle");
    EXPECT_TRUE(Near(status.position, {180, 30, 1}));
    EXPECT_EQ(Send(Format(kStatusRequest, 12345u)).ok, 0);
}

}  // namespace
}  // namespace kelomira::testing
