#pragma once

#include "BenchCamera.h"

#include <QSize>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace kelomira {
class CKeloMiraDlg;
class CKeloMiraHandle;
}  // namespace kelomira

// A host window with one panel shown in it, as a host shows it: the handle logs in to the camera by itself,
// gets an image directory of its own and shows the view, which fetches the camera's panorama if it has one.
class BenchPanel {
public:
    BenchPanel(BenchCamera& camera, QSize hostSize);
    // The same on any camera of ours, such as a bridge.
    BenchPanel(int port, const std::string& password, QSize hostSize);
    ~BenchPanel();
    BenchPanel(const BenchPanel&) = delete;
    BenchPanel& operator=(const BenchPanel&) = delete;

    kelomira::CKeloMiraDlg& View();
    QWidget& Host() { return host_; }

private:
    QTemporaryDir directory_;
    QWidget host_;
    std::unique_ptr<kelomira::CKeloMiraHandle> handle_;
};

// Runs the event loop, as a host's runs, until done() holds; false after timeoutMs.
bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs = 20000);
// The middle value of values (the upper one of the two middle values of an even count).
double Median(std::vector<double> values);
