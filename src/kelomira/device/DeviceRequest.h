#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace kelomira {

// The camera services a request can address; each takes its object id from the service registry.
enum class DeviceService { KeloMiraControl, ConfigManager, Ptz };

// One device request as data. The template's first placeholder is "%u" for the service's object id; further
// placeholders take the request's own arguments. Templates are sent with their blanks exactly as written.
struct DeviceRequest {
    const char* requestTemplate;
    DeviceService service;
    int replyCapacity;
    const char* command = nullptr;            // codec command for the reply; null: the reply is not parsed
    const char* parseFailedLine = nullptr;    // debug text when the parse returns 0
    const char* requestFailedLine = nullptr;  // debug text when the request itself fails
    int timeoutMs = 0;                        // the request's own time-out; 0: the stream client's
};

struct DeviceRequestResult {
    bool allocated = false;  // a reply buffer could be had
    bool sent = false;       // the camera answered the request
    bool parsed = false;     // the codec filled the record
};

// The service's object id on the camera that loginHandle is logged in to.
uint32_t ObjectIdFor(DeviceService service, int loginHandle);

// The request text for the camera of loginHandle: the template filled with the object id and the given
// arguments.
template <typename... Args>
std::string FormatDeviceRequest(int loginHandle, const DeviceRequest& request, Args... args);

// Sends the request and, only when it succeeded and the request has a command, parses the reply into record.
// The record is otherwise left as the caller had it. The arguments fill the template after the object id.
template <typename... Args>
DeviceRequestResult SendDeviceRequest(int loginHandle, const DeviceRequest& request, void* record,
                                      int recordSize, Args... args);

// The part of the pattern after the text is built: buffer, request, parse, release.
// replyText, when not null, receives the reply buffer's text, also after a failed request.
DeviceRequestResult SendDeviceRequestText(int loginHandle, const DeviceRequest& request,
                                          const std::string& text, void* record, int recordSize,
                                          std::string* replyText = nullptr);

std::string FormatRequestText(const char* requestTemplate, ...);

// Whether the reply text of a failed request is the camera's "unknown method" error (0x1007FFFF): a camera
// without that request, such as an older one or a bridge.
bool IsUnknownMethodReply(const std::string& replyText);

template <typename... Args>
std::string FormatDeviceRequest(int loginHandle, const DeviceRequest& request, Args... args) {
    static_assert(((std::is_arithmetic_v<Args> || std::is_same_v<Args, const char*>)&&...),
                  "request arguments are numbers and texts");
    return FormatRequestText(request.requestTemplate,
                             static_cast<unsigned>(ObjectIdFor(request.service, loginHandle)), args...);
}

template <typename... Args>
DeviceRequestResult SendDeviceRequest(int loginHandle, const DeviceRequest& request, void* record,
                                      int recordSize, Args... args) {
    return SendDeviceRequestText(loginHandle, request, FormatDeviceRequest(loginHandle, request, args...),
                                 record, recordSize);
}

}  // namespace kelomira
