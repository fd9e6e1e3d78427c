/*
 * Runs an ONVIF bridge inside the process and keeps two accounts apart: a generated one for
 * logging in to the bridge, and the camera's own for its video. Start fills both and launches the
 * server; Port and the destructor depend on whether that left a server behind.
 */
#include "BridgeCamera.h"

#include "OnvifBridge.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QUrl>

namespace kelomira::viewer {

// server_ is null when Start was never called or failed.
CBridgeCamera::~CBridgeCamera() {
    if (server_)
        server_->Stop();
    bridgePassword_.fill('\0');
    cameraPassword_.fill('\0');
}

bool CBridgeCamera::Start(const QString& onvifUrl, const QString& onvifUser, QByteArray& password,
                          const QString& settings, QString* problem, OnvifProblem* plain) {
    onvifUrl_ = onvifUrl;
    // Six 32-bit values are 24 bytes, which Base64 turns into 32 printable characters without
    // padding.
    quint32 random[6];
    QRandomGenerator::system()->fillRange(random);
    bridgePassword_ = QByteArray(reinterpret_cast<const char*>(random), sizeof random).toBase64();

    camera::OnvifBridgeRequest request;
    request.onvifUrl = onvifUrl.toStdString();
    request.onvifUser = onvifUser.toStdString();
    request.onvifPassword.assign(password.constData(), static_cast<size_t>(password.size()));
    // The camera's video is played with its own account, which the bridge does not stand in for.
    cameraUser_ = onvifUser;
    // Copies the bytes on purpose: a plain assignment would share the buffer, and the fill below
    // would then detach and overwrite a fresh copy, leaving the original bytes in memory.
    cameraPassword_ = QByteArray(password.constData(), password.size());
    password.fill('\0');
    request.settingsPath = settings.toStdString();
    request.user = User().toStdString();
    request.password = bridgePassword_.toStdString();
    request.listenAddress = Host().toStdString();
    request.port = 0;
    camera::OnvifBridgeStart start = camera::StartOnvifBridge(std::move(request));
    server_ = std::move(start.bridge);
    // A null bridge is the sign of failure. Both outputs are optional and filled independently
    // from the same error.
    if (!server_) {
        const QString error = QString::fromStdString(start.error);
        if (plain != nullptr)
            *plain = DescribeOnvifFailure(start.failure, error, OnvifCameraAddressText(onvifUrl), settings);
        if (problem != nullptr)
            *problem = QCoreApplication::translate("BridgeCamera",
                                                   "the bridge to the ONVIF camera %1 did not start: %2")
                           .arg(onvifUrl, error);
        return false;
    }
    return true;
}

int CBridgeCamera::Port() const {
    return server_ ? server_->Port() : 0;
}

namespace {

// Any scheme other than https, even a missing one, counts as 80.
int DefaultPort(const QUrl& url) {
    return url.scheme() == "https" ? 443 : 80;
}

}  // namespace

CameraAddress OnvifCameraAddress(const QString& onvifUrl) {
    const QUrl url(onvifUrl);
    return CameraAddress{url.host(), url.port(DefaultPort(url))};
}

// Compares port numbers, so a default port written out in the URL is dropped too. Host cam on
// https with port 80 gives "cam:80", with 443 just "cam".
QString OnvifCameraAddressText(const QString& onvifUrl) {
    const CameraAddress address = OnvifCameraAddress(onvifUrl);
    return address.port == DefaultPort(QUrl(onvifUrl)) ? address.host : address.ToText();
}

}  // namespace kelomira::viewer
