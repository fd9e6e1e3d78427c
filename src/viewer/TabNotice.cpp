/*
 * Builds a small panel with a title, a message and either a busy bar or two buttons. Show sets all
 * of it in one call and brings the widget up. The clicks go out as the notice's own signals, so
 * what reconnecting or logging in involves is left to whoever connects to them.
 */
#include "TabNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelomira::viewer {

CTabNotice::CTabNotice(QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(this)),
      message_(new QLabel(this)),
      busy_(new QProgressBar(this)),
      reconnect_(new QPushButton(tr("&Reconnect"), this)),
      loginAs_(new QPushButton(tr("Log in &as..."), this)) {
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A range of 0 to 0 makes Qt show a moving bar instead of a share done.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setMaximumHeight(12);
    setMaximumWidth(460);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reconnect_);
    buttons->addWidget(loginAs_);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addWidget(title_);
    column->addWidget(message_);
    column->addWidget(busy_);
    column->addLayout(buttons);

    connect(reconnect_, &QPushButton::clicked, this, &CTabNotice::ReconnectClicked);
    connect(loginAs_, &QPushButton::clicked, this, &CTabNotice::LoginAsClicked);
}

void CTabNotice::Show(const QString& title, const QString& message, bool busy) {
    title_->setText(title);
    message_->setText(message);
    // An empty message is hidden, so that it takes no room in the column.
    message_->setVisible(!message.isEmpty());
    busy_->setVisible(busy);
    reconnect_->setVisible(!busy);
    loginAs_->setVisible(!busy);
    show();
}

// Title and message arrive as finished text, so they stay in the old language until the next Show.
void CTabNotice::changeEvent(QEvent* event) {
    // The reconnect button's caption depends on the tab's state: the tab sets it again.
    if (event->type() == QEvent::LanguageChange)
        loginAs_->setText(tr("Log in &as..."));
    QWidget::changeEvent(event);
}

void CTabNotice::SetReconnectCaption(const QString& caption) {
    reconnect_->setText(caption);
}

}  // namespace kelomira::viewer
