// Every request text the module sends, byte for byte as the camera receives it, against the templates the
// module's camera documents, filled in here.
#include "device/ServiceRegistry.h"
#include "generation/GenerateController.h"
#include "panels/PresetDlg.h"
#include "panels/TourDlg.h"
#include "position/PtzPositionDlg.h"
#include "toolkit/CSkinButton.h"

#include "PanelFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

using namespace kelomira;
using nlohmann::json;

namespace {

// printf with the C locale's decimal point, as the camera expects it.
template <typename... Args>
std::string Filled(const char* text, Args... args) {
    // The buffer holds 1023 characters and the terminator. snprintf cuts a longer text without
    // warning, and the row would then fail against the full body the camera logged.
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, text, args...);
    return buffer;
}

// The body less the id the stream client puts right after the opening brace.
std::string WithoutRequestId(const std::string& body) {
    // For example, {"id":7,"object":3} becomes {"object":3}. The search for the comma starts
    // behind the prefix, so it finds the one that ends the id. A body that does not start with an
    // id, or holds nothing after it, comes back unchanged and so shows up in full in a failed
    // comparison.
    const std::string prefix = "{\"id\":";
    if (body.rfind(prefix, 0) != 0)
        return body;
    const size_t comma = body.find(',', prefix.size());
    return comma == std::string::npos ? body : "{" + body.substr(comma + 1);
}

}  // namespace

// Adds a view of the camera's request log to the panel fixture, so that a row can be checked by
// the raw text that arrived and not by what the sender reports.
class RequestTextTest : public PanelFixture {
protected:
    // The raw body of the last request of method the camera received.
    std::string LastBody(const std::string& method) {
        // The log is searched from its end because several rows share a method:
        // configManager.getConfig, ptz.getStatus and ptz.start are each sent more than once, and a
        // row means the latest one.
        const auto log = Camera().RequestLog();
        for (auto entry = log.rbegin(); entry != log.rend(); ++entry)
            if (entry->method == method)
                return WithoutRequestId(entry->body);
        // No expected text equals this, so a request that never arrived fails its row with a
        // readable message.
        return "(not sent)";
    }
};

