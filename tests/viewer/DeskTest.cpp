// The parts of the viewer for a day's work: the grid's shape, the settings kept between runs, the
// translation of the viewer's own texts.
#include "CameraTab.h"
#include "ConnectDialog.h"
#include "GridShape.h"
#include "MainWindow.h"
#include "SessionWorker.h"
#include "ViewerSettings.h"
#include "ViewerTranslation.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelomira::viewer;

namespace {

// Each row gives FitGrid a camera count and a room and states the whole shape expected back, so a
// change to the fitting rules shows up as named rows failing rather than one vague mismatch.
TEST(GridShape, CellsFillTheRoomAndFewerColumnsScrollWhereItIsNarrow) {
    // The least size a cell may have. It decides most of the harder rows below: a column count is
    // out when its cells would be narrower than 666, a visible row count when they would be lower
    // than 196.
    const QSize smallest(666, 196);
    struct Row {
        const char* name;
        int cameras;
        QSize room;
        // rows is what the cameras need, visibleRows what the room shows at once; the two differ
        // just where the grid scrolls.
        int columns, rows, visibleRows;
        QSize cell;
    };
    // Worked example, sixteen cameras in 1920 x 1000: four columns would be 480 wide and three
    // 640, both under 666, so two columns of 960 remain, with eight rows. Two rows show, 500 high,
    // as three would be 333 high and flatter than 2:1. In the 500 x 700 room even one column is
    // too narrow, so the cell keeps 666 and is wider than the room. Heights round down: 1450 / 4
    // gives 362.
    const Row rows[] = {
        {"one camera takes it all", 1, {1300, 700}, 1, 1, 1, {1300, 700}},
        {"two side by side", 2, {1400, 700}, 2, 1, 1, {700, 700}},
        {"three in the four-cell layout", 3, {1400, 700}, 2, 2, 2, {700, 350}},
        {"five in the six-cell layout", 5, {2100, 700}, 3, 2, 2, {700, 350}},
        {"sixteen on a desk's screen: 4 x 4", 16, {3840, 2100}, 4, 4, 4, {960, 525}},
        {"sixteen in 70 % of it, all seen", 16, {2688, 1450}, 4, 4, 4, {672, 362}},
        {"sixteen on an office screen: 2 x 2 of 2 x 8, the rest a scroll away",
         16,
         {1920, 1000},
         2,
         8,
         2,
         {960, 500}},
        {"a window narrower than a cell: one column, cells no flatter than 2:1",
         4,
         {500, 700},
         1,
         4,
         2,
         {666, 350}},
        {"a low window: the rows that fit", 4, {1400, 300}, 2, 2, 1, {700, 300}},
        {"no camera reads as one cell", 0, {800, 600}, 1, 1, 1, {800, 600}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GridShape shape = FitGrid(row.cameras, row.room, smallest);
        EXPECT_EQ(shape.columns, row.columns);
        EXPECT_EQ(shape.rows, row.rows);
        EXPECT_EQ(shape.visibleRows, row.visibleRows);
        EXPECT_EQ(shape.cell, row.cell);
        // This holds for the 500-wide room too, where the cell sticks out of the room rather than
        // shrink.
        EXPECT_GE(shape.cell.width(), smallest.width()) << "never narrower than a cell's least";
        EXPECT_EQ(shape.Scrolls(), row.visibleRows < row.rows);
    }
}

// Points QSettings at a temporary folder, so that these tests neither read nor change the settings
// of whoever runs them. GoogleTest builds a new fixture for each test, so no test sees another's
// values.
class Settings : public ::testing::Test {
protected:
    // A default-constructed QSettings builds its file name from the organization and application
    // names and the path set here. setPath acts only on QSettings objects made afterwards, so this
    // has to run before a test touches any setting.
    void SetUp() override {
        QCoreApplication::setOrganizationName("KeloMira");
        QCoreApplication::setApplicationName("kelomira-viewer-test");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.path());
    }
    QString File() const { return QSettings().fileName(); }
    // Puts raw bytes where QSettings will look. The folder is made first because QFile does not
    // create missing folders. The file closes at the end of the function, so the bytes are on disk
    // before a caller reads them. A failed ASSERT leaves only this function, not the calling test.
    void Write(const QByteArray& content) const {
        QDir().mkpath(QFileInfo(File()).path());
        QFile file(File());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray Read() const {
        QFile file(File());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home_;
    // Kept separate from home_: the folder handed to UseOrSetAside for settings that must not go
    // into the user's own file.
    QTemporaryDir apart_;
};

TEST_F(Settings, ValuesComeBackAndBadOnesReadAsAbsent) {
    // No settings file exists yet, and that is no reason for a warning: the returned text is
    // empty.
    EXPECT_EQ(viewer_settings::UseOrSetAside(apart_.path()), "");
    EXPECT_FALSE(viewer_settings::Layout()) << "nothing chosen yet";
    EXPECT_TRUE(viewer_settings::ReopenCameras()) << "on unless turned off";
    viewer_settings::SetLayout(ViewerLayout::Grid);
    viewer_settings::SetLanguage(TextLanguage::German);
    // The two entries cover the differing forms: one without a snapshot address, and one with an
    // IPv6 host, which is stored bare but stands in brackets inside a URL.
    viewer_settings::SetOpenCameras(
        {{{"10.0.0.5", 80}, "operator", ""}, {{"::1", 8080}, "admin", "http://[::1]:8081/still.jpg"}});
    EXPECT_EQ(viewer_settings::Layout(), ViewerLayout::Grid);
    EXPECT_EQ(viewer_settings::Language(), TextLanguage::German);
    const QList<OpenCamera> open = viewer_settings::OpenCameras();
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[1].address, (CameraAddress{"::1", 8080}));
    EXPECT_EQ(open[1].snapshotUrl, "http://[::1]:8081/still.jpg");
    viewer_settings::SetReopenCameras(false);
    EXPECT_FALSE(viewer_settings::ReopenCameras());

    // Writes past the setters, as a hand-edited file would, to values the setters could not
    // produce. QSettings objects on the same file in one process share their values, so the
    // getters see these at once.
    QSettings settings;
    settings.setValue("view/layout", "mosaic");
    settings.setValue("view/language", "fr");
    // Size 1 replaces the two cameras saved above, so the list holds just the bad entry. Its port,
    // 99999, is beyond 65535, the highest there is, and the entry must be dropped, not returned
    // half filled.
    settings.beginWriteArray("session/openCameras", 1);
    settings.setArrayIndex(0);
    settings.setValue("address", "no such host!");
    settings.setValue("port", 99999);
    settings.endArray();
    EXPECT_FALSE(viewer_settings::Layout());
    EXPECT_FALSE(viewer_settings::Language());
    EXPECT_TRUE(viewer_settings::OpenCameras().isEmpty());
}

TEST_F(Settings, AFileThatCannotBeReadOrIsFromANewerViewerIsLeftAloneAndDefaultsAreUsed) {
    struct Row {
        const char* name;
        QByteArray content;
        const char* warning;  // in the text; empty: no warning
    };
    // A file without a version counts as an older one and is used. The last row gives its length,
    // 20, because its content has zero bytes, and QByteArray would otherwise stop at the first of
    // them.
    const Row rows[] = {
        {"this version's", "[settings]\nversion=1\n[view]\nlayout=grid\n", ""},
        {"an older one's, without a version", "[view]\nlayout=grid\n", ""},
        {"a newer one's", "[settings]\nversion=7\n[view]\nlayout=grid\n", "from a newer version"},
        {"a damaged version", "[settings]\nversion=seven\n[view]\nlayout=grid\n", "is damaged"},
        {"not a settings file", QByteArray("\x89PNG\r\n\x1a\n\0\0[view\nlayout", 20), "cannot be read"},
    };
    int k = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A folder each: QSettings keeps what it read of a file.
        const QString home = home_.filePath(QString::number(++k));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home);
        Write(row.content);
        // The file must be in place before this call, which judges it and returns the warning
        // text.
        const QString warning = viewer_settings::UseOrSetAside(apart_.filePath(QString::number(k)));
        if (*row.warning == '\0') {
            EXPECT_EQ(warning, "");
            EXPECT_EQ(viewer_settings::Layout(), ViewerLayout::Grid);
            continue;
        }
        EXPECT_TRUE(warning.contains(row.warning)) << warning.toStdString();
        EXPECT_TRUE(warning.contains("default settings")) << warning.toStdString();
        EXPECT_FALSE(viewer_settings::Layout()) << "the defaults";
        // Saves a setting after the warning, as a run would, and syncs so that a write to the
        // wrong file would already be on disk when the contents are compared.
        viewer_settings::SetLayout(ViewerLayout::Tabs);
        QSettings().sync();
        // Read asks QSettings where the file is, so the path goes back to this row's folder first;
        // otherwise the comparison might look at the file this run wrote.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home);
        EXPECT_EQ(Read(), row.content) << "the file is as it was, the run's settings went elsewhere";
    }
}

