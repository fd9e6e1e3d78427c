/*
 * Puts an ONVIF camera behind the RPC methods that a panel calls. Start loads the settings,
 * connects the client, builds the position mapping and picks a way of steering; the handlers bound
 * in Register use those objects, so it has to succeed before they run. A typical handler reads its
 * parameters, checks them against the limits or the preset list, ends the move in progress, sends
 * the ONVIF request and then notes in movement_ what the camera is doing. Device requests are made
 * without holding mutex_, which guards the preset list, the tour tokens, the movement and the stop
 * signal shared between calls.
 */
#include "bridge/OnvifCamera.h"

#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "LoginProof.h"
#include "bridge/CameraMotion.h"
#include "panorama/PanoramaHttp.h"
#include "rpc/RpcErrors.h"
#include "services/CameraServices.h"
#include "services/JsonValues.h"
#include "services/ServiceRequests.h"

namespace kelomira::camera::bridge {

using nlohmann::json;
using onvif::Result;

namespace {

// The stay at each preset of the tour that Tours() makes up, counted in tour seconds: StartTour
// multiplies it by settings_.tourSecondMs.
constexpr int kDefaultTourDuration = 5;

RpcReply DeviceFailure(const std::string& error) {
    return RpcReply::Error(RpcDeviceFailure, error);
}

// A range in the settings replaces the declared one as a whole. With -1 to 1 declared and -0.5 to
// 0.5 in the settings, our first end value belongs to -0.5 and our second to 0.5. The second end
// may be the smaller one, which turns the axis round.
onvif::AxisMapping AxisFrom(const AxisSettings& settings, double declaredLow, double declaredHigh) {
    const auto [low, high] = settings.range.value_or(std::pair{declaredLow, declaredHigh});
    return {low, high, settings.ours.first, settings.ours.second};
}

// The kind of a failed Connect, from the client's sentence: the fault or HTTP status of a refused log-in,
// libcurl's words for a host that did not answer, the search for a PTZ profile. A refused log-in with the
// camera's clock minutes off ours is most likely the clock: cameras check the signature's time.
OnvifFailure ConnectFailureKind(const std::string& error, std::chrono::milliseconds clockOffset) {
    // The order of the tests matters, because one sentence can match several. An error containing
    // ": HTTP 401" also contains ": HTTP ", so the log-in test has to come before the one for a
    // host that does not speak ONVIF.
    const auto has = [&error](std::string_view part) { return error.find(part) != std::string::npos; };
    if (has("NotAuthorized") || has("HTTP 401")) {
        // The offset counts in both directions, and exactly three minutes is still a log-in
        // failure: 180000 ms gives FailureLogin, while 180001 ms or -200000 ms gives FailureClock.
        return std::chrono::abs(clockOffset) > std::chrono::minutes(3) ? OnvifFailure::FailureClock
                                                                       : OnvifFailure::FailureLogin;
    }
    if (has("names no PTZ service") || (has("no profile") && has("PTZ"))) {
        return OnvifFailure::FailureNotPtz;
    }
    // The texts are taken from libcurl at run time instead of being written out here, so the match
    // holds when another libcurl version words them differently.
    if (has(curl_easy_strerror(CURLE_COULDNT_RESOLVE_HOST))) {
        return OnvifFailure::FailureUnknownName;
    }
    if (has(curl_easy_strerror(CURLE_COULDNT_CONNECT))) {
        return OnvifFailure::FailureRefused;
    }
    for (const CURLcode code :
         {CURLE_OPERATION_TIMEDOUT, CURLE_GOT_NOTHING, CURLE_RECV_ERROR, CURLE_SEND_ERROR}) {
        if (has(curl_easy_strerror(code))) {
            return OnvifFailure::FailureNoAnswer;
        }
    }
    if (has("no answer within")) {
        return OnvifFailure::FailureNoAnswer;
    }
    if (has("without a SOAP 1.2 envelope") || has(": HTTP ")) {
        return OnvifFailure::FailureNotOnvif;
    }
    return OnvifFailure::FailureOther;
}

}  // namespace

OnvifCamera::OnvifCamera(OnvifBridgeOptions options) : options_(std::move(options)) {}

// Shutdown comes first, so that the background work has ended before the members go. The password
// is wiped here as well because Start may never have run, or may have returned on bad settings
// before its own wipe.
OnvifCamera::~OnvifCamera() {
    Shutdown();
    morvane::proof::Wipe(options_.password);
}

bool OnvifCamera::Start(std::string* error) {
    // Without a settings file, settings_ keeps the defaults of BridgeSettings. With one, a failed
    // load ends Start before the camera is contacted.
    if (!options_.settingsPath.empty()) {
        std::optional<BridgeSettings> settings = BridgeSettings::Load(options_.settingsPath, error);
        if (!settings) {
            if (options_.failure != nullptr) {
                options_.failure->kind = OnvifFailure::FailureSettings;
            }
            return false;
        }
        settings_ = std::move(*settings);
    }
    onvif::OnvifClient::Options client{options_.url,
                                       options_.user,
                                       options_.password,
                                       {},
                                       settings_.allowBasicAuth,
                                       settings_.tlsFingerprint,
                                       settings_.profile};
    client.limits.timeoutMs = settings_.requestTimeoutMs;
    // The client options hold their own copy by now, so ours can go before the network is touched.
    // It also means that one object can log in through one Start only: a second call would no
    // longer have the password.
    morvane::proof::Wipe(options_.password);
    client_ = std::make_unique<onvif::OnvifClient>(std::move(client));
    if (Result<onvif::Done> connected = client_->Connect(); !connected) {
        *error = "the ONVIF camera at " + options_.url + " cannot be used: " + connected.Error();
        if (options_.failure != nullptr) {
            // The client stays in place after a failed Connect, so its clock offset can still be
            // read. The cast to seconds drops the fraction towards zero: -200500 ms is reported as
            // -200.
            const std::chrono::milliseconds offset = client_->ClockOffset();
            *options_.failure = {ConnectFailureKind(connected.Error(), offset),
                                 std::chrono::duration_cast<std::chrono::seconds>(offset).count()};
        }
        return false;
    }
    // The declared ranges are known only after Connect, so the mapping and the limits are made
    // here. The steering, tour runner and sweep below are given the mapping and must be built
    // after it.
    const onvif::DeclaredRanges& declared = client_->Ranges();
    mapping_.pan = AxisFrom(settings_.pan, declared.panLow, declared.panHigh);
    mapping_.tilt = AxisFrom(settings_.tilt, declared.tiltLow, declared.tiltHigh);
    mapping_.zoom = AxisFrom(settings_.zoom, declared.zoomLow, declared.zoomHigh);
    limits_ = mapping_.Limits();
    const SteeringWays ways = ChooseWays(client_->Spaces());
    // Only pan and tilt are required; a camera without a way to zoom passes this check.
    if (ways.panTilt == MoveWay::None) {
        *error = "the ONVIF camera at " + options_.url +
                 " cannot be used: it declares no generic space to move pan and tilt by (an "
                 "AbsolutePanTiltPositionSpace, RelativePanTiltTranslationSpace or "
                 "ContinuousPanTiltVelocitySpace)";
        if (options_.failure != nullptr) {
            options_.failure->kind = OnvifFailure::FailureNotPtz;
        }
        return false;
    }
    steering_ = std::make_unique<CameraSteering>(*client_, mapping_, ways, settings_.steering);
    // Whether the request succeeds decides who runs the tours, and the answer stands for the life
    // of this object. If the settings give the tours to the bridge, the camera is not asked and
    // cameraTours_ stays false.
    if (!settings_.bridgeRunsTours) {
        cameraTours_ = client_->GetPresetTours().Ok();
    }
    tourRunner_ = std::make_unique<TourRunner>(
        *client_, mapping_, TourRunner::Timing{settings_.sweep.settleTimeoutMs, settings_.sweep.pollMs});
    sweep_ = std::make_unique<PanoramaSweep>(*client_, mapping_, settings_, *steering_);
    // Fills the list that GotoPreset and the tours use. A failure does not fail Start: the list
    // stays empty, and KnownPresets asks again when it is needed.
    FreshPresets();
    return true;
}

// Runs from the destructor too, perhaps a second time or after a Start that failed half way, hence
// the tests for null. The stop signal has to be raised before Join, or Join would wait until a
// slow move reached its target. The lock is given up before that wait.
void OnvifCamera::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (moveStop_) {
            moveStop_->Raise();  // a continuous move to a position ends with the server
        }
    }
    steeredMove_.Join();
    if (sweep_) {
        sweep_->Shutdown();
    }
    if (tourRunner_) {
        tourRunner_->Stop();
    }
}

