// The PTZ face's moves beyond AbsoluteMove: continuous and relative moves, a Stop of either kind of axis, the
// home position, and the spaces and defaults the node and configuration declare for them.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "onvif/SoapXml.h"
#include "onvif/XsDuration.h"
#include "onvif/face/OnvifFace.h"

namespace kelomira::camera::onvif {

namespace {

// A continuous move's time-out: what the configuration gives when the request names none, and the range its
// options declare.
constexpr std::chrono::milliseconds kDefaultMoveTimeout{10000};
// Both ends are accepted: ContinuousMove refuses what lies below 100 ms or above 60000 ms. The
// default above is used without that check, so it has to stay inside this range if either is
// changed.
constexpr std::chrono::milliseconds kMinMoveTimeout{100};
constexpr std::chrono::milliseconds kMaxMoveTimeout{60000};
// A text number may round its last digit.
constexpr double kMotionSlack = 1e-9;

// The text goes in unescaped, which lets calls nest: the inner element is built first and handed
// over as text. The name carries its prefix, and the document around it must declare that prefix.
std::string MotionTag(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + text + "</" + name + ">";
}

std::string MotionRangeXml(const char* name, double low, double high) {
    return MotionTag(name, MotionTag("tt:Min", FormatNumber(low)) + MotionTag("tt:Max", FormatNumber(high)));
}

// X and Y share one pair of limits. Without withY there is just an XRange, which is how the zoom
// spaces and both speed spaces are written.
std::string MotionSpaceXml(const char* name, std::string_view uri, double low, double high, bool withY) {
    return MotionTag(name, MotionTag("tt:URI", std::string(uri)) + MotionRangeXml("tt:XRange", low, high) +
                               (withY ? MotionRangeXml("tt:YRange", low, high) : std::string()));
}

std::string DurationXml(std::chrono::milliseconds duration) {
    return XsDurationText(duration.count());
}

// A vector's number attribute; nullopt when it is missing or no number.
std::optional<double> VectorValue(const pugi::xml_node& vector, const char* name) {
    // A missing attribute is an empty handle in pugixml and tests false. The test comes first so
    // that "missing" does not depend on how ReadDouble takes an empty text.
    const pugi::xml_attribute attribute = vector.attribute(name);
    return attribute ? ReadDouble(attribute.value()) : std::nullopt;
}

// With limits of -1 and 1, 1.0000000005 passes and 1.00000001 does not. A NaN fails both
// comparisons and so counts as outside. A value that passes may still lie a hair over the limit,
// so callers clamp it or clamp what they derive from it.
bool InMotionRange(double value, double low, double high) {
    return value >= low - kMotionSlack && value <= high + kMotionSlack;
}

// A vector's space: left out means the default one.
bool InMotionSpace(const pugi::xml_node& vector, std::string_view uri) {
    // The space is compared as a whole string, so a URI that differs in case or by a trailing
    // blank counts as another space.
    const pugi::xml_attribute space = vector.attribute("space");
    return !space || std::string_view(space.value()) == uri;
}

// Shares of the camera's top speeds, 0 to 1 each.
struct SpeedShares {
    // The ones are the default speed. ReadSpeedShares writes just the axes the request names and
    // leaves the others as they are here, and MotionDefaultsXml declares the same 1 to clients.
    double pan = 1;
    double tilt = 1;
    double zoom = 1;
};

// +1 when the axis's generic range runs with our units, -1 when against them.
double AxisSense(const AxisMapping& axis) {
    // Only the sign of the product counts. With generic -1 to 1, ours running from -90 to 90 gives
    // 180 * 2 and so +1; ours running from 90 to -90 gives -180 * 2 and so -1. A range of no width
    // gives +1.
    return (axis.oursAtHigh - axis.oursAtLow) * (axis.high - axis.low) >= 0 ? 1 : -1;
}

// The request's Speed: PanTilt's x (pan) and y (tilt) and Zoom's x, each 0 to 1 of the top speeds; the
// default speed, the top speeds, for what is left out. A fault for anything else.
std::optional<SoapFault> ReadSpeedShares(const pugi::xml_node& request, SpeedShares* shares) {
    // Without a Speed both vectors are empty, both blocks below are skipped and the shares keep
    // their defaults.
    const pugi::xml_node speed = Child(request, ns::kPtz, "Speed");
    const pugi::xml_node panTilt = Child(speed, ns::kSchema, "PanTilt");
    const pugi::xml_node zoom = Child(speed, ns::kSchema, "Zoom");
    // Spaces are checked before the numbers, because the numbers mean nothing in a foreign space
    // and the client should hear of the space first.
    if ((panTilt && !InMotionSpace(panTilt, ns::kPanTiltSpeedSpace)) ||
        (zoom && !InMotionSpace(zoom, ns::kZoomSpeedSpace))) {
        return SoapFault{"Sender", "InvalidArgVal", "SpaceNotSupported",
                         "Only the generic speed spaces are offered"};
    }
    // x and y are needed together: a PanTilt with one of them is refused, not filled up with the
    // default.
    if (panTilt) {
        const std::optional<double> x = VectorValue(panTilt, "x");
        const std::optional<double> y = VectorValue(panTilt, "y");
        if (!x || !y || !InMotionRange(*x, 0, 1) || !InMotionRange(*y, 0, 1)) {
            return SoapFault{"Sender", "InvalidArgVal", "InvalidSpeed",
                             "The PanTilt speed needs the numbers x and y from 0 to 1"};
        }
        // Takes the slack back out, so 1.0000000005 becomes 1 and the product with the top speed
        // cannot exceed it. If the Zoom below is then refused, these shares are already written;
        // callers must drop them on a fault, as they do.
        shares->pan = std::clamp(*x, 0.0, 1.0);
        shares->tilt = std::clamp(*y, 0.0, 1.0);
    }
    if (zoom) {
        const std::optional<double> x = VectorValue(zoom, "x");
        if (!x || !InMotionRange(*x, 0, 1)) {
            return SoapFault{"Sender", "InvalidArgVal", "InvalidSpeed",
                             "The Zoom speed needs the number x from 0 to 1"};
        }
        shares->zoom = std::clamp(*x, 0.0, 1.0);
    }
    return std::nullopt;
}

// From here to target at those shares of the top speeds; an axis asked to move at no speed stays where it
// is. False when target lies outside the limits.
bool MoveAtShares(CameraServices& services, const PtzPosition& here, PtzPosition target,
                  const SpeedShares& shares) {
    // With a top pan speed of 100 and a share of 0.5 the move gets 50. The target is a copy, so
    // the changes below do not reach the caller.
    const PtzSpeeds top = services.Setup().speeds;
    PtzSpeeds speeds{top.pan * shares.pan, top.tilt * shares.tilt, top.zoom * shares.zoom};
    // A share of 0 is turned into "no way to go" instead of "no speed": the target becomes the
    // present position and the speed goes back to the top one, so that MoveTo is not handed a
    // speed of zero. The two axes below work alike.
    if (shares.pan <= 0) {
        target.pan = here.pan;
        speeds.pan = top.pan;
    }
    if (shares.tilt <= 0) {
        target.tilt = here.tilt;
        speeds.tilt = top.tilt;
    }
    if (shares.zoom <= 0) {
        target.zoom = here.zoom;
        speeds.zoom = top.zoom;
    }
    return services.MoveTo(target, speeds);
}

}  // namespace

// Has to run after the constructor has filled the table, since a later add would put the entry
// back. A move erased here is unknown to Handle, which answers it with ActionNotSupported like a
// name it has not heard of.
void OnvifFace::DropMovesNotOffered() {
    const std::pair<bool, const char*> kinds[] = {{settings_.absoluteMoves, "AbsoluteMove"},
                                                  {settings_.relativeMoves, "RelativeMove"},
                                                  {settings_.continuousMoves, "ContinuousMove"}};
    for (const auto& [offered, operation] : kinds) {
        if (!offered) {
            operations_.erase({std::string(ns::kPtz), operation});
        }
    }
}

// The ranges declared here are the ones ContinuousMove, RelativeMove and ReadSpeedShares check
// against, so a change in one place needs the same change in the other. Spaces of a move that is
// switched off are left out.
std::string OnvifFace::MotionSpacesXml() const {
    std::string xml;
    if (settings_.relativeMoves) {
        xml +=
            MotionSpaceXml("tt:RelativePanTiltTranslationSpace", ns::kPanTiltTranslationSpace, -1, 1, true) +
            MotionSpaceXml("tt:RelativeZoomTranslationSpace", ns::kZoomTranslationSpace, -1, 1, false);
    }
    if (settings_.continuousMoves) {
        xml += MotionSpaceXml("tt:ContinuousPanTiltVelocitySpace", ns::kPanTiltVelocitySpace, -1, 1, true) +
               MotionSpaceXml("tt:ContinuousZoomVelocitySpace", ns::kZoomVelocitySpace, -1, 1, false);
    }
    // Absolute and relative moves and the way home take a speed.
    xml += MotionSpaceXml("tt:PanTiltSpeedSpace", ns::kPanTiltSpeedSpace, 0, 1, false) +
           MotionSpaceXml("tt:ZoomSpeedSpace", ns::kZoomSpeedSpace, 0, 1, false);
    return xml;
}

// Uses the same switches as MotionSpacesXml, so that no default names a space the node does not
// declare.
std::string OnvifFace::MotionDefaultsXml() const {
    std::string xml;
    if (settings_.relativeMoves) {
        xml += MotionTag("tt:DefaultRelativePanTiltTranslationSpace",
                         std::string(ns::kPanTiltTranslationSpace)) +
               MotionTag("tt:DefaultRelativeZoomTranslationSpace", std::string(ns::kZoomTranslationSpace));
    }
    if (settings_.continuousMoves) {
        xml += MotionTag("tt:DefaultContinuousPanTiltVelocitySpace", std::string(ns::kPanTiltVelocitySpace)) +
               MotionTag("tt:DefaultContinuousZoomVelocitySpace", std::string(ns::kZoomVelocitySpace));
    }
    // A speed of 1 on each axis is what SpeedShares starts with; the two must agree, or a client
    // would be told another default than the moves use.
    xml += MotionTag("tt:DefaultPTZSpeed",
                     "<tt:PanTilt x=\"1\" y=\"1\" space=\"" + std::string(ns::kPanTiltSpeedSpace) +
                         "\"/><tt:Zoom x=\"1\" space=\"" + std::string(ns::kZoomSpeedSpace) + "\"/>");
    // The time-out matters to continuous moves alone, so it goes with their switch. It is the
    // value ContinuousMove takes when a request has no Timeout.
    if (settings_.continuousMoves) {
        xml += MotionTag("tt:DefaultPTZTimeout", DurationXml(kDefaultMoveTimeout));
    }
    return xml;
}

// Built from the constants that ContinuousMove tests, so the declared range and the enforced one
// cannot drift apart.
std::string OnvifFace::TimeoutRangeXml() const {
    return MotionTag("tt:Min", DurationXml(kMinMoveTimeout)) +
           MotionTag("tt:Max", DurationXml(kMaxMoveTimeout));
}

// Checks the whole request first, in the order profile, vectors, spaces, numbers, time-out, and
// starts the turn last. A fault therefore leaves the camera doing what it did before.
OnvifFace::Answer OnvifFace::ContinuousMove(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    const pugi::xml_node velocity = Child(request, ns::kPtz, "Velocity");
    const pugi::xml_node panTilt = Child(velocity, ns::kSchema, "PanTilt");
    const pugi::xml_node zoom = Child(velocity, ns::kSchema, "Zoom");
    if (!panTilt && !zoom) {
        return InvalidArgument("InvalidVelocity", "The move names no velocity");
    }
    if ((panTilt && !InMotionSpace(panTilt, ns::kPanTiltVelocitySpace)) ||
        (zoom && !InMotionSpace(zoom, ns::kZoomVelocitySpace))) {
        return InvalidArgument("SpaceNotSupported", "Only the generic velocity spaces are offered");
    }
    // An axis left out stands still.
    GenericPosition generic{0, 0, 0};
    if (panTilt) {
        const std::optional<double> x = VectorValue(panTilt, "x");
        const std::optional<double> y = VectorValue(panTilt, "y");
        if (!x || !y || !InMotionRange(*x, -1, 1) || !InMotionRange(*y, -1, 1)) {
            return InvalidArgument("InvalidVelocity", "PanTilt needs the numbers x and y from -1 to 1");
        }
        // The check let through a slack of 1e-9; clamping keeps the turn from exceeding the top
        // speed by it.
        generic.x = std::clamp(*x, -1.0, 1.0);
        generic.y = std::clamp(*y, -1.0, 1.0);
    }
    if (zoom) {
        const std::optional<double> x = VectorValue(zoom, "x");
        if (!x || !InMotionRange(*x, -1, 1)) {
            return InvalidArgument("InvalidVelocity", "Zoom needs the number x from -1 to 1");
        }
        generic.zoom = std::clamp(*x, -1.0, 1.0);
    }
    std::chrono::milliseconds timeout = kDefaultMoveTimeout;
    if (const pugi::xml_node given = Child(request, ns::kPtz, "Timeout")) {
        const std::optional<int64_t> readMs = ReadXsDurationMs(TextOf(given));
        const std::optional<std::chrono::milliseconds> read =
            readMs ? std::optional(std::chrono::milliseconds(*readMs)) : std::nullopt;
        // Text that cannot be read and a duration out of range get different faults: this one has
        // no subcode of its own, the one below says TimeoutNotSupported.
        if (!read) {
            return Fault({"Sender", "InvalidArgVal", "", "Timeout is no duration"});
        }
        // A time-out is refused, not pulled to the nearest limit: 60000 ms passes, 60001 ms does
        // not.
        if (*read < kMinMoveTimeout || *read > kMaxMoveTimeout) {
            return InvalidArgument("TimeoutNotSupported", "Timeout lies outside " +
                                                              DurationXml(kMinMoveTimeout) + " to " +
                                                              DurationXml(kMaxMoveTimeout));
        }
        timeout = *read;
    }
    // -1 to 1 of each axis is the camera's top speed either way, in the sense of its position space.
    const PtzSpeeds top = services_.Setup().speeds;
    // For x = -0.5, a pan axis whose generic range runs against our units (sense -1) and a top
    // speed of 100, the pan speed is -0.5 * -1 * 100 = 50. An axis at 0 gets a speed of 0.
    const PtzVelocity speed{generic.x * AxisSense(mapping_.pan) * top.pan,
                            generic.y * AxisSense(mapping_.tilt) * top.tilt,
                            generic.zoom * AxisSense(mapping_.zoom) * top.zoom};
    services_.TurnContinuously(speed, timeout);
    return {200, "<tptz:ContinuousMoveResponse/>"};
}

// Turns the step into an absolute target from the present position and hands it to MoveAtShares.
// Reads and checks the translation and the speed before it asks for the position, so a refused
// request moves nothing.
OnvifFace::Answer OnvifFace::RelativeMove(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    const pugi::xml_node translation = Child(request, ns::kPtz, "Translation");
    const pugi::xml_node panTilt = Child(translation, ns::kSchema, "PanTilt");
    const pugi::xml_node zoom = Child(translation, ns::kSchema, "Zoom");
    if (!panTilt && !zoom) {
        return InvalidArgument("InvalidTranslation", "The move names no translation");
    }
    if ((panTilt && !InMotionSpace(panTilt, ns::kPanTiltTranslationSpace)) ||
        (zoom && !InMotionSpace(zoom, ns::kZoomTranslationSpace))) {
        return InvalidArgument("SpaceNotSupported", "Only the generic translation spaces are offered");
    }
    GenericPosition step{0, 0, 0};
    if (panTilt) {
        const std::optional<double> x = VectorValue(panTilt, "x");
        const std::optional<double> y = VectorValue(panTilt, "y");
        if (!x || !y || !InMotionRange(*x, -1, 1) || !InMotionRange(*y, -1, 1)) {
            return InvalidArgument("InvalidTranslation", "PanTilt needs the numbers x and y from -1 to 1");
        }
        // Left unclamped, unlike the velocities: the tilt and zoom targets are clamped to their
        // range below, and pan is wrapped.
        step.x = *x;
        step.y = *y;
    }
    if (zoom) {
        const std::optional<double> x = VectorValue(zoom, "x");
        if (!x || !InMotionRange(*x, -1, 1)) {
            return InvalidArgument("InvalidTranslation", "Zoom needs the number x from -1 to 1");
        }
        step.zoom = *x;
    }
    SpeedShares shares;
    if (std::optional<SoapFault> refusal = ReadSpeedShares(request, &shares)) {
        return Fault(*refusal);
    }
    // A step of 1 is the whole of the axis's position range. Pan turns round and round; tilt and zoom stop at
    // the border of their range, as far as the camera can go.
    const PtzPosition here = services_.StatusNow().position;
    // Tilt and zoom are reckoned in generic units, where their borders are known; pan is reckoned
    // in ours further down, because it wraps.
    const GenericPosition from = mapping_.ToGeneric(here);
    // An axis may have its low above its high, and std::clamp is undefined when its lower bound is
    // the greater, hence the min and max.
    const auto clampTo = [](const AxisMapping& axis, double generic) {
        return std::clamp(generic, std::min(axis.low, axis.high), std::max(axis.low, axis.high));
    };
    // On a tilt range of -1 to 1, a step of 0.5 from 0.5 gives 0.5 + 0.5 * 2 = 1.5, which is
    // clamped to 1.
    const double tiltTo = clampTo(mapping_.tilt, from.y + step.y * (mapping_.tilt.high - mapping_.tilt.low));
    const double zoomTo =
        clampTo(mapping_.zoom, from.zoom + step.zoom * (mapping_.zoom.high - mapping_.zoom.low));
    // With a pan range 360 wide, a step of 0.1 from 170 leads to 170 + 36 = 206, which WrapPan
    // brings round. The difference keeps its sign, so a reversed range turns the other way. An
    // axis the request does not name takes its present value directly, as a trip through generic
    // units could round it.
    PtzPosition target{WrapPan(here.pan + step.x * (mapping_.pan.oursAtHigh - mapping_.pan.oursAtLow)),
                       panTilt ? mapping_.tilt.ToOurs(tiltTo) : here.tilt,
                       zoom ? mapping_.zoom.ToOurs(zoomTo) : here.zoom};
    // The step is 0 here, but the sum has been through WrapPan; the position as read is put back
    // so that a pure zoom cannot turn the camera.
    if (!panTilt) {
        target.pan = here.pan;
    }
    if (!MoveAtShares(services_, here, target, shares)) {
        return InvalidArgument("InvalidTranslation", "The move leads outside the camera's limits");
    }
    return {200, "<tptz:RelativeMoveResponse/>"};
}

OnvifFace::Answer OnvifFace::SetHomePosition(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    // Read before the lock is taken, so homeMutex_ is held just for the copy and not during a call
    // into the camera services.
    const PtzPosition here = services_.StatusNow().position;
    std::lock_guard lock(homeMutex_);
    home_ = here;
    return {200, "<tptz:SetHomePositionResponse/>"};
}

// Takes the same Speed as a relative move. A Zoom speed of 0, for example, brings pan and tilt
// home and leaves the zoom where it is.
OnvifFace::Answer OnvifFace::GotoHomePosition(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    SpeedShares shares;
    if (std::optional<SoapFault> refusal = ReadSpeedShares(request, &shares)) {
        return Fault(*refusal);
    }
    // Copied out under the lock and used after it is released, so the move does not hold up a
    // SetHomePosition on another thread.
    PtzPosition home;
    {
        std::lock_guard lock(homeMutex_);
        home = home_;
    }
    MoveAtShares(services_, services_.StatusNow().position, home, shares);
    return {200, "<tptz:GotoHomePositionResponse/>"};
}

// An empty result means the halt has been passed on; an Answer is the fault to send back. Both
// values are read before HaltAxes is called, so a bad Zoom stops nothing even when PanTilt was
// good.
std::optional<OnvifFace::Answer> OnvifFace::HaltAsked(const pugi::xml_node& request) {
    // Left out means halt: a request with neither element stops both kinds of axis, and one with
    // just PanTilt "false" stops the zoom alone.
    bool halt[2] = {true, true};
    const char* names[2] = {"PanTilt", "Zoom"};
    for (int i = 0; i < 2; ++i) {
        const pugi::xml_node given = Child(request, ns::kPtz, names[i]);
        if (!given) {
            continue;
        }
        const std::string text = TextOf(given);
        // The four spellings of an XML Schema boolean, compared exactly: "True" is refused.
        if (text == "true" || text == "1") {
            halt[i] = true;
        } else if (text == "false" || text == "0") {
            halt[i] = false;
        } else {
            return Fault({"Sender", "InvalidArgVal", "", std::string(names[i]) + " is no boolean"});
        }
    }
    services_.HaltAxes(halt[0], halt[1]);
    return std::nullopt;
}

}  // namespace kelomira::camera::onvif
