/*
 * Puts one PTZ model behind a mutex and serves it both to direct C++ callers and to JSON-RPC
 * handlers. The direct calls lock, pass the present moment to the model where it needs one and
 * return its answer; absolute moves are checked against the limits first. Register ties the RPC
 * method names to member functions and to the object ids fixed at construction.
 */
#include "services/CameraServices.h"

#include "services/ServiceRequests.h"

namespace kelomira::camera {

CameraServices::CameraServices(CameraSetup setup, ServiceObjectIds ids)
    : ids_(ids), model_(std::move(setup), PtzModel::Clock::now()) {}

PtzPosition CameraServices::PositionNow() {
    std::lock_guard lock(mutex_);
    // The clock is read with the lock held. Read before it, a thread that had to wait could give
    // the model an earlier moment than the call that went ahead of it.
    return model_.StatusAt(PtzModel::Clock::now()).position;
}

CameraSetup CameraServices::Setup() const {
    std::lock_guard lock(mutex_);
    // The returned copy is complete before the guard lets go, so a preset edit in another thread
    // cannot show up half done.
    return model_.Setup();
}

PtzModel::Status CameraServices::StatusNow() {
    std::lock_guard lock(mutex_);
    return model_.StatusAt(PtzModel::Clock::now());
}

std::optional<int32_t> CameraServices::RunningTourId() {
    std::lock_guard lock(mutex_);
    // The status itself is not needed. RunningTourId takes no time, so this call gives the model
    // the present moment before the question.
    model_.StatusAt(PtzModel::Clock::now());
    return model_.RunningTourId();
}

bool CameraServices::MoveTo(const PtzPosition& target) {
    std::lock_guard lock(mutex_);
    // The check and the move share one lock, so the limits tested are those in force when the move
    // starts.
    if (!model_.Setup().limits.Accepts(target)) {
        return false;
    }
    model_.MoveTo(target, PtzModel::Clock::now());
    return true;
}

bool CameraServices::GotoPreset(int32_t number) {
    std::lock_guard lock(mutex_);
    // There is no limits check as in MoveTo, because CameraSetup requires preset positions to lie
    // within the limits. The model's answer is passed on.
    return model_.GotoPreset(number, PtzModel::Clock::now());
}

PtzModel::TourCommand CameraServices::StartTour(int32_t tourId) {
    std::lock_guard lock(mutex_);
    // Whether the tour can start is the model's decision; its answer goes back unchanged, as in
    // StopTour.
    return model_.StartTour(tourId, PtzModel::Clock::now());
}

PtzModel::TourCommand CameraServices::StopTour(int32_t tourId) {
    std::lock_guard lock(mutex_);
    return model_.StopTour(tourId, PtzModel::Clock::now());
}

void CameraServices::Halt() {
    std::lock_guard lock(mutex_);
    model_.Halt(PtzModel::Clock::now());
}

bool CameraServices::MoveTo(const PtzPosition& target, const PtzSpeeds& speeds) {
    std::lock_guard lock(mutex_);
    // Only the target is tested here; the speeds go to the model as given.
    if (!model_.Setup().limits.Accepts(target)) {
        return false;
    }
    model_.MoveTo(target, speeds, PtzModel::Clock::now());
    return true;
}

// A velocity has no target to test, so nothing is refused here and there is no result. The timeout
// is a duration counted from the moment passed with it, not a point in time.
void CameraServices::TurnContinuously(const PtzVelocity& speed, PtzModel::Clock::duration timeout) {
    std::lock_guard lock(mutex_);
    model_.MoveContinuously(speed, timeout, PtzModel::Clock::now());
}

void CameraServices::HaltAxes(bool panTilt, bool zoom) {
    std::lock_guard lock(mutex_);
    // Pan and tilt are chosen together by one flag and zoom by the other, so one can be halted
    // without naming the other.
    model_.HaltAxes(panTilt, zoom, PtzModel::Clock::now());
}

// The id given with a method is that of the service its name starts with; a new method needs the
// matching one. A method that is not registered here gets the router's "Unknown method" reply.
void CameraServices::Register(RpcRouter& router) {
    RegisterFactory(router, "keloMiraControl", ids_.keloMiraControl);
    RegisterFactory(router, "configManager", ids_.configManager);
    RegisterFactory(router, "ptz", ids_.ptz);
    RegisterAddressed(router, "ptz.getStatus", ids_.ptz, this, &CameraServices::GetStatus);
    RegisterAddressed(router, "ptz.getPresets", ids_.ptz, this, &CameraServices::GetPresets);
    RegisterAddressed(router, "ptz.moveAbsolutely", ids_.ptz, this, &CameraServices::MoveAbsolutely);
    RegisterAddressed(router, "ptz.start", ids_.ptz, this, &CameraServices::Start);
    RegisterAddressed(router, "ptz.moveContinuously", ids_.ptz, this, &CameraServices::MoveContinuously);
    RegisterAddressed(router, "ptz.stop", ids_.ptz, this, &CameraServices::Stop);
    RegisterAddressed(router, "ptz.setPreset", ids_.ptz, this, &CameraServices::SetPreset);
    RegisterAddressed(router, "ptz.renamePreset", ids_.ptz, this, &CameraServices::RenamePreset);
    RegisterAddressed(router, "ptz.deletePreset", ids_.ptz, this, &CameraServices::DeletePreset);
    RegisterAddressed(router, "configManager.getConfig", ids_.configManager, this,
                      &CameraServices::GetConfig);
    RegisterAddressed(router, "keloMiraControl.getKeloMiraPoints", ids_.keloMiraControl, this,
                      &CameraServices::GetKeloMiraPoints);
    RegisterAddressed(router, "keloMiraControl.getPtzCoordinate", ids_.keloMiraControl, this,
                      &CameraServices::GetPtzCoordinate);
}

}  // namespace kelomira::camera
