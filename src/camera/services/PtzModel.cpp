/*
 * Works out where the camera is from the start, target or speed and timing of its latest motion,
 * instead of stepping it along. Travel_ describes a move to a target or a camera standing still;
 * drive_, while set, takes its place; tour_ keeps replacing travel_ leg by leg and is never set
 * together with drive_. Methods that depend on the present motion call Advance first, because
 * PositionAt and MovingAt know nothing of tours and read only the current leg. Callers pass times
 * that do not run backwards.
 */
#include "services/PtzModel.h"

#include <algorithm>
#include <cmath>

namespace kelomira::camera {

namespace {

// A raw difference of -340 becomes 20 and one of 190 becomes -170. Exactly half a turn goes the
// positive way: -180 becomes 180.
double ShortPanDelta(double from, double to) {
    double delta = WrapPan(to) - WrapPan(from);
    if (delta > 180) {
        delta -= 360;
    } else if (delta <= -180) {
        delta += 360;
    }
    return delta;
}

// An axis that stops at its limits still turns while it has room in its direction.
bool AxisTurns(double at, double speed, double low, double high) {
    return (speed > 0 && at < high) || (speed < 0 && at > low);
}

}  // namespace

// movement_ is read from setup_, not from the moved-from parameter; this works because setup_ is
// declared before it.
PtzModel::PtzModel(CameraSetup setup, TimePoint now) : setup_(std::move(setup)), movement_(setup_.movement) {
    setup_.start.pan = WrapPan(setup_.start.pan);
    // A travel of length zero is how the model says "standing": PositionAt returns its target at
    // once and MovingAt is false.
    travel_ = {setup_.start, setup_.start, 0, now, {}};
}

PtzModel::Status PtzModel::StatusAt(TimePoint now) {
    Advance(now);
    return {MovingAt(now), PositionAt(now)};
}

void PtzModel::MoveTo(const PtzPosition& target, TimePoint now) {
    Advance(now);
    // Without this, the next Advance would add a dwell to the new travel and carry the tour on.
    tour_.reset();
    TravelTo(target, now);
    movement_ = {"None", 0};
}

// The lookup precedes any change, so an unknown number leaves a running tour or move alone.
bool PtzModel::GotoPreset(int32_t number, TimePoint now) {
    const Preset* preset = setup_.FindPreset(number);
    if (preset == nullptr) {
        return false;
    }
    Advance(now);
    tour_.reset();
    TravelTo(preset->position, now);
    // Movement counts presets from 0: preset 3 is reported as 2.
    movement_ = {"Preset", number - 1};
    return true;
}

PtzModel::TourCommand PtzModel::StartTour(int32_t tourId, TimePoint now) {
    const Tour* tour = FindTour(tourId);
    if (tour == nullptr) {
        return TourCommand::NoSuchTour;
    }
    if (tour->points.empty()) {
        return TourCommand::TourWithoutPoints;
    }
    Advance(now);
    // Starting the running tour again must not send it back to its first point.
    if (tour_ && tour_->id == tourId) {
        return TourCommand::Done;
    }
    tour_ = RunningTour{tourId, 0};
    TravelTo(PointPosition(*tour, 0), now);
    movement_ = {"Tour", tourId};
    return TourCommand::Done;
}

PtzModel::TourCommand PtzModel::StopTour(int32_t tourId, TimePoint now) {
    if (FindTour(tourId) == nullptr) {
        return TourCommand::NoSuchTour;
    }
    Advance(now);
    // Another tour, or none, is running, so the present motion stays as it is.
    if (!tour_ || tour_->id != tourId) {
        return TourCommand::Done;
    }
    tour_.reset();
    StandAt(now);
    movement_ = {"None", 0};
    return TourCommand::Done;
}

void PtzModel::Halt(TimePoint now) {
    Advance(now);
    tour_.reset();
    StandAt(now);
    movement_ = {"None", 0};
}

// timeout must not be negative, as the drive's end may not come before its start.
void PtzModel::MoveContinuously(const PtzVelocity& speed, Clock::duration timeout, TimePoint now) {
    const PtzVelocity clamped{std::clamp(speed.pan, -setup_.speeds.pan, setup_.speeds.pan),
                              std::clamp(speed.tilt, -setup_.speeds.tilt, setup_.speeds.tilt),
                              std::clamp(speed.zoom, -setup_.speeds.zoom, setup_.speeds.zoom)};
    // Halt leaves travel_.to at the present position, which the drive then starts from. With all
    // speeds zero no drive is set and the camera simply stands.
    Halt(now);
    if (clamped.pan != 0 || clamped.tilt != 0 || clamped.zoom != 0) {
        drive_ = Drive{travel_.to, clamped, now, now + timeout};
    }
}

void PtzModel::MoveTo(const PtzPosition& target, const PtzSpeeds& speeds, TimePoint now) {
    // A floor keeps the travel's time finite.
    const auto top = [](double asked, double camera) { return std::clamp(asked, camera * 1e-3, camera); };
    // With a camera speed of 100, asking for 0 gives 0.1 and asking for 500 gives 100. The lower
    // bound also keeps TravelTo from dividing by zero.
    const PtzSpeeds bounded{top(speeds.pan, setup_.speeds.pan), top(speeds.tilt, setup_.speeds.tilt),
                            top(speeds.zoom, setup_.speeds.zoom)};
    Advance(now);
    tour_.reset();
    TravelTo(target, now, bounded);
    movement_ = {"None", 0};
}

void PtzModel::HaltAxes(bool panTilt, bool zoom, TimePoint now) {
    // Stopping everything is left to Halt, which also resets the movement; stopping nothing must
    // not even end a tour.
    if (panTilt && zoom) {
        Halt(now);
        return;
    }
    if (!panTilt && !zoom) {
        return;
    }
    Advance(now);
    const PtzPosition here = PositionAt(now);
    // Only the tour ends here. Its current leg stays in travel_, so the axis not stopped can still
    // finish it.
    if (tour_) {
        tour_.reset();
        movement_ = {"None", 0};
    }
    if (drive_) {
        PtzVelocity speed = drive_->speed;
        if (panTilt) {
            speed.pan = 0;
            speed.tilt = 0;
        } else {
            speed.zoom = 0;
        }
        if (speed.pan == 0 && speed.tilt == 0 && speed.zoom == 0) {
            StandAt(now);
        } else {
            drive_ = Drive{here, speed, now, drive_->end};
        }
        return;
    }
    const TimePoint arrival = travel_.start + travel_.length;
    // Already at the target, so nothing is left to stop.
    if (now >= arrival) {
        return;
    }
    // The axes that go on keep their pace: from here to their target in the time that was left.
    PtzPosition to = travel_.to;
    // Measured again from here, since travel_.panDelta covers the whole travel: 30 degrees into a
    // turn of 90, 60 remain for the time left.
    double panDelta = ShortPanDelta(here.pan, to.pan);
    if (panTilt) {
        to.pan = here.pan;
        to.tilt = here.tilt;
        panDelta = 0;
    } else {
        to.zoom = here.zoom;
    }
    travel_ = {here, to, panDelta, now, arrival - now};
}

// Needs no Advance: a tour repeats until a command ends it, so time changes its point but not its
// id.
std::optional<int32_t> PtzModel::RunningTourId() const {
    return tour_ ? std::optional<int32_t>(tour_->id) : std::nullopt;
}

PtzModel::PresetCommand PtzModel::SavePreset(int32_t number, std::string name, TimePoint now) {
    // Legs already due must be worked out with the old position before a preset on the tour is
    // overwritten.
    Advance(now);
    const PtzPosition here = PositionAt(now);
    auto& presets = setup_.presets;
    auto same = std::find_if(presets.begin(), presets.end(),
                             [number](const Preset& preset) { return preset.number == number; });
    if (same != presets.end()) {
        same->name = std::move(name);
        same->position = here;
        return PresetCommand::Done;
    }
    // Checked only for a new number, so an existing preset can still be saved over when the list
    // is full.
    if (presets.size() >= kMaxPresets) {
        return PresetCommand::TooManyPresets;
    }
    // Saving 2 into 1, 3 gives 1, 2, 3. When no number is higher, this is the end and the preset
    // is appended.
    auto higher = std::find_if(presets.begin(), presets.end(),
                               [number](const Preset& preset) { return preset.number > number; });
    presets.insert(higher, Preset{number, std::move(name), true, here});
    return PresetCommand::Done;
}

PtzModel::PresetCommand PtzModel::RenamePreset(int32_t number, std::string name) {
    auto& presets = setup_.presets;
    auto found = std::find_if(presets.begin(), presets.end(),
                              [number](const Preset& preset) { return preset.number == number; });
    if (found == presets.end()) {
        return PresetCommand::NoSuchPreset;
    }
    found->name = std::move(name);
    return PresetCommand::Done;
}

// All tours are searched, not just the running one, because PointPosition uses its preset without
// checking that it exists.
PtzModel::PresetCommand PtzModel::DeletePreset(int32_t number) {
    auto& presets = setup_.presets;
    auto found = std::find_if(presets.begin(), presets.end(),
                              [number](const Preset& preset) { return preset.number == number; });
    if (found == presets.end()) {
        return PresetCommand::NoSuchPreset;
    }
    // Tours find their points' presets by number at every leg.
    for (const Tour& tour : setup_.tours) {
        for (const TourPoint& point : tour.points) {
            if (point.presetIndex + 1 == number) {
                return PresetCommand::PresetInTour;
            }
        }
    }
    presets.erase(found);
    return PresetCommand::Done;
}

// Catches up one leg at a time, however long ago the last call was. The running tour must exist
// and have points, which starting, replacing and removing tours see to.
void PtzModel::Advance(TimePoint now) {
    if (!tour_) {
        return;
    }
    const Tour& tour = *FindTour(tour_->id);
    // Every dwell lasts at least a millisecond, so each round of this loop moves time forward.
    for (;;) {
        // A leg of 2 s with a dwell of 5 s is left 7 s after its start.
        const TimePoint leave = travel_.start + travel_.length + Dwell(tour.points[tour_->point]);
        if (now < leave) {
            return;
        }
        tour_->point = (tour_->point + 1) % tour.points.size();
        // The next leg starts at leave, not at now, so late calls do not delay the tour.
        TravelTo(PointPosition(tour, tour_->point), leave);
    }
}

PtzPosition PtzModel::PositionAt(TimePoint now) const {
    if (drive_) {
        return DrivePositionAt(now);
    }
    // Returning the target itself avoids rounding at arrival, and a division by zero for a travel
    // of no length.
    if (now >= travel_.start + travel_.length) {
        return travel_.to;
    }
    const double done =
        std::chrono::duration<double>(now - travel_.start) / std::chrono::duration<double>(travel_.length);
    const double share = std::clamp(done, 0.0, 1.0);
    // Pan follows panDelta rather than to - from, so it goes the short way: from 350 with a delta
    // of 20, halfway is 360 before wrapping.
    return {WrapPan(travel_.from.pan + travel_.panDelta * share),
            travel_.from.tilt + (travel_.to.tilt - travel_.from.tilt) * share,
            travel_.from.zoom + (travel_.to.zoom - travel_.from.zoom) * share};
}

// Clamping the time freezes the camera where it was at the time-out. Each axis is bounded by
// itself: tilt from 80 at 10 a second under a limit of 90 would be 110 after 3 s and stays at 90.
PtzPosition PtzModel::DrivePositionAt(TimePoint now) const {
    const double seconds =
        std::chrono::duration<double>(std::clamp(now, drive_->start, drive_->end) - drive_->start).count();
    const PtzPosition& from = drive_->from;
    const PtzVelocity& speed = drive_->speed;
    const PtzLimits& limits = setup_.limits;
    return {WrapPan(from.pan + speed.pan * seconds),
            std::clamp(from.tilt + speed.tilt * seconds, limits.tiltMin, limits.tiltMax),
            std::clamp(from.zoom + speed.zoom * seconds, 1.0, limits.zoomMax)};
}

bool PtzModel::MovingAt(TimePoint now) const {
    if (!drive_) {
        return now < travel_.start + travel_.length;
    }
    if (now >= drive_->end) {
        return false;
    }
    const PtzPosition here = DrivePositionAt(now);
    const PtzLimits& limits = setup_.limits;
    // Pan wraps and has no limit, so any pan speed counts as moving until the time-out.
    return drive_->speed.pan != 0 ||
           AxisTurns(here.tilt, drive_->speed.tilt, limits.tiltMin, limits.tiltMax) ||
           AxisTurns(here.zoom, drive_->speed.zoom, 1.0, limits.zoomMax);
}

void PtzModel::StandAt(TimePoint now) {
    // Read before drive_ is cleared, since PositionAt would otherwise answer from the old travel_.
    const PtzPosition here = PositionAt(now);
    drive_.reset();
    travel_ = {here, here, 0, now, {}};
}

void PtzModel::TravelTo(const PtzPosition& target, TimePoint start) {
    TravelTo(target, start, setup_.speeds);
}

// The position at start is taken before drive_ goes, so a continuous move hands over where it is.
// Speeds must be above zero. A pan of 90 at 30 a second and a tilt of 20 at 10 need 3 s and 2 s;
// both then take 3 s.
void PtzModel::TravelTo(const PtzPosition& target, TimePoint start, const PtzSpeeds& speeds) {
    const PtzPosition from = PositionAt(start);
    drive_.reset();
    PtzPosition to = target;
    to.pan = WrapPan(target.pan);
    const double panDelta = ShortPanDelta(from.pan, to.pan);
    // All axes arrive together, so the slowest one sets the time.
    const double seconds =
        std::max({std::abs(panDelta) / speeds.pan, std::abs(to.tilt - from.tilt) / speeds.tilt,
                  std::abs(to.zoom - from.zoom) / speeds.zoom});
    const auto length = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    travel_ = {from, to, panDelta, start, length};
}

// The negative check comes before the cast, which would turn -1 into a huge index. The pointer
// holds only until the tour list changes.
const Tour* PtzModel::FindTour(int32_t tourId) const {
    if (tourId < 0 || static_cast<std::size_t>(tourId) >= setup_.tours.size()) {
        return nullptr;
    }
    return &setup_.tours[static_cast<std::size_t>(tourId)];
}

// Points count presets from 0, while FindPreset takes numbers from 1.
const PtzPosition& PtzModel::PointPosition(const Tour& tour, std::size_t point) const {
    return setup_.FindPreset(tour.points[point].presetIndex + 1)->position;
}

// Widened before multiplying, so a long duration does not overflow int. With tourSecondMs at 1000,
// a duration of 10 is 10000 ms.
PtzModel::Clock::duration PtzModel::Dwell(const TourPoint& point) const {
    return std::chrono::milliseconds(static_cast<int64_t>(point.duration) * setup_.tourSecondMs);
}

}  // namespace kelomira::camera
