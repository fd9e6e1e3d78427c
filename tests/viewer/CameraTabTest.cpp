// A camera's tab against the simulated camera on loopback, through the module loaded as the viewer loads it.
#include "CameraGrid.h"
#include "CameraServer.h"
#include "CameraTab.h"
#include "CellStatusLine.h"
#include "ConnectDialog.h"
#include "GridCell.h"
#include "LivePicturePane.h"
#include "LivePictureReading.h"
#include "MainWindow.h"
#include "Morvane.h"
#include "ReconnectSchedule.h"
#include "ScreenPixels.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

using namespace kelomira::viewer;
using viewer_test::CountSnapshotRequests;
using viewer_test::ReadCornerPosition;
using viewer_test::ViewBoxIn;

namespace {

// The simulated camera's password unless a test passes another. The settings test searches the
// stored file for this exact text, so it has to be a string that would not turn up there by
// chance.
constexpr const char* kPassword = "tab test password";

// Matches the whole caption, with the & of a mnemonic where there is one. A hidden button is
// passed over, so null means that the user cannot see such a button, not that none exists.
QAbstractButton* ButtonReadingIn(QWidget& widget, const QString& caption) {
    for (QAbstractButton* button : widget.findChildren<QAbstractButton*>())
        if (button->text() == caption && button->isVisible())
            return button;
    return nullptr;
}

// A loopback port that nothing listens on.
int UnusedPort() {
    // The port in the zeroed address is 0, which lets the system pick a free one at bind;
    // getsockname then reads back which it was. The socket is closed without ever listening, so a
    // connection to that port is refused at once instead of timing out.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// NextPauseMs returns the pause and moves on to the next, so each call counts as one failed try.
// After 16000 the doubling would give 32000, which the limit cuts to 30000.
TEST(ReconnectSchedule, PausesDoubleUpToHalfAMinuteAndStartOverAfterALogIn) {
    CReconnectSchedule schedule;
    const int expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (int pause : expected)
        EXPECT_EQ(schedule.NextPauseMs(), pause);
    // A hundred more doublings of an int would overflow it long before the end, so this also shows
    // that the limit holds inside the schedule and not just in the value returned.
    for (int k = 0; k < 100; ++k)
        schedule.NextPauseMs();
    EXPECT_EQ(schedule.NextPauseMs(), 30000) << "a long outage stays at the longest pause";
    schedule.Reset();
    EXPECT_EQ(schedule.NextPauseMs(), 1000);
    EXPECT_EQ(schedule.NextPauseMs(), 2000);
}

// Runs a tab, a session worker and a simulated camera in one process. The camera counts the
// requests it receives, so a test can compare what the tab shows with what was really sent. The
// tests need a running event loop, which the QTRY macros and qWait provide.
class CameraTabs : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can take the module and
    // the camera for granted.
    void SetUp() override {
        QString problem;
        ASSERT_TRUE(module_.Load({KELOMIRA_LIB_DIR "/libKeloMira.so"}, &problem)) << problem.toStdString();
        CLIENT_Init();
        StartCamera(0);
    }

    // The order matters. The tab goes first because it uses the worker and queues its log-out
    // there; the camera goes last because it has to be up to answer that log-out.
    void TearDown() override {
        tab_.reset();
        worker_.reset();  // waits for the tab's log-out
        camera_.reset();
    }

    // Replaces the camera of the fixture. Port 0 lets the server choose, and camera_->Port() tells
    // the choice; a test that restarts a camera passes the old port so that the tab finds it
    // again. The request counters belong to the server object, so they start at zero with each new
    // one.
    void StartCamera(int port, const char* password = kPassword, int lockoutAttempts = 5,
                     std::string serialNumber = "KMS-0001") {
        kelomira::camera::CameraOptions options;
        options.port = port;
        options.serialNumber = std::move(serialNumber);
        options.password = password;
        options.lockoutAttempts = lockoutAttempts;
        options.keyIterations = 10000;
        // The panorama is ready from the start, so the panel has a picture to show without a test
        // having to generate one first.
        options.scenarioText = R"({"panorama": {"ready": true}})";
        camera_ = std::make_unique<kelomira::camera::CameraServer>(options);
        std::string error;
        // An ASSERT in a helper leaves only the helper: the calling test goes on after a failed
        // start.
        ASSERT_TRUE(camera_->Start(&error)) << error;
    }

    // Port 0 stands for the port of the fixture's camera. The tab is opened but not connected,
    // which leaves a test time to attach its signal spies before calling Connect.
    CCameraTab& OpenTab(QByteArray password = kPassword, int port = 0) {
        PasswordSource known;
        known.kind = PasswordSource::Known;
        known.known = password;
        return OpenTabWith(known, port);
    }

    // Destroys the tab opened before, so a reference from an earlier call is no longer valid. The
    // tab is a top-level window here, which makes its coordinates those of the window.
    CCameraTab& OpenTabWith(PasswordSource source, int port = 0) {
        CameraTabSetup setup;
        setup.address = {"127.0.0.1", port != 0 ? port : camera_->Port()};
        setup.password = std::move(source);
        tab_ = std::make_unique<CCameraTab>(module_, *worker_, setup, images_.path(), TextLanguage::English);
        // Wide enough for the compact panel of 526 pixels; a narrower tab would collapse the
        // panel.
        tab_->resize(700, 260);
        tab_->show();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tab_.get()));
        return *tab_;
    }

    CCameraTab& LoggedInTab() {
        CCameraTab& tab = OpenTab();
        tab.Connect();
        // The QTRY macro leaves its function with a plain return when the time is up, which would
        // not compile here. The lambda takes that return, so the tab is handed back even if the
        // log-in did not succeed, and a caller that depends on it sees that in its own checks.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(tab.CurrentState() == CCameraTab::State::LoggedIn, 10000); }();
        return tab;
    }

    // Looks widgets up by their class name with its namespace, so the test needs no header of the
    // panel's classes. The first match counts, visible or not, and null means that there is none
    // yet. There must be a tab when this is called.
    QWidget* Named(const char* className) const {
        for (QWidget* child : tab_->PanelParent()->findChildren<QWidget*>())
            if (std::string(child->metaObject()->className()) == className)
                return child;
        return nullptr;
    }
    QWidget* View() const { return Named("kelomira::CKeloMiraDlg"); }

    // Meant to be polled: false while the canvas is missing or hidden, or while the picture drawn
    // on it has no view box to be found. It looks at the rendered pixels, so it does not depend on
    // what the panel reports about itself.
    bool ViewShowsPanoramaAndViewBox() const {
        QWidget* canvas = Named("kelomira::CImageCanvas");
        if (canvas == nullptr || !canvas->isVisible())
            return false;
        return !ViewBoxIn(canvas->grab().toImage(), canvas->rect()).isEmpty();
    }

    QAbstractButton* ButtonReading(const QString& caption) const { return ButtonReadingIn(*tab_, caption); }

    // Collects the text of the visible labels anywhere in the tab, joined by blanks. Labels of a
    // hidden notice are left out, so an old message cannot satisfy a check.
    QString NoticeText() const {
        QStringList texts;
        for (QLabel* label : tab_->findChildren<QLabel*>())
            if (label->isVisible())
                texts << label->text();
        return texts.join(' ');
    }

    // Declared first and so destroyed last: the tab and the window work with the module by
    // reference.
    CModuleLibrary module_;
    std::unique_ptr<CSessionWorker> worker_ = std::make_unique<CSessionWorker>();
    std::unique_ptr<kelomira::camera::CameraServer> camera_;
    std::unique_ptr<CCameraTab> tab_;
    // Panoramas are filed below this directory. It is new for each test and removed with it, so a
    // file found there was written by the test itself.
    QTemporaryDir images_;
};

