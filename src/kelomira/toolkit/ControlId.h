#pragma once

class QWidget;

namespace kelomira {

// The template id of a child control, by which its dialog finds it again.
void SetControlId(QWidget* control, int id);

// 0 when the widget carries no id.
int ControlId(const QWidget* control);

// The direct child of the dialog with that id, or null.
QWidget* FindControl(const QWidget* dialog, int id);

}  // namespace kelomira