TEST(ViewerTranslation, MenusFollowTheLanguageAndAMissingTranslationLeavesEnglish) {
    CModuleLibrary noModule;
    CSessionWorker worker;
    // Declared before the window that is given a pointer to it, so it is destroyed after the
    // window.
    CViewerTranslation translation;
    ASSERT_EQ(translation.Use(TextLanguage::German), "");
    CMainWindow window(noModule, worker, QDir::tempPath(), TextLanguage::German);
    window.SetTranslation(&translation);
    // Reads the menu bar anew at each call, so the same lambda serves before and after a switch.
    // The ampersands mark the keyboard letters, which differ by language.
    auto titles = [&] {
        QStringList texts;
        for (QAction* action : window.menuBar()->actions())
            texts << action->text();
        return texts;
    };
    EXPECT_EQ(titles(), (QStringList{"&Kamera", "&Sprache", "&Ansicht", "&Hilfe"}));
    window.SetLanguage(TextLanguage::English, false);
    // Widgets learn of a new language through queued events; until these are handled the old
    // titles would still be read.
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(), (QStringList{"&Camera", "&Language", "&View", "&Help"}));

    // The directory is static, shared by every translation object. It is put back right after the
    // one call that needs it missing, before any check, so later tests find the real texts.
    CViewerTranslation::SetDirectoryForTests("/nonexistent");
    const QString missing = translation.Use(TextLanguage::German);
    CViewerTranslation::SetDirectoryForTests(":/kelomira-viewer/i18n");
    EXPECT_TRUE(missing.contains("stay English")) << missing.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(titles().first(), "&Camera");
    // The language holds for the whole process, so the test leaves it English for those that
    // follow.
    translation.Use(TextLanguage::English);
}

