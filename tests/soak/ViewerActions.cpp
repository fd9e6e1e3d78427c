/*
 * Works the viewer's window through synthetic clicks and keys and finds out from outside whether
 * each had its effect. Places to click are worked out from a fresh picture of the screen, and an
 * action then polls either the requests a camera received or the next pictures until the effect
 * shows or time runs out. WaitForWindow has to succeed first, because it stores the window id and
 * the first geometry on which tab search, pointer parking and resizing rest. An action that
 * returns false leaves its reason in failure_.
 */
#include "ViewerActions.h"

#include "ScreenPixels.h"
#include "ViewerProcess.h"

#include <QElapsedTimer>
#include <QThread>

namespace soak {
namespace {

using viewer_test::PanelFrameIn;
using viewer_test::PanelPlaces;
using viewer_test::PlacesInFrame;
using viewer_test::ViewBoxIn;

// The width of the panel in its compact size; the double size is exactly twice this, 1052.
constexpr int kCompactWidth = 526;
// Compared for exact equality with screen pixels, so a tab whose icon has another colour is not
// counted as logged in.
constexpr QRgb kLoggedInDot = qRgb(40, 170, 60);  // the inside of a logged-in tab's icon

// The place of a control of a side panel, from the panel's top-left corner.
QPoint SidePanelSpot(const QRect& side, int left, int top, int size) {
    // Gives the middle of a square control: left 4, top 1 and size 22 lead to the point 15 right
    // of and 12 below the corner.
    return side.topLeft() + QPoint(left + size / 2, top + size / 2);
}

}  // namespace

// Returns false so that a caller can store the reason and leave in one statement. A later failure
// replaces an earlier one.
bool CViewerActions::Fail(const QString& what) {
    failure_ = what;
    return false;
}

// The condition is checked before the clock, so it runs at least once. The time limit is looked at
// between checks: a check that takes a screenshot can carry the wait past timeoutMs by its own
// duration and one pause.
bool CViewerActions::WaitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(pollMs);
    }
    return true;
}

bool CViewerActions::ActAndConfirm(const std::function<void()>& action, const std::function<int()>& count,
                                   const QString& what, int timeoutMs) {
    // The count is taken before the action, so requests from earlier actions do not confirm this
    // one. It has to be a running total: the wait looks for a rise, not for a certain value.
    const int before = count();
    action();
    if (!WaitFor([&] { return count() > before; }, timeoutMs))
        return Fail(what);
    return true;
}

QRect CViewerActions::CurrentFrame() {
    return PanelFrameIn(x_.Screen());
}

// Frame and view box are looked for in the same picture, so they belong to the same moment. A
// frame that fails the wanted test counts as not there yet, which lets a caller wait for a size
// and not merely for a panel.
QRect CViewerActions::WaitForPanel(int timeoutMs, const std::function<bool(const QRect&)>& wanted,
                                   bool withViewBox) {
    QRect frame;
    const bool seen = WaitFor(
        [&] {
            const QImage screen = x_.Screen();
            frame = PanelFrameIn(screen);
            // An empty std::function throws when called, hence the check that wanted is set.
            if (frame.isEmpty() || (wanted && !wanted(frame)))
                return false;
            return !withViewBox || !ViewBoxIn(screen, PlacesInFrame(frame).canvas).isEmpty();
        },
        timeoutMs, 200);
    return seen ? frame : QRect();
}

// Finds the logged-in tabs from left to right by scanning columns for the icon's colour, so the
// position in the list is the tab's index as long as each tab is logged in. It needs rest_, and
// keeps within the picture because QImage::pixel must not be asked for a point outside.
QList<QPoint> CViewerActions::TabDots() {
    const QImage screen = x_.Screen();
    QList<QPoint> dots;
    // The tab bar lies under the menu bar, in the window's top rows.
    const int bottom = std::min(screen.height(), rest_.top() + 80);
    // Far enough to the left that a match in the very first column already starts a new dot.
    int lastX = -100;
    for (int x = rest_.left(); x < std::min(screen.width(), rest_.right()); ++x)
        for (int y = rest_.top(); y < bottom; ++y)
            if (screen.pixel(x, y) == kLoggedInDot) {
                // Matching columns no more than 20 apart belong to one icon. With matches at 12 to
                // 20 and again from 100, column 12 starts a dot (12 + 100 = 112), 13 does not (1),
                // and 100 starts the second (80). The shift by 2 moves the click inwards from the
                // icon's edge.
                if (x - lastX > 20)
                    dots.append(QPoint(x + 2, y + 2));
                lastX = x;
                break;
            }
    return dots;
}

