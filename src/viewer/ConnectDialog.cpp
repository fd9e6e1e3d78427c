#include "ConnectDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kelomira::viewer {

CConnectDialog::CConnectDialog(const QList<RememberedCamera>& remembered, QWidget* parent)
    : QDialog(parent),
      remembered_(remembered),
      reason_(new QLabel(this)),
      host_(new QComboBox(this)),
      port_(new QSpinBox(this)),
      user_(new QLineEdit("admin", this)),
      password_(new QLineEdit(this)),
      problem_(new QLabel(this)) {
    setWindowTitle(tr("Connect to a camera"));
    reason_->setWordWrap(true);
    reason_->hide();
    host_->setEditable(true);
    host_->setInsertPolicy(QComboBox::NoInsert);
    host_->lineEdit()->setPlaceholderText(tr("host name, IPv4 or IPv6 address"));
    for (const RememberedCamera& camera : remembered_)
        host_->addItem(camera.address.ToText());
    host_->setCurrentIndex(-1);
    port_->setRange(1, 65535);
    port_->setValue(80);
    password_->setEchoMode(QLineEdit::Password);
    problem_->setWordWrap(true);
    QPalette warning = problem_->palette();
    warning.setColor(QPalette::WindowText, QColor(180, 0, 0));
    problem_->setPalette(warning);
    problem_->hide();

    auto* form = new QFormLayout;
    form->addRow(tr("&Address:"), host_);
    form->addRow(tr("&Port:"), port_);
    form->addRow(tr("&User:"), user_);
    form->addRow(tr("Pass&word:"), password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Log in"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(reason_);
    column->addLayout(form);
    column->addWidget(problem_);
    column->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CConnectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CConnectDialog::reject);
    connect(host_, &QComboBox::activated, this, &CConnectDialog::FillFromRemembered);
    setMinimumWidth(380);
}

void CConnectDialog::SetCamera(const CameraAddress& address, const QString& user, bool addressFixed) {
    host_->setEditText(address.host);
    port_->setValue(address.port);
    user_->setText(user);
    host_->setEnabled(!addressFixed);
    port_->setEnabled(!addressFixed);
    (addressFixed ? password_ : static_cast<QWidget*>(host_))->setFocus();
}

void CConnectDialog::SetReason(const QString& reason) {
    reason_->setText(reason);
    reason_->setVisible(!reason.isEmpty());
}

QString CConnectDialog::User() const {
    return user_->text().trimmed();
}

QByteArray CConnectDialog::Password() const {
    return password_->text().toUtf8();
}

void CConnectDialog::FillFromRemembered(int index) {
    if (index < 0 || index >= remembered_.size())
        return;
    host_->setEditText(remembered_[index].address.host);
    port_->setValue(remembered_[index].address.port);
    user_->setText(remembered_[index].user);
    password_->setFocus();
}

void CConnectDialog::accept() {
    QString problem;
    const std::optional<QString> host = ParseCameraHost(host_->currentText(), &problem);
    if (!host) {
        problem_->setText(problem[0].toUpper() + problem.mid(1) + ".");
    } else if (User().isEmpty()) {
        problem_->setText(tr("Enter a user name."));
    } else {
        address_ = CameraAddress{*host, port_->value()};
        QDialog::accept();
        return;
    }
    problem_->show();
}

}  // namespace kelomira::viewer
