// Preset and tour editing for the camera's other faces (ONVIF): checked and applied under the model's lock,
// preset changes kept as ptz.setPreset keeps them.
#include <algorithm>

#include "services/CameraServices.h"

namespace kelomira::camera {

namespace {

bool NameTakenByOther(const CameraSetup& setup, const std::string& name, int32_t number) {
    return std::any_of(setup.presets.begin(), setup.presets.end(),
                       [&](const Preset& preset) { return preset.number != number && preset.name == name; });
}

int32_t FirstFreeNumber(const CameraSetup& setup) {
    // The presets are few (kMaxPresets), so a search from 1 is cheap; one of 1..size+1 is free.
    int32_t number = 1;
    while (setup.FindPreset(number) != nullptr) {
        ++number;
    }
    return number;
}

// "Preset <n>", or with a further count when a preset has that name already.
std::string NewPresetName(const CameraSetup& setup, int32_t number) {
    const std::string base = "Preset " + std::to_string(number);
    std::string name = base;
    for (int again = 2; NameTakenByOther(setup, name, number); ++again) {
        name = base + " (" + std::to_string(again) + ")";
    }
    return name;
}

}  // namespace

CameraServices::PresetEdit CameraServices::SavePresetHere(PresetSave save, int32_t* saved) {
    std::unique_lock lock(mutex_);
    const auto now = PtzModel::Clock::now();
    if (save.refuseWhileMoving && model_.StatusAt(now).moving) {
        return PresetEdit::Moving;
    }
    const CameraSetup& setup = model_.Setup();
    const int32_t number = save.number == 0 ? FirstFreeNumber(setup) : save.number;
    const Preset* existing = setup.FindPreset(number);
    if (save.number != 0 && existing == nullptr) {
        return PresetEdit::NoSuchPreset;
    }
    std::string name;
    if (save.name) {
        if (NameTakenByOther(setup, *save.name, number)) {
            return PresetEdit::NameTaken;
        }
        name = std::move(*save.name);
    } else {
        name = existing != nullptr ? existing->name : NewPresetName(setup, number);
    }
    switch (model_.SavePreset(number, std::move(name), now)) {
        case PtzModel::PresetCommand::Done:
            break;
        case PtzModel::PresetCommand::TooManyPresets:
            return PresetEdit::TooManyPresets;
        case PtzModel::PresetCommand::NoSuchPreset:
        case PtzModel::PresetCommand::PresetInTour:
            return PresetEdit::NoSuchPreset;  // saving answers neither
    }
    *saved = number;
    KeepPresets(lock);
    return PresetEdit::Done;
}

CameraServices::PresetEdit CameraServices::RemovePreset(int32_t number) {
    std::unique_lock lock(mutex_);
    switch (model_.DeletePreset(number)) {
        case PtzModel::PresetCommand::Done:
            break;
        case PtzModel::PresetCommand::PresetInTour:
            return PresetEdit::PresetInTour;
        case PtzModel::PresetCommand::NoSuchPreset:
        case PtzModel::PresetCommand::TooManyPresets:
            return PresetEdit::NoSuchPreset;
    }
    KeepPresets(lock);
    return PresetEdit::Done;
}

PtzModel::TourEdit CameraServices::AddTour(std::string name, int32_t* tourId) {
    std::unique_lock lock(mutex_);
    return KeepTours(model_.AddTour(std::move(name), tourId), lock);
}

PtzModel::TourEdit CameraServices::ReplaceTour(int32_t tourId, Tour tour) {
    std::unique_lock lock(mutex_);
    return KeepTours(model_.ReplaceTour(tourId, std::move(tour), PtzModel::Clock::now()), lock);
}

PtzModel::TourEdit CameraServices::RemoveTour(int32_t tourId) {
    std::unique_lock lock(mutex_);
    return KeepTours(model_.RemoveTour(tourId, PtzModel::Clock::now()), lock);
}

PtzModel::TourEdit CameraServices::KeepTours(PtzModel::TourEdit result, std::unique_lock<std::mutex>& lock) {
    // The keeper writes the tours beside the presets: a file whose tours named a preset removed since would
    // not load again.
    if (result == PtzModel::TourEdit::Done)
        KeepPresets(lock);
    return result;
}

}  // namespace kelomira::camera
