/*
 * Runs the panorama view: the constructor makes the child controls, OnInitDialog adds the panels,
 * direct control and the generation controller, and AttachDevice hands each of these the login.
 * Clicks lead to SetMode or OnGenerateButton, while the slider's request and the end of a
 * generation arrive as posted messages in event. mode_ also decides whether the canvas's keys and
 * wheel may turn the camera. AttachDevice with a positive handle needs OnInitDialog to have run,
 * because it calls into the parts made there.
 */
#include "view/KeloMiraDlg.h"

#include "canvas/ImageCanvas.h"
#include "device/ServiceRegistry.h"
#include "generation/GenerateController.h"
#include "images/ImageFileWrites.h"
#include "images/ScaledCopy.h"
#include "panels/PresetDlg.h"
#include "panels/TourDlg.h"
#include "platform/DebugOutput.h"
#include "platform/PostedMessage.h"
#include "position/DirectControl.h"
#include "position/PtzPositionDlg.h"
#include "text/KeyedTexts.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/CSkinSlider.h"
#include "toolkit/ControlId.h"
#include "view/DeviceAddress.h"
#include "view/ViewControls.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QWheelEvent>

namespace kelomira {
namespace {

CSkinButton* MakeButton(QWidget* parent, int controlId, const char* caption) {
    auto* button = new CSkinButton(parent);
    SetControlId(button, controlId);
    button->setText(caption);
    return button;
}

}  // namespace

CKeloMiraDlg::CKeloMiraDlg(QWidget* parent) : CSkinDialog(parent) {
    CreateControls();
    parentSize_ = ParentSize();
}

CKeloMiraDlg::~CKeloMiraDlg() {
    // Panels first, then the controller, whose deletion ends a running poll before it goes.
    for (CSkinDialog* panel : {static_cast<CSkinDialog*>(ptzPositionDlg_),
                               static_cast<CSkinDialog*>(presetDlg_), static_cast<CSkinDialog*>(tourDlg_)})
        delete panel;
    // The pointers are cleared before the controller goes, so that a call into the view during its
    // deletion, such as SetImageReadyAll, meets a null check instead of a deleted panel.
    ptzPositionDlg_ = nullptr;
    presetDlg_ = nullptr;
    tourDlg_ = nullptr;
    controller_.reset();
}

void CKeloMiraDlg::CreateControls() {
    positionButton_ = MakeButton(this, kPositionButton, "KeloMira");
    canvas_ = new CImageCanvas(this);
    SetControlId(canvas_, kCanvasControl);
    // Takes the keyboard on a click and by Tab, for direct control.
    canvas_->setFocusPolicy(Qt::StrongFocus);
    // Lets eventFilter see the canvas's keys, wheel and loss of focus before the canvas does.
    canvas_->installEventFilter(this);
    slider_ = new CSkinSlider(this);
    SetControlId(slider_, kSizeSlider);
    slider_->setWindowTitle("Slider1");
    presetButton_ = MakeButton(this, kPresetButton, "w_Preset");
    tourButton_ = MakeButton(this, kTourButton, "w_Auto-Tour");
    generateButton_ = MakeButton(this, kGenerateButton, "w_Refresh");
    badge_ = MakeButton(this, kGotoBadge, "GOTO");
    fullChoice_ = MakeButton(this, kFullImageChoice, "2400");
    fullChoice_->hide();
    scaledChoice_ = MakeButton(this, kScaledImageChoice, "4800");
    scaledChoice_->hide();

    connect(positionButton_, &CSkinButton::clicked, this, [this] { SetMode(ModePosition); });
    connect(presetButton_, &CSkinButton::clicked, this, [this] { SetMode(ModePreset); });
    connect(tourButton_, &CSkinButton::clicked, this, [this] { SetMode(ModeTour); });
    connect(generateButton_, &CSkinButton::clicked, this, &CKeloMiraDlg::OnGenerateButton);
    connect(fullChoice_, &CSkinButton::clicked, this, [this] { ChooseImage(false); });
    connect(scaledChoice_, &CSkinButton::clicked, this, [this] { ChooseImage(true); });
}

bool CKeloMiraDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    CreateParts();
    SkinButtons();
    // The callbacks take the panels and the controller as their targets, so CreateParts must have
    // run.
    RegisterCanvasLayers();
    if (trackingTimerId_ == 0)
        trackingTimerId_ = startTimer(kParentTrackingMs);
    MoveView(Rect{0, 0, kViewMinWidth, kViewMinHeight});
    LayoutChildren();
    slider_->setRange(0, 100);
    slider_->setSingleStep(0);
    slider_->setValue(0);
    ChooseImage(false);
    SetTooltips();
    return true;
}

