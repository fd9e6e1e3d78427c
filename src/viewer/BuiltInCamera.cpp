/*
 * Runs the camera simulator inside the process under a password generated at each Start. Start
 * hands the options to a new server and keeps it only if it comes up, so a null server_ means that
 * no camera is running.
 */
#include "BuiltInCamera.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace kelomira::viewer {

CBuiltInCamera::~CBuiltInCamera() {
    if (server_)
        server_->Stop();
    password_.fill('\0');
}

bool CBuiltInCamera::Start(const QString& requestLog, const QString& scenarioJson, QString* problem) {
    // 24 random bytes become 32 Base64 characters, with no padding.
    quint32 random[6];
    QRandomGenerator::system()->fillRange(random);
    password_ = QByteArray(reinterpret_cast<const char*>(random), sizeof random).toBase64();

    camera::CameraOptions options;
    options.listenAddress = Host().toStdString();
    options.port = 0;
    options.rtspPort = 0;  // its video, on a free port of its own
    options.user = User().toStdString();
    options.password = password_.toStdString();
    options.requestLogPath = requestLog.toStdString();
    // The viewer never reads the camera's window of recent requests: it would only take memory.
    options.requestLogWindowEntries = 0;
    options.scenarioText = scenarioJson.toStdString();
    server_ = std::make_unique<camera::CameraServer>(std::move(options));
    std::string error;
    if (!server_->Start(&error)) {
        // Dropping the server makes Port() return 0 and keeps the destructor from stopping one
        // that never started.
        server_.reset();
        if (problem != nullptr)
            *problem = QCoreApplication::translate("BuiltInCamera", "the built-in camera did not start: %1")
                           .arg(QString::fromStdString(error));
        return false;
    }
    return true;
}

// Asks the server, since the options only carried port 0.
int CBuiltInCamera::Port() const {
    return server_ ? server_->Port() : 0;
}

}  // namespace kelomira::viewer
