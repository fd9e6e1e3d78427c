/*
 * Lists the camera's presets as pages of numbered buttons and marks them on the canvas. SetActive
 * loads the list into presets_, places the labels and shows the first page; a click on a slot then
 * turns page and slot into an index in that list and sends the preset's number. The canvas reaches
 * the panel through the static callbacks at the end, which draw the boxes and rescale them. The
 * page indicator's text holds the current page: currentPage_ and pageCount_ are read back from it.
 */
#include "panels/PresetDlg.h"

#include "canvas/CanvasMessage.h"
#include "device/DeviceRequest.h"
#include "generation/CoordinateMapping.h"
#include "panels/PanelStatusText.h"
#include "panels/PresetList.h"
#include "panels/PresetPaging.h"
#include "panels/SlotButtons.h"
#include "panels/TourRecords.h"
#include "text/KeyedTexts.h"
#include "text/TextSource.h"
#include "toolkit/CPainter.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/ControlId.h"

#include <QLabel>

#include <cstring>

namespace kelomira {
namespace {

const DeviceRequest kGotoPresetRequest{
    R"({"object":%u, "method" : "ptz.start", "params" : {"channel" : 0, "code" : "GotoPreset","arg1" : %d,"arg2" : 0,"arg3" : 0}})",
    DeviceService::Ptz, 1024};

constexpr ColorRef kPresetOutline = Rgb(185, 198, 208);
constexpr ColorRef kPresetFill = Rgb(0, 255, 255);
constexpr ColorRef kSelectedOutline = Rgb(154, 205, 53);
constexpr ColorRef kSelectedFill = Rgb(169, 255, 0);

constexpr int kArrowSize = 11;
constexpr int kStatusHalfWidth = 12;

bool IsEmpty(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

void DrawPresetBox(CPainter& painter, const Rect& box, ColorRef outline, ColorRef fill) {
    painter.DrawFrame(box.left, box.top, box.right, box.bottom, 1, outline);
    painter.FillArea(box, fill, false);
}

}  // namespace

CPresetDlg::CPresetDlg(QWidget* parent) : CSkinDialog(parent), presets_(std::make_unique<PointList>()) {
    CreateControls();
}

CPresetDlg::~CPresetDlg() = default;

// Children in the order the panel binds them: the indicator, then the buttons from 1016 down to 1002.
void CPresetDlg::CreateControls() {
    // This text is parsed later by ReadPageIndicator, so it has to stay in the form
    // PageIndicatorText gives.
    pageIndicator_ = new QLabel(PageIndicatorText(1, 1).c_str(), this);
    pageIndicator_->setAlignment(Qt::AlignCenter);
    SetControlId(pageIndicator_, kPageIndicatorControl);

    nextButton_ = MakeHiddenButton(*this, kNextControl);
    previousButton_ = MakeHiddenButton(*this, kPreviousControl);
    slotButtons_ = MakeSlotButtons(*this, {1011, 1012, 1014, 1013, 1010, 1009, 1008, 1002}, kSlotControls);

    // Clicks only: other notifications of these buttons do nothing.
    for (size_t slot = 0; slot < slotButtons_.size(); ++slot) {
        CSkinButton* button = slotButtons_[slot];
        // The slot is captured by value, since the loop variable is gone by the time of a click.
        connect(button, &CSkinButton::clicked, this, [this, slot] { CallPreset(static_cast<int>(slot)); });
        // A right click or the Menu key while the button has the focus.
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &CSkinButton::customContextMenuRequested, this,
                [this, slot, button](const QPoint& at) {
                    OpenSlotMenu(static_cast<int>(slot), button->mapToGlobal(at));
                });
    }
    connect(previousButton_, &CSkinButton::clicked, this, &CPresetDlg::ShowPreviousPage);
    connect(nextButton_, &CSkinButton::clicked, this, &CPresetDlg::ShowNextPage);
}

bool CPresetDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    for (int control : kSlotControls)
        SetButtonSkin(control, SkinSquare);
    SetButtonSkin(kPreviousControl, SkinLeftArrow);
    SetButtonSkin(kNextControl, SkinRightArrow);
    LayoutControls();
    return true;
}

void CPresetDlg::LayoutControls() {
    LayoutSlotGrid(slotButtons_);
    const int arrowTop = 1 + kSlotGridRowPitch * 4 + 5;
    // The three controls touch in one row: 0 to 11, 11 to 46 and 46 to 57.
    previousButton_->setGeometry(0, arrowTop, kArrowSize, kArrowSize);
    pageIndicator_->setGeometry(11, arrowTop, 35, kArrowSize);
    nextButton_->setGeometry(46, arrowTop, kArrowSize, kArrowSize);
}