// The texts a tab's notice shows now, title first.
QStringList NoticeTexts(const QWidget& tab) {
    QStringList texts;
    // isHidden is true only for a label hidden itself, so this works on a tab that was never
    // shown; isVisible would be false for every label there.
    for (const QLabel* label : tab.findChildren<QLabel*>())
        if (!label->isHidden() && label->objectName() != "collapsedNotice")
            texts << label->text();
    return texts;
}

TEST(ViewerTranslation, ATabsNoticeAndTheConnectDialogFollowTheLanguage) {
    CModuleLibrary noModule;
    CSessionWorker worker;
    CameraTabSetup setup;
    setup.address = CameraAddress{"192.0.2.7", 8080};
    CCameraTab tab(noModule, worker, setup, QDir::tempPath(), TextLanguage::English);
    // Brings up a notice without any camera having to answer.
    tab.Logout();
    ASSERT_EQ(NoticeTexts(tab), (QStringList{"192.0.2.7:8080", "Logged out of 192.0.2.7:8080."}));

    CViewerTranslation translation;
    ASSERT_EQ(translation.Use(TextLanguage::German), "");
    // The tab was built in English, so its German texts can come only from handling the queued
    // language change.
    QCoreApplication::processEvents();
    EXPECT_EQ(NoticeTexts(tab), (QStringList{"192.0.2.7:8080", "Von 192.0.2.7:8080 abgemeldet."}))
        << "the notice shown is made again in German";
    EXPECT_EQ(tab.Message(), "Von 192.0.2.7:8080 abgemeldet.");
    EXPECT_EQ(tab.StatusText(), "192.0.2.7:8080  ·  Benutzer admin  ·  Abgemeldet");
    {
        // Built while German is in use, and closed by the block's end before the language changes
        // back.
        CConnectDialog dialog({});
        EXPECT_EQ(dialog.windowTitle(), "Mit einer Kamera verbinden");
        QDialogButtonBox* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "An&melden");
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        EXPECT_TRUE(labels.contains("Pass&wort:")) << labels.join(" | ").toStdString();
        // Does what the Ok button would. The problem text is then looked for among the labels not
        // hidden, so a message that exists but stays hidden does not pass.
        dialog.accept();  // with no address
        QStringList problems;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (!label->isHidden())
                problems << label->text();
        EXPECT_TRUE(problems.contains("Keine Kameraadresse angegeben."))
            << problems.join(" | ").toStdString();
    }

    // Checks the way back as well: the notice must be rebuilt from its meaning, not from the
    // German text, and a new dialog must start in English.
    translation.Use(TextLanguage::English);
    QCoreApplication::processEvents();
    EXPECT_EQ(NoticeTexts(tab), (QStringList{"192.0.2.7:8080", "Logged out of 192.0.2.7:8080."}));
    EXPECT_EQ(tab.StatusText(), "192.0.2.7:8080  ·  user admin  ·  Logged out");
    CConnectDialog dialog({});
    EXPECT_EQ(dialog.windowTitle(), "Connect to a camera");
}

}  // namespace
