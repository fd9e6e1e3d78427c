#pragma once

#include "KeloMira.h"
#include "device/DeviceRecords.h"
#include "images/ImageFileOwner.h"
#include "text/TextLookup.h"
#include "text/TextSource.h"
#include "toolkit/CSkinDialog.h"
#include "toolkit/ColorRef.h"
#include "view/ViewLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace kelomira {

class CGenerateController;
class CDirectControl;
class CImageCanvas;
class CPresetDlg;
class CPtzPositionDlg;
class CSkinButton;
class CSkinSlider;
class CTourDlg;

enum ViewMode { ModeNone = 0, ModePosition = 1, ModePreset = 2, ModeTour = 3, ModeGenerate = 4 };

// The panel the host sees: the panorama canvas with the panels that draw on it, the mode buttons under it,
// the size slider and a side area for the preset and tour panels. It runs one mode at a time, starts and
// stops panorama generation and fetches the result, keeps its size and place inside the host window, and
// answers display texts through the host's lookup.
class CKeloMiraDlg : public CSkinDialog, public CImageFileOwner, public CTextSource {
    Q_OBJECT

public:
    explicit CKeloMiraDlg(QWidget* parent = nullptr);
    ~CKeloMiraDlg() override;

    // Creates the panels and the generation controller, skins the buttons, registers the canvas layers (which
    // starts the canvas's repaint), starts parent tracking and lays the view out at the compact size in the
    // parent's top-left corner.
    bool OnInitDialog() override;

    // Hands the login to every panel and the controller and fetches the camera's service ids. A handle of 0
    // or below changes nothing. Always true.
    bool AttachDevice(const std::string& address, int port, int loginHandle);
    void SetMode(int mode);
    // Starts generation, or stops it and fetches the panorama.
    void OnGenerateButton();
    // UM_GENERATE_END: the generate button's second click, while a generation runs.
    void OnGenerationEnd();
    void StopGenerationIfRunning();

    // Stores the host's hook and re-captions every control from the captions it had before the first call.
    void SetTextLookup(TextLookupProc function, void* userData);
    // Every control's tooltip, through the lookup, in plain English where the host has no text.
    void SetTooltips();
    std::string LookupText(const char* key) const override { return textLookup_.LookupText(key); }

    // The full-size file is shown by default; the scaled copy is written beside it.
    void SetImageFiles(const std::string& fullPath, const std::string& scaledPath);
    // Makes path the shown image of the view, every panel and the canvas.
    void SelectImageFile(const std::string& path);
    // Writes the shown file scaled to exactly 4800 x 1200 as JPEG to the scaled path, through a temporary
    // file, so that no reader ever sees half a file. False when no JPEG writer exists or nothing was written.
    bool SaveScaledCopy();
    // The image-ready flag of the canvas and every panel; the view's own stays as it is.
    void SetImageReadyAll(bool ready) override;
    // A retrieval writes the same copy (when a JPEG writer exists) and the canvas's picture, when it shows
    // the downloaded file.
    RetrievalTargets TargetsForRetrieval(const std::string& imagePath) override;
    void ShowRetrievedPicture(const std::string& imagePath, const QImage& picture,
                              uint64_t writeSerial) override;

    // Fixes the view's height from its width and places every child.
    void LayoutChildren();
    // The slider's request for a size step (1, 2 or 3).
    int OnSizeModeRequest(int requested);
    // Follows the host window's size; runs every 200 ms.
    void TrackParent();

    const std::string& FullImagePath() const { return fullImagePath_; }
    const std::string& ScaledImagePath() const { return scaledImagePath_; }
    const std::string& DeviceAddressText() const { return deviceAddress_; }
    int Mode() const { return mode_; }
    int SizeStep() const { return sizeMode_; }
    const ViewLayout& Layout() const { return layout_; }
    CImageCanvas* Canvas() const { return canvas_; }
    CSkinSlider* Slider() const { return slider_; }
    CDirectControl* DirectControl() const { return directControl_.get(); }
    CSkinButton* Button(int controlId) const;
    CPtzPositionDlg* PtzPositionPanel() const { return ptzPositionDlg_; }
    CPresetDlg* PresetPanel() const { return presetDlg_; }
    CTourDlg* TourPanel() const { return tourDlg_; }
    CGenerateController* Controller() const { return controller_.get(); }

    static constexpr int kScaledWidth = 4800;
    static constexpr int kScaledHeight = 1200;
    static constexpr int kParentTrackingMs = 200;
    static constexpr ColorRef kFrameColour = Rgb(255, 226, 26);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The canvas's keys and wheel go to direct control.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateParts();
    void SkinButtons();
    void RegisterCanvasLayers();
    void ResetModes();
    void ReloadImage();
    void ChooseImage(bool scaled);
    void CaptionGenerateButton();
    void Recaption();
    void EnableModeButtons(bool enabled);
    Rect ViewRect() const;
    Size2D ParentSize() const;
    void MoveView(const Rect& view);
    void PlaceChildren();

    // The template's controls, in its order; the canvas comes before every panel, so that Qt destroys it, and
    // its callbacks with it, before the panels those point at.
    CSkinButton* positionButton_;
    CImageCanvas* canvas_;
    CSkinSlider* slider_;
    CSkinButton* presetButton_;
    CSkinButton* tourButton_;
    CSkinButton* generateButton_;
    CSkinButton* badge_;
    CSkinButton* fullChoice_;
    CSkinButton* scaledChoice_;

    std::unique_ptr<CDirectControl> directControl_;
    CPtzPositionDlg* ptzPositionDlg_ = nullptr;
    CPresetDlg* presetDlg_ = nullptr;
    CTourDlg* tourDlg_ = nullptr;
    std::unique_ptr<CGenerateController> controller_;

    int mode_ = ModeNone;
    std::string deviceAddress_;
    int loginHandle_ = 0;
    int sizeMode_ = SizeCompact;
    bool dragging_ = false;
    int dragStartX_ = 0;
    int dragStartY_ = 0;
    int dragX_ = 0;
    int dragY_ = 0;
    Size2D parentSize_;
    ViewLayout layout_{};
    int trackingTimerId_ = 0;
    CTextLookup textLookup_;
    std::string scaledImagePath_;
    std::string fullImagePath_;
    std::vector<std::string> recordedCaptions_;
    bool captionsRecorded_ = false;
    // The first show, and the first after the view itself was hidden (Show(false)), fetch the panorama;
    // a show of the host's window or tab does not.
    bool fetchOnShow_ = true;
};

}  // namespace kelomira
