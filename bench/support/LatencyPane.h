#pragma once

#include "LivePicturePane.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

struct LatencyFigures {
    double medianMs = 0;
    double p99Ms = 0;
    int frames = 0;  // whose blocks were read
    int unread = 0;  // painted, but without readable blocks
};

// The viewer's live pane in video mode, playing a camera's stream (with timestamp blocks) at its own size,
// shown on this process's screen. Each frame it takes is painted at once, and the render time the camera
// wrote into it is read from the painted picture against the system clock: the camera and this process
// share the clock.
class LatencyPane {
public:
    LatencyPane(int cameraPort, int rtspPort, const char* password);

    // Plays until frames frames were read, after a second to settle, within timeoutMs; nullopt with
    // *problem when they did not come.
    std::optional<LatencyFigures> Measure(int frames, int timeoutMs, std::string* problem);

private:
    void OnUpdated();

    kelomira::viewer::CLivePicturePane pane_;
    const int cameraPort_;
    const int rtspPort_;
    const QByteArray password_;
    bool counting_ = false;
    std::vector<double> latenciesMs_;
    int unread_ = 0;
};
