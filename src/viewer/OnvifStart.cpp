#include "OnvifStart.h"

#include "BridgeCamera.h"

#include <QMetaObject>

namespace kelomira::viewer {

COnvifStart::COnvifStart(OnvifCameraSetup setup, QByteArray& password, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), bridge_(std::make_unique<CBridgeCamera>()) {
    // A copy of its own: the thread wipes it while this one wipes the caller's.
    QByteArray secret(password.constData(), password.size());
    thread_ = std::thread([this, secret = std::move(secret)]() mutable {
        started_ = bridge_->Start(setup_.url, setup_.user, secret, setup_.settingsPath, &problem_, &plain_);
        // Queued: it runs on this object's thread, and not at all once the object is gone.
        QMetaObject::invokeMethod(
            this, [this] { emit Finished(); }, Qt::QueuedConnection);
    });
    password.fill('\0');
}

COnvifStart::~COnvifStart() {
    if (thread_.joinable())
        thread_.join();
}

std::unique_ptr<CBridgeCamera> COnvifStart::TakeBridge() {
    if (thread_.joinable())
        thread_.join();
    if (!started_)
        return nullptr;
    return std::move(bridge_);
}

}  // namespace kelomira::viewer
