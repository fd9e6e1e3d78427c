#pragma once

#include <sys/types.h>

#include <string>

// A private X server (Xvfb) for the programs of one benchmark run. It is started before the driver's own
// connection to it, so without Qt; it ends with the object.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // A screen of width x height; false with *problem when the server does not come up.
    bool Start(int width, int height, std::string* problem);
    // ":N", for DISPLAY.
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};