// Reads what the client learned from the device, so it needs the client that Start creates. The
// general name is used when manufacturer and model are both empty.
std::string OnvifCamera::Model() const {
    const onvif::DeviceInformation& device = client_->Device();
    const std::string name =
        device.manufacturer.empty() ? device.model : device.manufacturer + " " + device.model;
    return name.empty() ? std::string("ONVIF camera") : name;
}

std::string OnvifCamera::SerialNumber() const {
    return client_->Device().serialNumber;
}

// Binds each method to the id of the object it belongs to. The ids are drawn at random for each
// OnvifCamera, so a caller gets them from the factory methods registered first, and ids from an
// earlier run do not carry over.
void OnvifCamera::Register(RpcRouter& router) {
    RegisterFactory(router, "keloMiraControl", ids_.keloMiraControl);
    RegisterFactory(router, "configManager", ids_.configManager);
    RegisterFactory(router, "ptz", ids_.ptz);
    RegisterAddressed(router, "ptz.getStatus", ids_.ptz, this, &OnvifCamera::GetStatus);
    RegisterAddressed(router, "ptz.getPresets", ids_.ptz, this, &OnvifCamera::GetPresets);
    RegisterAddressed(router, "ptz.moveAbsolutely", ids_.ptz, this, &OnvifCamera::MoveAbsolutely);
    RegisterAddressed(router, "ptz.start", ids_.ptz, this, &OnvifCamera::StartCommand);
    RegisterAddressed(router, "ptz.moveContinuously", ids_.ptz, this, &OnvifCamera::MoveContinuously);
    RegisterAddressed(router, "ptz.stop", ids_.ptz, this, &OnvifCamera::StopMoving);
    RegisterAddressed(router, "ptz.setPreset", ids_.ptz, this, &OnvifCamera::SetPreset);
    RegisterAddressed(router, "ptz.renamePreset", ids_.ptz, this, &OnvifCamera::RenamePreset);
    RegisterAddressed(router, "ptz.deletePreset", ids_.ptz, this, &OnvifCamera::DeletePreset);
    RegisterAddressed(router, "configManager.getConfig", ids_.configManager, this, &OnvifCamera::GetConfig);
    RegisterAddressed(router, "keloMiraControl.getKeloMiraPoints", ids_.keloMiraControl, this,
                      &OnvifCamera::GetKeloMiraPoints);
    RegisterAddressed(router, "keloMiraControl.getPtzCoordinate", ids_.keloMiraControl, this,
                      &OnvifCamera::GetPtzCoordinate);
    RegisterAddressed(router, "keloMiraControl.startGenerateKeloMira", ids_.keloMiraControl, this,
                      &OnvifCamera::StartGenerate);
    RegisterAddressed(router, "keloMiraControl.stopGenerateKeloMira", ids_.keloMiraControl, this,
                      &OnvifCamera::StopGenerate);
    RegisterAddressed(router, "keloMiraControl.getKeloMiraProgress", ids_.keloMiraControl, this,
                      &OnvifCamera::GetProgress);
    RegisterAddressed(router, "keloMiraControl.getImageInfo", ids_.keloMiraControl, this,
                      &OnvifCamera::GetImageInfo);
    RegisterAddressed(router, "keloMiraControl.getStreamUri", ids_.keloMiraControl, this,
                      &OnvifCamera::GetStreamUri);
}