CSkinButton* CPresetDlg::SlotButton(int slot) const {
    return slot >= 0 && slot < static_cast<int>(slotButtons_.size()) ? slotButtons_[static_cast<size_t>(slot)]
                                                                     : nullptr;
}

int CPresetDlg::PresetCount() const {
    return PresetsIn(*presets_);
}

std::string CPresetDlg::PresetName(int entry) const {
    if (entry < 0 || entry >= PresetCount())
        return {};
    const char* name = presets_->entries[entry].codecName;
    // The name may fill its whole field with no null byte at the end, so the search for one stops
    // at the field's size.
    return std::string(name, strnlen(name, sizeof presets_->entries[entry].codecName));
}

// The index in the list of the preset a slot shows on the current page, or -1 when it shows none.
// Slot 2 is entry 2 on page 1 and entry kPresetsPerPage + 2 on page 2.
int CPresetDlg::SlotEntry(int slot) const {
    if (slot < 0 || slot >= kPresetsPerPage)
        return -1;
    // In 64 bits because the page number comes from parsed text, and a large one would overflow an
    // int here.
    const int64_t entry = (static_cast<int64_t>(currentPage_) - 1) * kPresetsPerPage + slot;
    return entry >= 0 && entry < PresetCount() ? static_cast<int>(entry) : -1;
}

QString CPresetDlg::SlotTooltip(int slot) const {
    const int entry = SlotEntry(slot);
    const std::string name = PresetName(entry);
    // A slot without a preset gives entry -1 and so an empty name; this return also keeps that -1
    // from indexing the list below.
    if (name.empty())
        return QString::fromLocal8Bit(KeyedTextThrough(parentWidget(), tooltips::kPresetSlot).c_str());
    // The name goes in last, so a %1 inside it is left as it is.
    const QString tip =
        QStringLiteral("%1: %2").arg(presets_->entries[entry].number).arg(QString::fromUtf8(name));
    // The camera's names are plain text, also when they look like markup.
    return Qt::mightBeRichText(tip)
               ? QStringLiteral("<p style='white-space:pre'>%1</p>").arg(tip.toHtmlEscaped())
               : tip;
}

void CPresetDlg::SetSlotTooltips() {
    for (size_t slot = 0; slot < slotButtons_.size(); ++slot)
        slotButtons_[slot]->setToolTip(SlotTooltip(static_cast<int>(slot)));
}

// Labels refer to presets by index and hold positions made from their boxes, so this has to run
// again whenever the list, a box or the canvas size changes.
void CPresetDlg::PlaceLabels() {
    std::vector<std::string> names;
    for (int i = 0; i < PresetCount(); ++i)
        names.push_back(PresetName(i));
    const std::vector<int> widths = PresetLabelTextWidths(names);
    std::vector<LabelCandidate> candidates;
    for (int i = 0; i < PresetCount(); ++i)
        candidates.push_back({presets_->entries[i].box, widths[static_cast<size_t>(i)]});
    labels_ = PlacePresetLabels(candidates, canvasRect_);
}

void CPresetDlg::SetTooltips() {
    SetSlotTooltips();
    previousButton_->setToolTip(
        QString::fromLocal8Bit(KeyedTextThrough(parentWidget(), tooltips::kPreviousPresets).c_str()));
    nextButton_->setToolTip(
        QString::fromLocal8Bit(KeyedTextThrough(parentWidget(), tooltips::kNextPresets).c_str()));
}

void CPresetDlg::SetActive(bool active) {
    active_ = active;
    statusText_ = LookupTextThrough(parentWidget(), kStatusKey);
    SetTooltips();
    // Switching off keeps the list and the labels; DrawOverlay and paintEvent check active_ and
    // draw none of them.
    if (!active)
        return;
    LoadPresetList(*presets_, GetLoginHandle(), canvasRect_);
    PlaceLabels();
    update();
    // The selection is an index into the list just replaced, so it would mark some other preset.
    selectedPreset_ = -1;
    ShowPage(PresetPageCount(PresetCount()), 1);
}

// Shows one page of presets. A page outside 1 to pageCount changes nothing. Everything is hidden
// first, so a last page with fewer presets leaves no buttons over from the page before.
void CPresetDlg::ShowPage(int pageCount, int page) {
    if (pageCount < 1 || page < 1 || page > pageCount)
        return;
    pageIndicator_->setText(PageIndicatorText(page, pageCount).c_str());
    update();
    for (CSkinButton* button : slotButtons_)
        button->hide();
    previousButton_->hide();
    nextButton_->hide();
    pageIndicator_->hide();
    const PresetPageSlice slice = PresetPage(PresetCount(), page);
    // With no presets on the page, the arrows and the indicator stay hidden too.
    if (slice.shown >= 1 && slice.shown <= kPresetsPerPage) {
        for (int k = 0; k < slice.shown; ++k) {
            slotButtons_[static_cast<size_t>(k)]->setText(
                QString::number(presets_->entries[slice.first + k].number));
            slotButtons_[static_cast<size_t>(k)]->show();
        }
        previousButton_->show();
        nextButton_->show();
        pageIndicator_->show();
    }
    // Has to come before the tooltips, which find their presets through currentPage_; the other
    // way round they would name those of the page before.
    ReadPageIndicator();
    SetSlotTooltips();
}

