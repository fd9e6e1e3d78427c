/*
 * Asks every 50 ms whether the window has settled, then waits out the delay, grabs the window and
 * ends the event loop with the result as exit code.
 */
#include "ScreenshotTaker.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

namespace kelomira::viewer {

// The window is held by reference and must outlive this object; settled is called on every tick,
// so it should return quickly.
CScreenshotTaker::CScreenshotTaker(QWidget& window, QString file, int afterMs, std::function<bool()> settled,
                                   QObject* parent)
    : QObject(parent),
      window_(window),
      file_(std::move(file)),
      afterMs_(afterMs),
      settled_(std::move(settled)) {
    poll_.setInterval(50);
    connect(&poll_, &QTimer::timeout, this, &CScreenshotTaker::Poll);
    poll_.start();
}

void CScreenshotTaker::Poll() {
    if (!settled_())
        return;
    // Stopped before the delay starts, or further ticks would each schedule another Take.
    poll_.stop();
    QTimer::singleShot(afterMs_, this, &CScreenshotTaker::Take);
}

void CScreenshotTaker::Take() {
    const bool saved = window_.grab().save(file_, "PNG");
    if (!saved)
        std::fprintf(stderr, "kelomira-viewer: the screenshot %s cannot be written\n",
                     file_.toLocal8Bit().constData());
    QCoreApplication::exit(saved ? 0 : 1);
}

}  // namespace kelomira::viewer
