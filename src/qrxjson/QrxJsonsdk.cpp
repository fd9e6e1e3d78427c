// The two exported entry points: argument checks, the reply envelope, and the guarantee that no exception
// leaves the library.
#include "QrxJsonsdk.h"

#include <cstring>

#include "CommandTable.h"
#include "JsonRead.h"

#define QRX_EXPORT __attribute__((visibility("default")))

namespace qrxjson {

namespace {

// A reply the camera marked as failed carries "error" or a false "result".
bool IsErrorReply(const Json& reply) {
    const Json* result = Member(reply, "result");
    return Member(reply, "error") || (result && result->is_boolean() && !result->get<bool>());
}

int Parse(const char* commandName, const char* text, void* record, int recordSize, int* usedLength) {
    const Command* command = FindCommand(commandName);
    if (usedLength) {
        *usedLength = command ? command->recordSize : 0;
    }
    if (!command || !text || !record || recordSize < command->recordSize) {
        return 0;
    }
    const Json reply = Json::parse(text, nullptr, false);
    if (!reply.is_object() || IsErrorReply(reply)) {
        return 0;
    }
    return command->parse(reply, record) ? 1 : 0;
}

int Pack(const char* commandName, const void* record, int recordSize, char* output, int capacity) {
    const Command* command = FindCommand(commandName);
    if (!command || !command->pack || !record || recordSize < command->recordSize || !output ||
        capacity <= 0) {
        return 0;
    }
    const auto text = command->pack(record);
    if (!text || text->size() >= static_cast<size_t>(capacity)) {
        return 0;
    }
    std::memcpy(output, text->c_str(), text->size() + 1);
    return static_cast<int>(text->size());
}

}  // namespace

}  // namespace qrxjson

extern "C" {

QRX_EXPORT int QRX_CLIENT_ParseData(const char* command, const char* json, void* record, int recordSize,
                                    int* usedLength) {
    try {
        return qrxjson::Parse(command, json, record, recordSize, usedLength);
    } catch (...) {
        return 0;
    }
}

QRX_EXPORT int QRX_CLIENT_PacketData(const char* command, const void* record, int recordSize, char* output,
                                     int capacity) {
    // Empty first, so every failure below leaves an empty text behind.
    if (output && capacity > 0) {
        output[0] = '\0';
    }
    try {
        return qrxjson::Pack(command, record, recordSize, output, capacity);
    } catch (...) {
        return 0;
    }
}
}
