/*
 * Puts an HTTP or HTTPS server on a free loopback port in front of an ONVIF face, demands Basic
 * credentials if asked to, and forwards POST requests under /onvif/. The face's own address in an
 * answer is replaced by this server's, so a client that follows it comes back here. The
 * constructor binds the port before the serving thread starts, and the destructor stops the server
 * and joins that thread.
 */
#include "CameraFront.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>

#include "OnvifProxy.h"

namespace kelomira::testing {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// A self-signed certificate for no host name in particular, as a camera makes one for itself.
Certificate SelfSigned(EVP_PKEY* key) {
    Certificate certificate(X509_new(), X509_free);
    // X.509 versions are numbered from zero, so 2 means version 3.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 7);
    // Valid from an hour ago until a day from now, so a small difference between clocks does not
    // make it invalid.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("IP camera"),
                               -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    // Signing comes last because the signature covers all the fields set above. On failure the
    // caller gets an empty pointer.
    if (X509_sign(certificate.get(), key, EVP_sha256()) == 0) {
        certificate.reset();
    }
    return certificate;
}

std::string Hex(const unsigned char* bytes, unsigned int length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xAF becomes "af".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::string Base64(const std::string& text) {
    // Four characters for every three bytes begun, plus the terminating zero that EVP_EncodeBlock
    // writes. Four bytes of text need 4 * 2 + 1 = 9; the call returns 8, and the resize cuts the
    // zero off.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace

CameraFront::CameraFront(int facePort, Options options) : facePort_(facePort), options_(std::move(options)) {
    if (options_.https) {
        Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        Certificate certificate = key ? SelfSigned(key.get()) : Certificate(nullptr, X509_free);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // Without a certificate or its digest no server is made and no thread starts, so the
        // destructor has nothing to join.
        if (!certificate || X509_digest(certificate.get(), EVP_sha256(), digest, &length) != 1) {
            return;
        }
        fingerprint_ = Hex(digest, length);
        // The server takes its own references to both.
        server_ = std::make_unique<httplib::SSLServer>(certificate.get(), key.get());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    server_->Post(R"(/onvif/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        OnPost(request, response);
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        port_ = 0;
        return;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waiting here means that clients, and the stop() in the destructor, meet a server that is
    // already running.
    while (!server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

CameraFront::~CameraFront() {
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

std::string CameraFront::DeviceUrl() const {
    return Scheme() + "://127.0.0.1:" + std::to_string(port_) + "/onvif/device_service";
}

void CameraFront::OnPost(const httplib::Request& request, httplib::Response& response) {
    // The whole header is compared with the one value expected, and a mismatch is answered here
    // without reaching the face.
    if (options_.basic && request.get_header_value("Authorization") !=
                              "Basic " + Base64(options_.user + ":" + options_.password)) {
        response.status = 401;
        response.set_header("WWW-Authenticate", "Basic realm=\"IP camera\"");
        response.set_content("Unauthorized\n", "text/plain");
        return;
    }
    // Each request gets its own client, so handlers running at once share no connection. Only
    // path, body and content type are passed on, not the Authorization header.
    httplib::Client face("127.0.0.1", facePort_);
    httplib::Result forwarded =
        face.Post(request.path, request.body, request.get_header_value("Content-Type"));
    // A face that cannot be reached becomes a 502 with an empty body.
    response.status = forwarded ? forwarded->status : 502;
    // The slash after the port keeps a face on port 8080 from matching the start of an address on
    // port 80801 or the like.
    response.set_content(ReplaceAll(forwarded ? forwarded->body : std::string(),
                                    "http://127.0.0.1:" + std::to_string(facePort_) + "/",
                                    Scheme() + "://127.0.0.1:" + std::to_string(port_) + "/"),
                         "application/soap+xml; charset=utf-8");
}

}  // namespace kelomira::testing
