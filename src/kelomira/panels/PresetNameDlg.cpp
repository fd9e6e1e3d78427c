/*
 * Runs the modal dialog that asks for a preset's name. Pressing OK leads to the overridden accept,
 * which checks the typed name and either shows a reason and stays open or closes the dialog as
 * accepted. The asking function then reads the name out of the dialog before letting it go.
 */
#include "panels/PresetNameDlg.h"

#include "text/KeyedTexts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelomira {
namespace {

QString NameDialogText(const QObject* texts, const KeyedText& text) {
    return QString::fromUtf8(KeyedTextThrough(texts, text).c_str());
}

}  // namespace

// The text source is kept as a plain pointer and used again at each refused OK, so it must outlive
// the dialog. The child widgets belong to the dialog and go with it.
CPresetNameDlg::CPresetNameDlg(QWidget* parent, const QObject* texts, const std::string& name)
    : QDialog(parent), texts_(texts) {
    setWindowTitle(NameDialogText(texts, dialogs::kPresetNameTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(NameDialogText(texts, dialogs::kPresetNamePrompt), this));
    edit_ = new QLineEdit(QString::fromUtf8(name.c_str()), this);
    layout->addWidget(edit_);
    reason_ = new QLabel(this);
    reason_->setWordWrap(true);
    reason_->hide();
    layout->addWidget(reason_);
    auto* buttons = new QDialogButtonBox(this);
    // The roles decide which signal the button box emits: AcceptRole gives accepted, RejectRole
    // gives rejected.
    ok_ = buttons->addButton(NameDialogText(texts, dialogs::kOk), QDialogButtonBox::AcceptRole);
    buttons->addButton(NameDialogText(texts, dialogs::kCancel), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPresetNameDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPresetNameDlg::reject);
    // A reason stays only until the name changes.
    connect(edit_, &QLineEdit::textEdited, reason_, [this] {
        reason_->clear();
        reason_->hide();
    });
}

// The text is not trimmed, so spaces at either end count towards the byte limit.
std::string CPresetNameDlg::Name() const {
    return edit_->text().toStdString();
}

QString CPresetNameDlg::Reason() const {
    return reason_->text();
}

// Returning without the base call is what keeps the dialog open. An empty reason stands for a name
// that passed.
void CPresetNameDlg::accept() {
    const std::string reason = PresetNameReason(texts_, CheckPresetName(Name()));
    if (!reason.empty()) {
        reason_->setText(QString::fromUtf8(reason.c_str()));
        reason_->show();
        return;
    }
    QDialog::accept();
}

std::string PresetNameReason(const QObject* texts, PresetNameProblem problem) {
    switch (problem) {
        case PresetNameProblem::None:
            return {};
        case PresetNameProblem::Empty:
            return KeyedTextThrough(texts, dialogs::kNameEmpty);
        case PresetNameProblem::TooLong:
            return KeyedTextThrough(texts, dialogs::kNameTooLong);
        case PresetNameProblem::NotUtf8:
            return KeyedTextThrough(texts, dialogs::kNameNotUtf8);
        case PresetNameProblem::ControlCharacter:
            return KeyedTextThrough(texts, dialogs::kNameControl);
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return {};
}

std::optional<std::string> AskPresetName(QWidget* parent, const QObject* texts, const std::string& name) {
    // The dialog goes with its parent when the panel is destroyed while it runs.
    QPointer<CPresetNameDlg> dialog = new CPresetNameDlg(parent, texts, name);
    const int result = dialog->exec();
    // exec runs its own event loop, in which the dialog can be destroyed; it must not be touched
    // before this check.
    if (dialog == nullptr)
        return std::nullopt;
    std::optional<std::string> accepted;
    if (result == QDialog::Accepted)
        accepted = dialog->Name();
    // Deletion waits for the event loop, and the name has been copied out by then.
    dialog->deleteLater();
    return accepted;
}

}  // namespace kelomira
