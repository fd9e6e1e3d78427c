/*
 * Hands commands from the calling thread to a worker through the single slot pending_, guarded by
 * mutex_ along with ending_. Send overwrites the slot and wakes Run, which empties it, sends
 * without the lock and posts the outcome to the context's event loop. Destruction sets ending_ and
 * joins, so it waits for a request under way.
 */
#include "position/MoveCommandSender.h"

#include "device/DeviceRequest.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace kelomira {
namespace {

// The params go in unquoted because they are JSON already: "ptz.stop" with "null" ends as
// "method":"ptz.stop","params":null.
const DeviceRequest kOperatorMoveRequest{R"({"object":%u, "method":"%s","params":%s})", DeviceService::Ptz,
                                         1024};

}  // namespace

CMoveCommandSender::CMoveCommandSender(QObject* context, Outcome outcome)
    : context_(context), outcome_(std::move(outcome)), thread_([this] { Run(); }) {}

CMoveCommandSender::~CMoveCommandSender() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CMoveCommandSender::Send(int loginHandle, std::string method, std::string params) {
    {
        std::lock_guard lock(mutex_);
        pending_ = Command{loginHandle, std::move(method), std::move(params)};
    }
    wake_.notify_all();
}

void CMoveCommandSender::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return ending_ || pending_.has_value(); });
        if (ending_)
            return;
        const Command command = std::move(*pending_);
        pending_.reset();
        // Released for the slow request, so that Send can replace the waiting command meanwhile.
        lock.unlock();
        const std::string text = FormatDeviceRequest(command.loginHandle, kOperatorMoveRequest,
                                                     command.method.c_str(), command.params.c_str());
        std::string reply;
        const bool sent =
            SendDeviceRequestText(command.loginHandle, kOperatorMoveRequest, text, nullptr, 0, &reply).sent;
        const bool unknownMethod = !sent && IsUnknownMethodReply(reply);
        lock.lock();
        // Checked and posted under one lock, so nothing is queued once the destructor has set
        // ending_.
        if (ending_)
            return;
        QMetaObject::invokeMethod(
            context_, [this, sent, unknownMethod] { outcome_(sent, unknownMethod); }, Qt::QueuedConnection);
    }
}

}  // namespace kelomira