TEST_F(CameraTabs, LogInHandTheLoginToThePanelAndLogOutWhenClosed) {
    CCameraTab& tab = OpenTab();
    QSignalSpy changes(&tab, &CCameraTab::StateChanged);
    tab.Connect();
    // Checked right after Connect, before the event loop has run again: the call only starts the
    // log-in and returns.
    EXPECT_EQ(tab.CurrentState(), CCameraTab::State::Connecting) << "the log-in runs on its own";
    QTRY_VERIFY_WITH_TIMEOUT(tab.CurrentState() == CCameraTab::State::LoggedIn, 10000);
    EXPECT_EQ(camera_->CountRequests("login"), 1u);
    EXPECT_TRUE(tab.StatusText().contains("127.0.0.1:" + QString::number(camera_->Port())));
    EXPECT_TRUE(tab.StatusText().contains("Logged in"));

    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(View()->isVisible());
    EXPECT_EQ(View()->size(), QSize(526, 143)) << "compact, in the tab's page";
    QTRY_VERIFY_WITH_TIMEOUT(ViewShowsPanoramaAndViewBox(), 5000);
    EXPECT_TRUE(QFile::exists(images_.filePath("serial_KMS-0001/127.0.0.1_kelomira.jpg")))
        << "in the folder of the serial number the camera gave at log-in";

    // Every language re-captions the panel that is shown. The generate button's caption is too narrow to
    // say what it refreshes: its tooltip does.
    EXPECT_NE(ButtonReading("Position"), nullptr);
    ASSERT_NE(ButtonReading("Refresh"), nullptr);
    EXPECT_TRUE(ButtonReading("Refresh")->toolTip().startsWith("Generate or refresh the panorama"));
    tab.SetLanguage(TextLanguage::German);
    // This caption is the same in English and German and proves no change by itself. The two
    // German captions below do.
    EXPECT_NE(ButtonReading("Position"), nullptr);
    ASSERT_NE(ButtonReading("Erneuern"), nullptr);
    EXPECT_TRUE(ButtonReading("Erneuern")->toolTip().startsWith("Panorama erstellen oder erneuern"));
    EXPECT_NE(ButtonReading("Touren"), nullptr);
    // With Keys the buttons show the names under which the texts are looked up, so the button that
    // read Refresh and Erneuern now reads w_Refresh.
    tab.SetLanguage(TextLanguage::Keys);
    EXPECT_NE(ButtonReading("KeloMira"), nullptr);
    EXPECT_NE(ButtonReading("w_Refresh"), nullptr);

    // Closing the tab only hands the log-out to the worker, hence the wait for the request to
    // arrive.
    tab_.reset();
    QTRY_COMPARE_WITH_TIMEOUT(camera_->CountRequests("logout"), 1u, 5000);
    // Destroying the worker finishes what it still has to do. After that nothing more can be sent
    // for this login, so the count of one is final.
    worker_.reset();
    EXPECT_EQ(camera_->SessionCount(), 0u);
    EXPECT_EQ(camera_->CountRequests("logout"), 1u) << "the panel leaves a login it was given alone";
}

