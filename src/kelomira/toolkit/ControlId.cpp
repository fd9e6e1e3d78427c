/*
 * Keeps an integer id on a widget as a dynamic Qt property and searches a dialog's direct children
 * by it.
 */
#include "toolkit/ControlId.h"

#include <QVariant>
#include <QWidget>

namespace kelomira {
namespace {

constexpr char kControlIdProperty[] = "kelomiraControlId";

}  // namespace

void SetControlId(QWidget* control, int id) {
    if (control != nullptr)
        control->setProperty(kControlIdProperty, id);
}

int ControlId(const QWidget* control) {
    return control == nullptr ? 0 : control->property(kControlIdProperty).toInt();
}

QWidget* FindControl(const QWidget* dialog, int id) {
    // Untagged children read as id 0, so a search for 0 would return the first of them.
    if (dialog == nullptr || id == 0)
        return nullptr;
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (ControlId(child) == id)
            return child;
    return nullptr;
}

}  // namespace kelomira
