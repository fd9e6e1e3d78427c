/*
 * Runs the blocking CLIENT_ calls on a thread pool and posts each result back to this object's
 * thread, where the receiver's callback is called if the receiver still exists. Each task goes
 * through Run, which counts it, and ends with Finished in the posted result, so the destructor can
 * wait for both the work and its delivery. Log-ins and log-outs also count as busy and announce
 * each change; session checks and stream requests do not.
 */
#include "SessionWorker.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <iterator>

#include "Morvane.h"

#include <QCoreApplication>

namespace kelomira::viewer {
namespace {

// The cheapest request with a session: it names no object.
constexpr char kSessionCheck[] = R"({"method": "ptz.factory.instance", "params": {"channel": 0}})";

// keloMiraControl.getStreamUri on the service's own object; empty when the camera has no stream or does not
// know the request.
QString AskStreamUri(int handle) {
    // Room for the longest address a camera may name (2 KiB) and the reply around it.
    char reply[4096] = {};
    if (CLIENT_SyncRequest(handle, R"({"method":"keloMiraControl.factory.instance","params":{"channel":0}})",
                           reply, sizeof reply) == 0)
        return QString();
    const QJsonObject instance = QJsonDocument::fromJson(reply).object();
    // The number is the object the second request has to name; any other type means no instance
    // was given.
    if (!instance.value("result").isDouble())
        return QString();
    const QByteArray request = QJsonDocument(QJsonObject{{"object", instance.value("result")},
                                                         {"method", "keloMiraControl.getStreamUri"},
                                                         {"params", QJsonValue::Null}})
                                   .toJson(QJsonDocument::Compact);
    // The reply is parsed as a C string, so the buffer is cleared to keep the first reply's
    // remains out of a shorter second one.
    std::fill(std::begin(reply), std::end(reply), '\0');
    if (CLIENT_SyncRequest(handle, request.constData(), reply, sizeof reply) == 0)
        return QString();
    const QJsonObject answer = QJsonDocument::fromJson(reply).object();
    // Only a JSON true counts; a number or a missing result gives the empty string.
    if (answer.value("result") != QJsonValue(true))
        return QString();
    return answer.value("params").toObject().value("uri").toString();
}

}  // namespace

CSessionWorker::CSessionWorker(QObject* parent) : QObject(parent) {
    // A fifth task waits in the pool's queue until one of the four running calls returns.
    pool_.setMaxThreadCount(4);
}

CSessionWorker::~CSessionWorker() {
    // Every task posts its result back here; delivering those may start log-outs, which are waited for too.
    while (running_ > 0) {
        // With one log-in under way whose receiver is gone, running_ goes from 1 to 0 on delivery
        // and back to 1 for the log-out, so the loop takes a second round.
        pool_.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void CSessionWorker::Run(std::function<void()> work) {
    // Counted before the task starts and lowered only on delivery, so running_ also covers results
    // still in the event queue.
    ++running_;
    pool_.start(std::move(work));
}

void CSessionWorker::Finished() {
    --running_;
}

void CSessionWorker::Login(LoginRequest request, QObject* receiver, std::function<void(LoginOutcome)> done) {
    ++busy_;
    emit BusyChanged(busy_);
    // The receiver may be destroyed during the call; the pointer then turns null and the callback
    // is skipped.
    QPointer<QObject> target(receiver);
    Run([this, request = std::move(request), target, done = std::move(done)]() mutable {
        LoginOutcome outcome;
        MorvaneDeviceInfo info{};
        outcome.handle =
            CLIENT_LoginEx(request.host.toUtf8().constData(), request.port, request.user.toUtf8().constData(),
                           request.password.constData(), 0, nullptr, &info, request.port, &outcome.error);
        request.password.fill('\0');
        // A positive handle means success, and the error is then set to 0 whatever the call left
        // in it.
        if (outcome.handle > 0) {
            outcome.error = 0;
            // The length is bounded by the field's size, as a serial number that fills it has no
            // closing NUL.
            outcome.serialNumber =
                QString::fromUtf8(info.serialNumber, qstrnlen(info.serialNumber, sizeof info.serialNumber));
        }
        QMetaObject::invokeMethod(this, [this, target = std::move(target), done = std::move(done), outcome] {
            Finished();
            // Lowered before the callback, so done already sees the new count. If nobody is left
            // to take the session, it is logged out here rather than left open.
            --busy_;
            emit BusyChanged(busy_);
            if (target)
                done(outcome);
            else if (outcome.handle > 0)
                Logout(outcome.handle);
        });
    });
}

void CSessionWorker::Logout(int handle) {
    // Zero or less is no session, so the handle of a failed log-in may be passed.
    if (handle <= 0)
        return;
    ++busy_;
    emit BusyChanged(busy_);
    Run([this, handle] {
        CLIENT_Logout(handle);
        QMetaObject::invokeMethod(this, [this] {
            Finished();
            --busy_;
            emit BusyChanged(busy_);
        });
    });
}

// Passes 0 when the request got through, otherwise the error read right after the failed call in
// the same task. What the reply says is not examined.
void CSessionWorker::CheckSession(int handle, QObject* receiver, std::function<void(int)> done) {
    QPointer<QObject> target(receiver);
    Run([this, handle, target, done = std::move(done)]() mutable {
        char reply[256] = {};
        const int error =
            CLIENT_SyncRequest(handle, kSessionCheck, reply, sizeof reply) != 0 ? 0 : CLIENT_GetLastError();
        QMetaObject::invokeMethod(this, [this, target = std::move(target), done = std::move(done), error] {
            Finished();
            if (target)
                done(error);
        });
    });
}

// Both stream requests run in one task. An empty string stands for every failure, so the callback
// cannot tell a camera without a stream from a failed request.
void CSessionWorker::StreamUri(int handle, QObject* receiver, std::function<void(QString)> done) {
    QPointer<QObject> target(receiver);
    Run([this, handle, target, done = std::move(done)]() mutable {
        const QString uri = AskStreamUri(handle);
        QMetaObject::invokeMethod(this, [this, target = std::move(target), done = std::move(done), uri] {
            Finished();
            if (target)
                done(uri);
        });
    });
}

}  // namespace kelomira::viewer