// Stops at the first page, as ShowNextPage does at the last; neither wraps round.
void CPresetDlg::ShowPreviousPage() {
    ReadPageIndicator();
    if (currentPage_ > 1)
        ShowPage(pageCount_, currentPage_ - 1);
}

void CPresetDlg::ShowNextPage() {
    ReadPageIndicator();
    if (currentPage_ < pageCount_)
        ShowPage(pageCount_, currentPage_ + 1);
}

void CPresetDlg::ReadPageIndicator() {
    ReadPageIndicatorText(pageIndicator_->text().toStdString(), currentPage_, pageCount_);
}

// Selects the preset behind a slot and asks the camera to move to it. The selection is set before
// the request goes out and does not depend on the answer, so the canvas highlights the preset
// either way.
void CPresetDlg::CallPreset(int slot) {
    ReadPageIndicator();
    const int64_t selected = slot + (static_cast<int64_t>(currentPage_) - 1) * kPresetsPerPage;
    selectedPreset_ = selected >= 0 && selected < kPointListCapacity ? static_cast<int>(selected) : -1;
    // Only a listed preset has a number to send; the buttons show no other.
    if (selectedPreset_ < 0 || selectedPreset_ >= PresetCount())
        return;
    // The camera is sent the preset's own number, which can differ from its index when numbers are
    // skipped.
    SendDeviceRequest(GetLoginHandle(), kGotoPresetRequest, nullptr, 0,
                      presets_->entries[selectedPreset_].number);
}

void CPresetDlg::DrawOverlay(CPainter& painter) {
    if (!active_)
        return;
    std::lock_guard lock(lock_);
    // Without a panorama the failure text takes the place of the boxes and labels, but the panel's
    // message is still drawn.
    if (!HasPanorama()) {
        DrawCanvasMessage(painter, canvasRect_, LookupTextThrough(parentWidget(), kFailureKey));
        message_.Draw(painter, canvasRect_);
        return;
    }
    const int count = PresetCount();
    for (int i = 0; i < count; ++i)
        DrawPresetBox(painter, presets_->entries[i].box, kPresetOutline, kPresetFill);
    // Drawn again after all the boxes, so that a neighbour overlapping the selected one does not
    // cover its colours. Labels and the message follow, on top of both.
    if (selectedPreset_ >= 0 && selectedPreset_ < count)
        DrawPresetBox(painter, presets_->entries[selectedPreset_].box, kSelectedOutline, kSelectedFill);
    for (const PresetLabel& label : labels_)
        DrawPresetLabel(painter, label, PresetName(label.entry));
    message_.Draw(painter, canvasRect_);
}

void CPresetDlg::OnCanvasResize(int width, int height) {
    const Rect resized{0, 0, width, height};
    // At the first resize there is no earlier size to scale from, so the new one serves as both.
    if (IsEmpty(canvasRect_))
        canvasRect_ = resized;
    for (int i = 0; i < PresetCount(); ++i)
        presets_->entries[i].box = RescaleRect(resized, presets_->entries[i].box, canvasRect_);
    // Only after the loop, which needs the old rectangle for every box; the labels are then placed
    // within the new one.
    canvasRect_ = resized;
    PlaceLabels();
}

void CPresetDlg::paintEvent(QPaintEvent* event) {
    CSkinDialog::paintEvent(event);
    // Painted after the base class, whose background would otherwise cover the text.
    if (PresetCount() == 0 && active_)
        PaintPanelStatusText(*this, statusText_, kStatusHalfWidth);
}

// The context has to be the CPresetDlg pointer itself: the cast back from void* checks nothing and
// adjusts nothing.
void CPresetDlg::CanvasDraw(CPainter* painter, void* context) {
    if (context != nullptr && painter != nullptr)
        static_cast<CPresetDlg*>(context)->DrawOverlay(*painter);
}

// The mouse on the canvas does nothing here; presets are called from the slot buttons.
void CPresetDlg::CanvasMouse(CanvasMouseEvent, unsigned, int, int, void*) {}

void CPresetDlg::CanvasResize(unsigned, int width, int height, void* context) {
    if (context != nullptr)
        static_cast<CPresetDlg*>(context)->OnCanvasResize(width, height);
}

}  // namespace kelomira
