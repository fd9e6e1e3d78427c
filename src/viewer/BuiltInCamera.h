#pragma once

#include "CameraServer.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace kelomira::viewer {

// The camera simulator, run inside the viewer on loopback when no camera is named. Its password is made up
// at start and known only to this object: it is never written, logged or shown.
class CBuiltInCamera {
public:
    // The camera has a panorama already, so the first picture shows one.
    static constexpr const char* kDefaultScenario = R"({"panorama": {"ready": true}})";

    CBuiltInCamera() = default;
    ~CBuiltInCamera();

    // false with *problem saying why the camera could not start. requestLog may be empty.
    bool Start(const QString& requestLog, const QString& scenarioJson, QString* problem);
    int Port() const;
    QString Host() const { return "127.0.0.1"; }
    QString User() const { return "admin"; }
    const QByteArray& Password() const { return password_; }

private:
    std::unique_ptr<camera::CameraServer> server_;
    QByteArray password_;
};

}  // namespace kelomira::viewer
