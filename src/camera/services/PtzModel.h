#ifndef KELOMIRA_CAMERA_SERVICES_PTZ_MODEL_H
#define KELOMIRA_CAMERA_SERVICES_PTZ_MODEL_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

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
    // The tour that runs now, if any.
    std::optional<int32_t> RunningTourId() const;

private:
    struct Travel {
        PtzPosition from;
        PtzPosition to;
        double panDelta = 0;  // the short way round, in (-180, 180]
        TimePoint start;
        Clock::duration length{};
    };
    struct RunningTour {
        int32_t id = 0;
        std::size_t point = 0;  // the point travelled to or dwelt at now
    };

    // Moves a running tour on to the leg it is in at now.
    void Advance(TimePoint now);
    PtzPosition PositionAt(TimePoint now) const;
    void TravelTo(const PtzPosition& target, TimePoint start);
    const Tour* FindTour(int32_t tourId) const;
    const PtzPosition& PointPosition(const Tour& tour, std::size_t point) const;
    Clock::duration Dwell(const TourPoint& point) const;

    CameraSetup setup_;
    Travel travel_;
    std::optional<RunningTour> tour_;
    MovementFunction movement_;
};

}  // namespace kelomira::camera

#endif
