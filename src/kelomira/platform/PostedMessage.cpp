/*
 * Wraps a numbered message and its two parameters in a QEvent and queues it through Qt.
 */
#include "platform/PostedMessage.h"

#include <QCoreApplication>

namespace kelomira {

CPostedMessage::CPostedMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
    : QEvent(TypeFor(message)), message_(message), wParam_(wParam), lParam_(lParam) {}

QEvent::Type CPostedMessage::TypeFor(unsigned message) {
    // Qt leaves the types from QEvent::User, 1000, to applications: 0x401 becomes 1000 + 1025 =
    // 2025.
    return static_cast<QEvent::Type>(QEvent::User + static_cast<int>(message));
}

void PostMessageTo(QObject* receiver, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (receiver == nullptr)
        return;
    QCoreApplication::postEvent(receiver, new CPostedMessage(message, wParam, lParam));  // Qt owns the event
}

}  // namespace kelomira
