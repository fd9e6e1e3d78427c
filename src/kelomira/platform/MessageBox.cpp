/*
 * Delivers a message by the first way that applies: the installed hook, the debug output or a
 * modal Qt box. The hook is shared by all callers and guarded by a mutex.
 */
#include "platform/MessageBox.h"

#include "platform/DebugOutput.h"

#include <QApplication>
#include <QMessageBox>

#include <mutex>

namespace kelomira {
namespace {

std::mutex& HookMutex() {
    static std::mutex mutex;
    return mutex;
}

MessageBoxHook& CurrentHook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& caption) {
    // The hook runs from a copy, unlocked, so it may install another without a deadlock.
    MessageBoxHook hook;
    {
        std::lock_guard lock(HookMutex());
        hook = CurrentHook();
    }
    if (hook) {
        hook(text, caption);
        return;
    }
    // The cast also gives null for a plain QCoreApplication, which cannot show widgets.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        DebugOutput(caption + ": " + text + "\n");
        return;
    }
    QMessageBox::information(nullptr, QString::fromLocal8Bit(caption.c_str()),
                             QString::fromLocal8Bit(text.c_str()), QMessageBox::Ok);
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard lock(HookMutex());
    MessageBoxHook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}

}  // namespace kelomira
