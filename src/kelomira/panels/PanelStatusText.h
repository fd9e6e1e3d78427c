#pragma once

#include <string>

class QWidget;

namespace kelomira {

// The panels' note that they have nothing to list: black, a 16-pixel font, centred on the panel's middle in a
// box halfWidth to each side.
void PaintPanelStatusText(QWidget& panel, const std::string& text, int halfWidth);

}  // namespace kelomira
