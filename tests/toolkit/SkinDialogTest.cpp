/*
 * Checks CSkinDialog as the owner of skinned controls: its background image, its handling of
 * labels, the skins it gives to buttons and its test for an image file. OnInitDialog() switches
 * the background on; before it the panel shows the plain palette colour. SetButtonSkin() finds a
 * control by the id that SetControlId() attached and hands it the images of a skin, which the
 * tests compare with the bitmap resources. Controls are created as children of the dialog, which
 * deletes them.
 */
#include "resources/ResourceLookup.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/CSkinDialog.h"
#include "toolkit/ControlId.h"

#include "PixelTools.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelomira;

namespace {

const QRgb kPanelGrey = qRgb(0xAE, 0xAE, 0xAE);

}  // namespace

TEST(SkinDialog, BackgroundIsStretchedOverTheWholePanelOnceInitialised) {
    CSkinDialog dialog;
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, Qt::green);
    dialog.setPalette(palette);
    dialog.resize(100, 50);
    EXPECT_EQ(Pixel(Rendered(dialog), 50, 25), qRgb(0, 255, 0));  // plain window colour before

    EXPECT_TRUE(dialog.OnInitDialog());
    for (const QSize size : {QSize(100, 50), QSize(400, 170)}) {
        SCOPED_TRACE(size.width());
        dialog.resize(size);
        const QImage picture = Rendered(dialog);
        // Bounds of the pixels that are not panel grey: an empty rectangle means that the
        // background fills the panel at this size, right into the corners.
        EXPECT_EQ(MatchingBounds(picture, [](QRgb p) { return p != kPanelGrey; }), QRect());
        EXPECT_EQ(picture.size(), size);
    }
}

TEST(SkinDialog, LabelsShowNoBackgroundBoxButASliderKeepsItsOwn) {
    CSkinDialog dialog;
    dialog.resize(200, 60);
    // Runs before the label and slider exist, so their treatment cannot be something done once to
    // the children present at this moment.
    dialog.OnInitDialog();
    auto* label = new QLabel(&dialog);
    label->setGeometry(10, 10, 80, 20);
    label->setAutoFillBackground(true);
    QPalette red = label->palette();
    red.setColor(QPalette::Window, Qt::red);
    label->setPalette(red);
    auto* slider = new QSlider(Qt::Horizontal, &dialog);
    slider->setGeometry(100, 10, 80, 20);
    slider->setAutoFillBackground(true);
    QPalette blue = slider->palette();
    blue.setColor(QPalette::Window, Qt::blue);
    slider->setPalette(blue);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    const QImage picture = Rendered(dialog);
    // The label asks for a red background of its own and yet shows the panel. The slider is
    // sampled in its corner, away from groove and handle.
    EXPECT_EQ(Pixel(picture, 12, 12), kPanelGrey);
    EXPECT_EQ(Pixel(picture, 101, 11), qRgb(0, 0, 255));
}

TEST(SkinDialog, EverySkinGivesItsFourFacesAndDrawMode) {
    struct Skin {
        int skin;
        uint32_t normal, pressed, hover, disabled;
    };
    const Skin skins[] = {
        {SkinWide, 1006, 1005, 1008, 1007},       {SkinSquare, 1012, 1011, 1010, 1009},
        {SkinRefresh, 1018, 1020, 1019, 1018},    {SkinLeftArrow, 1016, 1013, 1013, 1016},
        {SkinRightArrow, 1014, 1015, 1015, 1014}, {SkinPlay, 1024, 1024, 1026, 1024},
        {SkinStop, 1028, 1028, 1022, 1028},       {SkinGotoBadge, 1030, 1030, 1030, 1030},
    };
    for (const Skin& s : skins) {
        SCOPED_TRACE(s.skin);
        CSkinDialog dialog;
        auto* button = new CSkinButton(&dialog);
        SetControlId(button, 1001);
        const QImage normal = LoadBitmapResource(s.normal);
        ASSERT_FALSE(normal.isNull());
        // Twice the image's size: stretched faces scale, the badge keeps its natural size.
        button->resize(normal.size() * 2);
        dialog.SetButtonSkin(1001, s.skin);

        // The picture expected at twice the size: the image scaled up or, for the badge, drawn at
        // the top left with white around it.
        auto expected = [&](uint32_t id) {
            const QImage image = LoadBitmapResource(id);
            if (s.skin != SkinGotoBadge)
                return image.scaled(image.size() * 2);
            QImage natural = FilledImage(image.width() * 2, image.height() * 2);
            // The temporary painter ends with this statement, so the image is finished before it
            // is returned.
            QPainter(&natural).drawImage(0, 0, image);
            return natural;
        };
        // The states add up and are not undone: the button is still hovered when it is pressed,
        // and still hovered and down when it is disabled. This tests their order of precedence as
        // well.
        EXPECT_EQ(Rendered(*button), expected(s.normal));
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(button, &enter);
        EXPECT_EQ(Rendered(*button), expected(s.hover));
        button->setDown(true);
        EXPECT_EQ(Rendered(*button), expected(s.pressed));
        button->setEnabled(false);
        EXPECT_EQ(Rendered(*button), expected(s.disabled));
    }
}

TEST(SkinDialog, SkinsOutsideTheTableAndUnknownControlsChangeNothing) {
    CSkinDialog dialog;
    auto* button = new CSkinButton(&dialog);
    SetControlId(button, 1004);
    button->resize(58, 22);
    auto* label = new QLabel(&dialog);
    SetControlId(label, 1005);
    dialog.SetButtonSkin(1004, SkinWide);
    const QImage wide = Rendered(*button);
    ASSERT_EQ(wide, LoadBitmapResource(1006));

    // Two skins outside the table for a real button, then a valid skin for a label, which is no
    // skin button, and for an id that no control has.
    for (const auto& [id, skin] :
         {std::pair{1004, 8}, std::pair{1004, -1}, std::pair{1005, 1}, std::pair{1099, 1}}) {
        SCOPED_TRACE(skin);
        dialog.SetButtonSkin(id, skin);
        EXPECT_EQ(Rendered(*button), wide);
    }
}

TEST(SkinDialog, ImageFileExistsOnlyWhileTheStoredPathNamesAnEntry) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = directory.filePath("192.168.1.10.jpg");
    CSkinDialog dialog;
    EXPECT_FALSE(dialog.ImageFileExists());  // nothing stored yet

    dialog.SetImagePath(path.toStdString());
    EXPECT_FALSE(dialog.ImageFileExists());
    {
        // Opening for writing creates the file and leaves it empty: that it exists is enough,
        // whatever it holds.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(dialog.ImageFileExists());

    // A pattern is not searched for.
    dialog.SetImagePath(directory.filePath("*.jpg").toStdString());
    // The pattern would match the file created above, so a search would have answered true.
    EXPECT_FALSE(dialog.ImageFileExists());

    dialog.SetImagePath(path.toStdString());
    // The same path was found before, so the answer has to come from the disk at each call and not
    // from memory.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(dialog.ImageFileExists());
}
