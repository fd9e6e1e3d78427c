#pragma once

#include "RememberedCameras.h"

#include <QByteArray>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace kelomira::viewer {

// Asks for a camera's address, port, user and password. A camera picked from the remembered ones fills in
// its port and user.
class CConnectDialog : public QDialog {
    Q_OBJECT
public:
    CConnectDialog(const QList<RememberedCamera>& remembered, QWidget* parent = nullptr);

    // Fills the fields; a fixed address asks only for the user and password of that camera.
    void SetCamera(const CameraAddress& address, const QString& user, bool addressFixed);
    void SetReason(const QString& reason);

    CameraAddress Address() const { return address_; }
    QString User() const;
    QByteArray Password() const;

    void accept() override;

private:
    void FillFromRemembered(int index);

    QList<RememberedCamera> remembered_;
    QLabel* reason_;
    QComboBox* host_;
    QSpinBox* port_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLabel* problem_;
    CameraAddress address_;
};

}  // namespace kelomira::viewer
