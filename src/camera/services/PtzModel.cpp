#include "services/PtzModel.h"

#include <algorithm>
#include <cmath>

namespace kelomira::camera {

namespace {

double ShortPanDelta(double from, double to) {
    double delta = WrapPan(to) - WrapPan(from);
    if (delta > 180) {
        delta -= 360;
    } else if (delta <= -180) {
        delta += 360;
    }
    return delta;
}

}  // namespace

PtzModel::PtzModel(CameraSetup setup, TimePoint now) : setup_(std::move(setup)), movement_(setup_.movement) {
    setup_.start.pan = WrapPan(setup_.start.pan);
    travel_ = {setup_.start, setup_.start, 0, now, {}};
}

PtzModel::Status PtzModel::StatusAt(TimePoint now) {
    Advance(now);
    return {now < travel_.start + travel_.length, PositionAt(now)};
}

void PtzModel::MoveTo(const PtzPosition& target, TimePoint now) {
    Advance(now);
    tour_.reset();
    TravelTo(target, now);
    movement_ = {"None", 0};
}

bool PtzModel::GotoPreset(int32_t number, TimePoint now) {
    const Preset* preset = setup_.FindPreset(number);
    if (preset == nullptr) {
        return false;
    }
    Advance(now);
    tour_.reset();
    TravelTo(preset->position, now);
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
    if (!tour_ || tour_->id != tourId) {
        return TourCommand::Done;
    }
    tour_.reset();
    const PtzPosition here = PositionAt(now);
    travel_ = {here, here, 0, now, {}};
    movement_ = {"None", 0};
    return TourCommand::Done;
}

void PtzModel::Halt(TimePoint now) {
    Advance(now);
    tour_.reset();
    const PtzPosition here = PositionAt(now);
    travel_ = {here, here, 0, now, {}};
    movement_ = {"None", 0};
}

std::optional<int32_t> PtzModel::RunningTourId() const {
    return tour_ ? std::optional<int32_t>(tour_->id) : std::nullopt;
}

void PtzModel::Advance(TimePoint now) {
    if (!tour_) {
        return;
    }
    const Tour& tour = *FindTour(tour_->id);
    // Every dwell lasts at least a millisecond, so each round of this loop moves time forward.
    for (;;) {
        const TimePoint leave = travel_.start + travel_.length + Dwell(tour.points[tour_->point]);
        if (now < leave) {
            return;
        }
        tour_->point = (tour_->point + 1) % tour.points.size();
        TravelTo(PointPosition(tour, tour_->point), leave);
    }
}

PtzPosition PtzModel::PositionAt(TimePoint now) const {
    if (now >= travel_.start + travel_.length) {
        return travel_.to;
    }
    const double done =
        std::chrono::duration<double>(now - travel_.start) / std::chrono::duration<double>(travel_.length);
    const double share = std::clamp(done, 0.0, 1.0);
    return {WrapPan(travel_.from.pan + travel_.panDelta * share),
            travel_.from.tilt + (travel_.to.tilt - travel_.from.tilt) * share,
            travel_.from.zoom + (travel_.to.zoom - travel_.from.zoom) * share};
}

void PtzModel::TravelTo(const PtzPosition& target, TimePoint start) {
    const PtzPosition from = PositionAt(start);
    PtzPosition to = target;
    to.pan = WrapPan(target.pan);
    const double panDelta = ShortPanDelta(from.pan, to.pan);
    // All axes arrive together, so the slowest one sets the time.
    const double seconds =
        std::max({std::abs(panDelta) / setup_.speeds.pan, std::abs(to.tilt - from.tilt) / setup_.speeds.tilt,
                  std::abs(to.zoom - from.zoom) / setup_.speeds.zoom});
    const auto length = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    travel_ = {from, to, panDelta, start, length};
}

const Tour* PtzModel::FindTour(int32_t tourId) const {
    if (tourId < 0 || static_cast<std::size_t>(tourId) >= setup_.tours.size()) {
        return nullptr;
    }
    return &setup_.tours[static_cast<std::size_t>(tourId)];
}

const PtzPosition& PtzModel::PointPosition(const Tour& tour, std::size_t point) const {
    return setup_.FindPreset(tour.points[point].presetIndex + 1)->position;
}

PtzModel::Clock::duration PtzModel::Dwell(const TourPoint& point) const {
    return std::chrono::milliseconds(static_cast<int64_t>(point.duration) * setup_.tourSecondMs);
}

}  // namespace kelomira::camera
