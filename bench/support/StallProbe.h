#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Measures how late the user-interface thread's event loop runs a 1 ms timer: the longest gap between two
// ticks beyond the period is the longest time the loop was kept from its events.
class StallProbe : public QObject {
public:
    StallProbe();

    // Forgets the stalls seen so far and measures from now.
    void Reset();
    // The longest stall since the last Reset, in milliseconds.
    double LongestStallMs() const;

private:
    void OnTick();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastTickNs_ = 0;
    qint64 longestGapNs_ = 0;
};
