#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class QObject;

namespace kelomira {

// Sends the operator's move commands to the camera on a thread of its own, so that a slow camera never
// holds the user-interface thread. Only the latest command waits: one that is overtaken before it goes is
// dropped (a newer move or a stop says all that is wanted). The outcome of each sent command reaches the
// context object's thread.
class CMoveCommandSender {
public:
    // unknownMethod: the camera answered that it does not know the request.
    using Outcome = std::function<void(bool sent, bool unknownMethod)>;

    // context must outlive the sender.
    CMoveCommandSender(QObject* context, Outcome outcome);
    ~CMoveCommandSender();
    CMoveCommandSender(const CMoveCommandSender&) = delete;
    CMoveCommandSender& operator=(const CMoveCommandSender&) = delete;

    // The ptz service's request, as "method" and its params' JSON text, to the camera of loginHandle.
    void Send(int loginHandle, std::string method, std::string params);

private:
    struct Command {
        int loginHandle = 0;
        std::string method;
        std::string params;
    };

    void Run();

    QObject* context_;
    Outcome outcome_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Command> pending_;
    bool ending_ = false;
    std::thread thread_;  // last: started once the rest is set
};

}  // namespace kelomira
