#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <functional>

namespace kelomira::viewer {

struct LoginRequest {
    QString host;
    int port = 0;
    QString user;
    QByteArray password;
};

struct LoginOutcome {
    int handle = 0;        // greater than 0 on success
    int error = 0;         // a Morvane.h code
    QString serialNumber;  // as the camera gave it on success; may be empty
};

// Talks to cameras off the user-interface thread: log-ins, log-outs and the check that a session still
// answers, each on a pool thread. Results come back on the thread that owns this object, to a receiver that
// may be gone by then: a log-in nobody takes any more is logged out again. Destroying the worker waits for
// everything it started, those late log-outs included.
class CSessionWorker : public QObject {
    Q_OBJECT
public:
    explicit CSessionWorker(QObject* parent = nullptr);
    ~CSessionWorker() override;

    void Login(LoginRequest request, QObject* receiver, std::function<void(LoginOutcome)> done);
    void Logout(int handle);
    // done gets 0 when the session answers, otherwise the Morvane.h code of the failure.
    void CheckSession(int handle, QObject* receiver, std::function<void(int)> done);
    // done gets the camera's stream address (keloMiraControl.getStreamUri), empty when it has none.
    void StreamUri(int handle, QObject* receiver, std::function<void(QString)> done);

    // Log-ins and log-outs under way.
    int Busy() const { return busy_; }

signals:
    void BusyChanged(int busy);

private:
    void Run(std::function<void()> work);
    void Finished();

    QThreadPool pool_;
    int busy_ = 0;
    int running_ = 0;
};

}  // namespace kelomira::viewer
