/*
 * Collects what a log-in needs and closes with success only when the entries pass their checks.
 * Both kinds of camera share one form: CameraKind reads the choice at the top, and
 * ShowFieldsOfKind shows the rows that belong to it. The Set methods and the remembered entries
 * prefill the fields. accept then checks them and writes address_ or onvif_, so these two hold the
 * user's entry only after acceptance, while User and Password read their fields directly.
 */
#include "ConnectDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kelomira::viewer {

CConnectDialog::CConnectDialog(const QList<RememberedCamera>& remembered, QWidget* parent,
                               const QList<OnvifCameraSetup>& rememberedOnvif)
    : QDialog(parent),
      remembered_(remembered),
      rememberedOnvif_(rememberedOnvif),
      reason_(new QLabel(this)),
      kind_(new QComboBox(this)),
      host_(new QComboBox(this)),
      port_(new QSpinBox(this)),
      onvifUrl_(new QComboBox(this)),
      settingsRow_(new QWidget(this)),
      settings_(new QLineEdit(settingsRow_)),
      user_(new QLineEdit("admin", this)),
      password_(new QLineEdit(this)),
      problem_(new QLabel(this)) {
    setWindowTitle(tr("Connect to a camera"));
    reason_->setWordWrap(true);
    reason_->hide();
    kind_->addItem(tr("A KeloMira camera"));
    kind_->addItem(tr("An ONVIF camera"));
    host_->setEditable(true);
    host_->setInsertPolicy(QComboBox::NoInsert);
    host_->lineEdit()->setPlaceholderText(tr("host name, IPv4 or IPv6 address"));
    for (const RememberedCamera& camera : remembered_)
        host_->addItem(camera.address.ToText());
    // The first item added to an empty combo box becomes the current one; -1 undoes that, so the
    // field starts blank and shows its placeholder.
    host_->setCurrentIndex(-1);
    port_->setRange(1, 65535);
    port_->setValue(80);
    onvifUrl_->setEditable(true);
    onvifUrl_->setInsertPolicy(QComboBox::NoInsert);
    onvifUrl_->lineEdit()->setPlaceholderText(tr("address, or http://ADDRESS/onvif/device_service"));
    for (const OnvifCameraSetup& camera : rememberedOnvif_)
        onvifUrl_->addItem(camera.url);
    onvifUrl_->setCurrentIndex(-1);
    settings_->setPlaceholderText(tr("none: the bridge's defaults"));
    auto* browse = new QPushButton(tr("&Browse..."), settingsRow_);
    auto* settingsLine = new QHBoxLayout(settingsRow_);
    settingsLine->setContentsMargins(0, 0, 0, 0);
    settingsLine->addWidget(settings_, 1);
    settingsLine->addWidget(browse);
    password_->setEchoMode(QLineEdit::Password);
    problem_->setWordWrap(true);
    QPalette warning = problem_->palette();
    warning.setColor(QPalette::WindowText, QColor(180, 0, 0));
    problem_->setPalette(warning);
    problem_->hide();

    form_ = new QFormLayout;
    form_->addRow(tr("&Camera:"), kind_);
    form_->addRow(tr("&Address:"), host_);
    form_->addRow(tr("&Port:"), port_);
    form_->addRow(tr("&Address or URL:"), onvifUrl_);
    form_->addRow(tr("Bridge &settings:"), settingsRow_);
    form_->addRow(tr("&User:"), user_);
    form_->addRow(tr("Pass&word:"), password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Log in"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(reason_);
    column->addLayout(form_);
    column->addWidget(problem_);
    column->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CConnectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CConnectDialog::reject);
    // activated is sent when the user picks an entry, not when code sets the index. It also comes
    // when the current entry is picked again, which fills the fields anew.
    connect(host_, &QComboBox::activated, this, &CConnectDialog::FillFromRemembered);
    connect(onvifUrl_, &QComboBox::activated, this, &CConnectDialog::FillFromRememberedOnvif);
    connect(kind_, &QComboBox::currentIndexChanged, this, &CConnectDialog::ShowFieldsOfKind);
    connect(browse, &QPushButton::clicked, this, &CConnectDialog::ChooseSettingsFile);
    // The kinds were added before the connection above existed, so their index change went
    // unnoticed. This call hides the rows of the other kind for the first showing.
    ShowFieldsOfKind();
    setMinimumWidth(440);
}

