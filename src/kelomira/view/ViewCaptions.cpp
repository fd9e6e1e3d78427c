// The view's captions: every control's caption is a key for the host's lookup, translated afresh from the
// captions recorded at the first lookup.
#include "generation/GenerateController.h"
#include "text/KeyedTexts.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/CSkinSlider.h"
#include "view/KeloMiraDlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace kelomira {
namespace {

// Buttons and labels show their caption; every other window keeps it as its title.
std::string CaptionOf(const QWidget& child) {
    // The casts follow the same order as in SetCaption, so a caption is written back to where it
    // was read.
    if (const auto* button = qobject_cast<const QAbstractButton*>(&child))
        return button->text().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(&child))
        return label->text().toStdString();
    return child.windowTitle().toStdString();
}

void SetCaption(QWidget& child, const std::string& caption) {
    // Text from the lookup is taken to be in the local 8-bit encoding.
    const QString text = QString::fromLocal8Bit(caption.data(), static_cast<qsizetype>(caption.size()));
    if (auto* button = qobject_cast<QAbstractButton*>(&child))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(&child))
        label->setText(text);
    else
        child.setWindowTitle(text);
}

}  // namespace

void CKeloMiraDlg::SetTextLookup(TextLookupProc function, void* userData) {
    textLookup_.SetHook(function, userData);
    if (!windowTitle().isEmpty())
        setWindowTitle(QString::fromLocal8Bit(LookupText(windowTitle().toLocal8Bit().constData()).c_str()));
    Recaption();
    // Recaption has just given the generate button a caption from its recorded key, which may not
    // suit the present state, so the caption is chosen anew.
    if (controller_)
        CaptionGenerateButton();
    SetTooltips();
}

void CKeloMiraDlg::SetTooltips() {
    const auto tooltip = [this](const KeyedText& key) {
        return QString::fromLocal8Bit(KeyedTextThrough(this, key).c_str());
    };
    positionButton_->setToolTip(tooltip(tooltips::kPositionMode));
    presetButton_->setToolTip(tooltip(tooltips::kPresetMode));
    tourButton_->setToolTip(tooltip(tooltips::kTourMode));
    generateButton_->setToolTip(tooltip(tooltips::kGenerate));
    slider_->setToolTip(tooltip(tooltips::kSizeSlider));
    fullChoice_->setToolTip(tooltip(tooltips::kFullImage));
    scaledChoice_->setToolTip(tooltip(tooltips::kScaledImage));
    if (CSkinButton* badge = Button(kGotoBadge))
        badge->setToolTip(tooltip(tooltips::kGotoBadge));
}

// Captions are recorded before their first translation, because a later lookup needs the original
// key and not the translated text. The index counts only the children that pass the filter, so
// recorded captions match as long as those keep their order. A child added later lies past the
// end: with three recorded, a fourth has index 3 and its present caption serves as the key.
void CKeloMiraDlg::Recaption() {
    size_t index = 0;
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Line edits and children that are not widgets take no index.
        if (child == nullptr || qobject_cast<QLineEdit*>(child) != nullptr)
            continue;
        std::string caption = CaptionOf(*child);
        if (!captionsRecorded_)
            recordedCaptions_.push_back(caption);
        else if (index < recordedCaptions_.size())
            caption = recordedCaptions_[index];
        SetCaption(*child, LookupText(caption.c_str()));
        ++index;
    }
    captionsRecorded_ = true;
}

// Needs a controller, which SetTextLookup checks for. While a generation runs the key is Stop
// whatever the URL; otherwise the URL decides as in OnGenerateButton.
void CKeloMiraDlg::CaptionGenerateButton() {
    const std::string url = controller_->GetImageUrl();
    const char* key = controller_->IsGenerating()            ? "Stop"
                      : url.find("jpg") != std::string::npos ? "w_Refresh"
                                                             : "Generate";
    generateButton_->setText(QString::fromLocal8Bit(LookupText(key).c_str()));
}

}  // namespace kelomira