// Makes only the parts that are still missing, so a repeated call keeps the existing ones. A new
// panel starts hidden until SetMode shows it.
void CKeloMiraDlg::CreateParts() {
    auto place = [this](CSkinDialog* panel) {
        panel->OnInitDialog();
        panel->hide();
        // Clicks on a panel's own background stay with it rather than dragging the view.
        panel->setAttribute(Qt::WA_NoMousePropagation);
    };
    if (ptzPositionDlg_ == nullptr) {
        ptzPositionDlg_ = new CPtzPositionDlg(this);
        place(ptzPositionDlg_);
    }
    if (!directControl_) {
        // Both callbacks look at the members when they run, not now: the first gives the panel's
        // current third position value, or 1.0 without a panel, and the second shows a notice on
        // the canvas.
        directControl_ = std::make_unique<CDirectControl>(
            [this] { return ptzPositionDlg_ != nullptr ? ptzPositionDlg_->Status().position[2] : 1.0; },
            [this] { canvas_->ShowNotice(KeyedTextThrough(this, notices::kNoDirectControl)); });
        directControl_->SetLoginHandle(loginHandle_);
    }
    if (presetDlg_ == nullptr) {
        presetDlg_ = new CPresetDlg(this);
        place(presetDlg_);
    }
    if (tourDlg_ == nullptr) {
        tourDlg_ = new CTourDlg(this);
        place(tourDlg_);
    }
    if (!controller_)
        controller_ = std::make_unique<CGenerateController>(this);
}

void CKeloMiraDlg::SkinButtons() {
    for (int control : {kPositionButton, kPresetButton, kTourButton, kGenerateButton})
        SetButtonSkin(control, SkinWide);
    SetButtonSkin(kGotoBadge, SkinGotoBadge);
    SetButtonSkin(kFullImageChoice, SkinWide);
    SetButtonSkin(kScaledImageChoice, SkinWide);
}

// Layer 0 belongs to the position panel, 1 to presets, 2 to tours and 3 to the controller, which
// registers no mouse callback. The mouse callbacks of layers 1 and 2 are given the view itself
// instead of their panel.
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
    canvas_->SetCallback(&CGenerateController::DrawOverlay, controller_.get(), CbDraw3);
    canvas_->SetCallback(&CGenerateController::OnCanvasResize, controller_.get(), CbResize3);
}

// Null when no direct child has the id, and also when that child is of another class, as the
// canvas is for kCanvasControl.
CSkinButton* CKeloMiraDlg::Button(int controlId) const {
    return qobject_cast<CSkinButton*>(FindControl(this, controlId));
}

bool CKeloMiraDlg::AttachDevice(const std::string& address, int port, int loginHandle) {
    if (loginHandle <= 0)
        return true;
    loginHandle_ = loginHandle;
    deviceAddress_ = FormatDeviceAddress(address, port);
    ptzPositionDlg_->SetLoginHandle(loginHandle);
    controller_->SetLoginHandle(loginHandle);
    directControl_->SetLoginHandle(loginHandle);
    presetDlg_->SetLoginHandle(loginHandle);
    tourDlg_->SetLoginHandle(loginHandle);
    CServiceRegistry::Instance().Init(loginHandle);
    return true;
}

// Switches everything off without touching mode_, so that SetMode can then turn on one mode from a
// known state. A running generation has its flag cleared as well.
void CKeloMiraDlg::ResetModes() {
    for (CSkinButton* button : {positionButton_, presetButton_, tourButton_, generateButton_}) {
        button->SetChecked(false);
        button->update();
    }
    badge_->hide();
    presetDlg_->hide();
    tourDlg_->hide();
    ptzPositionDlg_->SetActive(false);
    presetDlg_->SetActive(false);
    controller_->SetGenerating(false);
    tourDlg_->SetActive(false);
}

