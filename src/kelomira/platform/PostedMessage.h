#pragma once

#include <QEvent>

#include <cstdint>

class QObject;

namespace kelomira {

// Window messages of the module, posted between its windows.
constexpr unsigned UM_SIZE_MODE = 0x401;     // from the size slider to its parent: wParam = chosen stop
constexpr unsigned UM_GENERATE_END = 0x402;  // from the generation poll to the view: wParam 1 done, 0 failed

// A posted window message: one QEvent type per message number.
class CPostedMessage : public QEvent {
public:
    CPostedMessage(unsigned message, uintptr_t wParam, intptr_t lParam);

    static QEvent::Type TypeFor(unsigned message);

    unsigned Message() const { return message_; }
    uintptr_t WParam() const { return wParam_; }
    intptr_t LParam() const { return lParam_; }

private:
    unsigned message_;
    uintptr_t wParam_;
    intptr_t lParam_;
};

// Queues the message for the receiver's thread; safe from any thread. Never delivers synchronously.
void PostMessageTo(QObject* receiver, unsigned message, uintptr_t wParam, intptr_t lParam);

}  // namespace kelomira
