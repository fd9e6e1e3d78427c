/*
 * Exports the codec's two C entry points from this module and passes each call, arguments
 * unchanged, to the function of the same name in the library whose handle CodecLibrary holds. A
 * name that cannot be resolved gives a debug line and a return value of 0, the same value the
 * callers take for a failed parse.
 */
#include "KeloMira.h"

#include "codec/CodecLibrary.h"
#include "platform/DebugOutput.h"
#include "platform/SharedLibrary.h"

#define KELOMIRA_EXPORT __attribute__((visibility("default")))

namespace {

using ParseDataProc = int (*)(const char*, const char*, void*, int, int*);
using PacketDataProc = int (*)(const char*, const void*, int, char*, int);

// Looked up on every call: the codec may have been released and loaded again since the last one.
template <typename Proc>
Proc LookupCodecFunction(const char* name) {
    void* library = kelomira::CodecLibrary::Instance().Handle();
    int error = 0;
    void* symbol = kelomira::LookupSymbol(library, name, &error);
    if (symbol == nullptr) {
        kelomira::DebugOutputF("[FAILED]GetProcAddress(g_QRXJsonSdk = 0x%lX, szName = %s), err = 0x%X\n\n",
                               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(library)), name,
                               static_cast<unsigned>(error));
        return nullptr;
    }
    // The cast is unchecked: a Proc type that differs from the codec's real signature still
    // compiles and breaks only when called.
    return reinterpret_cast<Proc>(symbol);
}

}  // namespace

extern "C" KELOMIRA_EXPORT int QRX_CLIENT_ParseData(const char* command, const char* json, void* record,
                                                    int recordSize, int* usedLength) {
    auto parse = LookupCodecFunction<ParseDataProc>("QRX_CLIENT_ParseData");
    // On 0 from a failed lookup, record and usedLength have not been touched.
    return parse != nullptr ? parse(command, json, record, recordSize, usedLength) : 0;
}

extern "C" KELOMIRA_EXPORT int QRX_CLIENT_PacketData(const char* command, const void* record, int recordSize,
                                                     char* output, int capacity) {
    auto pack = LookupCodecFunction<PacketDataProc>("QRX_CLIENT_PacketData");
    return pack != nullptr ? pack(command, record, recordSize, output, capacity) : 0;
}