// A bridged ONVIF camera: logged in to on loopback, shown and filed as the camera behind the bridge.
TEST_F(CameraTabs, ATabShowsTheAddressItIsGivenAndLogsInWhereItIsTold) {
    camera_.reset();
    StartCamera(0, kPassword, 5, "");  // a camera without a serial number
    CameraTabSetup setup;
    setup.address = {"127.0.0.1", camera_->Port()};
    setup.password.kind = PasswordSource::Known;
    setup.password.known = kPassword;
    // Three addresses play a part: the one logged in to, the one shown to the user, and the one
    // that names the image folder as host-port when the camera gives no serial number.
    setup.shownAddress = "192.0.2.7";
    setup.folderAddress = {"192.0.2.7", 80};
    tab_ = std::make_unique<CCameraTab>(module_, *worker_, setup, images_.path(), TextLanguage::English);
    tab_->resize(700, 260);
    tab_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tab_.get()));
    const QString loopback = "127.0.0.1";
    EXPECT_EQ(tab_->Title(), "192.0.2.7");
    EXPECT_TRUE(NoticeText().contains("192.0.2.7")) << NoticeText().toStdString();

    tab_->Connect();
    QTRY_VERIFY_WITH_TIMEOUT(tab_->CurrentState() == CCameraTab::State::LoggedIn, 10000);
    EXPECT_EQ(camera_->CountRequests("login"), 1u);
    EXPECT_EQ(tab_->StatusText(), "192.0.2.7  ·  user admin  ·  Logged in");
    // Only the folder carries the address behind the bridge. The file name in it still comes from
    // the loopback address the panel is logged in to.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(images_.filePath("192.0.2.7-80/127.0.0.1_kelomira.jpg")), 5000);
    EXPECT_EQ(QDir(images_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"192.0.2.7-80"});

    tab_->Logout();
    EXPECT_TRUE(NoticeText().contains("Logged out of 192.0.2.7.")) << NoticeText().toStdString();
    EXPECT_FALSE((NoticeText() + tab_->StatusText()).contains(loopback));
}

TEST_F(CameraTabs, TheWindowGoesOnWhileALogInWaits) {
    // A camera that takes the connection and never answers.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // No accept follows. The system completes the connections by itself up to the backlog, so the
    // log-in gets as far as sending its request and then waits for an answer that does not come.
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // Shortens the wait so that the log-in gives up within seconds. The call names no tab or
    // login, so the values are put back to 0 below, before anything else logs in.
    CLIENT_SetTimeouts(1000, 1500);

    CCameraTab& tab = OpenTab(kPassword, ntohs(address.sin_port));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    tab.Connect();
    QTRY_VERIFY_WITH_TIMEOUT(tab.CurrentState() == CCameraTab::State::Failed, 10000);
    CLIENT_SetTimeouts(0, 0);
    close(listener);
    // A wait of 1500 ms has room for 30 ticks of 50 ms, and half of them is enough here. A log-in
    // that blocked the window's thread would let the timer fire hardly at all.
    EXPECT_GE(ticks, 15) << "the event loop ran all through the log-in";
    EXPECT_TRUE(NoticeText().contains("did not answer in time")) << NoticeText().toStdString();
}

TEST_F(CameraTabs, AFailedLogInSaysWhyAndShowsNoPanel) {
    struct Row {
        const char* name;
        QByteArray password;
        bool reachable;
        const char* message;
    };
    const Row rows[] = {
        {"wrong password", "not the password", true, "refused the user name or password"},
        {"nothing listens", kPassword, false, "cannot be reached"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row opens a tab of its own, which replaces the one before. Port 0 leads to the
        // fixture's camera, which refuses the password; the unused port refuses the connection
        // itself.
        CCameraTab& tab = OpenTab(row.password, row.reachable ? 0 : UnusedPort());
        tab.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(tab.CurrentState() == CCameraTab::State::Failed, 10000);
        EXPECT_TRUE(NoticeText().contains(row.message)) << NoticeText().toStdString();
        EXPECT_TRUE(tab.StatusText().contains("Log-in failed"));
        EXPECT_TRUE(tab.Message().contains(row.message));
        // The panel is not even created before a first successful log-in. After a log-out or a
        // later refusal it exists but is hidden, so those tests check isVisible instead.
        EXPECT_EQ(View(), nullptr);
        EXPECT_NE(ButtonReading("&Reconnect"), nullptr) << "the user can try again";
    }
}

TEST_F(CameraTabs, ThePanelCollapsesInANarrowTabAndComesBackWhenWidened) {
    CCameraTab& tab = LoggedInTab();
    ASSERT_NE(View(), nullptr);
    // 500 is less than the 526 the compact panel needs. The panel shrinks to a single pixel
    // instead of being destroyed or hidden, so widening the tab can bring it back.
    tab.resize(500, 260);
    QTRY_COMPARE_WITH_TIMEOUT(View()->size(), QSize(1, 1), 1000);
    tab.resize(700, 260);
    QTRY_VERIFY_WITH_TIMEOUT(View()->width() >= 526, 1000);
    EXPECT_TRUE(View()->isVisible());
}

// How far the pixels of area lie from colour, summed: a cover of that colour brings them closer.
qint64 DistanceFrom(const QImage& image, const QRect& area, QRgb colour) {
    // Adds up the differences of the three colour parts: a pixel of (10, 20, 30) measured against
    // black adds 60. The area must lie inside the image, and an empty one gives 0.
    qint64 sum = 0;
    // The bottom and right of a QRect are its last row and column, hence the comparison with <=.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            sum += std::abs(qRed(pixel) - qRed(colour)) + std::abs(qGreen(pixel) - qGreen(colour)) +
                   std::abs(qBlue(pixel) - qBlue(colour));
        }
    return sum;
}

