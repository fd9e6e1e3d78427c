#pragma once

#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <string>

namespace kelomira {

// The built-in button skins: four face images and a draw mode each.
enum ButtonSkin {
    SkinWide = 0,
    SkinSquare = 1,
    SkinRefresh = 2,
    SkinLeftArrow = 3,
    SkinRightArrow = 4,
    SkinPlay = 5,
    SkinStop = 6,
    SkinGotoBadge = 7,
};

// The base of every panel: the flat grey background stretched over the whole panel, labels without a
// background box of their own, the button skins, and the context the view hands to every panel.
class CSkinDialog : public QWidget {
    Q_OBJECT

public:
    explicit CSkinDialog(QWidget* parent = nullptr);
    ~CSkinDialog() override;

    // Loads the background. Panels call it first from their own initialisation, once their controls
    // exist, and then skin their buttons. Always true; without the image the panel keeps its plain
    // window colour.
    virtual bool OnInitDialog();

    // Gives the child button with that control id the skin's images. A skin outside the table, or an id
    // that names no CSkinButton, does nothing.
    void SetButtonSkin(int controlId, int skin);

    void SetLoginHandle(int32_t handle) { loginHandle_ = handle; }
    int32_t GetLoginHandle() const { return loginHandle_; }

    void SetImagePath(const std::string& path) { imagePath_ = path; }
    std::string GetImagePath() const { return imagePath_; }
    // Whether something exists at the stored path; false for an empty path. The path is taken as it is,
    // never as a pattern.
    bool ImageFileExists() const;

    void SetImageReady(bool ready) { imageReady_ = ready; }
    bool IsImageReady() const { return imageReady_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    QPixmap background_;
    bool backgroundLoaded_ = false;
    std::string imagePath_;
    int32_t loginHandle_ = 0;
    bool imageReady_ = false;
};

}  // namespace kelomira
