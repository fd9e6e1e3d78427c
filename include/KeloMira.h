// KeloMira: panorama panel module for pan-tilt-zoom network cameras.
//
// A host loads libKeloMira.so at run time, creates one IKeloMira per camera panel with CreateKeloMira and
// releases it with ReleaseKeloMira. All calls are made on the host's user-interface thread.
#ifndef KELOMIRA_H
#define KELOMIRA_H

#include <cstdint>

class QWidget;

// Returns the display text for a key as a NUL-terminated string; the module copies it at once. A null result
// makes the module show the key itself.
typedef const char* (*TextLookupProc)(const char* key, void* userData, int reserved);

// The host calls these by slot position: the order of the virtual functions is part of the interface.
class IKeloMira {
public:
    virtual ~IKeloMira() {}
    virtual void SetParentWindow(QWidget* parent) { (void)parent; }
    virtual bool AttachLogin(const char* address, int port, int loginHandle) {
        (void)address, (void)port, (void)loginHandle;
        return false;
    }
    // Returns 0 on success, otherwise the stream-client error code (see Morvane.h).
    virtual int Login(const char* address, int port, const char* user, const char* password, int reserved) {
        (void)address, (void)port, (void)user, (void)password, (void)reserved;
        return 0;
    }
    virtual bool Logout() { return false; }
    virtual void SetImageDirectory(const char* directory) { (void)directory; }
    virtual void SetTextLookup(TextLookupProc proc, void* userData) { (void)proc, (void)userData; }
    virtual bool Show(bool show) {
        (void)show;
        return false;
    }
};

extern "C" {
// Returns a new handle, or null when the codec library beside the module cannot be loaded.
IKeloMira* CreateKeloMira(intptr_t unused);
// Destroys a handle from CreateKeloMira; null is ignored.
void ReleaseKeloMira(IKeloMira* handle);

// Pass-throughs into the loaded codec library (see QrxJsonsdk.h); 0 when it is not loaded.
int QRX_CLIENT_ParseData(const char* command, const char* json, void* record, int recordSize,
                         int* usedLength);
int QRX_CLIENT_PacketData(const char* command, const void* record, int recordSize, char* output,
                          int capacity);
}

#endif
