#pragma once

// Ends the event loop on SIGTERM, SIGINT and SIGHUP, as a desktop session's end or a terminal's Ctrl+C
// sends them, so that the viewer quits as from its menu: the cameras open at the end are remembered, the
// tabs log out and temporary files go. A second signal while quitting ends the program at once.
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace kelomira::viewer {

class CQuitOnSignals : public QObject {
public:
    CQuitOnSignals();
    ~CQuitOnSignals() override;

    CQuitOnSignals(const CQuitOnSignals&) = delete;
    CQuitOnSignals& operator=(const CQuitOnSignals&) = delete;

private:
    void OnSignal();

    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kelomira::viewer
