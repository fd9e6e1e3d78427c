#pragma once

#include "KeloMira.h"
#include "toolkit/CSkinDialog.h"
#include "view/ImageFileOwner.h"
#include "view/TextLookup.h"
#include "view/TextSource.h"

#include <string>

namespace kelomira {

class CImageCanvas;
class CPresetDlg;
class CPtzPositionDlg;
class CTourDlg;

// The panel the host sees: the panorama canvas and the panels that draw on it. It hands the shown image
// file and the image-ready flag to the canvas and every panel, writes the scaled copy after a download, and
// answers display texts through the host's lookup.
class CKeloMiraDlg : public CSkinDialog, public CImageFileOwner, public CTextSource {
    Q_OBJECT

public:
    explicit CKeloMiraDlg(QWidget* parent = nullptr);
    ~CKeloMiraDlg() override;

    // Creates the panels, registers them as canvas layers (which starts the canvas's repaint) and shows
    // the full-size file.
    bool OnInitDialog() override;

    void SetTextLookup(TextLookupProc function, void* userData) { textLookup_.SetHook(function, userData); }
    std::string LookupText(const char* key) const override { return textLookup_.LookupText(key); }

    // The full-size file is shown by default; the scaled copy is written beside it.
    void SetImageFiles(const std::string& fullPath, const std::string& scaledPath);
    // Makes path the shown image of the view, every panel and the canvas.
    void SelectImageFile(const std::string& path);
    // Writes the shown file scaled to exactly 4800 x 1200 as JPEG to the scaled path, through a temporary
    // file, so that no reader ever sees half a file. False when no JPEG writer exists or nothing was written.
    bool SaveScaledCopy() override;
    // The image-ready flag of the canvas and every panel; the view's own stays as it is.
    void SetImageReadyAll(bool ready) override;

    const std::string& FullImagePath() const { return fullImagePath_; }
    const std::string& ScaledImagePath() const { return scaledImagePath_; }
    CImageCanvas* Canvas() const { return canvas_; }
    CPtzPositionDlg* PtzPositionPanel() const { return ptzPositionDlg_; }
    CPresetDlg* PresetPanel() const { return presetDlg_; }
    CTourDlg* TourPanel() const { return tourDlg_; }

    static constexpr int kScaledWidth = 4800;
    static constexpr int kScaledHeight = 1200;

private:
    void CreatePanels();
    void RegisterCanvasLayers();
    void LayoutCanvas();
    template <typename Visit>
    void ForEachPanel(Visit visit) const;

    // Created before any panel: Qt destroys children in creation order, so the canvas and its callbacks
    // are gone before the panels they point at.
    CImageCanvas* canvas_;
    CPtzPositionDlg* ptzPositionDlg_ = nullptr;
    CPresetDlg* presetDlg_ = nullptr;
    CTourDlg* tourDlg_ = nullptr;
    // The generation controller joins here as canvas layer 3.
    CTextLookup textLookup_;
    std::string scaledImagePath_;
    std::string fullImagePath_;
};

}  // namespace kelomira