void OnvifCamera::ServeFile(const std::string& path, httplib::Response& response) {
    // One call fetches picture and path together, so both belong to the same panorama even if a
    // sweep finishes meanwhile. No picture yet, or the path of an older panorama, gives "not
    // found".
    PanoramaFile file = sweep_->CurrentFile();
    if (!file.jpeg || path != file.urlPath) {
        SendNotFound(response);
        return;
    }
    SendPanoramaFile(
        std::move(file.jpeg), PanoramaHttpFault{}, [](int) { return true; }, response);
}

std::optional<std::string> OnvifCamera::LivePicture(std::string* error) {
    Result<std::string> uri = client_->GetSnapshotUri();
    // A failure to get the URI is carried over into the picture's result, so the single check
    // below covers both requests.
    Result<std::string> picture =
        uri ? client_->FetchSnapshot(*uri) : Result<std::string>::Failure(uri.Error());
    if (!picture) {
        *error = picture.Error();
        return std::nullopt;
    }
    return std::move(*picture);
}

// ptz

RpcReply OnvifCamera::GetStatus(const RpcCall&) {
    bool moving = false;
    Result<PtzPosition> position = CurrentPosition(*client_, mapping_, &moving);
    if (!position) {
        return DeviceFailure(position.Error());
    }
    return RpcReply::Result(
        true,
        {{"status", {{"MoveStatus", moving ? "Moving" : "Idle"}, {"Position", PositionJson(*position)}}}});
}

