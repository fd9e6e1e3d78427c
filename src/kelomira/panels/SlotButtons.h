#pragma once

#include <array>

class QWidget;

namespace kelomira {

class CSkinButton;

using SlotButtons = std::array<CSkinButton*, 8>;
using SlotControls = std::array<int, 8>;

// A hidden skinned button with the control id, as the panels start theirs.
CSkinButton* MakeHiddenButton(QWidget& panel, int controlId);

// The eight numbered buttons of a panel, created in the order the panel binds them and handed back by slot.
SlotButtons MakeSlotButtons(QWidget& panel, const SlotControls& bindOrder, const SlotControls& slotControls);

// Two columns of 22 x 22 buttons from (4, 1), one pixel between the rows: slots 0 and 1 in the first row.
void LayoutSlotGrid(const SlotButtons& buttons);
constexpr int kSlotButtonSize = 22;
constexpr int kSlotGridRowPitch = kSlotButtonSize + 1;

}  // namespace kelomira
