// The "ptz" service's preset editing: save the position under a number, rename, delete.
#include "services/CameraServices.h"
#include "services/ServiceRequests.h"

namespace kelomira::camera {

// The request is read before the lock is taken, so a bad one is answered without waiting for the
// model. A unique_lock is used because PresetReply passes it on to KeepPresets, which must release
// it early.
RpcReply CameraServices::SetPreset(const RpcCall& call) {
    std::string problem;
    std::optional<PresetChange> change = ReadPresetChange(call, &problem);
    if (!change) {
        return InvalidParams(problem);
    }
    std::unique_lock lock(mutex_);
    return PresetReply(model_.SavePreset(change->index, std::move(change->name), PtzModel::Clock::now()),
                       change->index, lock);
}

RpcReply CameraServices::RenamePreset(const RpcCall& call) {
    std::string problem;
    std::optional<PresetChange> change = ReadPresetChange(call, &problem);
    if (!change) {
        return InvalidParams(problem);
    }
    std::unique_lock lock(mutex_);
    return PresetReply(model_.RenamePreset(change->index, std::move(change->name)), change->index, lock);
}

RpcReply CameraServices::DeletePreset(const RpcCall& call) {
    std::string problem;
    const std::optional<int32_t> index = ReadPresetIndex(call, &problem);
    if (!index) {
        return InvalidParams(problem);
    }
    std::unique_lock lock(mutex_);
    return PresetReply(model_.DeletePreset(*index), *index, lock);
}

// Expects lock to hold mutex_. A refusal returns with it still held, for the caller's lock object
// to release; only Done leaves the switch and reaches KeepPresets, so an unchanged list is not
// written.
RpcReply CameraServices::PresetReply(PtzModel::PresetCommand result, int32_t index,
                                     std::unique_lock<std::mutex>& lock) {
    const std::string preset = "Preset " + std::to_string(index);
    switch (result) {
        case PtzModel::PresetCommand::Done:
            break;
        case PtzModel::PresetCommand::NoSuchPreset:
            return InvalidParams("No preset " + std::to_string(index));
        case PtzModel::PresetCommand::PresetInTour:
            return InvalidParams(preset + " is a point of a tour");
        case PtzModel::PresetCommand::TooManyPresets:
            return InvalidParams("The camera holds at most " + std::to_string(PtzModel::kMaxPresets) +
                                 " presets");
    }
    KeepPresets(lock);
    return RpcReply::Result();
}

// Takes lock held and leaves it released on both paths. Version and setup are taken under that one
// lock, so a higher version goes with newer presets, while the keeper runs without holding up the
// other methods.
void CameraServices::KeepPresets(std::unique_lock<std::mutex>& lock) {
    const uint64_t version = ++presetVersion_;
    if (!keeper_) {
        lock.unlock();
        return;
    }
    // A copy, because model_ may change as soon as the lock is free.
    const CameraSetup setup = model_.Setup();
    lock.unlock();
    // A change that overtook this one while the lock was free has written this one's too.
    std::lock_guard keeping(keeperMutex_);
    // If change 6 gets here before change 5, keptVersion_ is 6 and 5 is skipped, so older presets
    // never replace newer ones.
    if (version > keptVersion_) {
        keeper_(setup);
        // Set after the call: a keeper that throws leaves its version unmarked.
        keptVersion_ = version;
    }
}

}  // namespace kelomira::camera
