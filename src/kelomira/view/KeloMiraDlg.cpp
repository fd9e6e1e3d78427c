#include "view/KeloMiraDlg.h"

#include "panels/PresetDlg.h"
#include "panels/TourDlg.h"
#include "toolkit/ControlId.h"
#include "view/ImageCanvas.h"
#include "view/ImageFileWrites.h"
#include "view/PtzPositionDlg.h"
#include "view/ScaledCopy.h"

#include <QCoreApplication>
#include <QResizeEvent>

namespace kelomira {
namespace {

constexpr int kCanvasControl = 1006;

// The compact size the view starts at, and what the canvas leaves of it: a 1-pixel frame, the side strip
// on the right and the button row below.
constexpr int kCompactWidth = 526;
constexpr int kCompactHeight = 143;
constexpr int kSideStrip = 58;
constexpr int kButtonRow = 26;

// Moves a child and, while it is hidden, tells it its new size at once rather than when it is first shown:
// the panels take their canvas size from the canvas's resize callbacks before the view is ever shown.
void PlaceChild(QWidget* child, const QRect& geometry) {
    const QSize oldSize = child->size();
    child->setGeometry(geometry);
    if (child->isVisible() || !child->testAttribute(Qt::WA_PendingResizeEvent))
        return;
    child->setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent resized(child->size(), oldSize);
    QCoreApplication::sendEvent(child, &resized);
}

}  // namespace

CKeloMiraDlg::CKeloMiraDlg(QWidget* parent) : CSkinDialog(parent), canvas_(new CImageCanvas(this)) {
    SetControlId(canvas_, kCanvasControl);
}

CKeloMiraDlg::~CKeloMiraDlg() = default;

bool CKeloMiraDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    CreatePanels();
    RegisterCanvasLayers();
    resize(kCompactWidth, kCompactHeight);
    LayoutCanvas();
    SelectImageFile(fullImagePath_);
    return true;
}

void CKeloMiraDlg::CreatePanels() {
    if (ptzPositionDlg_ == nullptr) {
        ptzPositionDlg_ = new CPtzPositionDlg(this);
        ptzPositionDlg_->OnInitDialog();
        ptzPositionDlg_->setGeometry(0, 0, 0, 0);
        ptzPositionDlg_->hide();  // its work is all on the canvas
    }
    if (presetDlg_ == nullptr) {
        presetDlg_ = new CPresetDlg(this);
        presetDlg_->OnInitDialog();
        presetDlg_->hide();
    }
    if (tourDlg_ == nullptr) {
        tourDlg_ = new CTourDlg(this);
        tourDlg_->OnInitDialog();
        tourDlg_->hide();
    }
}

template <typename Visit>
void CKeloMiraDlg::ForEachPanel(Visit visit) const {
    for (CSkinDialog* panel : {static_cast<CSkinDialog*>(ptzPositionDlg_),
                               static_cast<CSkinDialog*>(presetDlg_), static_cast<CSkinDialog*>(tourDlg_)})
        if (panel != nullptr)
            visit(*panel);
}

void CKeloMiraDlg::RegisterCanvasLayers() {
    canvas_->SetCallback(&CPtzPositionDlg::CanvasDraw, ptzPositionDlg_, CbDraw0);
    canvas_->SetCallback(&CPtzPositionDlg::CanvasMouse, ptzPositionDlg_, CbMouse0);
    canvas_->SetCallback(&CPtzPositionDlg::CanvasResize, ptzPositionDlg_, CbResize0);
    canvas_->SetCallback(&CPresetDlg::CanvasDraw, presetDlg_, CbDraw1);
    canvas_->SetCallback(&CPresetDlg::CanvasMouse, this, CbMouse1);
    canvas_->SetCallback(&CPresetDlg::CanvasResize, presetDlg_, CbResize1);
    canvas_->SetCallback(&CTourDlg::CanvasDraw, tourDlg_, CbDraw2);
    canvas_->SetCallback(&CTourDlg::CanvasMouse, this, CbMouse2);
    canvas_->SetCallback(&CTourDlg::CanvasResize, tourDlg_, CbResize2);
}

// Only the canvas and the side panels for now; the full layout of size steps and controls replaces this.
void CKeloMiraDlg::LayoutCanvas() {
    const QRect canvas(1, 1, width() - 2 - kSideStrip, height() - 2 - kButtonRow);
    PlaceChild(canvas_, canvas);
    const QRect side(canvas.right() + 1, canvas.top(), kSideStrip, canvas.height());
    for (CSkinDialog* panel : {static_cast<CSkinDialog*>(presetDlg_), static_cast<CSkinDialog*>(tourDlg_)})
        if (panel != nullptr)
            panel->setGeometry(side);
}

void CKeloMiraDlg::SetImageFiles(const std::string& fullPath, const std::string& scaledPath) {
    fullImagePath_ = fullPath;
    scaledImagePath_ = scaledPath;
}

void CKeloMiraDlg::SelectImageFile(const std::string& path) {
    SetImagePath(path);
    ForEachPanel([&](CSkinDialog& panel) { panel.SetImagePath(path); });
    canvas_->SetImagePath(path);
}

bool CKeloMiraDlg::SaveScaledCopy() {
    if (!HasJpegWriter())
        return false;
    const bool written = WriteScaledJpeg(GetImagePath(), scaledImagePath_, kScaledWidth, kScaledHeight);
    if (written)
        NoteImageFileWritten();
    return written;
}

void CKeloMiraDlg::SetImageReadyAll(bool ready) {
    canvas_->SetImageReady(ready);
    ForEachPanel([&](CSkinDialog& panel) { panel.SetImageReady(ready); });
}

}  // namespace kelomira
