/*
 * Creates a panel's skin buttons, hidden and tagged with their control ids, and lays the slot
 * buttons out in two columns.
 */
#include "panels/SlotButtons.h"

#include "toolkit/CSkinButton.h"
#include "toolkit/ControlId.h"

namespace kelomira {

CSkinButton* MakeHiddenButton(QWidget& panel, int controlId) {
    auto* button = new CSkinButton(&panel);
    SetControlId(button, controlId);
    button->hide();
    return button;
}

// Buttons are created in bindOrder, which also sets their order among the panel's children, but
// returned by slot. A control that is in bindOrder alone still gets a button, held only by the
// panel.
SlotButtons MakeSlotButtons(QWidget& panel, const SlotControls& bindOrder, const SlotControls& slotControls) {
    SlotButtons buttons{};
    for (int control : bindOrder) {
        CSkinButton* button = MakeHiddenButton(panel, control);
        for (size_t slot = 0; slot < slotControls.size(); ++slot)
            if (slotControls[slot] == control)
                buttons[slot] = button;
    }
    return buttons;
}

// Every slot must hold a button, as none is checked for null. Slot 5 falls in column 1, row 2, so
// its x is 30.
void LayoutSlotGrid(const SlotButtons& buttons) {
    for (size_t slot = 0; slot < buttons.size(); ++slot) {
        const int column = static_cast<int>(slot % 2);
        const int row = static_cast<int>(slot / 2);
        buttons[slot]->setGeometry(4 + 26 * column, 1 + kSlotGridRowPitch * row, kSlotButtonSize,
                                   kSlotButtonSize);
    }
}

}  // namespace kelomira