void CViewerActions::ParkPointer() {
    // On the status bar: no tool tip opens there to cover the panel.
    x_.MoveTo(QPoint(rest_.left() + rest_.width() / 2, rest_.bottom() - 6));
}

void CViewerActions::ClickPanelPart(const QRect& part) {
    x_.Click(part.center());
}

// Finds the window id, then the geometry, then the tabs, in that order, because TabDots searches
// inside rest_. Each of the three waits has the full timeoutMs, so the whole can take about three
// times as long.
bool CViewerActions::WaitForWindow(int tabs, int timeoutMs) {
    const bool shown = WaitFor(
        [&] {
            window_ = QString::fromLatin1(
                          x_.Run("xdotool", {"search", "--onlyvisible", "--name", "^KeloMira Viewer$"}))
                          .split('\n', Qt::SkipEmptyParts)
                          .value(0);
            return !window_.isEmpty();
        },
        timeoutMs, 250);
    if (!shown)
        return Fail("the viewer's window did not appear");
    // xdotool prints lines such as WIDTH=800, which are split at the equals sign; a name that does
    // not come up reads as 0.
    QMap<QString, int> geometry;
    for (const QString& line :
         QString::fromLatin1(x_.Run("xdotool", {"getwindowgeometry", "--shell", window_})).split('\n'))
        geometry[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    rest_ = QRect(geometry["X"], geometry["Y"], geometry["WIDTH"], geometry["HEIGHT"]);
    if (!WaitFor([&] { return TabDots().size() == tabs; }, timeoutMs, 250))
        return Fail(QString("the window does not show %1 logged-in tabs").arg(tabs));
    if (WaitForPanel(timeoutMs, {}, true).isEmpty())
        return Fail("no panel with a view box on the screen");
    return true;
}

// index counts from 0 and must not be negative; the messages count from 1. The dots are looked up
// anew at each call.
bool CViewerActions::SelectTab(int index) {
    const QList<QPoint> dots = TabDots();
    if (index >= dots.size())
        return Fail(QString("tab %1 is not there, or not logged in").arg(index + 1));
    x_.Click(dots[index]);
    ParkPointer();
    if (WaitForPanel(5000).isEmpty())
        return Fail(QString("tab %1 shows no panel").arg(index + 1));
    return true;
}

bool CViewerActions::ClickCanvas(CCameraRequests& camera, int cycle) {
    const QRect frame = WaitForPanel(5000);
    if (frame.isEmpty())
        return Fail("no panel to click on");
    const QRect canvas = PlacesInFrame(frame).canvas;
    // Seven spots across the canvas in turn, from 1/9 to 7/9 of its width, so that successive
    // cycles ask for different positions. Multiplying before dividing keeps the integer result
    // exact: at a width of 360, cycle 3 clicks 360 * 4 / 9 = 160 from the left.
    const QPoint spot(canvas.left() + canvas.width() * (1 + cycle % 7) / 9, canvas.center().y());
    return ActAndConfirm([&] { x_.Click(spot); },
                         [&] {
                             camera.Refresh();
                             return camera.Count("ptz.moveAbsolutely");
                         },
                         "a click on the canvas sent no ptz.moveAbsolutely");
}

bool CViewerActions::DragBox(CCameraRequests& camera, int cycle) {
    const QRect frame = WaitForPanel(5000);
    if (frame.isEmpty())
        return Fail("no panel to drag a box on");
    const QRect canvas = PlacesInFrame(frame).canvas;
    // The box starts at 1/8 to 5/8 of the width and is 1/8 wide, so it ends at 6/8 at most;
    // downwards it covers 1/4 to 7/12 of the height. It therefore stays inside the canvas in each
    // of the five positions.
    const QPoint from(canvas.left() + canvas.width() * (1 + cycle % 5) / 8,
                      canvas.top() + canvas.height() / 4);
    const QPoint to = from + QPoint(canvas.width() / 8, canvas.height() / 3);
    return ActAndConfirm([&] { x_.Drag(from, to); },
                         [&] {
                             camera.Refresh();
                             return camera.Count("ptz.moveAbsolutely");
                         },
                         "a box dragged on the canvas sent no ptz.moveAbsolutely");
}

bool CViewerActions::CallPresets(CCameraRequests& camera, int cycle) {
    const QRect frame = WaitForPanel(5000);
    if (frame.isEmpty())
        return Fail("no panel for preset mode");
    const PanelPlaces places = PlacesInFrame(frame);
    // Stays 0 until the camera was also asked for its keloMira points, so the first visit to
    // preset mode is confirmed by both requests. After that a rise in ptz.getPresets is enough.
    auto presetLists = [&] {
        camera.Refresh();
        return camera.Count("keloMiraControl.getKeloMiraPoints") > 0 ? camera.Count("ptz.getPresets") : 0;
    };
    if (!ActAndConfirm([&] { ClickPanelPart(places.presetButton); }, presetLists,
                       "the preset button did not fetch the presets"))
        return false;
    // The preset buttons show once the panel has the list, in the same click.
    QThread::msleep(300);
    // Two columns of four: slot k at (4 or 30, 1 + 23 * row); the arrows under them.
    auto slot = [&](int k) { return SidePanelSpot(places.side, k % 2 == 0 ? 4 : 30, 1 + 23 * (k / 2), 22); };
    // k is the slot on the page shown, from 0, and preset the number the camera must receive.
    // Counting per number means that a click that calls another preset is not taken for success.
    auto call = [&](int k, int preset) {
        return ActAndConfirm([&] { x_.Click(slot(k)); },
                             [&] {
                                 camera.Refresh();
                                 return camera.CountCommand("GotoPreset", preset);
                             },
                             QString("preset slot %1 did not call preset %2").arg(k).arg(preset));
    };
    // Slot and preset differ by one on the first page: cycle 5 clicks slot 5 and expects preset 6.
    const int first = cycle % 8;
    if (!call(first, first + 1))
        return false;
    x_.Click(SidePanelSpot(places.side, 46, 98, 11));  // next page: presets 9 to 12
    // Turning the page is confirmed indirectly: had it not turned, the next click would call a
    // preset of the first page and the count for 9 to 12 would not rise.
    QThread::msleep(300);
    // The second page has four presets, hence the remainder by 4: cycle 6 clicks slot 2 and
    // expects preset 11.
    const int second = cycle % 4;
    if (!call(second, 9 + second))
        return false;
    x_.Click(SidePanelSpot(places.side, 0, 98, 11));  // back to the first page
    QThread::msleep(300);
    // Preset 8 in the last slot shows that the first page is back, as the next call of this method
    // expects.
    return call(7, 8);
}

bool CViewerActions::StartAndStopTour(CCameraRequests& camera) {
    const QRect frame = WaitForPanel(5000);
    if (frame.isEmpty())
        return Fail("no panel for tour mode");
    const PanelPlaces places = PlacesInFrame(frame);
    if (!ActAndConfirm([&] { ClickPanelPart(places.tourButton); },
                       [&] {
                           camera.Refresh();
                           return camera.Count("configManager.getConfig");
                       },
                       "the tour button did not fetch the tours"))
        return false;
    QThread::msleep(300);
    // The first tour ("Perimeter", tour id 0) is selected; Start and Stop lie under the tour buttons.
    if (!ActAndConfirm([&] { x_.Click(SidePanelSpot(places.side, 4, 93, 22)); },
                       [&] {
                           camera.Refresh();
                           return camera.CountCommand("StartTour", 1);
                       },
                       "Start did not start the first tour"))
        return false;
    // Lets the tour run for a moment before it is stopped.
    QThread::msleep(500);
    return ActAndConfirm([&] { x_.Click(SidePanelSpot(places.side, 30, 93, 22)); },
                         [&] {
                             camera.Refresh();
                             return camera.CountCommand("StopTour", 1);
                         },
                         "Stop did not stop the first tour");
}

bool CViewerActions::Generate(CCameraRequests& camera) {
    const QRect frame = WaitForPanel(5000);
    if (frame.isEmpty())
        return Fail("no panel to generate a panorama in");
    // The returned function keeps a reference to the camera and a copy of the pointer, so method
    // has to be a string that outlives it, such as a literal.
    auto counter = [&camera](const char* method) {
        return [&camera, method] {
            camera.Refresh();
            return camera.Count(method);
        };
    };
    // Taken before the button is pressed, so a download that arrives while the start is still
    // being confirmed is not missed.
    const int downloads = counter("http.get")();
    if (!ActAndConfirm([&] { ClickPanelPart(PlacesInFrame(frame).generateButton); },
                       counter("keloMiraControl.startGenerateKeloMira"),
                       "the generate button started no generation"))
        return false;
    ParkPointer();
    if (!WaitFor([&] { return counter("http.get")() > downloads; }, 30000, 250))
        return Fail("the generation ended without a download of the new panorama");
    if (WaitForPanel(10000, {}, true).isEmpty())
        return Fail("the new panorama is not shown with the view box");
    return true;
}

// The result is true whatever xdotool did; callers check the outcome by waiting for the panel.
bool CViewerActions::ResizeWindow(QSize size) {
    x_.Run("xdotool",
           {"windowsize", "--sync", window_, QString::number(size.width()), QString::number(size.height())});
    return true;
}

// Expects the panel in its compact size and leaves it so. The 1200 wide window is needed to tell
// the sizes apart: full width must exceed 1052, the double size.
bool CViewerActions::StepSizes() {
    ResizeWindow(QSize(1200, 520));
    // The panel follows its parent within 200 ms: wider than compact.
    QRect frame = WaitForPanel(5000, [](const QRect& f) { return f.width() > kCompactWidth + 200; });
    if (frame.isEmpty())
        return Fail("the panel did not follow the larger window");
    struct Stop {
        const char* name;
        int x;  // in the slider, from its left edge; the slider chooses by thirds
        std::function<bool(const QRect&)> reached;
    };
    // The step the panel is in stays compact while it follows the window, and asking for the current step
    // does nothing: full width first, then double (from full width: 1052 wide), then compact.
    const Stop stops[] = {
        {"full width", 72, [](const QRect& f) { return f.width() > 2 * kCompactWidth; }},
        {"double", 38, [](const QRect& f) { return f.width() == 2 * kCompactWidth; }},
        {"compact", 4, [](const QRect& f) { return f.width() == kCompactWidth; }},
    };
    for (const Stop& stop : stops) {
        // Taken from the latest frame at each stop, because the slider's place goes with the
        // panel's size.
        const QRect slider = PlacesInFrame(frame).slider;
        x_.Click(QPoint(slider.left() + stop.x, slider.center().y()));
        ParkPointer();
        frame = WaitForPanel(5000, stop.reached);
        if (frame.isEmpty())
            return Fail(QString("the slider did not bring the panel to its %1 size").arg(stop.name));
    }
    ResizeWindow(rest_.size());
    if (WaitForPanel(5000, [](const QRect& f) { return f.width() == kCompactWidth; }).isEmpty())
        return Fail("the panel is not compact in the window's first size");
    return true;
}

// A window 486 wide has no room for the 526 of the panel. On the way back the exact compact width
// is asked for, so this has to start with the panel compact, as StepSizes leaves it.
bool CViewerActions::ShrinkAndRestoreWindow() {
    ResizeWindow(QSize(kCompactWidth - 40, rest_.height()));
    if (!WaitFor([&] { return CurrentFrame().isEmpty(); }, 5000, 200))
        return Fail("the panel did not collapse in a window narrower than 526");
    ResizeWindow(rest_.size());
    if (WaitForPanel(5000, [](const QRect& f) { return f.width() == kCompactWidth; }).isEmpty())
        return Fail("the panel did not come back when the window grew again");
    return true;
}

bool CViewerActions::LogOutAndIn(CCameraRequests& camera) {
    // The Camera menu is the menu bar's first; its items have mnemonics: Log &out, Log &in again.
    const QPoint cameraMenu = rest_.topLeft() + QPoint(30, 9);
    auto counter = [&camera](const char* method) {
        return [&camera, method] {
            camera.Refresh();
            return camera.Count(method);
        };
    };
    auto menuItem = [&](const QString& key) {
        // The closure runs later, inside ActAndConfirm, so it holds copies of the point and the
        // key.
        return [this, cameraMenu, key] {
            x_.Click(cameraMenu);
            // The letter is a mnemonic of the open menu, so the menu needs time to open before the
            // key is sent.
            QThread::msleep(300);
            x_.Key(key);
        };
    };
    if (!ActAndConfirm(menuItem("o"), counter("logout"), "Camera > Log out did not log out"))
        return false;
    // The panel must be seen to vanish first, or the wait after the log-in could be met by the old
    // one.
    if (!WaitFor([&] { return CurrentFrame().isEmpty(); }, 5000, 200))
        return Fail("the panel is still shown after the log-out");
    if (!ActAndConfirm(menuItem("i"), counter("login"), "Camera > Log in again did not log in"))
        return false;
    ParkPointer();
    if (WaitForPanel(10000, {}, true).isEmpty())
        return Fail("the panel did not come back after the log-in");
    return true;
}

// The view box is the sign that the mode changed; no camera request is waited for. RunCycle calls
// this before Generate, which also waits for the view box, and at its end, so that the samples at
// rest find the viewer in the same state each time.
bool CViewerActions::Rest() {
    const QRect frame = WaitForPanel(5000);
    if (frame.isEmpty())
        return Fail("no panel to bring to rest");
    ClickPanelPart(PlacesInFrame(frame).positionButton);
    ParkPointer();
    if (WaitForPanel(5000, {}, true).isEmpty())
        return Fail("the panel shows no view box in position mode");
    return true;
}

}  // namespace soak
