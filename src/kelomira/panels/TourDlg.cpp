/*
 * Lets the user pick one of the camera's tours by button, start or stop it, and see it drawn over
 * the panorama. Activation loads presets and tours, gives the tour points their presets'
 * rectangles and builds the paths; the drawing and resize callbacks then work from these stored
 * records. The selected index ties the buttons, the Start and Stop commands and the overlay
 * together. A follower separately reads which tour the camera runs, and each reading taken renews
 * the marks on the buttons and the colour of the path.
 */
#include "panels/TourDlg.h"

#include "canvas/CanvasMessage.h"
#include "device/DeviceRequest.h"
#include "generation/CoordinateMapping.h"
#include "panels/PanelStatusText.h"
#include "panels/PresetList.h"
#include "panels/SlotButtons.h"
#include "panels/TourPaths.h"
#include "platform/DebugOutput.h"
#include "text/TextSource.h"
#include "text/KeyedTexts.h"
#include "toolkit/CPainter.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/ControlId.h"

#include <QEvent>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

namespace kelomira {
namespace {

const DeviceRequest kTourConfigRequest{
    R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzTour"}})",
    DeviceService::ConfigManager, 63488, "PtzTour"};
// The arguments must keep this order: the object, then StartTour or StopTour, then the tour's
// number.
const DeviceRequest kTourCommandRequest{
    R"({"object":%u, "method" : "ptz.start", "params" : {"channel" : 0, "code" : "%s","arg1" : %d,"arg2" : 0,"arg3" : 0}})",
    DeviceService::Ptz, 1024};

constexpr ColorRef kPointOutline = Rgb(154, 205, 53);
constexpr ColorRef kPointFill = Rgb(169, 255, 0);
constexpr ColorRef kPathColour = Rgb(166, 250, 0);
// Red: it stands out on the panorama's greens and on the selected button's orange alike.
constexpr ColorRef kRunningColour = Rgb(220, 40, 40);

const DeviceRequest kRunningTourRequest{
    R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzMovement"}})",
    DeviceService::ConfigManager, 51200, "PtzMovement"};

// The id of the tour the camera's movement function runs, -1 for none; nullopt when it cannot be read.
std::optional<int> ReadRunningTour(int loginHandle) {
    PtzMovementConfig movement{};
    if (!SendDeviceRequest(loginHandle, kRunningTourRequest, &movement, sizeof movement).sent)
        return std::nullopt;
    // The reply may fill the whole array, so the last byte is set to zero before strcmp reads it.
    movement.action[sizeof movement.action - 1] = '\0';
    return std::strcmp(movement.action, "Tour") == 0 ? movement.number : -1;
}

constexpr int kStatusHalfWidth = 16;

// The initial canvas rectangle of four zeros counts as empty, as does one with only its width or
// height missing.
bool IsEmpty(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

CTourDlg::CTourDlg(QWidget* parent)
    : CSkinDialog(parent),
      presets_(std::make_unique<PointList>()),
      tours_(std::make_unique<PtzTourList>()),
      paths_(std::make_unique<TourPathList>()),
      follower_(this, [this](int loginHandle, const Rect&) -> std::function<void()> {
          const std::optional<int> running = ReadRunningTour(loginHandle);
          // A failed reading gives an empty function, not an id of -1, so that it is not mistaken
          // for a camera that runs no tour.
          if (!running)
              return {};
          return [this, tourId = *running] { TakeRunningTour(tourId); };
      }) {
    CreateControls();
    // The parent's show and hide events switch the following on and off, so the panel has to watch
    // them.
    if (parent != nullptr)
        parent->installEventFilter(this);
}

CTourDlg::~CTourDlg() = default;

// Children in the order the panel binds them: Stop, Start, then the tour buttons from 1023 down to 1003.
void CTourDlg::CreateControls() {
    stopButton_ = MakeHiddenButton(*this, kStopControl);
    startButton_ = MakeHiddenButton(*this, kStartControl);
    // The first list is the creation order, the second the slot order: control 1003 is created
    // last but belongs to slot 0.
    slotButtons_ = MakeSlotButtons(*this, {1023, 1024, 1026, 1025, 1022, 1021, 1020, 1003}, kSlotControls);

    // Each handler holds its own copy of slot, so the button of slot 3 selects tour 3 with control
    // 1022.
    for (size_t slot = 0; slot < slotButtons_.size(); ++slot)
        connect(slotButtons_[slot], &CSkinButton::clicked, this,
                [this, slot] { SelectTour(static_cast<int>(slot), kSlotControls[slot]); });
    connect(startButton_, &CSkinButton::clicked, this, [this] { OnTourCommandClicked(false); });
    connect(stopButton_, &CSkinButton::clicked, this, [this] { OnTourCommandClicked(true); });
}

bool CTourDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    for (int control : kSlotControls)
        SetButtonSkin(control, SkinSquare);
    SetButtonSkin(kStartControl, SkinPlay);
    SetButtonSkin(kStopControl, SkinStop);
    LayoutControls();
    return true;
}

void CTourDlg::LayoutControls() {
    LayoutSlotGrid(slotButtons_);
    // The grid's four rows start at 1, 24, 47 and 70, so the next row is at 1 + 23 * 4 = 93.
    const int lastRow = 1 + kSlotGridRowPitch * 4;
    startButton_->setGeometry(4, lastRow, kSlotButtonSize, kSlotButtonSize);
    stopButton_->setGeometry(30, lastRow, kSlotButtonSize, kSlotButtonSize);
}

CSkinButton* CTourDlg::SlotButton(int slot) const {
    // SelectTour stores its index unchecked, so one out of range has to come back as null here.
    return slot >= 0 && slot < static_cast<int>(slotButtons_.size()) ? slotButtons_[static_cast<size_t>(slot)]
                                                                     : nullptr;
}

void CTourDlg::SetActive(bool active) {
    statusText_ = LookupTextThrough(parentWidget(), kStatusKey);
    startButton_->SetTooltipText(LookupTextThrough(parentWidget(), "Start"));
    stopButton_->SetTooltipText(LookupTextThrough(parentWidget(), "Stop"));
    const std::string slot = KeyedTextThrough(parentWidget(), tooltips::kTourSlot);
    for (CSkinButton* button : slotButtons_)
        button->SetTooltipText(slot);
    // UpdateFollowing reads active_, so the flag is set first; the call also stands before the
    // early return because deactivating must end the following.
    active_ = active;
    UpdateFollowing();
    if (!active)
        return;
    LoadTours();
    update();
    ShowTourButtons();
}

bool CTourDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        UpdateFollowing();
    return CSkinDialog::eventFilter(watched, event);
}

void CTourDlg::UpdateFollowing() {
    const QWidget* view = parentWidget();
    follower_.FollowIf(active_ && view != nullptr && view->isVisible(), GetLoginHandle(), canvasRect_);
}

void CTourDlg::TakeRunningTour(int tourId) {
    // A reading can still arrive after the panel was deactivated; it is dropped and the last one
    // stays.
    if (!active_)
        return;
    {
        // DrawOverlay holds the same lock, so it sees the id and the flag change together.
        std::lock_guard lock(lock_);
        runningTourId_ = tourId;
        runningKnown_ = true;
    }
    ShowRunningTour();
}

void CTourDlg::ShowRunningTour() {
    const int count = ToursIn(*tours_);
    // Slots from count upwards have no tour and lose any mark they had from a longer list.
    for (int k = 0; k < static_cast<int>(slotButtons_.size()); ++k)
        slotButtons_[static_cast<size_t>(k)]->SetMark(
            runningKnown_ && k < count && tours_->tours[k].id == runningTourId_, ToQColor(kRunningColour));
    // If the camera runs id 2 and the selected tour has id 0, Start gets the mark; once the tour
    // with id 2 is selected, Stop gets it.
    const bool selectedRuns =
        selectedTour_ >= 0 && selectedTour_ < count && tours_->tours[selectedTour_].id == runningTourId_;
    // Both stay usable; the mark says which applies, once the camera has said what runs.
    startButton_->SetMark(runningKnown_ && !selectedRuns, ToQColor(kRunningColour));
    stopButton_->SetMark(runningKnown_ && selectedRuns, ToQColor(kRunningColour));
}

void CTourDlg::LoadTours() {
    // Presets come first because AttachPresetRects looks up the tour points' boxes in them.
    LoadPresetList(*presets_, GetLoginHandle(), canvasRect_);
    *tours_ = PtzTourList{};
    // The list was emptied just before, so tours of an earlier load do not outlive a failed
    // request.
    if (!SendDeviceRequest(GetLoginHandle(), kTourConfigRequest, tours_.get(), sizeof(PtzTourList)).sent)
        return;
    AttachPresetRects(*tours_, *presets_);
    *paths_ = TourPathList{};
    // The new list starts with a count of 0, with which BuildTourPaths would build nothing.
    paths_->count = tours_->count;
    BuildTourPaths(*tours_, *paths_);
}

void CTourDlg::ShowTourButtons() {
    // Hiding all buttons first removes those left from a load that had more tours.
    for (CSkinButton* button : slotButtons_)
        button->hide();
    startButton_->hide();
    stopButton_->hide();
    const int count = ToursIn(*tours_);
    if (count >= 1) {
        for (int k = 0; k < count; ++k) {
            // The index stays in range: ToursIn stops at the list's capacity, (38436 - 4) / 4804 =
            // 8, as many as there are buttons.
            CSkinButton* button = slotButtons_[static_cast<size_t>(k)];
            // Ids count from 0 and labels from 1; adding in 64 bits keeps an id of INT32_MAX from
            // overflowing.
            button->setText(QString::number(static_cast<int64_t>(tours_->tours[k].id) + 1));
            button->show();
        }
        startButton_->show();
        stopButton_->show();
    }
    // This runs without tours too, so the checked button and the marks always match the new list
    // while the user's choice is kept.
    SelectTour(selectedTour_, selectedControl_);
}

// The index may name a slot without a tour; the code that uses it compares it with the current
// count first.
void CTourDlg::SelectTour(int index, int control) {
    selectedTour_ = index;
    selectedControl_ = control;
    for (CSkinButton* button : slotButtons_)
        button->SetChecked(false);
    if (CSkinButton* button = SlotButton(index))
        button->SetChecked(true);
    for (CSkinButton* button : slotButtons_)
        button->update();
    ShowRunningTour();
}

void CTourDlg::OnTourCommandClicked(bool stop) {
    // Focus goes to the selected tour's button instead of the Start or Stop button just clicked.
    if (QWidget* selected = FindControl(this, selectedControl_))
        selected->setFocus();
    SendTourCommand(stop);
}

int CTourDlg::SendTourCommand(bool stop) {
    // A tour past the count was zeroed by the last load: it has no points either.
    if (selectedTour_ < 0 || selectedTour_ >= ToursIn(*tours_))
        return 0;
    const PtzTourEntry& tour = tours_->tours[selectedTour_];
    if (tour.pointCount < 1)
        return 0;
    const char* code = stop ? "StopTour" : "StartTour";
    // The camera is sent the number shown on the button: id 0 goes out as arg1 1.
    const auto number = static_cast<int>(static_cast<int64_t>(tour.id) + 1);
    const std::string text = FormatDeviceRequest(GetLoginHandle(), kTourCommandRequest, code, number);
    // The text is formatted once, so the log shows exactly what is sent.
    DebugOutput(text);
    return SendDeviceRequestText(GetLoginHandle(), kTourCommandRequest, text, nullptr, 0).sent ? 1 : 0;
}

void CTourDlg::DrawOverlay(CPainter& painter) {
    if (!active_)
        return;
    // Held to the end of the drawing, so that the running tour cannot change between the checks
    // and the path's colour.
    std::lock_guard lock(lock_);
    // A missing panorama is reported before the tour is looked at, so its message wins over the
    // one for an empty tour.
    if (!HasPanorama()) {
        DrawCanvasText(painter, kFailureKey);
        return;
    }
    if (selectedTour_ < 0 || selectedTour_ >= ToursIn(*tours_))
        return;
    const PtzTourEntry& tour = tours_->tours[selectedTour_];
    if (tour.pointCount < 1) {
        DrawCanvasText(painter, kEmptyTourKey);
        return;
    }
    for (int j = 0; j < PointsIn(tour); ++j) {
        const Rect& r = tour.pointRects[j];
        painter.DrawFrame(r.left, r.top, r.right, r.bottom, 1, kPointOutline);
        painter.FillArea(r, kPointFill, false);
    }
    // Paths share their index with the tours, so the range check above covers this access as well.
    const TourPath& path = paths_->paths[selectedTour_];
    const int count = PathPointsIn(path);
    const ColorRef colour = runningKnown_ && tour.id == runningTourId_ ? kRunningColour : kPathColour;
    for (int k = 0; k + 1 < count; k += 2)
        painter.DrawLine(static_cast<int>(path.points[k][0]), static_cast<int>(path.points[k][1]),
                         static_cast<int>(path.points[k + 1][0]), static_cast<int>(path.points[k + 1][1]), 2,
                         colour);
}

void CTourDlg::DrawCanvasText(CPainter& painter, const char* key) {
    DrawCanvasMessage(painter, canvasRect_, LookupTextThrough(parentWidget(), key));
}

void CTourDlg::OnCanvasResize(int width, int height) {
    const Rect resized{0, 0, width, height};
    // On the first resize the new size also serves as the old one, so RescaleRect is not handed an
    // empty rectangle.
    if (IsEmpty(canvasRect_))
        canvasRect_ = resized;
    for (int t = 0; t < ToursIn(*tours_); ++t) {
        PtzTourEntry& tour = tours_->tours[t];
        for (int j = 0; j < PointsIn(tour); ++j)
            tour.pointRects[j] = RescaleRect(resized, tour.pointRects[j], canvasRect_);
    }
    paths_->count = tours_->count;
    BuildTourPaths(*tours_, *paths_);
    // The old size is needed until every rectangle is converted; from here on the new one is the
    // base for the next resize.
    canvasRect_ = resized;
}

void CTourDlg::paintEvent(QPaintEvent* event) {
    CSkinDialog::paintEvent(event);
    // The base class paints first, so that the status text lies on top.
    if (ToursIn(*tours_) == 0 && active_)
        PaintPanelStatusText(*this, statusText_, kStatusHalfWidth);
}

void CTourDlg::CanvasDraw(CPainter* painter, void* context) {
    // The context must be the CTourDlg pointer itself, since a cast from void* cannot adjust or
    // check it.
    if (context != nullptr && painter != nullptr)
        static_cast<CTourDlg*>(context)->DrawOverlay(*painter);
}

void CTourDlg::CanvasMouse(CanvasMouseEvent, unsigned, int, int, void*) {}

void CTourDlg::CanvasResize(unsigned, int width, int height, void* context) {
    if (context != nullptr)
        static_cast<CTourDlg*>(context)->OnCanvasResize(width, height);
}

}  // namespace kelomira
