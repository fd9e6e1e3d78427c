#pragma once

#include "OnvifCameraSetup.h"
#include "RememberedCameras.h"

#include <QByteArray>
#include <QDialog>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace kelomira::viewer {

// Asks for a camera: one of ours (address, port) or an ONVIF camera (its address or device-service URL, and
// optionally the bridge settings file), with the user and password of either. The choice at the top says
// which, and the fields follow it. A camera picked from the remembered ones fills in the rest but the
// password.
class CConnectDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { KindOurs, KindOnvif };

    CConnectDialog(const QList<RememberedCamera>& remembered, QWidget* parent = nullptr,
                   const QList<OnvifCameraSetup>& rememberedOnvif = {});

    // Fills the fields; a fixed address asks only for the user and password of that camera.
    void SetCamera(const CameraAddress& address, const QString& user, bool addressFixed);
    // The same for an ONVIF camera: a fixed one asks only for its password.
    void SetOnvifCamera(const OnvifCameraSetup& camera, bool urlFixed);
    void SetReason(const QString& reason);
    void SetKind(Kind kind);

    Kind CameraKind() const;
    CameraAddress Address() const { return address_; }
    // Once accepted, with the URL in full.
    const OnvifCameraSetup& OnvifCamera() const { return onvif_; }
    QString User() const;
    QByteArray Password() const;

    void accept() override;

private:
    void FillFromRemembered(int index);
    void FillFromRememberedOnvif(int index);
    void ShowFieldsOfKind();
    void ChooseSettingsFile();

    QList<RememberedCamera> remembered_;
    QList<OnvifCameraSetup> rememberedOnvif_;
    QLabel* reason_;
    QComboBox* kind_;
    QComboBox* host_;
    QSpinBox* port_;
    QComboBox* onvifUrl_;
    QWidget* settingsRow_;
    QLineEdit* settings_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLabel* problem_;
    QFormLayout* form_ = nullptr;
    CameraAddress address_;
    OnvifCameraSetup onvif_;
};

}  // namespace kelomira::viewer
