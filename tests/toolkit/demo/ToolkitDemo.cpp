// Renders a panel built from the toolkit to a PNG, for a person to look at: one button of every skin, the
// size slider and painter output (caption, translucent fill, frame, progress pie).
//   toolkit-demo [output.png]
#include "toolkit/CPainter.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/CSkinDialog.h"
#include "toolkit/CSkinSlider.h"
#include "toolkit/ControlId.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>

using namespace kelomira;

namespace {

class DemoPanel : public CSkinDialog {
protected:
    void paintEvent(QPaintEvent* event) override {
        // The dialog paints itself first, because everything drawn below has to lie on top of its
        // background.
        CSkinDialog::paintEvent(event);
        // Declared before painter and therefore destroyed after it, so the attached surface
        // outlives the object that draws on it.
        QPainter surface(this);
        CPainter painter;
        painter.AttachDC(&surface);
        painter.FillArea({8, 8, 236, 86}, 0x404040, true);
        // The two red areas overlap, which lets a viewer see how one fill looks on top of another.
        painter.FillArea({20, 20, 120, 70}, Rgb(255, 0, 0), false);
        painter.FillArea({60, 30, 160, 80}, Rgb(255, 0, 0), false);
        painter.DrawFrame(130, 14, 226, 80, 1, Rgb(0, 255, 0));
        painter.DrawLine(130, 47, 226, 47, 1, Rgb(0, 255, 0));
        // The box from (150, 20) to (206, 76) has its centre at (178, 48). The first point lies
        // straight above the centre and the second is 25 right and 10 down from it, about 112
        // degrees further clockwise, which fits the 30% caption.
        painter.DrawProgressPie(150, 20, 206, 76, 178, 20, 203, 58, 1, 0xC9C9C9);
        painter.DrawCaption(CaptionItem{156, 38, 200, 58, 0, 2, {}, "30%"});
        painter.DrawCaption(CaptionItem{40, 36, 100, 52, Rgb(246, 246, 54), 0, {}, "Caption"});
    }
};

}  // namespace

int main(int argc, char** argv) {
    // QApplication chooses its platform plugin while it is constructed, so the variable has to be
    // set before that. A value from the caller's environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(KELOMIRA_DEMO_OUTPUT);

    DemoPanel panel;
    panel.resize(526, 143);

    struct Button {
        ButtonSkin skin;
        const char* caption;
        QRect geometry;
    };
    const Button buttons[] = {
        {SkinWide, "Preset", {250, 10, 58, 22}}, {SkinSquare, "1", {316, 10, 22, 22}},
        {SkinRefresh, "", {346, 8, 26, 26}},     {SkinLeftArrow, "", {384, 16, 11, 11}},
        {SkinRightArrow, "", {400, 16, 11, 11}}, {SkinPlay, "", {420, 10, 22, 22}},
        {SkinStop, "", {450, 10, 22, 22}},       {SkinGotoBadge, "", {250, 50, 50, 14}},
    };
    int id = 2000;
    // The id is raised before use, so the buttons get 2001 to 2008 in the order of the array. The
    // skin loop below relies on that pairing.
    for (const Button& b : buttons) {
        auto* button = new CSkinButton(&panel);
        SetControlId(button, ++id);
        button->setText(QString::fromLatin1(b.caption));
        button->setGeometry(b.geometry);
    }
    // The same wide skin in its other states.
    const char* states[] = {"Hover", "Pressed", "Off"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new CSkinButton(&panel);
        SetControlId(button, 3000 + i);
        button->setText(QString::fromLatin1(states[i]));
        button->setGeometry(250 + 62 * i, 90, 58, 22);
    }
    auto* slider = new CSkinSlider(&panel);
    slider->setRange(0, 100);
    slider->setValue(50);
    slider->setGeometry(250, 118, 77, 22);

    panel.OnInitDialog();
    // Button 2001 + i takes the skin of buttons[i]. The count 8 is written out, so a new entry in
    // the array needs a change here too.
    for (int i = 0; i < 8; ++i)
        panel.SetButtonSkin(2001 + i, static_cast<int>(buttons[i].skin));
    for (int i = 0; i < 3; ++i)
        panel.SetButtonSkin(3000 + i, SkinWide);
    // The cast is unchecked; it holds because id 3000 was given to a CSkinButton above.
    auto* hover = static_cast<CSkinButton*>(FindControl(&panel, 3000));
    hover->SetBitmaps(1008, 1008, 1008, 1008, 0, DrawStretch, 0, 0, 0);  // shows the hover face at rest
    static_cast<CSkinButton*>(FindControl(&panel, 3001))->SetChecked(true);
    FindControl(&panel, 3002)->setEnabled(false);

    // The panel keeps the focus itself: a focused button would show its pressed face.
    panel.setFocusPolicy(Qt::StrongFocus);
    panel.show();
    panel.setFocus();
    // Handles the events that showing and focusing have queued before the picture is taken.
    QApplication::processEvents();
    const QImage picture = panel.grab().toImage();
    // An unwritable path or a failed encoding makes save return false, and the exit code 1 tells a
    // calling script.
    if (!picture.save(output, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    std::printf("%s\n", qPrintable(output));
    return 0;
}