// One sequence through the controller and three panels. The rows build on each other's state and
// cannot be reordered or run singly.
TEST_F(RequestTextTest, EveryRequestGoesOutAsTheCameraDocumentsIt) {
    // The camera answers the coordinate request with a fixed point, which makes the target of the
    // "move" row known in advance: 120.5, 10 and 1.
    RestartCamera(json{
        {"faults",
         {{"keloMiraControl.getPtzCoordinate",
           {{"reply", {{"result", true}, {"params", {{"points", {{{"position", {120.5, 10.0, 1.0}}}}}}}}}}}}}}
                      .dump());
    // The ids are read once, and the expected texts are filled with them before any row runs. The
    // first row calls Init again, so the later rows match only if the camera hands out the same
    // ids a second time.
    const CServiceRegistry& registry = CServiceRegistry::Instance();
    const unsigned generator = registry.GetKeloMiraControlId();
    const unsigned configuration = registry.GetConfigManagerId();
    const unsigned ptz = registry.GetPtzId();

    CGenerateController controller(&view_);
    controller.SetLoginHandle(loginHandle_);
    CPtzPositionDlg position(&view_);
    CPresetDlg presets(&view_);
    CTourDlg tours(&view_);
    for (CSkinDialog* panel : {static_cast<CSkinDialog*>(&position), static_cast<CSkinDialog*>(&presets),
                               static_cast<CSkinDialog*>(&tours)}) {
        // The panels get their login and image here but stay inactive. Their lists are requested
        // when a row calls SetActive(true), which lets that row account for the request.
        panel->OnInitDialog();
        panel->SetLoginHandle(loginHandle_);
        panel->SetImagePath(panorama_);
        panel->SetImageReady(true);
    }
    // Only the position panel is given a canvas size, since it is the one whose mouse handler is
    // called with canvas points below.
    position.OnCanvasResize(kCanvas.right, kCanvas.bottom);

    const struct {
        const char* name;
        // An empty function means that an earlier row's action already sent the request. Init
        // alone accounts for the first three rows, and SetGenerating(true) for the movement
        // function, the status and the start.
        std::function<void()> send;
        const char* method;
        std::string text;
    } rows[] = {
        {"generator id", [&] { CServiceRegistry::Instance().Init(loginHandle_); },
         "keloMiraControl.factory.instance",
         R"({"method" : "keloMiraControl.factory.instance", "params" : {"channel":0}})"},
        {"configuration id", [] {}, "configManager.factory.instance",
         R"({"method" : "configManager.factory.instance", "params" : null})"},
        {"PTZ id", [] {}, "ptz.factory.instance",
         R"({"method" : "ptz.factory.instance", "params" : {"channel":0}})"},
        {"movement function", [&] { controller.SetGenerating(true); }, "configManager.getConfig",
         Filled(R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzMovement"}})",
                configuration)},
        {"status before generating", [] {}, "ptz.getStatus",
         Filled(R"({"object":%u,"method":"ptz.getStatus","params":null})", ptz)},
        {"start generating", [] {}, "keloMiraControl.startGenerateKeloMira",
         Filled(R"({"object":%u, "method":"keloMiraControl.startGenerateKeloMira","params":null})",
                generator)},
        {"progress", [&] { CGenerateController::OnPollTimer(&controller); },
         "keloMiraControl.getKeloMiraProgress",
         Filled(R"({"object":%u,"method":"keloMiraControl.getKeloMiraProgress","params":null})", generator)},
        {"stop generating", [&] { controller.SetGenerating(false); }, "keloMiraControl.stopGenerateKeloMira",
         Filled(R"({"object":%u, "method":"keloMiraControl.stopGenerateKeloMira","params":null})",
                generator)},
        {"image information", [&] { controller.GetImageUrl(); }, "keloMiraControl.getImageInfo",
         Filled(R"({"object":%u, "method":"keloMiraControl.getImageInfo","params":null})", generator)},
        {"position", [&] { position.SetActive(true); }, "ptz.getStatus",
         Filled(R"({"object":%u, "method":"ptz.getStatus","params":null})", ptz)},
        {"move",
         [&] {
             // Press and release at the same point make a click and not a drag. The %f in the
             // expected text prints six decimals, so the position reads
             // 120.500000,10.000000,1.000000.
             position.OnCanvasMouse(MousePress, 100, 50);
             position.OnCanvasMouse(MouseRelease, 100, 50);
         },
         "ptz.moveAbsolutely",
         Filled(
             R"({"object":%u, "method": "ptz.moveAbsolutely","params" : {"position":[%f,%f,%f], "speed":null}})",
             ptz, 120.5, 10.0, 1.0)},
        {"preset list", [&] { presets.SetActive(true); }, "ptz.getPresets",
         Filled(R"({"object":%u, "method":"ptz.getPresets","params":null})", ptz)},
        {"preset configuration", [] {}, "configManager.getConfig",
         Filled(R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzPreset"}})",
                configuration)},
        {"go to preset", [&] { presets.SlotButton(2)->click(); }, "ptz.start",
         Filled(
             R"({"object":%u, "method" : "ptz.start", "params" : {"channel" : 0, "code" : "GotoPreset","arg1" : %d,"arg2" : 0,"arg3" : 0}})",
             ptz, 3)},
        {"tour configuration", [&] { tours.SetActive(true); }, "configManager.getConfig",
         Filled(R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzTour"}})",
                configuration)},
        {"start tour", [&] { tours.StartButton()->click(); }, "ptz.start",
         Filled(
             R"({"object":%u, "method" : "ptz.start", "params" : {"channel" : 0, "code" : "%s","arg1" : %d,"arg2" : 0,"arg3" : 0}})",
             ptz, "StartTour", 1)},
        {"stop tour", [&] { tours.StopButton()->click(); }, "ptz.start",
         Filled(
             R"({"object":%u, "method" : "ptz.start", "params" : {"channel" : 0, "code" : "%s","arg1" : %d,"arg2" : 0,"arg3" : 0}})",
             ptz, "StopTour", 1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Send comes before the lookup, and the rows go from top to bottom. The two ptz.getStatus
        // rows differ by one space after the comma, so a leftover entry from the first would not
        // pass for the second.
        row.send();
        EXPECT_EQ(LastBody(row.method), row.text);
    }
}
