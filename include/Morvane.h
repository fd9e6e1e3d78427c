// Morvane: stream-client library for KeloMira cameras.
//
// Logs in to a camera with a challenge-response proof (the password never leaves the process) and sends
// synchronous JSON-RPC requests over HTTP/1.1 keep-alive connections. The wire protocol is described in
// docs/protocol.md.
//
// Thread safety: every function may be called from several threads at once, also with the same login
// handle. CLIENT_GetLastError reports the calling thread's last result.
#ifndef MORVANE_H
#define MORVANE_H

#ifdef __cplusplus
extern "C" {
#endif

// Result codes. 0 is success; every other code is named here and turned into a sentence by CLIENT_ErrorText.
enum MorvaneError {
    MORVANE_OK = 0,
    MORVANE_ERR_INVALID_ARGUMENT = 1,   // null or malformed argument
    MORVANE_ERR_WRONG_CREDENTIALS = 2,  // unknown user or wrong password
    MORVANE_ERR_ACCOUNT_LOCKED = 3,     // too many failed log-ins; try again later
    MORVANE_ERR_UNREACHABLE = 4,        // the camera could not be reached or closed the connection
    MORVANE_ERR_TIMEOUT = 5,            // connect or request time-out elapsed
    MORVANE_ERR_PROTOCOL = 6,           // the camera's answer does not follow the protocol
    MORVANE_ERR_INVALID_HANDLE = 7,     // unknown or logged-out login handle
    MORVANE_ERR_SESSION_EXPIRED = 8,    // the camera no longer knows the session
    MORVANE_ERR_REPLY_TOO_LARGE = 9,    // the reply does not fit the caller's buffer
    MORVANE_ERR_DEVICE_ERROR = 10,      // the camera answered the request with an error
    MORVANE_ERR_OUT_OF_MEMORY = 11,
    MORVANE_ERR_NOT_INITIALIZED = 12,  // CLIENT_Init was never called
};

// Optional output of CLIENT_LoginEx.
struct MorvaneDeviceInfo {
    char model[64];
    char serialNumber[64];
    int channelCount;
};

// Prepares the library. May be called any number of times, from any thread; returns 1 (0 only when the HTTP
// layer underneath could not start, MORVANE_ERR_OUT_OF_MEMORY).
int CLIENT_Init(void);

// Logs in to the camera at address:port. Returns a login handle greater than 0, or 0 on failure with the
// error code in *error (when error is not null). loginMode and reserved must be 0. info, when not null,
// receives what the camera says about itself. requestPort is the port for requests; 0 or the same as port.
int CLIENT_LoginEx(const char* address, int port, const char* user, const char* password, int loginMode,
                   void* reserved, MorvaneDeviceInfo* info, int requestPort, int* error);

// Ends the session on the camera and forgets the handle. Returns 1, or 0 for an unknown handle. The handle is
// forgotten even when the camera cannot be told; CLIENT_GetLastError then says why. A request running on
// another thread with the same handle finishes safely.
int CLIENT_Logout(int loginHandle);

// Sends one JSON-RPC request (NUL-terminated JSON text) and waits for its reply. The library gives the
// request an id of its own: "id":<n>, is written right after the opening brace of a JSON object text, every
// other byte goes out as it was (docs/protocol.md, section 4); a request with a top-level "id" of its own is
// refused (MORVANE_ERR_INVALID_ARGUMENT). A reply that does not carry the request's id answers another
// request and is refused (MORVANE_ERR_PROTOCOL), as is one with a NUL byte in it. Returns nonzero when reply
// holds the camera's whole reply, its id included, as NUL-terminated JSON text. Returns 0 on any failure; the
// camera's error reply is then still copied into reply when it fits, otherwise reply is empty. Nothing is
// ever written at or past reply[capacity]; a reply of capacity bytes or more is a failure
// (MORVANE_ERR_REPLY_TOO_LARGE), never a truncated text.
int CLIENT_SyncRequest(int loginHandle, const char* request, char* reply, int capacity);

// CLIENT_SyncRequest with a time-out of its own: the whole request, connecting included, ends within
// timeoutMs (MORVANE_ERR_TIMEOUT otherwise), whatever CLIENT_SetTimeouts set for other requests. A value of 0
// or less uses those. For a caller that must not wait long, such as a poll that another thread waits for.
int CLIENT_SyncRequestTimeout(int loginHandle, const char* request, char* reply, int capacity, int timeoutMs);

// The result code of the calling thread's last call into this library.
int CLIENT_GetLastError(void);

// A sentence for a result code; never null, valid for the life of the process.
const char* CLIENT_ErrorText(int code);

// Time-outs for all later connections and requests, in milliseconds; a value of 0 or less restores the
// default (connect 5000 ms, request 15000 ms). Returns 1.
int CLIENT_SetTimeouts(int connectMs, int requestMs);

#ifdef __cplusplus
}
#endif

#endif
