// The face's preset editing: SetPreset and RemovePreset, through the same camera services as ptz.setPreset.
#include "onvif/SoapXml.h"
#include "onvif/face/FaceXml.h"
#include "onvif/face/OnvifFace.h"
#include "services/PresetName.h"

namespace kelomira::camera::onvif {

OnvifFace::Answer OnvifFace::SetPreset(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    CameraServices::PresetSave save;
    // A real camera cannot save a preset on the way; a preset of a moment in a move would be no place at all.
    save.refuseWhileMoving = true;
    // An empty token or name is as good as none: some clients always send both elements.
    const pugi::xml_node tokenElement = Child(request, ns::kPtz, "PresetToken");
    if (const std::string token = TextOf(tokenElement); !token.empty() || FirstElement(tokenElement)) {
        const std::optional<int32_t> number = face_xml::TokenNumber(token);
        if (!number || FirstElement(tokenElement)) {
            return InvalidArgument("NoToken", "No such preset");
        }
        save.number = *number;
    }
    const pugi::xml_node nameElement = Child(request, ns::kPtz, "PresetName");
    if (std::string name = nameElement.child_value(); !name.empty() || FirstElement(nameElement)) {
        if (FirstElement(nameElement) || !IsPresetName(name)) {
            return InvalidArgument("InvalidPresetName", "A preset name is 1 to " +
                                                            std::to_string(kMaxPresetNameBytes) +
                                                            " bytes of UTF-8 without control characters");
        }
        save.name = std::move(name);
    }
    int32_t saved = 0;
    switch (services_.SavePresetHere(std::move(save), &saved)) {
        case CameraServices::PresetEdit::Done:
            break;
        case CameraServices::PresetEdit::NoSuchPreset:
        case CameraServices::PresetEdit::PresetInTour:
            return InvalidArgument("NoToken", "No such preset");
        case CameraServices::PresetEdit::NameTaken:
            return InvalidArgument("PresetExist", "Another preset has that name");
        case CameraServices::PresetEdit::TooManyPresets:
            return Fault({"Receiver", "Action", "TooManyPresets",
                          "The camera holds at most " + std::to_string(PtzModel::kMaxPresets) + " presets"});
        case CameraServices::PresetEdit::Moving:
            return Fault(
                {"Receiver", "Action", "MovingPTZ", "A preset cannot be set while the camera moves"});
    }
    return {200, face_xml::Tagged("tptz:SetPresetResponse",
                                  face_xml::Tagged("tptz:PresetToken", std::to_string(saved)))};
}

OnvifFace::Answer OnvifFace::RemovePreset(const pugi::xml_node& request, const Peer&) {
    if (std::optional<Answer> refusal = CheckProfile(request)) {
        return *refusal;
    }
    const std::optional<int32_t> number =
        face_xml::TokenNumber(TextOf(Child(request, ns::kPtz, "PresetToken")));
    if (!number) {
        return InvalidArgument("NoToken", "No such preset");
    }
    switch (services_.RemovePreset(*number)) {
        case CameraServices::PresetEdit::Done:
            return {200, "<tptz:RemovePresetResponse/>"};
        case CameraServices::PresetEdit::PresetInTour:
            // Tours always name existing presets; the tour has to let go of it first.
            return Fault({"Receiver", "Action", "", "The preset is a spot of a preset tour"});
        default:
            break;
    }
    return InvalidArgument("NoToken", "No such preset");
}

}  // namespace kelomira::camera::onvif
