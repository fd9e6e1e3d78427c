// Feeds arbitrary texts to both ends of ONVIF: the simulated camera's ONVIF face, which answers them as
// requests, and the bridge's readers of a device's answers. The first byte picks which.
#include <cstdint>
#include <string>

#include "account/LoginService.h"
#include "onvif/SoapXml.h"
#include "onvif/client/OnvifReplies.h"
#include "onvif/face/OnvifFace.h"
#include "rpc/RequestLog.h"
#include "services/CameraServices.h"

namespace {

using namespace kelomira::camera;

// A camera's services behind the ONVIF face, with one account known to both login and face. The
// face is built last, from the other members, and as the last one declared it is also destroyed
// first.
struct Face {
    CameraServices services{CameraSetup::Default(), {1, 2, 3}};
    LoginService login;
    RequestLog log;
    std::unique_ptr<onvif::OnvifFace> face;

    Face() {
        std::string password = "correct horse battery";
        std::string ignored;
        login.Init({"admin", 10000, 5, std::chrono::seconds(0)}, password, &ignored);
        face = std::make_unique<onvif::OnvifFace>(onvif::OnvifFaceSettings{}, "admin",
                                                  "correct horse battery", 8080, services, login, log);
    }
};

// Offers the same text as the answer to each of four operations. Whichever operation accepts it,
// all four readers then run on the response, so a GetStatus answer also reaches the preset reader.
void ReadAnswers(const std::string& text) {
    namespace ns = onvif::ns;
    const struct {
        std::string_view nameSpace;
        const char* operation;
    } operations[] = {{ns::kDevice, "GetSystemDateAndTime"},
                      {ns::kPtz, "GetStatus"},
                      {ns::kPtz, "GetPresets"},
                      {ns::kPtz, "GetPresetTours"}};
    for (const auto& [nameSpace, operation] : operations) {
        onvif::Result<onvif::SoapReply> reply = onvif::ReadSoapReply(nameSpace, operation, 200, text);
        // Text that is no answer to this operation may still be one to the next. ReadDuration
        // below gets the raw text in any case.
        if (!reply) {
            continue;
        }
        (void)onvif::ReadDeviceTime(reply->response);
        (void)onvif::ReadStatus(reply->response);
        (void)onvif::ReadPresets(reply->response);
        (void)onvif::ReadPresetTours(reply->response);
    }
    (void)onvif::ReadDuration(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // Built once and kept, so whatever a request changes in it carries over to later inputs.
    static Face face;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        (void)face.face->Handle(text, {"127.0.0.1", "127.0.0.1"});
    } else {
        ReadAnswers(text);
    }
    return 0;
}
