/*
 * Paints a panel's background and gives its child buttons their face images from a fixed table.
 * OnInitDialog loads the background and asks for a repaint; until a load succeeds, paintEvent
 * fills with the palette's window colour. SetButtonSkin looks a button up by control id, so the
 * controls must exist first.
 */
#include "toolkit/CSkinDialog.h"

#include "resources/ResourceLookup.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/CaptionFont.h"
#include "toolkit/ControlId.h"

#include <QChildEvent>
#include <QLabel>
#include <QPainter>

#include <array>
#include <filesystem>
#include <system_error>

namespace kelomira {
namespace {

constexpr uint32_t kBackgroundBitmap = 1004;

struct SkinImages {
    uint32_t normal;
    uint32_t pressed;
    uint32_t hover;
    uint32_t disabled;
    ImageDrawMode drawMode;
};

// Indexed by ButtonSkin.
constexpr std::array<SkinImages, 8> kSkins = {{
    {1006, 1005, 1008, 1007, DrawStretch},  // SkinWide
    {1012, 1011, 1010, 1009, DrawStretch},  // SkinSquare
    {1018, 1020, 1019, 1018, DrawStretch},  // SkinRefresh
    {1016, 1013, 1013, 1016, DrawStretch},  // SkinLeftArrow
    {1014, 1015, 1015, 1014, DrawStretch},  // SkinRightArrow
    {1024, 1024, 1026, 1024, DrawStretch},  // SkinPlay
    {1028, 1028, 1022, 1028, DrawStretch},  // SkinStop
    {1030, 1030, 1030, 1030, DrawNatural},  // SkinGotoBadge
}};

}  // namespace

CSkinDialog::CSkinDialog(QWidget* parent) : QWidget(parent) {
    setFont(DialogFont());
}

CSkinDialog::~CSkinDialog() = default;

bool CSkinDialog::OnInitDialog() {
    background_ = LoadBitmapPixmap(kBackgroundBitmap);
    backgroundLoaded_ = !background_.isNull();
    update();
    return true;
}

void CSkinDialog::SetButtonSkin(int controlId, int skin) {
    // The value indexes kSkins directly: 0 to 7 pass, -1 and 8 stop here.
    if (skin < 0 || skin >= static_cast<int>(kSkins.size()))
        return;
    auto* button = qobject_cast<CSkinButton*>(FindControl(this, controlId));
    if (button == nullptr)
        return;
    const SkinImages& images = kSkins[static_cast<size_t>(skin)];
    // The zeros mean no mask, no panel edge, the current cursor kept and no focus rectangle.
    // SetBitmaps does not repaint, so a visible button changes at its next paint.
    button->SetBitmaps(images.normal, images.pressed, images.hover, images.disabled, 0, images.drawMode, 0, 0,
                       0);
}

bool CSkinDialog::ImageFileExists() const {
    if (imagePath_.empty())
        return false;
    // With an error code the lookup does not throw on failure; a path that cannot be examined
    // counts as absent.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(imagePath_), error) && !error;
}

void CSkinDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (backgroundLoaded_)
        painter.drawPixmap(rect(), background_);
    else
        painter.fillRect(rect(), palette().window());
}

// Acts on ChildPolished because at ChildAdded the child may still be under construction, and the
// cast to QLabel would fail.
void CSkinDialog::childEvent(QChildEvent* event) {
    // Labels sit straight on the background. Sliders and everything else keep their own background.
    if (event->type() == QEvent::ChildPolished)
        if (auto* label = qobject_cast<QLabel*>(event->child()))
            label->setAutoFillBackground(false);
    QWidget::childEvent(event);
}

}  // namespace kelomira
