/*
 * Switches the application's texts by installing or removing two translators, one for Qt's texts
 * and one for the viewer's. Use starts from none installed, and the two flags record what Remove
 * has to take out again.
 */
#include "ViewerTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace kelomira::viewer {
namespace {

QString& TranslationDirectory() {
    static QString directory = ":/kelomira-viewer/i18n";
    return directory;
}

}  // namespace

CViewerTranslation::~CViewerTranslation() {
    Remove();
}

void CViewerTranslation::SetDirectoryForTests(const QString& directory) {
    TranslationDirectory() = directory;
}

QString CViewerTranslation::Use(TextLanguage language) {
    // Keeps a repeated German choice from installing the translators twice; for the other
    // languages this removal is the whole change.
    Remove();
    if (language != TextLanguage::German)
        return QString();
    // Qt's own texts, such as a dialog's Cancel, are a nicety: without them the viewer's are still German.
    if (qt_.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qtInstalled_ = QCoreApplication::installTranslator(&qt_);
    if (!viewer_.load("kelomira-viewer_de", TranslationDirectory()))
        return "the viewer's German translation is missing in " + TranslationDirectory() +
               "; its menus and messages stay English";
    // Installed after Qt's, so it is searched first.
    viewerInstalled_ = QCoreApplication::installTranslator(&viewer_);
    return QString();
}

void CViewerTranslation::Remove() {
    if (viewerInstalled_)
        QCoreApplication::removeTranslator(&viewer_);
    if (qtInstalled_)
        QCoreApplication::removeTranslator(&qt_);
    viewerInstalled_ = qtInstalled_ = false;
}

}  // namespace kelomira::viewer