void CKeloMiraDlg::SetMode(int mode) {
    if (ptzPositionDlg_ == nullptr)
        return;  // before OnInitDialog there is nothing to switch
    ResetModes();
    CSkinButton* modeButton = nullptr;
    switch (mode) {
        case ModePosition:
            ptzPositionDlg_->setGeometry(0, 0, 0, 0);  // it works on the canvas alone
            badge_->show();
            ptzPositionDlg_->SetActive(true);
            modeButton = positionButton_;
            break;
        case ModePreset:
            presetDlg_->setGeometry(ToQRect(layout_.side));
            presetDlg_->show();
            presetDlg_->SetActive(true);
            modeButton = presetButton_;
            break;
        case ModeTour:
            tourDlg_->setGeometry(ToQRect(layout_.side));
            tourDlg_->show();
            tourDlg_->SetActive(true);
            modeButton = tourButton_;
            break;
        // No panel works in this mode, and modeButton stays null, so the keyboard focus is not
        // moved.
        case ModeGenerate:
            generateButton_->SetChecked(true);
            badge_->show();
            break;
        default:
            break;
    }
    if (modeButton != nullptr) {
        modeButton->SetChecked(true);
        modeButton->setFocus();
    }
    mode_ = mode;
}

// The generate button is left out, because it has to stay clickable to stop the generation.
void CKeloMiraDlg::EnableModeButtons(bool enabled) {
    for (CSkinButton* button : {positionButton_, presetButton_, tourButton_})
        button->setEnabled(enabled);
}

// The controller's generating flag tells the two clicks apart. The first enters ModeGenerate and
// locks the mode buttons; the second unlocks them, picks a new caption and fetches the picture.
void CKeloMiraDlg::OnGenerateButton() {
    if (!controller_)
        return;
    if (!controller_->IsGenerating()) {
        SetMode(ModeGenerate);
        EnableModeButtons(false);
        // Has to follow SetMode, because ResetModes clears this flag.
        controller_->SetGenerating(true);
        generateButton_->setText(LookupText("Stop").c_str());
        return;
    }
    controller_->SetGenerating(false);
    EnableModeButtons(true);
    const std::string url = controller_->GetImageUrl();
    // A URL such as "pano.jpg" contains "jpg" and gives the w_Refresh caption; an empty one gives
    // Generate.
    generateButton_->setText(
        LookupText(url.find("jpg") != std::string::npos ? "w_Refresh" : "Generate").c_str());
    ReloadImage();
}

// Requests the picture, then enters the mode again so that its panel and button are set up afresh.
// ModeGenerate (4) is over by now and falls back to ModePosition (1), presets (2) and tours (3)
// return to themselves, and ModeNone stays as it is.
void CKeloMiraDlg::ReloadImage() {
    controller_->RetrieveImage(deviceAddress_, GetImagePath());
    switch (mode_) {
        case ModePosition:
        case ModeGenerate:
            SetMode(ModePosition);
            break;
        case ModePreset:
        case ModeTour:
            SetMode(mode_);
            break;
        default:
            break;
    }
}

// Clears the flag without fetching a picture; a UM_GENERATE_END still on its way is then dropped
// by OnGenerationEnd.
void CKeloMiraDlg::StopGenerationIfRunning() {
    if (controller_ && controller_->IsGenerating())
        controller_->SetGenerating(false);
}

void CKeloMiraDlg::SetImageFiles(const std::string& fullPath, const std::string& scaledPath) {
    fullImagePath_ = fullPath;
    scaledImagePath_ = scaledPath;
}

void CKeloMiraDlg::SelectImageFile(const std::string& path) {
    SetImagePath(path);
    // The panels are null until OnInitDialog, whereas the canvas exists from the constructor on.
    for (CSkinDialog* panel : {static_cast<CSkinDialog*>(ptzPositionDlg_),
                               static_cast<CSkinDialog*>(presetDlg_), static_cast<CSkinDialog*>(tourDlg_)})
        if (panel != nullptr)
            panel->SetImagePath(path);
    canvas_->SetImagePath(path);
}

void CKeloMiraDlg::ChooseImage(bool scaled) {
    SelectImageFile(scaled ? scaledImagePath_ : fullImagePath_);
    CSkinButton* chosen = scaled ? scaledChoice_ : fullChoice_;
    CSkinButton* other = scaled ? fullChoice_ : scaledChoice_;
    other->SetChecked(false);
    chosen->SetChecked(true);
    other->update();
}

bool CKeloMiraDlg::SaveScaledCopy() {
    // libjpeg-turbo encodes the copy itself, but a host without Qt's JPEG plug-in gets no copy, as before.
    if (!HasJpegWriter())
        return false;
    // The source is the file now shown. After ChooseImage(true) that is the scaled copy itself, so
    // source and target are then the same path.
    const bool written = WriteScaledJpeg(GetImagePath(), scaledImagePath_, kScaledWidth, kScaledHeight);
    if (written)
        NoteImageFileWritten();
    return written;
}

