#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace soak {

// A private X server (Xvfb) and the X clients that act on it as a person would: xdotool for the pointer and
// the keyboard, ImageMagick's import for pictures of the screen.
class CXServer {
public:
    CXServer() = default;
    ~CXServer();
    CXServer(const CXServer&) = delete;
    CXServer& operator=(const CXServer&) = delete;

    // false with *problem when a tool is missing or the server does not come up. The server's own messages
    // go to logPath.
    bool Start(const QString& logPath, QString* problem);
    QString Display() const { return display_; }

    // Runs an X client on the display and gives its standard output.
    QByteArray Run(const QString& program, const QStringList& arguments, int timeoutMs = 10000);
    QImage Screen();
    void MoveTo(QPoint at);
    void Click(QPoint at);
    // Press at from, move to to in a few steps, release there.
    void Drag(QPoint from, QPoint to);
    // xdotool key names, such as "o" or "ctrl+q".
    void Key(const QString& keys);

private:
    bool StartServer(int display, const QString& logPath);
    void Stop();

    QProcess server_;
    QString display_;
};

}  // namespace soak
