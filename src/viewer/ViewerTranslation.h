#pragma once

#include "HostTexts.h"

#include <QString>
#include <QTranslator>

namespace kelomira::viewer {

// The viewer's own texts, and Qt's in its dialogs, in the language chosen: German from the translation
// built into the viewer and Qt's own translations; English (and the panel's keys) as the texts are
// written. Choosing again replaces the translation; every window hears of it and shows its texts anew.
class CViewerTranslation {
public:
    CViewerTranslation() = default;
    ~CViewerTranslation();
    CViewerTranslation(const CViewerTranslation&) = delete;
    CViewerTranslation& operator=(const CViewerTranslation&) = delete;

    // An empty text, or why the texts stay English: a translation is missing.
    QString Use(TextLanguage language);
    // Where the viewer's translations are looked for; the built-in one unless a test says.
    static void SetDirectoryForTests(const QString& directory);

private:
    void Remove();

    QTranslator viewer_;
    QTranslator qt_;
    bool viewerInstalled_ = false;
    bool qtInstalled_ = false;
};

}  // namespace kelomira::viewer