// Without a JPEG writer the copy's path and size keep their defaults. shownSize is set only when
// the canvas shows this very file, since it has no use for a picture of another.
RetrievalTargets CKeloMiraDlg::TargetsForRetrieval(const std::string& imagePath) {
    RetrievalTargets targets;
    if (HasJpegWriter()) {
        targets.scaledCopyPath = scaledImagePath_;
        targets.scaledCopySize = QSize(kScaledWidth, kScaledHeight);
    }
    if (canvas_->ImagePath() == imagePath)
        targets.shownSize = canvas_->PixelSize();
    return targets;
}

void CKeloMiraDlg::ShowRetrievedPicture(const std::string& imagePath, const QImage& picture,
                                        uint64_t writeSerial) {
    if (!picture.isNull())
        canvas_->TakeDecodedPicture(imagePath, picture, writeSerial);
    canvas_->Repaint();
}

void CKeloMiraDlg::SetImageReadyAll(bool ready) {
    // Every retrieval ends here: the camera's panorama, and with it where positions lie, may be new.
    if (ptzPositionDlg_ != nullptr)
        ptzPositionDlg_->ForgetViewBox();
    canvas_->SetImageReady(ready);
    for (CSkinDialog* panel : {static_cast<CSkinDialog*>(ptzPositionDlg_),
                               static_cast<CSkinDialog*>(presetDlg_), static_cast<CSkinDialog*>(tourDlg_)})
        if (panel != nullptr)
            panel->SetImageReady(ready);
}

bool CKeloMiraDlg::event(QEvent* event) {
    if (auto* posted = dynamic_cast<CPostedMessage*>(event)) {
        if (posted->Message() == UM_SIZE_MODE)
            OnSizeModeRequest(static_cast<int>(posted->WParam()));
        else if (posted->Message() == UM_GENERATE_END)
            OnGenerationEnd();
        // Posted messages of other kinds are swallowed too and do not reach the base class.
        return true;
    }
    return CSkinDialog::event(event);
}

bool CKeloMiraDlg::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed in the constructor, but direct control is made only in OnInitDialog;
    // until then events pass through.
    if (watched != canvas_ || !directControl_)
        return CSkinDialog::eventFilter(watched, event);
    // Not while the camera builds its panorama: it is not to be turned then.
    const bool steerable = mode_ != ModeGenerate;
    switch (event->type()) {
        case QEvent::KeyPress:
            // A key press that direct control accepts is consumed, so the canvas does not see it,
            // and the position panel is notified.
            if (steerable && directControl_->OnKeyPress(*static_cast<QKeyEvent*>(event))) {
                if (ptzPositionDlg_ != nullptr)
                    ptzPositionDlg_->OnCameraSent();
                return true;
            }
            break;
        // Not tied to steerable: a key pressed before generation began must still be able to end
        // its movement when released.
        case QEvent::KeyRelease:
            if (directControl_->OnKeyRelease(*static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::Wheel:
            if (steerable && directControl_->OnWheel(*static_cast<QWheelEvent*>(event))) {
                if (ptzPositionDlg_ != nullptr)
                    ptzPositionDlg_->OnCameraSent();
                return true;
            }
            break;
        case QEvent::FocusOut:
            // A canvas without focus no longer gets the key's release, so what a held key started
            // is ended here. The event still goes on to the base class.
            directControl_->Release();
            break;
        default:
            break;
    }
    return CSkinDialog::eventFilter(watched, event);
}

void CKeloMiraDlg::OnGenerationEnd() {
    // A poll that ended after the stop: the generation it reports is over, and a click's answer would
    // start another one.
    if (!controller_ || !controller_->IsGenerating()) {
        DebugOutput("UM_GENERATE_END after the generation was stopped: dropped\n");
        return;
    }
    OnGenerateButton();
}

void CKeloMiraDlg::hideEvent(QHideEvent* event) {
    CSkinDialog::hideEvent(event);
    if (isHidden())  // hidden itself, not with its window
        fetchOnShow_ = true;
}

void CKeloMiraDlg::showEvent(QShowEvent* event) {
    CSkinDialog::showEvent(event);
    // Without a controller fetchOnShow_ stays set, so a show before OnInitDialog does not use up
    // the fetch.
    if (!controller_ || !fetchOnShow_)
        return;
    // Cleared even when the URL names no .jpg: the next attempt comes only after the view itself
    // has been hidden.
    fetchOnShow_ = false;
    // Showing fetches the camera's panorama, when it has one; the mode stays as it is.
    if (controller_->GetImageUrl().find(".jpg") != std::string::npos)
        controller_->RetrieveImage(deviceAddress_, GetImagePath());
}

}  // namespace kelomira
