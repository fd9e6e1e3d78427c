// The face's preset tour editing: GetPresetTour, GetPresetTourOptions, CreatePresetTour, ModifyPresetTour and
// RemovePresetTour over the PTZ model's tours. Tour tokens are the tour ids + 1; removing a tour renumbers
// those after it, as the JSON-RPC side numbers them by place.
#include "onvif/SoapXml.h"
#include "onvif/XsDuration.h"
#include "onvif/face/FaceXml.h"
#include "onvif/face/OnvifFace.h"
#include "services/PresetName.h"

namespace kelomira::camera::onvif {

namespace {

// A dwell of one tour second at least (the model's loop needs time to pass), a day at most, as a scenario has
// it.
constexpr int32_t kMaxStayTourSeconds = 24 * 60 * 60;
// In tour seconds, as is kMaxStayTourSeconds: a tour second lasts setup.tourSecondMs, so 5 is 5
// real seconds only where that is 1000. ModifyPresetTour gives it to a spot sent without a
// StayTime.
constexpr int32_t kDefaultStayTourSeconds = 5;

// Reads the token only. Whether a tour has that number is for the callers to check, and they take
// 1 off it to get the tour's place in the list.
std::optional<int32_t> ReadTourToken(const pugi::xml_node& request) {
    return face_xml::TokenNumber(TextOf(Child(request, ns::kPtz, "PresetTourToken")));
}

}  // namespace

// Writes one tour as the element the caller names. The caller must have checked id against
// setup.tours, as it is used here as an index without a check. element goes into the tags as it
// is, so it has to be a plain prefixed tag name. touring is passed in because the running tour is
// asked from the services apart from the setup.
std::string OnvifFace::PresetTourXml(const char* element, const CameraSetup& setup, std::size_t id,
                                     bool touring) const {
    using face_xml::Tagged;
    const Tour& tour = setup.tours[id];
    std::string spots;
    for (const TourPoint& point : tour.points) {
        // Widened before the multiplication: a dwell of 86400 tour seconds at 30000 ms each makes
        // 2592000000 ms, more than 32 bits hold.
        const int64_t stayMs = static_cast<int64_t>(point.duration) * setup.tourSecondMs;
        spots += Tagged(
            "tt:TourSpot",
            Tagged("tt:PresetDetail", Tagged("tt:PresetToken", std::to_string(point.presetIndex + 1))) +
                Tagged("tt:StayTime", XsDurationText(stayMs)));
    }
    // The elements follow the order of the ONVIF schema, where the spots come last. The name is
    // text a client chose, so it is escaped. AutoStart and RandomPresetOrder are fixed at false,
    // the values ModifyPresetTour accepts, so a client can send back what it read here.
    return std::string("<") + element + " token=\"" + std::to_string(id + 1) + "\">" +
           Tagged("tt:Name", Escape(tour.name)) +
           Tagged("tt:Status", Tagged("tt:State", touring ? "Touring" : "Idle")) +
           Tagged("tt:AutoStart", "false") +
           "<tt:StartingCondition RandomPresetOrder=\"false\"></tt:StartingCondition>" + spots + "</" +
           element + ">";
}

OnvifFace::Answer OnvifFace::GetPresetTour(const pugi::xml_node& request, const Peer&) {
    // The profile is checked ahead of the token, so a request wrong in both gets the profile's
    // refusal.
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    const std::optional<int32_t> token = ReadTourToken(request);
    const std::optional<int32_t> running = services_.RunningTourId();
    // A local copy, so the size check and the index below see the same list even if another
    // request edits the tours meanwhile.
    const CameraSetup setup = services_.Setup();
    if (!token || static_cast<std::size_t>(*token) > setup.tours.size()) {
        return InvalidArgument("NoToken", "No such preset tour");
    }
    const std::size_t id = static_cast<std::size_t>(*token - 1);
    // The running id counts from 0 and the token from 1: running id 2 makes token 3 "Touring".
    // With no tour running the state is "Idle".
    return {200,
            face_xml::Tagged("tptz:GetPresetTourResponse",
                             PresetTourXml("tptz:PresetTour", setup, id, running && *running + 1 == *token))};
}

OnvifFace::Answer OnvifFace::GetPresetTourOptions(const pugi::xml_node& request, const Peer&) {
    using face_xml::Tagged;
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    const CameraSetup setup = services_.Setup();
    // The token is optional: the options are the same for every tour.
    if (Child(request, ns::kPtz, "PresetTourToken")) {
        // A token that is sent must still name a tour, though it changes nothing in the answer.
        const std::optional<int32_t> token = ReadTourToken(request);
        if (!token || static_cast<std::size_t>(*token) > setup.tours.size()) {
            return InvalidArgument("NoToken", "No such preset tour");
        }
    }
    std::string presets;
    // These are the same numbers ModifyPresetTour looks up with FindPreset, so each token offered
    // here can be sent back in a spot.
    for (const Preset& preset : setup.presets) {
        presets += Tagged("tt:PresetToken", std::to_string(preset.number));
    }
    // The stay limits told to the client must stay those ModifyPresetTour enforces. With a tour
    // second of 1000 ms they are 1000 and 86400000 ms.
    const int64_t second = setup.tourSecondMs;
    // The tours run forward, in their order, round and round until stopped: no recurrence to set.
    return {200,
            Tagged("tptz:GetPresetTourOptionsResponse",
                   Tagged("tptz:Options",
                          Tagged("tt:AutoStart", "false") +
                              Tagged("tt:StartingCondition", Tagged("tt:Direction", "Forward")) +
                              Tagged("tt:TourSpot",
                                     Tagged("tt:PresetDetail", presets + Tagged("tt:Home", "false")) +
                                         Tagged("tt:StayTime",
                                                Tagged("tt:Min", XsDurationText(second)) +
                                                    Tagged("tt:Max",
                                                           XsDurationText(second * kMaxStayTourSeconds))))))};
}

OnvifFace::Answer OnvifFace::CreatePresetTour(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    // Named for its token; the client names it with ModifyPresetTour.
    int32_t id = 0;
    // The count only makes the name: with two tours the new one is "Tour 3". The token answered
    // below comes from the id AddTour gives, not from this count, which is read in a separate
    // call.
    const std::size_t count = services_.Setup().tours.size();
    if (services_.AddTour("Tour " + std::to_string(count + 1), &id) != PtzModel::TourEdit::Done) {
        return Fault({"Receiver", "Action", "TooManyPresetTours",
                      "The camera holds at most " + std::to_string(PtzModel::kMaxTours) + " preset tours"});
    }
    return {200, face_xml::Tagged("tptz:CreatePresetTourResponse",
                                  face_xml::Tagged("tptz:PresetTourToken", std::to_string(id + 1)))};
}

// Works on a copy of the tour and hands it to ReplaceTour only after every check has passed, so a
// refused request leaves the stored tour as it was.
OnvifFace::Answer OnvifFace::ModifyPresetTour(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    const pugi::xml_node given = Child(request, ns::kPtz, "PresetTour");
    if (!given) {
        return InvalidArgument("InvalidPresetTour", "The request names no PresetTour");
    }
    const std::optional<int32_t> token = face_xml::TokenNumber(given.attribute("token").value());
    const CameraSetup setup = services_.Setup();
    if (!token || static_cast<std::size_t>(*token) > setup.tours.size()) {
        return InvalidArgument("NoToken", "No such preset tour");
    }
    // The copy keeps the old name in case the request brings none. The points are cleared because
    // the request's spots replace the whole list and are not added to it.
    Tour tour = setup.tours[static_cast<std::size_t>(*token - 1)];
    tour.points.clear();
    const pugi::xml_node nameElement = Child(given, ns::kSchema, "Name");
    // A missing or empty Name keeps the present one, as pugixml gives an empty string for both. A
    // Name holding an element is refused, not taken for an empty one.
    if (std::string name = nameElement.child_value(); !name.empty() || FirstElement(nameElement)) {
        if (FirstElement(nameElement) || !IsPresetName(name)) {
            return InvalidArgument("InvalidPresetTour", "A tour name is 1 to " +
                                                            std::to_string(kMaxPresetNameBytes) +
                                                            " bytes of UTF-8 without control characters");
        }
        tour.name = std::move(name);
    }
    // What the tours cannot do is refused, not dropped: the client would believe it set.
    const std::string autoStart = TextOf(Child(given, ns::kSchema, "AutoStart"));
    // Both spellings of true in xs:boolean.
    if (autoStart == "true" || autoStart == "1") {
        return InvalidArgument("InvalidPresetTour", "The tours do not start by themselves");
    }
    if (const pugi::xml_node condition = Child(given, ns::kSchema, "StartingCondition")) {
        const std::string_view random = condition.attribute("RandomPresetOrder").value();
        const std::string direction = TextOf(Child(condition, ns::kSchema, "Direction"));
        // RecurringTime and RecurringDuration are refused by their mere presence, whatever they
        // hold. An empty or missing Direction passes as forward.
        if (random == "true" || random == "1" || Child(condition, ns::kSchema, "RecurringTime") ||
            Child(condition, ns::kSchema, "RecurringDuration") ||
            (!direction.empty() && direction != "Forward")) {
            return InvalidArgument("InvalidPresetTour", "A tour runs forward, in order, until it is stopped");
        }
    }
    const std::vector<pugi::xml_node> spots = Children(given, ns::kSchema, "TourSpot");
    if (spots.size() > PtzModel::kMaxTourPoints) {
        return InvalidArgument("InvalidPresetTour",
                               "A tour has at most " + std::to_string(PtzModel::kMaxTourPoints) + " spots");
    }
    for (std::size_t i = 0; i < spots.size(); ++i) {
        // Counted from 1 for the fault texts, so the client can tell which spot was refused. The
        // first bad spot ends the request.
        const std::string spot = "Spot " + std::to_string(i + 1);
        const std::optional<int32_t> preset = face_xml::TokenNumber(
            TextOf(Child(Child(spots[i], ns::kSchema, "PresetDetail"), ns::kSchema, "PresetToken")));
        if (!preset || setup.FindPreset(*preset) == nullptr) {
            return InvalidArgument("InvalidPresetTour", spot + " names no preset of the camera");
        }
        int32_t stay = kDefaultStayTourSeconds;
        if (const pugi::xml_node stayElement = Child(spots[i], ns::kSchema, "StayTime")) {
            const std::optional<int64_t> ms = ReadXsDurationMs(TextOf(stayElement));
            const int64_t second = setup.tourSecondMs;
            // Checked in milliseconds before the conversion, so the result below is sure to lie
            // between 1 and 86400 and to fit the 32-bit stay.
            if (!ms || *ms < second || *ms > second * kMaxStayTourSeconds) {
                return InvalidArgument("InvalidPresetTour", spot + ": StayTime must be a duration from " +
                                                                XsDurationText(second) + " to " +
                                                                XsDurationText(second * kMaxStayTourSeconds));
            }
            // Rounded to the nearest whole tour second: at 1000 ms each, 2499 ms gives 2 and 2500
            // ms gives 3. GetPresetTour then reports the rounded stay, not the one sent.
            stay = static_cast<int32_t>((*ms + second / 2) / second);
        }
        // A spot's Speed is not used: the camera travels at its own speeds, as on the JSON-RPC side.
        tour.points.push_back({*preset - 1, stay, 7});
    }
    // The checks above used a copy of the setup, so the model's own answer decides: a tour or
    // preset may have gone in between.
    switch (services_.ReplaceTour(*token - 1, std::move(tour))) {
        case PtzModel::TourEdit::Done:
            return {200, "<tptz:ModifyPresetTourResponse/>"};
        case PtzModel::TourEdit::NoSuchTour:
            return InvalidArgument("NoToken", "No such preset tour");
        case PtzModel::TourEdit::NoSuchPreset:  // removed since the look above
            return InvalidArgument("InvalidPresetTour", "A spot names no preset of the camera");
        case PtzModel::TourEdit::TooManyTours:
        case PtzModel::TourEdit::TooManyPoints:
            break;
    }
    return InvalidArgument("InvalidPresetTour",
                           "A tour has at most " + std::to_string(PtzModel::kMaxTourPoints) + " spots");
}

// Does not look at the setup first: the model itself tells whether the tour exists. As later tours
// move down, removing tokens 1 and then 2 of three tours takes away the first and the third; going
// from the highest token down avoids this.
OnvifFace::Answer OnvifFace::RemovePresetTour(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    const std::optional<int32_t> token = ReadTourToken(request);
    // A running tour is stopped first, in the model under one lock.
    if (!token || services_.RemoveTour(*token - 1) != PtzModel::TourEdit::Done) {
        return InvalidArgument("NoToken", "No such preset tour");
    }
    return {200, "<tptz:RemovePresetTourResponse/>"};
}

}  // namespace kelomira::camera::onvif
