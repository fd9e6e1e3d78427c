// What a tab does when a log-in fails, and while its camera is away.
#include "CameraTab.h"

#include "LivePicturePane.h"
#include "LoginMessages.h"
#include "Morvane.h"
#include "OutageCover.h"
#include "TabNotice.h"

#include <QApplication>
#include <QDateTime>

#include <algorithm>

namespace kelomira::viewer {

void CCameraTab::OnLoginFailed(int error) {
    // A camera that was logged in and now does not answer is waited for; anything else needs the user.
    if (IsConnectionLost(error) && handle_ > 0 && !acceptedPassword_.isEmpty()) {
        EnterOutage(error);
        return;
    }
    LeaveOutage();
    HidePanel();
    EndLogin();
    ForgetAcceptedPassword();
    if (error == MORVANE_ERR_ACCOUNT_LOCKED) {
        ShowNotice(State::Failed, [this, error, at = QDateTime::currentDateTime().toString("HH:mm:ss")] {
            return tr("%1 (Locked at %2.)").arg(LoginErrorMessage(error), at);
        });
        return;
    }
    ShowNotice(State::Failed, [error] { return LoginErrorMessage(error); });
    if (error == MORVANE_ERR_WRONG_CREDENTIALS) {
        refused_ = true;
        emit PasswordNeeded(
            tr("The camera %1 refused the user name or password: enter them again.").arg(ShownAddress()));
    }
}

void CCameraTab::EnterOutage(int error) {
    sessionTimer_.stop();
    if (!away_) {
        away_ = true;
        awaySince_ = QDateTime::currentDateTime();
        // The last picture stays, greyed; fetching on would only pile up failures.
        livePicture_->SetPaused(true);
        cover_->setGeometry(panelHost_->rect());
        cover_->raise();
        cover_->show();
        notice_->raise();
        // Keys given to the panel would steer a camera that is not there.
        if (panelView_ && panelView_->isAncestorOf(QApplication::focusWidget()))
            cover_->setFocus();
    }
    retryTimer_.start(schedule_.NextPauseMs());
    countdown_.start();
    ShowNotice(State::Lost, [error] { return LoginErrorMessage(error); });
}

void CCameraTab::LeaveOutage() {
    retryTimer_.stop();
    countdown_.stop();
    retrying_ = false;
    if (!away_)
        return;
    away_ = false;
    cover_->hide();
    livePicture_->SetPaused(false);
    notice_->SetReconnectCaption(tr("&Reconnect"));
}

void CCameraTab::RetryNow() {
    if (retrying_ || acceptedPassword_.isEmpty())
        return;
    retryTimer_.stop();
    countdown_.stop();
    retrying_ = true;
    ShowOutageNotice();
    StartLogin(acceptedUser_, QByteArray(acceptedPassword_.constData(), acceptedPassword_.size()));
}

void CCameraTab::ShowOutageNotice() {
    if (state_ != State::Lost)
        return;
    QString next = tr("Trying again now...");
    if (!retrying_) {
        const int seconds = std::max(1, (retryTimer_.remainingTime() + 999) / 1000);
        next = tr("Trying again in %1 s.").arg(seconds);
    }
    notice_->SetReconnectCaption(tr("Reconnect &now"));
    notice_->Show(tr("Camera %1 does not answer since %2").arg(Where(), awaySince_.toString("HH:mm:ss")),
                  message_ + " " + next, false);
}

void CCameraTab::ForgetAcceptedPassword() {
    acceptedPassword_.fill('\0');
    acceptedPassword_.clear();
    acceptedUser_.clear();
}

}  // namespace kelomira::viewer
