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

}  // namespace kelomira::viewer
