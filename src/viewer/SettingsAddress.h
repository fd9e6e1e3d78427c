#pragma once

#include "CameraAddress.h"

#include <optional>

class QSettings;

namespace kelomira::viewer {

// A camera's address as the viewer's settings keep it, in the current group or array entry: its host under
// "address" and its port under "port". One that does not parse reads as absent.
std::optional<CameraAddress> ReadSettingsAddress(const QSettings& settings);
void WriteSettingsAddress(QSettings& settings, const CameraAddress& address);

}  // namespace kelomira::viewer
