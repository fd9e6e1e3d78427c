#pragma once

#include "OnvifCameraSetup.h"
#include "OnvifProblem.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <thread>

namespace kelomira::viewer {

class CBridgeCamera;

// Starts the bridge to one ONVIF camera on a thread of its own: connecting may take the camera's time-outs,
// which the window does not wait for. Finished comes on the object's thread once the start is over.
class COnvifStart : public QObject {
    Q_OBJECT
public:
    // password is wiped.
    COnvifStart(OnvifCameraSetup setup, QByteArray& password, QObject* parent = nullptr);
    // Waits for a start still under way (bounded by the camera's time-outs).
    ~COnvifStart() override;

    const OnvifCameraSetup& Setup() const { return setup_; }
    // After Finished: the running bridge, or null with Problem and Plain saying why.
    std::unique_ptr<CBridgeCamera> TakeBridge();
    const QString& Problem() const { return problem_; }
    const OnvifProblem& Plain() const { return plain_; }

signals:
    void Finished();

private:
    OnvifCameraSetup setup_;
    std::unique_ptr<CBridgeCamera> bridge_;
    QString problem_;
    OnvifProblem plain_;
    bool started_ = false;
    std::thread thread_;
};

}  // namespace kelomira::viewer
