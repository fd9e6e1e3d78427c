// Runs without Qt's image plug-ins, so that no JPEG writer exists.
#include "view/KeloMiraDlg.h"

#include "ViewTestFiles.h"

#include <QApplication>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelomira;

TEST(NoJpegWriter, TheScaledCopyFailsAndNothingIsWritten) {
    ASSERT_FALSE(QImageWriter::supportedImageFormats().contains("jpeg"));
    ImageDirectory files;
    CKeloMiraDlg view;
    view.SetImageFiles(files.Write("cam_kelomira.png", 240, 60, Qt::red),
                       files.Path("cam_scale_kelomira.jpg"));
    view.OnInitDialog();
    view.SelectImageFile(view.FullImagePath());
    EXPECT_FALSE(view.SaveScaledCopy());
    EXPECT_EQ(files.Entries(), QStringList{"cam_kelomira.png"});
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The platform is loaded; image formats are looked for only from here on, in a directory without any.
    QTemporaryDir noPlugins;
    QCoreApplication::setLibraryPaths({noPlugins.path()});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