RpcReply OnvifCamera::GetPresets(const RpcCall&) {
    Result<std::vector<onvif::DevicePreset>> presets = FreshPresets();
    if (!presets) {
        return DeviceFailure(presets.Error());
    }
    json list = json::array();
    for (std::size_t i = 0; i < presets->size(); ++i) {
        // Numbers shown to the panel start at 1, while the PresetIndex of a tour point starts at
        // 0: the first preset has Index 1 here and PresetIndex 0 in the PtzTour table.
        list.push_back({{"Index", i + 1}, {"Name", (*presets)[i].name}});
    }
    return RpcReply::Result(true, {{"presets", std::move(list)}});
}

RpcReply OnvifCamera::MoveAbsolutely(const RpcCall& call) {
    std::string problem;
    const std::optional<PtzPosition> target = ReadMoveTarget(call, &problem);
    if (!target) {
        return InvalidParams(problem);
    }
    // The zoom gets a lower bound of its own besides Accepts. The smaller of the two end values is
    // taken because a reversed axis has its larger value at the low end: with oursAtLow 128 and
    // oursAtHigh 1, the bound is 1.
    if (!limits_.Accepts(*target) ||
        target->zoom < std::min(mapping_.zoom.oursAtLow, mapping_.zoom.oursAtHigh)) {
        return InvalidParams("The position lies outside the camera's limits");
    }
    // Called only after the target has passed the checks, so a refused request leaves the running
    // move or tour alone.
    const std::shared_ptr<StopSignal> stop = NewMove();
    const onvif::GenericPosition generic = mapping_.ToGeneric(*target);
    // When steering does not wait for the camera, the move is sent on the calling thread and its
    // failure can still go into the reply.
    if (steering_->AtOnce()) {
        if (Result<onvif::Done> moved = steering_->MoveTo(generic, *stop); !moved) {
            return DeviceFailure(moved.Error());
        }
    } else {
        // Relative and continuous steering take as long as the camera does: the reply goes out at once, as
        // a camera answers a move, and the panel's view box follows the camera on its way. A failure stops
        // the camera where it is.
        steeredMove_.Start([this, generic, stop] {
            // The signal is captured as a shared pointer, so this move keeps its own one after a
            // later NewMove has put another into moveStop_. An error after that signal was raised
            // only means that the move was ended on purpose, so it is not printed. Other errors go
            // to stderr because the reply has already been sent.
            if (Result<onvif::Done> moved = steering_->MoveTo(generic, *stop); !moved && !stop->Raised()) {
                std::fprintf(stderr, "kelomira-camera: %s\n", moved.Error().c_str());
            }
        });
    }
    std::lock_guard lock(mutex_);
    movement_ = {"None", 0};
    return RpcReply::Result();
}

RpcReply OnvifCamera::StartCommand(const RpcCall& call) {
    std::string problem;
    const std::optional<camera::StartCommand> command = ReadStartCommand(call, &problem);
    if (!command) {
        return InvalidParams(problem);
    }
    // GotoPreset takes the number as sent, counted from 1. The tour methods take an id counted
    // from 0 and add 1 again in their error texts.
    if (command->code == "GotoPreset") {
        return GotoPreset(command->arg1);
    }
    if (command->code == "StartTour") {
        return StartTour(TourIndex(command->arg1));
    }
    if (command->code == "StopTour") {
        return StopTour(TourIndex(command->arg1));
    }
    return InvalidParams("Unknown code \"" + command->code + "\" (GotoPreset, StartTour, StopTour)");
}

