#include "stream/RtspDigestAuth.h"

#include <gst/rtsp-server/rtsp-context.h>
#include <gst/rtsp/gstrtspmessage.h>

#include <chrono>

// The GstRTSPAuth subclass whose check asks RtspDigestAuth: the default one would keep the password itself
// and count nothing.
struct KeloMiraRtspAuth {
    GstRTSPAuth parent;
    kelomira::camera::RtspDigestAuth* owner;
};

struct KeloMiraRtspAuthClass {
    GstRTSPAuthClass parent;
};

namespace {

// Digest nonces outlive a session's keep-alives, so that a playing client is not asked again mid-stream;
// nonce counts still refuse a replayed request.
constexpr auto kRtspNonceLifetime = std::chrono::hours(1);

G_DEFINE_TYPE(KeloMiraRtspAuth, kelomira_rtsp_auth, GST_TYPE_RTSP_AUTH)

gboolean CheckRequest(GstRTSPAuth* auth, GstRTSPContext* context, const gchar* check) {
    // A connection brings no request yet: what it sends is checked.
    if (g_str_equal(check, GST_RTSP_AUTH_CHECK_CONNECT)) {
        return TRUE;
    }
    // The first check of a request authenticated it; the later ones (factory, transport) pass with it.
    if (context->token != nullptr) {
        return TRUE;
    }
    kelomira::camera::RtspDigestAuth* owner = reinterpret_cast<KeloMiraRtspAuth*>(auth)->owner;
    return owner != nullptr && context->request != nullptr && owner->Admit(context) ? TRUE : FALSE;
}

void kelomira_rtsp_auth_class_init(KeloMiraRtspAuthClass* klass) {
    reinterpret_cast<GstRTSPAuthClass*>(klass)->check = CheckRequest;
}

void kelomira_rtsp_auth_init(KeloMiraRtspAuth* self) {
    self->owner = nullptr;
}

void SendResponse(GstRTSPContext* context) {
    gst_rtsp_client_send_message(context->client, context->session, context->response);
}

}  // namespace

namespace kelomira::camera {

using Verdict = DigestAuthenticator::Verdict;

RtspDigestAuth::RtspDigestAuth(std::string user, std::string_view password, LoginService& login)
    : digest_(std::move(user), password, {DigestAlgorithm::Md5},
              DigestAuthenticator::Limits{kRtspNonceLifetime, 1024, true}),
      login_(login),
      token_(gst_rtsp_token_new_empty()),
      auth_(static_cast<GstRTSPAuth*>(g_object_new(kelomira_rtsp_auth_get_type(), nullptr))) {
    gst_rtsp_auth_set_supported_methods(auth_.get(), GST_RTSP_AUTH_DIGEST);
    reinterpret_cast<KeloMiraRtspAuth*>(auth_.get())->owner = this;
}

RtspDigestAuth::~RtspDigestAuth() {
    Detach();
}

void RtspDigestAuth::Detach() {
    reinterpret_cast<KeloMiraRtspAuth*>(auth_.get())->owner = nullptr;
}

void RtspDigestAuth::Refuse(GstRTSPContext* context, bool stale) {
    const std::vector<std::string> challenges = digest_.Challenges(stale, DigestAuthenticator::Clock::now());
    const GstRTSPStatusCode code =
        challenges.empty() ? GST_RTSP_STS_INTERNAL_SERVER_ERROR : GST_RTSP_STS_UNAUTHORIZED;
    gst_rtsp_message_init_response(context->response, code, gst_rtsp_status_as_text(code), context->request);
    for (const std::string& challenge : challenges) {
        gst_rtsp_message_add_header(context->response, GST_RTSP_HDR_WWW_AUTHENTICATE, challenge.c_str());
    }
    SendResponse(context);
}

bool RtspDigestAuth::Admit(GstRTSPContext* context) {
    GstRTSPMethod method = GST_RTSP_INVALID;
    const gchar* uri = nullptr;
    GstRTSPVersion version = GST_RTSP_VERSION_INVALID;
    if (gst_rtsp_message_parse_request(context->request, &method, &uri, &version) != GST_RTSP_OK ||
        uri == nullptr) {
        Refuse(context, false);
        return false;
    }
    gchar* authorization = nullptr;
    if (gst_rtsp_message_get_header(context->request, GST_RTSP_HDR_AUTHORIZATION, &authorization, 0) !=
        GST_RTSP_OK) {
        authorization = nullptr;
    }
    const DigestAuthenticator::Outcome outcome =
        digest_.Check(authorization != nullptr ? authorization : "", gst_rtsp_method_as_text(method), uri,
                      DigestAuthenticator::Clock::now());
    if (outcome.verdict == Verdict::NoCredentials) {
        Refuse(context, false);
        return false;
    }
    GstRTSPConnection* connection = gst_rtsp_client_get_connection(context->client);
    const gchar* ip = connection != nullptr ? gst_rtsp_connection_get_ip(connection) : nullptr;
    const std::string address = ip != nullptr ? ip : "";
    // As on the web server: the lockout speaks before any answer that tells how the check went.
    bool locked = false;
    if (outcome.verdict == Verdict::StaleNonce) {
        locked = login_.IsLocked(outcome.user, address);
    } else {
        locked = login_.Judge(outcome.user, address, outcome.verdict == Verdict::Accepted) ==
                 LoginService::Verdict::Locked;
    }
    if (locked) {
        gst_rtsp_message_init_response(context->response, GST_RTSP_STS_FORBIDDEN,
                                       gst_rtsp_status_as_text(GST_RTSP_STS_FORBIDDEN), context->request);
        SendResponse(context);
        return false;
    }
    if (outcome.verdict != Verdict::Accepted) {
        Refuse(context, outcome.verdict == Verdict::StaleNonce);
        return false;
    }
    // Borrowed, as GstRTSPAuth's own tokens are: it lives with this object.
    context->token = token_.get();
    return true;
}

}  // namespace kelomira::camera
