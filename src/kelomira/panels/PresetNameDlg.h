#pragma once

#include "panels/PresetName.h"

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelomira {

// Asks for a preset's name. OK keeps the dialog open with the reason shown while the name breaks the
// camera's rule, so nothing is sent for such a name. Texts come through texts (the view, a text source).
class CPresetNameDlg : public QDialog {
    Q_OBJECT

public:
    CPresetNameDlg(QWidget* parent, const QObject* texts, const std::string& name);

    // The name as typed, in UTF-8.
    std::string Name() const;
    // The reason last shown; empty while none is.
    QString Reason() const;
    QLineEdit* NameEdit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override;

private:
    const QObject* texts_;
    QLineEdit* edit_ = nullptr;
    QLabel* reason_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The text of the reason for problem, through texts; empty for none.
std::string PresetNameReason(const QObject* texts, PresetNameProblem problem);

// Runs the dialog modally: the accepted name, or nothing when the user cancelled.
std::optional<std::string> AskPresetName(QWidget* parent, const QObject* texts, const std::string& name);

}  // namespace kelomira