RpcReply OnvifCamera::GotoPreset(int32_t number) {
    // Uses the stored list rather than a new request, so a number means the place in the list as
    // last read.
    std::vector<onvif::DevicePreset> presets = KnownPresets();
    if (number < 1 || static_cast<std::size_t>(number) > presets.size()) {
        return InvalidParams("No preset " + std::to_string(number));
    }
    // The returned signal is not needed: the camera drives to the preset by itself, and no loop of
    // ours has to be interrupted.
    NewMove();
    if (Result<onvif::Done> done = client_->GotoPreset(presets[number - 1].token); !done) {
        return DeviceFailure(done.Error());
    }
    std::lock_guard lock(mutex_);
    // The movement counts from 0: going to preset 3 is recorded as {"Preset", 2}.
    movement_ = {"Preset", number - 1};
    return RpcReply::Result();
}

RpcReply OnvifCamera::StartTour(int32_t tourId) {
    // Has a second effect when the camera runs the tours: it renews tourTokens_ in the order of
    // the returned tours, so the id checked here also finds the token below.
    Result<std::vector<Tour>> tours = Tours();
    if (!tours) {
        return DeviceFailure(tours.Error());
    }
    if (tourId < 0 || static_cast<std::size_t>(tourId) >= tours->size()) {
        return InvalidParams("No tour " + std::to_string(tourId + 1));
    }
    const Tour& tour = (*tours)[tourId];
    if (tour.points.empty()) {
        return InvalidParams("Tour " + std::to_string(tourId + 1) + " has no points");
    }
    if (cameraTours_) {
        std::string token;
        {
            std::lock_guard lock(mutex_);
            // The token is copied under the lock and the request sent after it is released, so a
            // slow camera does not hold up calls that only read the movement.
            token = tourTokens_.at(tourId);
        }
        if (Result<onvif::Done> done = client_->OperatePresetTour(token, "Start"); !done) {
            return DeviceFailure(done.Error());
        }
    } else if (tourRunner_->Running() != tourId) {
        // Reached only if this tour is not already running, so starting it twice does not send it
        // back to its first point.
        const std::vector<onvif::DevicePreset> presets = KnownPresets();
        std::vector<TourRunner::Point> points;
        for (const TourPoint& point : tour.points) {
            // Tours from the settings can name more presets than the camera has. One such point
            // refuses the whole tour, before the tour runner is touched.
            if (point.presetIndex < 0 || static_cast<std::size_t>(point.presetIndex) >= presets.size()) {
                return InvalidParams("Tour " + std::to_string(tourId + 1) +
                                     " names a preset the camera lacks");
            }
            // The runner gets tokens instead of list places, so a preset deleted or added later
            // does not shift the remaining stops. With tourSecondMs at 1000, a duration of 5
            // becomes 5000.
            points.push_back({presets[point.presetIndex].token, point.duration * settings_.tourSecondMs});
        }
        tourRunner_->Start(tourId, std::move(points));
    }
    std::lock_guard lock(mutex_);
    movement_ = {"Tour", tourId};
    return RpcReply::Result();
}

RpcReply OnvifCamera::StopTour(int32_t tourId) {
    Result<std::vector<Tour>> tours = Tours();
    if (!tours) {
        return DeviceFailure(tours.Error());
    }
    if (tourId < 0 || static_cast<std::size_t>(tourId) >= tours->size()) {
        return InvalidParams("No tour " + std::to_string(tourId + 1));
    }
    // Movement() first clears a bridge tour that has ended by itself, so such a tour counts as
    // stopped here. Asking to stop a tour that is not running succeeds and leaves the other
    // movement as it is.
    if (Movement().action != "Tour" || Movement().number != tourId) {
        return RpcReply::Result();  // another tour, or none, runs: nothing to stop
    }
    if (cameraTours_) {
        std::string token;
        {
            std::lock_guard lock(mutex_);
            token = tourTokens_.at(tourId);
        }
        if (Result<onvif::Done> done = client_->OperatePresetTour(token, "Stop"); !done) {
            return DeviceFailure(done.Error());
        }
    } else {
        tourRunner_->Stop();
    }
    std::lock_guard lock(mutex_);
    movement_ = {"None", 0};
    return RpcReply::Result();
}

