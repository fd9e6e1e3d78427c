#pragma once

#include "video/FrameConversion.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct xcb_connection_t;

namespace kelomira::viewer {

// Shows frames in an X window straight from the thread that decodes them: each frame is converted once
// into a shared-memory image that the X server copies from (MIT-SHM), and the user-interface thread is not
// woken to paint it. Two images take turns, so that a frame is written while the server may still read the
// one before.
class CXShmPresenter {
public:
    // A connection of its own to the display; null when there is none, it is not local (no MIT-SHM) or its
    // pixels are not 32-bit little-endian ones.
    static std::unique_ptr<CXShmPresenter> Open(const std::string& display);
    ~CXShmPresenter();
    CXShmPresenter(const CXShmPresenter&) = delete;
    CXShmPresenter& operator=(const CXShmPresenter&) = delete;

    // The window frames go to from now on, its size in pixels; 0 for none. Any thread.
    void SetTarget(uint32_t window, int width, int height);
    // Shows the frame in the target, scaled to its size; false when there is no target or it cannot be
    // drawn in (gone, or of another depth). The decoding thread.
    bool Present(const I420View& frame);
    // A copy of the last frame shown, at the target's size; null before the first. Any thread.
    QImage LastPicture() const;

private:
    struct Image;
    explicit CXShmPresenter(xcb_connection_t* connection);
    bool Prepare(uint32_t window, int width, int height);
    bool Attach(Image& image, size_t bytes);
    void Release();
    void DropEvents();

    xcb_connection_t* connection_;
    CFrameConversion conversion_;

    mutable std::mutex mutex_;  // the target, and which image is the last shown
    uint32_t window_ = 0;
    int width_ = 0;
    int height_ = 0;
    int targetChanges_ = 0;
    int last_ = -1;

    // The decoding thread's own.
    int preparedChanges_ = -1;
    bool usable_ = false;
    uint32_t gc_ = 0;
    int next_ = 0;
    std::unique_ptr<Image[]> images_;
};

}  // namespace kelomira::viewer