TEST_F(CameraTabs, ACameraThatRestartsStaysGreyedMeanwhileAndIsLoggedInToAgainByItself) {
    // The password is asked for: the tab keeps the one the camera accepted rather than asking again.
    CCameraTab& tab = OpenTabWith(PasswordSource{});
    QSignalSpy asked(&tab, &CCameraTab::PasswordNeeded);
    tab.ConnectWith("admin", kPassword);
    QTRY_VERIFY_WITH_TIMEOUT(tab.CurrentState() == CCameraTab::State::LoggedIn, 10000);
    CLivePicturePane& pane = *tab.LivePicture();
    // Waits for both pictures, so that the image taken below shows the page complete and can be
    // compared with the greyed one.
    QTRY_VERIFY_WITH_TIMEOUT(ViewShowsPanoramaAndViewBox() && !pane.Picture().isNull(), 10000);
    QWidget* page = tab.PanelParent();
    QWidget* canvas = Named("kelomira::CImageCanvas");
    // The canvas lies deeper in the page, so its position is mapped to the page's coordinates, in
    // which both images are taken.
    const QRect panorama(canvas->mapTo(page, QPoint(0, 0)), canvas->size());
    const QImage live = page->grab().toImage();

    const int port = camera_->Port();
    camera_.reset();
    // The loss shows up at one of the tab's regular session checks, so the limit is given as a
    // multiple of their interval.
    QTRY_VERIFY_WITH_TIMEOUT(tab.CurrentState() == CCameraTab::State::Lost, 3 * CCameraTab::kSessionCheckMs);
    EXPECT_TRUE(tab.StatusText().contains("reconnecting")) << tab.StatusText().toStdString();
    EXPECT_TRUE(
        NoticeText().contains(QRegularExpression("Camera 127.0.0.1:\\d+ does not answer since "
                                                 "\\d\\d:\\d\\d:\\d\\d")))
        << NoticeText().toStdString();
    // A single digit is enough: the schedule begins with 1, 2, 4 and 8 seconds, and the test
    // arrives here during the first of them.
    EXPECT_TRUE(NoticeText().contains(QRegularExpression("Trying again in \\d s")))
        << NoticeText().toStdString();
    EXPECT_NE(ButtonReading("Reconnect &now"), nullptr);
    EXPECT_TRUE(View()->isVisible()) << "the panel stays on the page";
    EXPECT_TRUE(pane.isVisible()) << "and the last live picture";
    EXPECT_FALSE(pane.Picture().isNull());
    QTRY_VERIFY_WITH_TIMEOUT(pane.IsPaused(), 1000);
    for (const QTimer* timer : pane.findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive()) << "no pictures are asked of a camera that is away";

    // Greyed: every pixel of the panorama beside the notice moves toward the stage colour, not onto it.
    QWidget* cover = page->findChild<QWidget*>("outageCover");
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->isVisible());
    QWidget* card = nullptr;
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (std::string(child->metaObject()->className()) == "kelomira::viewer::CTabNotice")
            card = child;
    ASSERT_NE(card, nullptr);
    // The strip of the panorama above the notice. The height is kept from going negative if the
    // notice begins higher than the panorama, and the check below then stops the test, as there
    // would be nothing to measure.
    const QRect beside(panorama.left(), panorama.top(), panorama.width(),
                       std::max(0, card->geometry().top() - panorama.top()));
    ASSERT_GE(beside.height(), 10) << "some of the panorama lies above the notice";
    // childAt gives the topmost widget at the point, the one a mouse click would be delivered to.
    EXPECT_EQ(page->childAt(beside.center()), cover) << "a click there does not reach the panel";
    const QImage away = page->grab().toImage();
    // Compares the same strip before and after the loss. If it was 1000 away from the stage
    // colour, it must now be between 200 and 700: clearly greyed, but not covered completely.
    const qint64 before = DistanceFrom(live, beside, CCameraTab::kStageColour);
    const qint64 greyed = DistanceFrom(away, beside, CCameraTab::kStageColour);
    EXPECT_LT(greyed, before * 7 / 10) << "darker, toward the stage";
    EXPECT_GT(greyed, before / 5) << "the panorama is still seen";

    // The same port as before, because the tab keeps trying the address it was given. The new
    // server counts from zero, so a single login in it is the one the tab made by itself.
    StartCamera(port);
    QTRY_VERIFY_WITH_TIMEOUT(tab.CurrentState() == CCameraTab::State::LoggedIn, 10000);
    EXPECT_EQ(camera_->CountRequests("login"), 1u);
    EXPECT_EQ(asked.count(), 0) << "nobody was asked";
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(View()->isVisible());
    EXPECT_GE(camera_->CountRequests("keloMiraControl.factory.instance"), 1u)
        << "the panel took the new login";
    QTRY_VERIFY_WITH_TIMEOUT(ViewShowsPanoramaAndViewBox(), 5000);
    EXPECT_FALSE(pane.IsPaused());
    // The live picture goes on.
    QTRY_VERIFY_WITH_TIMEOUT(CountSnapshotRequests(*camera_) >= 2, 5000);
}

// Long enough past the schedule's next pause for a try to have been made, were one made.
constexpr int kPastTheNextPauseMs = 2 * CReconnectSchedule::kFirstPauseMs + 500;