// configManager

RpcReply OnvifCamera::GetConfig(const RpcCall& call) {
    const json* name = FindParam(call, "name");
    if (name == nullptr || !name->is_string()) {
        return InvalidParams("\"name\" must be a string");
    }
    // The preset table is read anew from the camera, since presets can also be changed by other
    // clients of the camera.
    if (*name == "PtzPreset") {
        Result<std::vector<onvif::DevicePreset>> presets = FreshPresets();
        if (!presets) {
            return DeviceFailure(presets.Error());
        }
        json table = json::array();
        for (std::size_t i = 0; i < presets->size(); ++i) {
            const onvif::DevicePreset& preset = (*presets)[i];
            // A preset whose place the camera does not tell, or tells outside its ranges, has no box to draw.
            std::optional<PtzPosition> position =
                preset.position ? mapping_.ToOurs(*preset.position) : std::nullopt;
            // Index stays the place in the whole list even where entries are left out: if the
            // second of three presets has no usable position, the table holds numbers 1 and 3,
            // which GotoPreset still understands.
            if (position) {
                table.push_back({{"Index", i + 1},
                                 {"Name", preset.name},
                                 {"Enable", true},
                                 {"Position", PositionJson(*position)}});
            }
        }
        return RpcReply::Result(true, {{"table", std::move(table)}});
    }
    if (*name == "PtzTour") {
        Result<std::vector<Tour>> tours = Tours();
        if (!tours) {
            return DeviceFailure(tours.Error());
        }
        json table = json::array();
        for (const Tour& tour : *tours) {
            json points = json::array();
            for (const TourPoint& point : tour.points) {
                points.push_back({{"PresetIndex", point.presetIndex},
                                  {"Duration", point.duration},
                                  {"Speed", point.speed}});
            }
            table.push_back({{"Name", tour.name}, {"Enable", true}, {"Presets", std::move(points)}});
        }
        return RpcReply::Result(true, {{"table", std::move(table)}});
    }
    // Answered from memory without asking the camera, so it tells what was last started through
    // this bridge.
    if (*name == "PtzMovement") {
        const MovementFunction movement = Movement();
        return RpcReply::Result(true,
                                {{"table", {{"Action", movement.action}, {"Number", movement.number}}}});
    }
    return InvalidParams("Unknown configuration \"" + name->get<std::string>() +
                         "\" (PtzPreset, PtzTour, PtzMovement)");
}

// Besides reading, this corrects the stored movement, so callers use it instead of movement_. It
// takes mutex_ itself and must not be called with that lock held.
MovementFunction OnvifCamera::Movement() {
    std::lock_guard lock(mutex_);
    // A tour the bridge ran may have ended by itself, when the camera failed a request.
    if (!cameraTours_ && movement_.action == "Tour" && tourRunner_->Running() != movement_.number) {
        movement_ = {"None", 0};
    }
    return movement_;
}

// Replaces the stored list only on success; after a failed request the previous list stays in use.
onvif::Result<std::vector<onvif::DevicePreset>> OnvifCamera::FreshPresets() {
    Result<std::vector<onvif::DevicePreset>> presets = client_->GetPresets();
    if (presets) {
        std::lock_guard lock(mutex_);
        presets_ = *presets;
    }
    return presets;
}

std::vector<onvif::DevicePreset> OnvifCamera::KnownPresets() {
    {
        std::lock_guard lock(mutex_);
        // An empty list counts as not yet known, so a camera without presets is asked again at
        // each call. If that request fails, the caller gets an empty list and no error, and
        // GotoPreset then answers that there is no such preset.
        if (!presets_.empty()) {
            return presets_;
        }
    }
    Result<std::vector<onvif::DevicePreset>> presets = FreshPresets();
    return presets ? *presets : std::vector<onvif::DevicePreset>{};
}

