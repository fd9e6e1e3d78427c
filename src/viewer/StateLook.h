#pragma once

#include "CameraTab.h"

#include <QColor>
#include <QIcon>

namespace kelomira::viewer {

// The colour that stands for a tab's log-in state: green logged in, amber logging in or away and retried,
// red failed, grey otherwise.
QColor StateColour(CCameraTab::State state);
// A dot of that colour, for a tab's title.
QIcon StateIcon(CCameraTab::State state);

}  // namespace kelomira::viewer
