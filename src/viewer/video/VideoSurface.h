#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

namespace kelomira::viewer {

// The picture's place as an X window of its own, which a playing stream draws its frames into straight from
// the decoding thread. Qt paints it only when it must (shown, uncovered, grabbed), with the last frame the
// stream drew. Mouse events go to the widget under it.
class CVideoSurface : public QWidget {
    Q_OBJECT
public:
    // Whether frames can go straight to a window here: an X11 session, and not turned off with
    // KELOMIRA_DIRECT_VIDEO=0.
    static bool IsAvailable();
    // The X display the application shows on.
    static std::string DisplayName();

    CVideoSurface(std::function<QImage()> lastFrame, QWidget* parent);

    // The window's id and its size in pixels.
    quint32 Window();
    QSize PixelSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QImage()> lastFrame_;
};

}  // namespace kelomira::viewer