onvif::Result<std::vector<Tour>> OnvifCamera::Tours() {
    const std::vector<onvif::DevicePreset> presets = KnownPresets();
    if (!cameraTours_) {
        // Tours in the settings win even if the list is empty, which is how to have no tours at
        // all.
        if (settings_.tours) {
            return *settings_.tours;
        }
        // Without tours of its own the camera gets one over all its presets.
        Tour all{"All presets", true, {}};
        for (std::size_t i = 0; i < presets.size(); ++i) {
            // With three presets this gives points 0, 1 and 2, each with a stay of 5 and speed 7.
            all.points.push_back({static_cast<int32_t>(i), kDefaultTourDuration, 7});
        }
        return std::vector<Tour>{std::move(all)};
    }
    Result<std::vector<onvif::DeviceTour>> deviceTours = client_->GetPresetTours();
    if (!deviceTours) {
        return Result<std::vector<Tour>>::Failure(deviceTours.Error());
    }
    std::vector<Tour> tours;
    std::vector<std::string> tokens;
    for (const onvif::DeviceTour& deviceTour : *deviceTours) {
        Tour tour{deviceTour.name, true, {}};
        for (const onvif::DeviceTourSpot& spot : deviceTour.spots) {
            // The camera names presets by token while our tour points use places in the list, so
            // the third preset becomes 2. A spot whose token is not in the list is left out, and
            // the tour may end up with no points, which StartTour refuses.
            auto found = std::find_if(presets.begin(), presets.end(), [&](const onvif::DevicePreset& preset) {
                return preset.token == spot.presetToken;
            });
            if (found != presets.end()) {
                // Keeps the stay between one second and one day, which also makes it fit 32 bits:
                // 0 becomes 1, and 100000 becomes 86400.
                tour.points.push_back({static_cast<int32_t>(found - presets.begin()),
                                       static_cast<int32_t>(std::clamp(spot.staySeconds, 1LL, 86400LL)), 7});
            }
        }
        tours.push_back(std::move(tour));
        // Added in step with the tours, including those left without points, so a tour id is the
        // same place in both lists.
        tokens.push_back(deviceTour.token);
    }
    std::lock_guard lock(mutex_);
    // Put in place only once the list is complete; a failed request above leaves the earlier
    // tokens.
    tourTokens_ = std::move(tokens);
    return tours;
}

// keloMiraControl

RpcReply OnvifCamera::GetKeloMiraPoints(const RpcCall& call) {
    // Pure arithmetic on the limits that Start worked out; neither this nor the reverse conversion
    // below contacts the camera.
    return PositionsToBoxes(call, limits_);
}

RpcReply OnvifCamera::GetPtzCoordinate(const RpcCall& call) {
    return BoxesToPositions(call, limits_);
}

RpcReply OnvifCamera::StartGenerate(const RpcCall&) {
    NewMove();  // the sweep takes the camera from a tour or a steered move
    sweep_->Start();
    return RpcReply::Result();
}

RpcReply OnvifCamera::StopGenerate(const RpcCall&) {
    sweep_->Stop();
    return RpcReply::Result();
}

RpcReply OnvifCamera::GetProgress(const RpcCall&) {
    // The reply to StartGenerate says nothing of how the sweep goes, so a sweep that failed is
    // reported here, as a device failure.
    Result<int> progress = sweep_->Progress();
    if (!progress) {
        return DeviceFailure(progress.Error());
    }
    return RpcReply::Result(true, {{"progress", *progress}});
}

RpcReply OnvifCamera::GetImageInfo(const RpcCall&) {
    // This is the same path that ServeFile compares with, so it changes together with the picture.
    return RpcReply::Result(true, {{"url", sweep_->CurrentFile().urlPath}});
}

RpcReply OnvifCamera::GetStreamUri(const RpcCall&) {
    // Asked each time: a camera may put a session token into the URI that does not last.
    Result<std::optional<std::string>> uri = client_->GetStreamUri();
    // Two levels are told apart: a failed result means the request went wrong, and an empty value
    // inside a good one means that the camera has no stream.
    if (!uri) {
        return DeviceFailure(uri.Error());
    }
    if (!*uri) {
        // What the simulated camera answers without a stream.
        return RpcReply::Error(RpcUnknownMethod, "The camera has no stream");
    }
    return RpcReply::Result(true, {{"uri", **uri}});
}

}  // namespace kelomira::camera::bridge
