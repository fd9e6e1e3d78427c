#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kelomira::viewer {

// What a tab shows in place of its panel while it has none to show (connecting, a failure), or over the
// panel while its camera is away.
class CTabNotice : public QWidget {
    Q_OBJECT
public:
    explicit CTabNotice(QWidget* parent = nullptr);

    // busy shows the progress indicator instead of the buttons.
    void Show(const QString& title, const QString& message, bool busy);
    // "Reconnect" or, while the tab retries by itself, "Reconnect now".
    void SetReconnectCaption(const QString& caption);

protected:
    void changeEvent(QEvent* event) override;

signals:
    void ReconnectClicked();
    void LoginAsClicked();

private:
    QLabel* title_;
    QLabel* message_;
    QProgressBar* busy_;
    QPushButton* reconnect_;
    QPushButton* loginAs_;
};

}  // namespace kelomira::viewer
