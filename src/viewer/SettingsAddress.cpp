#include "SettingsAddress.h"

#include <QSettings>

namespace kelomira::viewer {

std::optional<CameraAddress> ReadSettingsAddress(const QSettings& settings) {
    QString ignored;
    const auto host = ParseCameraHost(settings.value("address").toString(), &ignored);
    const auto port = ParseCameraPort(settings.value("port").toString(), &ignored);
    if (!host || !port)
        return std::nullopt;
    return CameraAddress{*host, *port};
}

void WriteSettingsAddress(QSettings& settings, const CameraAddress& address) {
    settings.setValue("address", address.host);
    settings.setValue("port", address.port);
}

std::optional<OnvifCameraSetup> ReadSettingsOnvifCamera(const QSettings& settings) {
    QString ignored;
    const QString text = settings.value("onvifUrl").toString();
    // Only a full URL: what the settings hold was written as one.
    const auto url = text.contains("://") ? OnvifUrlFromText(text, &ignored) : std::nullopt;
    if (!url)
        return std::nullopt;
    const QString user = settings.value("user").toString().trimmed();
    return OnvifCameraSetup{*url, user.isEmpty() ? QString("admin") : user,
                            settings.value("onvifSettings").toString()};
}

void WriteSettingsOnvifCamera(QSettings& settings, const OnvifCameraSetup& camera) {
    settings.setValue("onvifUrl", camera.url);
    settings.setValue("user", camera.user);
    if (!camera.settingsPath.isEmpty())
        settings.setValue("onvifSettings", camera.settingsPath);
}

}  // namespace kelomira::viewer
