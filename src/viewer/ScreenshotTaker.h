#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace kelomira::viewer {

// Saves a picture of a window to a PNG file once it has settled and a delay has passed, then quits the
// application (exit code 0 when the file was written, 1 otherwise).
class CScreenshotTaker : public QObject {
    Q_OBJECT
public:
    CScreenshotTaker(QWidget& window, QString file, int afterMs, std::function<bool()> settled,
                     QObject* parent = nullptr);

private:
    void Poll();
    void Take();

    QWidget& window_;
    QString file_;
    int afterMs_;
    std::function<bool()> settled_;
    QTimer poll_;
};

}  // namespace kelomira::viewer
