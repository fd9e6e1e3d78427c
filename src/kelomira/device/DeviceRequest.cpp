/*
 * Turns a request description into a JSON text, sends it over the login and has the codec parse
 * the reply into the caller's record. The object id is looked up per login, so the text carries
 * the ids of the camera it is sent to. The result's three flags are set in order, allocated, sent,
 * parsed, and the first step that fails leaves the later ones false.
 */
#include "device/DeviceRequest.h"

#include "KeloMira.h"
#include "device/ServiceRegistry.h"
#include "platform/DebugOutput.h"
#include "platform/TextFormat.h"

#include <Morvane.h>

#include <cstdarg>
#include <memory>
#include <new>

namespace kelomira {

uint32_t ObjectIdFor(DeviceService service, int loginHandle) {
    const ServiceIds ids = CServiceRegistry::Instance().IdsFor(loginHandle);
    switch (service) {
        case DeviceService::KeloMiraControl:
            return ids.keloMiraControl;
        case DeviceService::ConfigManager:
            return ids.configManager;
        case DeviceService::Ptz:
            return ids.ptz;
    }
    // Reached only by a value outside the enumerators.
    return 0;
}

std::string FormatRequestText(const char* requestTemplate, ...) {
    va_list args;
    va_start(args, requestTemplate);
    std::string text = FormatTextV(requestTemplate, args);
    va_end(args);
    return text;
}

DeviceRequestResult SendDeviceRequestText(int loginHandle, const DeviceRequest& request,
                                          const std::string& text, void* record, int recordSize,
                                          std::string* replyText) {
    DeviceRequestResult result;
    // Zero-filled, so the buffer reads as an empty string if nothing is written to it.
    std::unique_ptr<char[]> reply(new (std::nothrow) char[static_cast<size_t>(request.replyCapacity)]());
    if (!reply)
        return result;
    result.allocated = true;
    result.sent = CLIENT_SyncRequestTimeout(loginHandle, text.c_str(), reply.get(), request.replyCapacity,
                                            request.timeoutMs) != 0;
    // Copied before the check for failure, because IsUnknownMethodReply needs the text of a
    // refused request.
    if (replyText != nullptr)
        replyText->assign(reply.get());
    if (!result.sent) {
        if (request.requestFailedLine != nullptr)
            DebugOutput(request.requestFailedLine);
        return result;
    }
    // Such a request ends with sent true and parsed false, so its caller has to test sent.
    if (request.command == nullptr)
        return result;
    int used = 0;
    result.parsed = QRX_CLIENT_ParseData(request.command, reply.get(), record, recordSize, &used) != 0;
    if (!result.parsed && request.parseFailedLine != nullptr)
        DebugOutput(request.parseFailedLine);
    return result;
}

bool IsUnknownMethodReply(const std::string& replyText) {
    // The code is searched for in decimal, and as a plain substring, so it matches wherever it
    // stands in the reply.
    return replyText.find("268959743") != std::string::npos;  // 0x1007FFFF
}

}  // namespace kelomira
