// The PTZ model's tour editing: add, replace and remove tours while the camera may run one of them.
#include "services/PtzModel.h"

namespace kelomira::camera {

// *tourId is written only on success; the first tour gets 0. A running tour is unaffected, as it
// is remembered by id and not by address.
PtzModel::TourEdit PtzModel::AddTour(std::string name, int32_t* tourId) {
    if (setup_.tours.size() >= kMaxTours) {
        return TourEdit::TooManyTours;
    }
    setup_.tours.push_back({std::move(name), true, {}});
    *tourId = static_cast<int32_t>(setup_.tours.size() - 1);
    return TourEdit::Done;
}

// Every check comes before the first change, so a refused tour leaves the old one in place and
// running.
PtzModel::TourEdit PtzModel::ReplaceTour(int32_t tourId, Tour tour, TimePoint now) {
    if (FindTour(tourId) == nullptr) {
        return TourEdit::NoSuchTour;
    }
    if (tour.points.size() > kMaxTourPoints) {
        return TourEdit::TooManyPoints;
    }
    for (const TourPoint& point : tour.points) {
        // Later legs use these presets unchecked, and Advance needs a duration of at least 1 to
        // move time forward.
        if (point.presetIndex < 0 || setup_.FindPreset(point.presetIndex + 1) == nullptr ||
            point.duration < 1) {
            return TourEdit::NoSuchPreset;
        }
    }
    // The running tour's legs so far belong to its old points.
    Advance(now);
    setup_.tours[static_cast<std::size_t>(tourId)] = std::move(tour);
    if (tour_ && tour_->id == tourId) {
        const Tour& replaced = setup_.tours[static_cast<std::size_t>(tourId)];
        if (replaced.points.empty()) {
            tour_.reset();
            StandAt(now);
            movement_ = {"None", 0};
        } else {
            // The old point could lie past the end of a shorter list. Movement stays as it is,
            // since the id has not changed.
            tour_->point = 0;
            TravelTo(PointPosition(replaced, 0), now);
        }
    }
    return TourEdit::Done;
}

PtzModel::TourEdit PtzModel::RemoveTour(int32_t tourId, TimePoint now) {
    if (FindTour(tourId) == nullptr) {
        return TourEdit::NoSuchTour;
    }
    // Must come before the erase, because Advance finds the running tour by its id.
    Advance(now);
    if (tour_ && tour_->id == tourId) {
        tour_.reset();
        StandAt(now);
        movement_ = {"None", 0};
    }
    setup_.tours.erase(setup_.tours.begin() + tourId);
    // With tour 3 running, removing tour 1 makes it tour 2. Its point and leg go on undisturbed,
    // and the reported movement follows the new id.
    if (tour_ && tour_->id > tourId) {
        --tour_->id;
        movement_.number = tour_->id;
    }
    return TourEdit::Done;
}

}  // namespace kelomira::camera
