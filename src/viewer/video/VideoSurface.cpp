/*
 * Gives a picture its own X window inside a Qt window, tells where that is (display, window id,
 * pixel size), and paints the last frame there when Qt asks for a repaint.
 */
#include "video/VideoSurface.h"

#include <QGuiApplication>
#include <QPainter>

// Last: Xlib's macros would rename Qt's words.
#include <X11/Xlib.h>

namespace kelomira::viewer {

bool CVideoSurface::IsAvailable() {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           qgetenv("KELOMIRA_DIRECT_VIDEO") != "0" && !DisplayName().empty();
}

std::string CVideoSurface::DisplayName() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    // The string is copied, as the one Xlib hands out belongs to the display.
    return display ? std::string(DisplayString(display)) : std::string();
}

CVideoSurface::CVideoSurface(std::function<QImage()> lastFrame, QWidget* parent)
    : QWidget(parent), lastFrame_(std::move(lastFrame)) {
    setObjectName("videoSurface");
    // Its own window, and no more: the pane and the window around it stay drawn by Qt.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    // Qt clears nothing before a paint from here on, so paintEvent must cover the whole rectangle,
    // with or without a frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

quint32 CVideoSurface::Window() {
    return static_cast<quint32>(winId());
}

QSize CVideoSurface::PixelSize() const {
    // X counts device pixels: 640 x 360 at a ratio of 1.5 is 960 x 540.
    return size() * devicePixelRatio();
}

void CVideoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage last = lastFrame_();
    if (last.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), last);
}

}  // namespace kelomira::viewer
