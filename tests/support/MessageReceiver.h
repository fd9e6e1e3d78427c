#pragma once

#include "platform/PostedMessage.h"
#include "text/TextSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

// Stands in for the view window: answers display texts from a table (keys without an entry come back as they
// are) and records every posted window message.
class MessageReceiver : public QWidget, public kelomira::CTextSource {
public:
    struct Message {
        unsigned message;
        uintptr_t wParam;
        intptr_t lParam;
    };

    std::map<std::string, std::string> texts;
    std::vector<Message> messages;

    std::string LookupText(const char* key) const override {
        auto found = texts.find(key);
        return found != texts.end() ? found->second : std::string(key);
    }

    // Delivers what is queued so far.
    void Deliver() { QCoreApplication::sendPostedEvents(this); }

    // Delivers events until count messages arrived or the time is up.
    bool WaitForMessages(size_t count, int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (messages.size() < count && clock.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return messages.size() >= count;
    }

protected:
    bool event(QEvent* e) override {
        if (auto* posted = dynamic_cast<kelomira::CPostedMessage*>(e)) {
            messages.push_back({posted->Message(), posted->WParam(), posted->LParam()});
            return true;
        }
        return QWidget::event(e);
    }
};