// A row is hidden together with its label. A problem shown for one kind would mislead under the
// other, so it goes too, and the window then adapts its size to the remaining rows.
void CConnectDialog::ShowFieldsOfKind() {
    const bool onvif = CameraKind() == Kind::KindOnvif;
    form_->setRowVisible(host_, !onvif);
    form_->setRowVisible(port_, !onvif);
    form_->setRowVisible(onvifUrl_, onvif);
    form_->setRowVisible(settingsRow_, onvif);
    problem_->hide();
    adjustSize();
}

void CConnectDialog::SetKind(Kind kind) {
    kind_->setCurrentIndex(kind == Kind::KindOnvif ? 1 : 0);
}

// The indices 0 and 1 follow the order in which the constructor adds the kinds; SetKind relies on
// the same order, so the three must change together.
CConnectDialog::Kind CConnectDialog::CameraKind() const {
    return kind_->currentIndex() == 1 ? Kind::KindOnvif : Kind::KindOurs;
}

// A fixed address locks kind, host and port but leaves the user name editable. The focus goes to
// the first thing still to be entered: the password for a fixed address, otherwise the host.
void CConnectDialog::SetCamera(const CameraAddress& address, const QString& user, bool addressFixed) {
    SetKind(Kind::KindOurs);
    kind_->setEnabled(!addressFixed);
    host_->setEditText(address.host);
    port_->setValue(address.port);
    user_->setText(user);
    host_->setEnabled(!addressFixed);
    port_->setEnabled(!addressFixed);
    (addressFixed ? password_ : static_cast<QWidget*>(host_))->setFocus();
}

void CConnectDialog::SetOnvifCamera(const OnvifCameraSetup& camera, bool urlFixed) {
    SetKind(Kind::KindOnvif);
    kind_->setEnabled(!urlFixed);
    onvifUrl_->setEditText(camera.url);
    onvifUrl_->setEnabled(!urlFixed);
    settings_->setText(camera.settingsPath);
    // Disabling the row also disables the path field and the Browse button, which are its
    // children.
    settingsRow_->setEnabled(!urlFixed);
    user_->setText(camera.user);
    password_->setFocus();
}

void CConnectDialog::SetReason(const QString& reason) {
    reason_->setText(reason);
    reason_->setVisible(!reason.isEmpty());
}

QString CConnectDialog::User() const {
    return user_->text().trimmed();
}

// Unlike the user name, the password is not trimmed, since spaces at its ends may belong to it.
QByteArray CConnectDialog::Password() const {
    return password_->text().toUtf8();
}

// The combo box row doubles as the list index. That holds because the constructor adds the entries
// in list order and NoInsert keeps typed text from becoming an entry.
void CConnectDialog::FillFromRemembered(int index) {
    if (index < 0 || index >= remembered_.size())
        return;
    host_->setEditText(remembered_[index].address.host);
    port_->setValue(remembered_[index].address.port);
    user_->setText(remembered_[index].user);
    password_->setFocus();
}

void CConnectDialog::FillFromRememberedOnvif(int index) {
    if (index < 0 || index >= rememberedOnvif_.size())
        return;
    onvifUrl_->setEditText(rememberedOnvif_[index].url);
    settings_->setText(rememberedOnvif_[index].settingsPath);
    user_->setText(rememberedOnvif_[index].user);
    password_->setFocus();
}

void CConnectDialog::ChooseSettingsFile() {
    const QString file = QFileDialog::getOpenFileName(this, tr("Bridge settings"), settings_->text(),
                                                      tr("Bridge settings (*.json);;All files (*)"));
    // A cancelled file dialog returns an empty name, and the path entered before then stays.
    if (!file.isEmpty())
        settings_->setText(file);
}

// Runs for the Log in button in place of the base method. QDialog::accept is reached only after
// the address and the user name have passed; otherwise the problem is shown and the dialog stays
// open with its entries.
void CConnectDialog::accept() {
    QString problem;
    if (CameraKind() == Kind::KindOnvif) {
        const std::optional<QString> url = OnvifUrlFromText(onvifUrl_->currentText(), &problem);
        if (!url) {
            problem_->setText(problem);
        } else if (User().isEmpty()) {
            problem_->setText(tr("Enter a user name."));
        } else {
            // The parsed URL is stored, not the typed text, and the settings path may be empty.
            onvif_ = OnvifCameraSetup{*url, User(), settings_->text().trimmed()};
            QDialog::accept();
            return;
        }
        problem_->show();
        return;
    }
    const std::optional<QString> host = ParseCameraHost(host_->currentText(), &problem);
    if (!host) {
        // Turns the parser's message into a sentence: "no host given" would become "No host
        // given.". Reading problem[0] requires ParseCameraHost to set a text whenever it returns
        // no host.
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