TEST_F(CameraTabs, ARefusedPasswordIsAskedForAndNeverTriedAgainByItself) {
    QTemporaryDir files;
    QFile file(files.filePath("password"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not the password\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    PasswordSource fromFile;
    fromFile.kind = PasswordSource::File;
    fromFile.filePath = file.fileName();
    PasswordSource known;
    known.kind = PasswordSource::Known;
    known.known = "not the password";
    const std::pair<const char*, PasswordSource> rows[] = {{"password file", fromFile}, {"known", known}};
    for (const auto& [name, source] : rows) {
        SCOPED_TRACE(name);
        // One camera serves both rows, so its count goes on from row to row and only the
        // difference is meaningful.
        const std::size_t logins = camera_->CountRequests("login");
        CCameraTab& tab = OpenTabWith(source);
        QSignalSpy asked(&tab, &CCameraTab::PasswordNeeded);
        tab.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(tab.CurrentState() == CCameraTab::State::Failed, 10000);
        EXPECT_TRUE(NoticeText().contains("refused the user name or password")) << NoticeText().toStdString();
        ASSERT_EQ(asked.count(), 1);
        EXPECT_TRUE(asked[0][0].toString().contains("refused")) << asked[0][0].toString().toStdString();
        // Waits longer than the first pause of the schedule. A tab that retried after a refusal
        // would have sent its second request by then.
        QTest::qWait(kPastTheNextPauseMs);
        EXPECT_EQ(camera_->CountRequests("login"), logins + 1) << "one refusal, one request";

        // Reconnecting asks again rather than offering the camera the same password.
        ButtonReading("&Reconnect")->click();
        // The question comes within the click itself, without a round of the event loop. The short
        // wait that follows is there to catch a request sent in spite of it.
        EXPECT_EQ(asked.count(), 2);
        QTest::qWait(300);
        EXPECT_EQ(camera_->CountRequests("login"), logins + 1);
    }
}

TEST_F(CameraTabs, ACameraBackThatRefusesOrHasLockedTheUserWaitsForTheUser) {
    struct Row {
        const char* name;
        const char* password;  // the camera's after its restart
        int lockoutAttempts;
        bool lockFirst;  // someone else locks the user before the tab tries
        const char* message;
        int asked;
    };
    // In the first row the kept password is refused once and the user is asked for another. In the
    // second a single wrong guess is enough to lock the user, and no password is asked for, since
    // even the right one would not be accepted.
    const Row rows[] = {
        {"another password", "the new password", 5, false, "refused the user name or password", 1},
        {"locked", kPassword, 1, true, "The camera has locked this user", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The tab goes before its camera is replaced, so it cannot notice the loss and send
        // requests that would upset the counts of the next row.
        tab_.reset();
        StartCamera(0);
        CCameraTab& tab = LoggedInTab();
        QSignalSpy asked(&tab, &CCameraTab::PasswordNeeded);
        const int port = camera_->Port();
        camera_.reset();
        // Between two tries: the camera is up again before the next one starts.
        QTRY_VERIFY_WITH_TIMEOUT(NoticeText().contains("Trying again in"), 3 * CCameraTab::kSessionCheckMs);
        StartCamera(port, row.password, row.lockoutAttempts);
        std::size_t others = 0;
        if (row.lockFirst) {
            // A login of 0 means failure, which is what a wrong password should give. This attempt
            // has to reach the camera before the tab's next try, and it is counted there too, so
            // the locked row ends with 2 login requests.
            int error = 0;
            MorvaneDeviceInfo info{};
            EXPECT_EQ(CLIENT_LoginEx("127.0.0.1", port, "admin", "a guess", 0, nullptr, &info, port, &error),
                      0);
            others = 1;
        }
        QTRY_VERIFY_WITH_TIMEOUT(tab.CurrentState() == CCameraTab::State::Failed, 10000);
        EXPECT_TRUE(NoticeText().contains(row.message)) << NoticeText().toStdString();
        if (row.lockFirst) {
            EXPECT_TRUE(NoticeText().contains(QRegularExpression("Locked at \\d\\d:\\d\\d:\\d\\d")))
                << NoticeText().toStdString();
        }
        QTest::qWait(kPastTheNextPauseMs);
        EXPECT_EQ(camera_->CountRequests("login"), others + 1) << "one try of the tab";
        EXPECT_EQ(asked.count(), row.asked);
        // Unlike a camera that is merely away, a refusal takes panel and cover off the page,
        // leaving the notice.
        EXPECT_FALSE(View()->isVisible());
        EXPECT_FALSE(tab.PanelParent()->findChild<QWidget*>("outageCover")->isVisible());
    }
}

TEST_F(CameraTabs, LoggingOutHidesThePanelUntilTheNextLogIn) {
    CCameraTab& tab = LoggedInTab();
    EXPECT_TRUE(tab.LivePicture()->isVisible());
    tab.Logout();
    EXPECT_EQ(tab.CurrentState(), CCameraTab::State::LoggedOut);
    EXPECT_FALSE(View()->isVisible());
    EXPECT_FALSE(tab.LivePicture()->isVisible()) << "the live picture goes with the panel";
    QTRY_COMPARE_WITH_TIMEOUT(camera_->CountRequests("logout"), 1u, 5000);
    tab.Connect();
    QTRY_VERIFY_WITH_TIMEOUT(tab.CurrentState() == CCameraTab::State::LoggedIn, 10000);
    EXPECT_TRUE(View()->isVisible());
    EXPECT_TRUE(tab.LivePicture()->isVisible());
    // One session and not two: the first was really ended by the log-out, and the second log-in
    // opened a new one.
    EXPECT_EQ(camera_->SessionCount(), 1u);
}

// Within a second; a sanitizer's build, whose camera renders its pictures several times slower in the same
// process, is given more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kTurnShownMs = 3000;
#else
constexpr int kTurnShownMs = 1000;
#endif

TEST_F(CameraTabs, AClickOnThePanoramaShowsTheCameraTurningThereInTheLivePicture) {
    CCameraTab& tab = LoggedInTab();
    CLivePicturePane& pane = *tab.LivePicture();
    const QRect panel = View()->geometry();
    EXPECT_FALSE(pane.geometry().intersects(panel));
    EXPECT_TRUE(pane.geometry().top() == panel.top() || pane.geometry().left() == panel.left())
        << "beside or below the panel, lined up with it";
    // The position is read from the caption drawn into the picture, and there is none until a
    // picture with a legible caption has arrived. That is why each use inside a wait tests for a
    // value first.
    QTRY_VERIFY_WITH_TIMEOUT(ViewShowsPanoramaAndViewBox() && ReadCornerPosition(pane.Picture()), 10000);
    const QImage before = pane.Picture();
    ASSERT_DOUBLE_EQ(ReadCornerPosition(before)->pan, 180.0);

    // A fifth of the way across the panorama: pan 72.
    QWidget* canvas = Named("kelomira::CImageCanvas");
    // The width of the panorama stands for 360 degrees, so a fifth of it is pan 72. Half the
    // height is the tilt at which the view already stands.
    const QPoint spot(canvas->width() / 5, canvas->height() / 2);
    QElapsedTimer clock;
    clock.start();
    // Sent to the window and not to the canvas, so that Qt finds the widget under the point
    // itself. A widget lying over the panorama would catch the click and fail the test.
    QTest::mouseClick(tab_->windowHandle(), Qt::LeftButton, {}, canvas->mapTo(tab_.get(), spot));
    QTRY_VERIFY_WITH_TIMEOUT(
        ReadCornerPosition(pane.Picture()) && ReadCornerPosition(pane.Picture())->pan < 179, kTurnShownMs);
    EXPECT_LT(clock.elapsed(), kTurnShownMs);
    const QImage turning = pane.Picture();
    // The picture is one taken during the turn: the pan has left 180 but has not run past the
    // target of 72.
    EXPECT_GT(ReadCornerPosition(turning)->pan, 70) << "on its way from 180 to 72";
    // Away from the corner's caption the scene itself has moved.
    const QRect scene(before.width() / 2, before.height() / 3, before.width() / 2, before.height() * 2 / 3);
    EXPECT_NE(before.copy(scene), turning.copy(scene));

    QTRY_VERIFY_WITH_TIMEOUT(std::abs(ReadCornerPosition(pane.Picture())->pan - 72) < 2, 3000);
    EXPECT_NEAR(ReadCornerPosition(pane.Picture())->tilt, 30, 2)
        << "the click's height was the view's centre";
}

// The window around the tabs: the connect dialog, remembered cameras, a password file that cannot be used.
class ViewerWindow : public CameraTabs {
protected:
    // The names and the settings path are set before the window is made, because it reads its
    // remembered choices from there. The directory is new for each test, so the user's own
    // settings are neither read nor changed.
    void SetUp() override {
        CameraTabs::SetUp();
        QCoreApplication::setOrganizationName("KeloMira");
        QCoreApplication::setApplicationName("kelomira-viewer-test");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        window_ = std::make_unique<CMainWindow>(module_, *worker_, images_.path(), TextLanguage::English);
        window_->resize(900, 400);
        window_->show();
    }
    // The window goes before the base class ends the worker and the camera, since its tabs still
    // have logins to give back through them.
    void TearDown() override {
        window_.reset();
        CameraTabs::TearDown();
    }

    // Looks only at visible dialogs, as one that was answered may still be a child of the window.
    // Null means that nothing is being asked.
    CConnectDialog* OpenDialog() const {
        for (auto* dialog : window_->findChildren<CConnectDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // Finds the password field by its echo mode, which does not depend on names or on the
    // language. Accepting the dialog directly saves looking for its button; address and user stay
    // as the dialog has them.
    void LogInThroughDialog(CConnectDialog& dialog) {
        QLineEdit* password = nullptr;
        for (QLineEdit* field : dialog.findChildren<QLineEdit*>())
            if (field->echoMode() == QLineEdit::Password)
                password = field;
        ASSERT_NE(password, nullptr);
        QTest::keyClicks(password, kPassword);
        dialog.accept();
    }

    // The cast relies on the tab widget holding nothing but camera tabs. In the grid layout it is
    // empty, and this then returns null.
    CCameraTab* TabAt(int index) const { return static_cast<CCameraTab*>(window_->Tabs()->widget(index)); }

    QTemporaryDir settings_;
    std::unique_ptr<CMainWindow> window_;
};

TEST_F(ViewerWindow, ACameraAddedFromTheMenuIsRememberedWithoutItsPassword) {
    QAction* connectAction = nullptr;
    for (QAction* action : window_->menuBar()->findChildren<QAction*>())
        if (action->text() == "&Connect...")
            connectAction = action;
    ASSERT_NE(connectAction, nullptr);
    connectAction->trigger();
    CConnectDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->SetCamera({"127.0.0.1", camera_->Port()}, "admin", false);
    LogInThroughDialog(*dialog);
    ASSERT_EQ(window_->Tabs()->count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(TabAt(0)->CurrentState() == CCameraTab::State::LoggedIn, 10000);

    QSettings settings;
    // Brings the file up to date before it is read as plain bytes. Searching the whole file finds
    // a password under whatever key it might have been stored.
    settings.sync();
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << settings.fileName().toStdString();
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("127.0.0.1"));
    EXPECT_TRUE(stored.contains(QByteArray::number(camera_->Port())));
    EXPECT_TRUE(stored.contains("admin"));
    EXPECT_FALSE(stored.contains(kPassword));
    // Stricter than the line above: not even a key with this word in its name may be there.
    EXPECT_FALSE(stored.toLower().contains("password"));

    // The language menu reaches every tab's panel.
    for (QAction* action : window_->menuBar()->findChildren<QAction*>())
        if (action->text() == "&Deutsch")
            action->trigger();
    EXPECT_NE(ButtonReadingIn(*TabAt(0), "Erneuern"), nullptr);
}

TEST_F(ViewerWindow, APasswordFileThatCannotBeUsedIsNamedAndThePasswordAskedFor) {
    CameraTabSetup setup;
    setup.address = {"127.0.0.1", camera_->Port()};
    setup.password.kind = PasswordSource::File;
    setup.password.filePath = settings_.filePath("missing-password");
    CCameraTab* tab = window_->AddCamera(setup, false);
    // Failed without any waiting: AddCamera starts to connect by itself, and the missing file is
    // noticed before anything is sent to the camera.
    EXPECT_EQ(tab->CurrentState(), CCameraTab::State::Failed);
    CConnectDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr) << "the viewer asks instead";
    QStringList shown;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        shown << label->text();
    EXPECT_TRUE(shown.join(' ').contains(setup.password.filePath + " does not exist"))
        << shown.join(' ').toStdString();
    // Answering the dialog continues the same tab; no second one is added for the camera.
    LogInThroughDialog(*dialog);
    QTRY_VERIFY_WITH_TIMEOUT(tab->CurrentState() == CCameraTab::State::LoggedIn, 10000);
}

TEST_F(ViewerWindow, TheLivePictureIsFetchedOnlyWhileItsTabIsShownAndTheWindowNotMinimised) {
    CameraTabSetup live;
    live.address = {"127.0.0.1", camera_->Port()};
    live.password.kind = PasswordSource::Known;
    live.password.known = kPassword;
    CameraTabSetup away = live;
    // This camera cannot be reached. It is there to give the window a second tab that can hide the
    // first, and it adds no requests to the count.
    away.address.port = UnusedPort();
    CCameraTab* tab = window_->AddCamera(live, false);
    window_->AddCamera(away, false);  // the current tab now
    QTRY_VERIFY_WITH_TIMEOUT(tab->CurrentState() == CCameraTab::State::LoggedIn, 10000);
    QTest::qWait(600);
    EXPECT_EQ(CountSnapshotRequests(*camera_), 0) << "not while its tab was never shown";

    // Shown, hidden behind the other tab, shown, minimised, restored.
    auto fetches = [&] {
        const int start = CountSnapshotRequests(*camera_);
        return QTest::qWaitFor([&] { return CountSnapshotRequests(*camera_) >= start + 3; }, 5000);
    };
    // Gives a request that was already sent time to finish, then expects a whole second without a
    // new one. The timers are checked as well, since one could go on firing without fetching
    // anything.
    auto stands = [&] {
        QTest::qWait(300);  // a picture under way ends
        const int start = CountSnapshotRequests(*camera_);
        QTest::qWait(1000);
        for (const QTimer* timer : tab->LivePicture()->findChildren<QTimer*>())
            EXPECT_FALSE(timer->isActive()) << "no timer wakes the viewer for a pane that is not shown";
        return CountSnapshotRequests(*camera_) == start;
    };
    window_->Tabs()->setCurrentIndex(0);
    EXPECT_TRUE(fetches());
    window_->Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(stands()) << "while the tab is hidden";
    window_->Tabs()->setCurrentIndex(0);
    EXPECT_TRUE(fetches());
    window_->showMinimized();
    EXPECT_TRUE(stands()) << "while the window is minimised";
    window_->showNormal();
    EXPECT_TRUE(fetches());
}

TEST_F(ViewerWindow, TheLivePictureRateIsChosenInTheViewMenuAndRemembered) {
    // Takes the window as an argument because the test goes through several, each created to read
    // the settings as a fresh start of the viewer would.
    auto rateAction = [](CMainWindow& window, const QString& text) -> QAction* {
        for (QAction* action : window.menuBar()->findChildren<QAction*>())
            if (action->text() == text)
                return action;
        return nullptr;
    };
    QAction* video = rateAction(*window_, "&Video");
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->isChecked()) << "the default";
    ASSERT_NE(rateAction(*window_, "&5 a second"), nullptr);
    EXPECT_FALSE(rateAction(*window_, "&5 a second")->isChecked());
    CameraTabSetup setup;
    setup.address = {"127.0.0.1", camera_->Port()};
    setup.password.kind = PasswordSource::Known;
    setup.password.known = kPassword;
    CCameraTab* tab = window_->AddCamera(setup, false);
    EXPECT_EQ(tab->LivePicture()->Rate(), CLivePicturePane::kVideo);
    rateAction(*window_, "&2 a second")->trigger();
    EXPECT_EQ(tab->LivePicture()->Rate(), 2) << "open tabs follow";
    // The rate is measured only once pictures are coming in, so that the time of the log-in is not
    // part of the two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(tab->CurrentState() == CCameraTab::State::LoggedIn, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(CountSnapshotRequests(*camera_) >= 2, 5000);
    const int start = CountSnapshotRequests(*camera_);
    QTest::qWait(2000);
    const int inTwoSeconds = CountSnapshotRequests(*camera_) - start;
    EXPECT_GE(inTwoSeconds, 2);
    EXPECT_LE(inTwoSeconds, 6) << "about 4, where 5 a second would make 10";

    CMainWindow next(module_, *worker_, images_.path(), TextLanguage::English);
    ASSERT_NE(rateAction(next, "&2 a second"), nullptr);
    EXPECT_TRUE(rateAction(next, "&2 a second")->isChecked()) << "remembered in the settings";
    EXPECT_FALSE(rateAction(next, "&5 a second")->isChecked());
    EXPECT_EQ(next.LivePictureRate(), 2);

    // Off is a choice like the others, remembered too; a rate for one run only is not.
    rateAction(*window_, "&Off")->trigger();
    EXPECT_EQ(tab->LivePicture()->Rate(), 0);
    EXPECT_TRUE(rateAction(*window_, "&Off")->isChecked());
    EXPECT_FALSE(rateAction(*window_, "&2 a second")->isChecked());
    // With false the rate applies to the open tabs but is not stored: the next window reads 0, the
    // choice of Off made before, and not 10.
    window_->SetLivePictureRate(10, false);
    EXPECT_EQ(tab->LivePicture()->Rate(), 10);
    EXPECT_TRUE(rateAction(*window_, "&10 a second")->isChecked());
    CMainWindow third(module_, *worker_, images_.path(), TextLanguage::English);
    EXPECT_EQ(third.LivePictureRate(), 0);
    EXPECT_TRUE(rateAction(third, "&Off")->isChecked());

    // Video is remembered as a choice of its own, and the rate beside it stays for a viewer without video.
    rateAction(third, "&Video")->trigger();
    // Choosing video leaves the stored number at 0, so the choice of video must be kept under
    // another key. The fourth window shows that it is read back and comes before the number.
    EXPECT_EQ(QSettings().value("livePicture/picturesPerSecond").toInt(), 0);
    CMainWindow fourth(module_, *worker_, images_.path(), TextLanguage::English);
    EXPECT_EQ(fourth.LivePictureRate(), CLivePicturePane::kVideo);
    EXPECT_TRUE(rateAction(fourth, "&Video")->isChecked());
}

TEST_F(ViewerWindow, CamerasWithoutAPasswordAreAskedAboutOneAfterAnother) {
    CameraTabSetup first;
    first.address = {"127.0.0.1", camera_->Port()};
    CameraTabSetup second = first;
    // Both cameras have the same host, so the port is what tells below which of them a dialog asks
    // about.
    second.address.port = UnusedPort();
    window_->AddCamera(first, false);
    window_->AddCamera(second, false);
    CConnectDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    int open = 0;
    for (auto* each : window_->findChildren<CConnectDialog*>())
        open += each->isVisible();
    EXPECT_EQ(open, 1) << "one question at a time";
    LogInThroughDialog(*dialog);
    // The second question appears only after the first is answered, and it comes through the event
    // loop, hence the wait. The old dialog may still exist, so it is ruled out by name.
    QTRY_VERIFY_WITH_TIMEOUT(OpenDialog() != nullptr && OpenDialog() != dialog, 2000);
    QSpinBox* port = OpenDialog()->findChild<QSpinBox*>();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->value(), second.address.port) << "then the second camera";
    QTRY_VERIFY_WITH_TIMEOUT(TabAt(0)->CurrentState() == CCameraTab::State::LoggedIn, 10000);
}

TEST_F(ViewerWindow, TheGridShowsEveryCameraAndOneAloneOnAskingAndEscapeGoesBack) {
    window_->SetLayout(ViewerLayout::Grid, false);
    ASSERT_NE(window_->Grid(), nullptr);
    EXPECT_FALSE(window_->Grid()->isVisible()) << "no camera open: the empty window's message instead";
    EXPECT_FALSE(ButtonReadingIn(*window_, "Connect to a camera...") == nullptr);

    // Wide enough for two cells beside each other, which the sorting by x below relies on.
    window_->resize(1400, 500);
    CameraTabSetup setup;
    setup.address = {"127.0.0.1", camera_->Port()};
    setup.password.kind = PasswordSource::Known;
    setup.password.known = kPassword;
    CCameraTab* first = window_->AddCamera(setup, false);
    // The same camera may be added twice: each tab has its own log-in, and the two stay
    // independent.
    CCameraTab* second = window_->AddCamera(setup, false);
    QTRY_VERIFY_WITH_TIMEOUT(first->CurrentState() == CCameraTab::State::LoggedIn &&
                                 second->CurrentState() == CCameraTab::State::LoggedIn,
                             10000);
    EXPECT_TRUE(window_->Grid()->isVisible());
    EXPECT_TRUE(first->isVisible() && second->isVisible()) << "both at once";
    // The camera widgets themselves move between grid and tabs, so they are never in both. The
    // pointers taken here stay valid through each change of layout.
    EXPECT_EQ(window_->Tabs()->count(), 0);
    const std::vector<CGridCell*> cells = [&] {
        std::vector<CGridCell*> found;
        for (CGridCell* cell : window_->Grid()->findChildren<CGridCell*>())
            found.push_back(cell);
        // The order of findChildren is that of the object tree and not of the screen, so the cells
        // are sorted from left to right.
        std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        return found;
    }();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1]->Tab(), second);
    EXPECT_TRUE(cells[0]->StatusLine()->Text().contains("Logged in"))
        << cells[0]->StatusLine()->Text().toStdString();

    // A double click on the second cell's status line: that camera alone, over the whole grid.
    QTest::mouseDClick(cells[1]->StatusLine(), Qt::LeftButton);
    EXPECT_EQ(window_->Grid()->AloneCamera(), second);
    EXPECT_FALSE(first->isVisible());
    // At a window width of 1400 this asks for more than 1260, which a cell sharing the row with
    // another could not have.
    EXPECT_GT(second->width(), window_->width() * 9 / 10);
    QTest::keyClick(cells[1], Qt::Key_Escape);
    EXPECT_EQ(window_->Grid()->AloneCamera(), nullptr);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    // Enter on a cell does the same.
    QTest::keyClick(cells[0], Qt::Key_Return);
    EXPECT_EQ(window_->Grid()->AloneCamera(), first);
    QTest::keyClick(cells[0], Qt::Key_Escape);

    // Back in tabs, the panels are still logged in and one tab is shown.
    window_->SetLayout(ViewerLayout::Tabs, false);
    EXPECT_EQ(window_->Tabs()->count(), 2);
    EXPECT_EQ(first->CurrentState(), CCameraTab::State::LoggedIn);
    // Two different values mean that exactly one of the two is visible, whichever tab happens to
    // be the current one.
    EXPECT_NE(first->isVisible(), second->isVisible());
}

}  // namespace
