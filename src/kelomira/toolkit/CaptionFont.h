#pragma once

#include <QFont>

namespace kelomira {

// The caption font for a given box height, with the metrics of the module's bitmap sans-serif font: a
// positive height is the cell height (ascent plus descent), a negative one the character height, and the
// average character width is (2 * height) / 5. DejaVu Sans stands in for it; its natural width is wider,
// so the text is drawn squeezed horizontally by widthScale.
struct CaptionFont {
    QFont font;
    double widthScale = 1.0;
};

CaptionFont MakeCaptionFont(int height);

// The dialogs' own font ("MS Sans Serif" at 8 points in the templates): DejaVu Sans with a 13-pixel cell.
QFont DialogFont();

}  // namespace kelomira
