#ifndef KELOMIRA_CAMERA_STREAM_RTSP_DIGEST_AUTH_H
#define KELOMIRA_CAMERA_STREAM_RTSP_DIGEST_AUTH_H

#include <gst/rtsp-server/rtsp-auth.h>

#include <memory>
#include <string>
#include <string_view>

#include "account/LoginService.h"
#include "snapshot/DigestAuthenticator.h"
#include "stream/GstHandles.h"

namespace kelomira::camera {

struct RtspTokenUnref {
    void operator()(GstRTSPToken* token) const { gst_rtsp_token_unref(token); }
};

// RTSP Digest (MD5, qop "auth": what RTSP clients speak) for the camera's account, checked by our own
// DigestAuthenticator so that every request's password check counts toward the log-in's limits as the web
// server's do. Every request needs it; a refused one gets 401 with a fresh challenge, and one the lockout
// refuses gets 403 whatever it sent.
class RtspDigestAuth {
public:
    // Keeps only digests of the password. login must outlive this object.
    RtspDigestAuth(std::string user, std::string_view password, LoginService& login);
    ~RtspDigestAuth();
    RtspDigestAuth(const RtspDigestAuth&) = delete;
    RtspDigestAuth& operator=(const RtspDigestAuth&) = delete;

    bool Ready() const { return digest_.Ready(); }
    // The GstRTSPAuth for the server; it asks this object until Detach.
    GstRTSPAuth* Auth() const { return auth_.get(); }
    // From then on the auth refuses every request: for once the server has stopped.
    void Detach();

    // The auth's check of one request: true to let it on, otherwise the refusal has been sent.
    bool Admit(GstRTSPContext* context);

private:
    void Refuse(GstRTSPContext* context, bool stale);

    DigestAuthenticator digest_;
    LoginService& login_;
    std::unique_ptr<GstRTSPToken, RtspTokenUnref> token_;
    GObjectPtr<GstRTSPAuth> auth_;
};

}  // namespace kelomira::camera

#endif
