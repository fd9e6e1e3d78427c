#ifndef KELOMIRA_CAMERA_SERVICES_PTZ_MODEL_H
#define KELOMIRA_CAMERA_SERVICES_PTZ_MODEL_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "services/CameraSetup.h"
#include "services/PtzTypes.h"

namespace kelomira::camera {

// The camera's motion, computed from the time each move started: no thread of its own, so nothing has to be
// stopped. Every call takes the current time, which keeps the model exact under test. Not thread-safe.
class PtzModel {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    struct Status {
        bool moving = false;
        PtzPosition position;
    };

    enum class TourCommand { Done, NoSuchTour, TourWithoutPoints };
    enum class PresetCommand { Done, NoSuchPreset, PresetInTour, TooManyPresets };
    enum class TourEdit { Done, NoSuchTour, TooManyTours, TooManyPoints, NoSuchPreset };

    // Saving a new preset stops at this many: every preset list the camera answers then fits the module's
    // reply buffer of 53248 bytes, however long the names and numbers.
    static constexpr std::size_t kMaxPresets = 200;
    // The module reads at most 8 tours. Points are bounded so that the 8 tours' table fits that buffer too.
    static constexpr std::size_t kMaxTours = 8;
    static constexpr std::size_t kMaxTourPoints = 32;

    // setup is trusted: positions within its limits, tour points naming its presets.
    PtzModel(CameraSetup setup, TimePoint now);

    const CameraSetup& Setup() const { return setup_; }
    Status StatusAt(TimePoint now);
    const MovementFunction& Movement() const { return movement_; }

    // target must lie within the limits (PtzLimits::Accepts). Ends a running tour.
    void MoveTo(const PtzPosition& target, TimePoint now);
    // False, changing nothing, when no preset has that number.
    bool GotoPreset(int32_t number, TimePoint now);
    // A tour runs from wherever the camera is: to each point's preset in turn, dwelling there, and again
    // from the first. Starting the tour that runs already leaves it running as it is.
    TourCommand StartTour(int32_t tourId, TimePoint now);
    // Stops the camera where it is when tourId is the running tour; any other existing tour: nothing to do.
    TourCommand StopTour(int32_t tourId, TimePoint now);
    // Stops the camera where it is, whatever it was doing: a move or a tour ends, movement "None".
    void Halt(TimePoint now);
    // Turns every axis at its speed, each within the camera's own maximum, until another command or until
    // timeout has passed. Pan wraps round; tilt and zoom stop at their limits while the others go on. Ends a
    // running tour, movement "None"; all speeds zero is Halt.
    void MoveContinuously(const PtzVelocity& speed, Clock::duration timeout, TimePoint now);
    // MoveTo with top speeds of the caller's, each within the camera's own (and above a thousandth of it);
    // the axes still arrive together.
    void MoveTo(const PtzPosition& target, const PtzSpeeds& speeds, TimePoint now);
    // Stops pan and tilt, or zoom, or both; what is not stopped goes on as it went (a continuous move at its
    // speed until its time-out, a travel to its target in its time). Stopping one kind ends a running tour,
    // whose legs need every axis.
    void HaltAxes(bool panTilt, bool zoom, TimePoint now);
    // The tour that runs now, if any.
    std::optional<int32_t> RunningTourId() const;

    // Presets by number (at least 1). Saving takes the position at now: a new number is inserted before the
    // first higher one, enabled; an existing one gets the new position and name and keeps its Enable. A
    // tour visiting it goes to the new position from its next leg on. Names are taken as they are.
    PresetCommand SavePreset(int32_t number, std::string name, TimePoint now);
    PresetCommand RenamePreset(int32_t number, std::string name);
    // A preset that a tour visits stays: PresetInTour.
    PresetCommand DeletePreset(int32_t number);

    // Tours by id, their place in the list. Adding appends a tour without points; *tourId gets its id.
    TourEdit AddTour(std::string name, int32_t* tourId);
    // The tour gets tour's name and points, every point naming a preset. A running tour goes on from its new
    // first point, or stops where it is when it has none left.
    TourEdit ReplaceTour(int32_t tourId, Tour tour, TimePoint now);
    // A running tour stops where it is first. The tours after it move up one id.
    TourEdit RemoveTour(int32_t tourId, TimePoint now);

private:
    struct Travel {
        PtzPosition from;
        PtzPosition to;
        double panDelta = 0;  // the short way round, in (-180, 180]
        TimePoint start;
        Clock::duration length{};
    };
    // A continuous move: position and moving both follow from its start, speeds and time-out.
    struct Drive {
        PtzPosition from;
        PtzVelocity speed;
        TimePoint start;
        TimePoint end;
    };
    struct RunningTour {
        int32_t id = 0;
        std::size_t point = 0;  // the point travelled to or dwelt at now
    };

    // Moves a running tour on to the leg it is in at now.
    void Advance(TimePoint now);
    PtzPosition PositionAt(TimePoint now) const;
    PtzPosition DrivePositionAt(TimePoint now) const;
    bool MovingAt(TimePoint now) const;
    // Ends any motion: the camera stands where it is at now.
    void StandAt(TimePoint now);
    void TravelTo(const PtzPosition& target, TimePoint start);
    void TravelTo(const PtzPosition& target, TimePoint start, const PtzSpeeds& speeds);
    const Tour* FindTour(int32_t tourId) const;
    const PtzPosition& PointPosition(const Tour& tour, std::size_t point) const;
    Clock::duration Dwell(const TourPoint& point) const;

    CameraSetup setup_;
    Travel travel_;
    std::optional<Drive> drive_;  // while set, it moves the camera instead of travel_
    std::optional<RunningTour> tour_;
    MovementFunction movement_;
};

}  // namespace kelomira::camera

#endif
