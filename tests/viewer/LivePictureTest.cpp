// The live picture pane against the simulated camera on loopback: the digest exchange, the failures it
// names while keeping the last good picture, a camera that hangs; and where a tab places the pane.
#include "CameraServer.h"
#include "LivePanePlacement.h"
#include "LivePicturePane.h"
#include "LivePictureReading.h"
#include "Morvane.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

using namespace kelomira::viewer;
using viewer_test::CountSnapshotRequests;

namespace {

constexpr const char* kPassword = "live picture password";
constexpr int kLockoutAttempts = 3;

// Lets the event loop run for ms.
void Pause(int ms) {
    QTest::qWait(ms);
}

// How far the picture shown on the pane is from the colours of a grey picture: the mean spread between
// each pixel's channels.
double Colourfulness(CLivePicturePane& pane) {
    const QImage shown = pane.grab().toImage();
    const QRect picture(2, 2, pane.width() - 4, pane.height() - pane.CaptionHeight() - 4);
    double spread = 0;
    int count = 0;
    for (int y = picture.top(); y < picture.bottom(); y += 3)
        for (int x = picture.left(); x < picture.right(); x += 3) {
            const QRgb p = shown.pixel(x, y);
            spread += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
            ++count;
        }
    return count > 0 ? spread / count : 0;
}

class LivePicture : public ::testing::Test {
protected:
    void SetUp() override {
        CLIENT_Init();
        kelomira::camera::CameraOptions options;
        options.password = kPassword;
        options.keyIterations = 10000;
        options.lockoutAttempts = kLockoutAttempts;
        options.scenarioText = R"({"panorama": {"ready": true}})";
        camera_ = std::make_unique<kelomira::camera::CameraServer>(options);
        std::string error;
        ASSERT_TRUE(camera_->Start(&error)) << error;
        pane_.resize(320, 180 + pane_.CaptionHeight());
        pane_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane_));
    }

    QString Url(const char* path = "/snapshot.jpg") const {
        return QString("http://127.0.0.1:%1%2").arg(camera_->Port()).arg(path);
    }

    // Waits until the pane has stopped asking, then gives the requests the camera had.
    int SettledRequests() {
        pane_.hide();
        Pause(300);
        return CountSnapshotRequests(*camera_);
    }

    bool CanLogIn() {
        int error = 0;
        MorvaneDeviceInfo info{};
        const int handle =
            CLIENT_LoginEx("127.0.0.1", camera_->Port(), "admin", kPassword, 0, nullptr, &info, 0, &error);
        if (handle > 0)
            CLIENT_Logout(handle);
        return handle > 0;
    }

    std::unique_ptr<kelomira::camera::CameraServer> camera_;
    CLivePicturePane pane_;
};

TEST_F(LivePicture, TheRightPasswordGetsPicturesWithOneExchangeEachAfterTheFirst) {
    QSignalSpy updates(&pane_, &CLivePicturePane::Updated);
    pane_.SetSource(Url(), "admin", kPassword);
    QTRY_VERIFY_WITH_TIMEOUT(updates.count() >= 4, 5000);
    EXPECT_EQ(pane_.Problem(), SnapshotProblem::None) << pane_.ProblemText().toStdString();
    EXPECT_EQ(pane_.Picture().size(), QSize(640, 360));
    const auto corner = viewer_test::ReadCornerPosition(pane_.Picture());
    ASSERT_TRUE(corner.has_value()) << "no position in the picture's corner";
    EXPECT_DOUBLE_EQ(corner->pan, 180.0);
    EXPECT_DOUBLE_EQ(corner->tilt, 30.0);
    EXPECT_GT(Colourfulness(pane_), 20) << "the pane shows the picture in colour";

    const int pictures = static_cast<int>(updates.count());
    const int requests = SettledRequests();
    const int shown = static_cast<int>(updates.count());
    EXPECT_GE(shown, pictures);
    EXPECT_EQ(requests, shown + 1) << "the challenge once, then the nonce is used again";
}

TEST_F(LivePicture, AWrongPasswordStopsThePaneUntilItIsGivenThemAgain) {
    QSignalSpy updates(&pane_, &CLivePicturePane::Updated);
    pane_.SetSource(Url(), "admin", "not the password");
    QTRY_VERIFY_WITH_TIMEOUT(pane_.Problem() == SnapshotProblem::WrongCredentials, 5000);
    EXPECT_TRUE(pane_.IsStopped());
    EXPECT_TRUE(pane_.ProblemText().contains("Wrong user or password (401)"))
        << pane_.ProblemText().toStdString();
    const int afterRefusal = CountSnapshotRequests(*camera_);
    Pause(1000);
    EXPECT_EQ(CountSnapshotRequests(*camera_), afterRefusal) << "no more tries after the refusal";
    EXPECT_FALSE(pane_.findChild<QTimer*>()->isActive());
    EXPECT_TRUE(CanLogIn()) << "the pane's refusal did not lock the account (" << kLockoutAttempts
                            << " failures would)";

    pane_.SetSource(Url(), "admin", kPassword);
    QTRY_VERIFY_WITH_TIMEOUT(!pane_.Picture().isNull(), 5000);
    EXPECT_FALSE(pane_.IsStopped());
    EXPECT_EQ(pane_.Problem(), SnapshotProblem::None);
}

TEST_F(LivePicture, TurnedOffItAsksForNothingAndGreysItsLastPictureUntilTurnedOn) {
    pane_.SetSource(Url(), "admin", kPassword);
    QTRY_VERIFY_WITH_TIMEOUT(!pane_.Picture().isNull() && pane_.Problem() == SnapshotProblem::None, 5000);
    const double colourful = Colourfulness(pane_);
    EXPECT_GT(colourful, 20);
    pane_.SetRate(0);
    EXPECT_EQ(pane_.Rate(), 0);
    Pause(300);  // a picture under way ends
    const int off = CountSnapshotRequests(*camera_);
    Pause(1000);
    EXPECT_EQ(CountSnapshotRequests(*camera_), off);
    EXPECT_FALSE(pane_.findChild<QTimer*>()->isActive()) << "nothing wakes the viewer for it";
    EXPECT_FALSE(pane_.Picture().isNull()) << "the last picture stays";
    EXPECT_LT(Colourfulness(pane_), colourful / 4) << "greyed: it is not the camera's view of now";

    pane_.SetRate(5);
    QTRY_VERIFY_WITH_TIMEOUT(CountSnapshotRequests(*camera_) >= off + 3, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(Colourfulness(pane_) > colourful / 2, 2000);
}

TEST_F(LivePicture, ANonceTheCameraCallsStaleIsReplacedWithoutStopping) {
    QSignalSpy updates(&pane_, &CLivePicturePane::Updated);
    pane_.SetSource(Url(), "admin", kPassword);
    QTRY_VERIFY_WITH_TIMEOUT(updates.count() >= 2, 5000);
    pane_.hide();
    // Requests without credentials make the camera hand out nonces until the pane's is pushed out.
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, Url().toUtf8().constData());
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
    const int requests = CountSnapshotRequests(*camera_);
    for (int k = 0; k < 1100; ++k)
        curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    ASSERT_GE(CountSnapshotRequests(*camera_), requests + 1100);

    const int before = static_cast<int>(updates.count());
    pane_.show();
    QTRY_VERIFY_WITH_TIMEOUT(updates.count() >= before + 3, 5000);
    EXPECT_EQ(pane_.Problem(), SnapshotProblem::None) << pane_.ProblemText().toStdString();
    EXPECT_FALSE(pane_.IsStopped());
}

TEST_F(LivePicture, AFailedPictureSaysWhyAndKeepsTheLastGoodOneGreyed) {
    // The panorama's file is a good JPEG without a password, and its faults are easy to set.
    struct Row {
        const char* name;
        kelomira::camera::PanoramaHttpFault fault;
        bool stopCamera;
        const char* says;
    };
    kelomira::camera::PanoramaHttpFault notJpeg;
    notJpeg.body = "<html>Not a picture</html>";
    kelomira::camera::PanoramaHttpFault unavailable;
    unavailable.status = 503;
    const Row rows[] = {
        {"not a JPEG", notJpeg, false, "Not a JPEG"},
        {"an HTTP status", unavailable, false, "HTTP status 503"},
        {"the camera goes away", {}, true, "Camera unreachable"},
    };
    pane_.SetSource(Url("/kelomira/panorama-1.jpg"), "admin", kPassword);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTRY_VERIFY_WITH_TIMEOUT(!pane_.Picture().isNull() && pane_.Problem() == SnapshotProblem::None, 5000);
        const QImage good = pane_.Picture();
        const double colourful = Colourfulness(pane_);
        EXPECT_GT(colourful, 20);
        if (row.stopCamera)
            camera_->Stop();
        else
            camera_->Panorama()->SetHttpFault(row.fault);
        QTRY_VERIFY_WITH_TIMEOUT(pane_.Problem() != SnapshotProblem::None, 5000);
        EXPECT_TRUE(pane_.ProblemText().startsWith(row.says)) << pane_.ProblemText().toStdString();
        EXPECT_EQ(pane_.Picture(), good) << "the last good picture stays";
        EXPECT_LT(Colourfulness(pane_), colourful / 4) << "greyed";
        EXPECT_FALSE(pane_.IsStopped()) << "only a refusal of the password stops the pane";
        camera_->Panorama()->SetHttpFault({});
    }
}

TEST_F(LivePicture, ACameraThatHangsDoesNotStallTheWindowAndTimesOut) {
    // Takes the connection and never answers.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    // The event loop's latency: the longest gap between ticks of a 10 ms timer.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    probe.start(10);
    pane_.SetSource(QString("http://127.0.0.1:%1/snapshot.jpg").arg(ntohs(address.sin_port)), "admin",
                    kPassword);
    const SnapshotLimits bound;
    QTRY_VERIFY_WITH_TIMEOUT(pane_.Problem() == SnapshotProblem::Timeout, bound.grace.count() + 3000);
    const qint64 elapsed = clock.elapsed();
    probe.stop();
    close(listener);
    EXPECT_GE(elapsed, bound.grace.count() - 100);
    EXPECT_LE(elapsed, bound.grace.count() + 1000) << "the time-out comes within its bound";
    EXPECT_LT(longestGap, 150) << "the window went on while the picture hung";
    EXPECT_TRUE(pane_.ProblemText().startsWith("Time-out")) << pane_.ProblemText().toStdString();
}

TEST(LivePanePlacement, ThePaneGoesWhereThePanelLeavesTheMostRoom) {
    // A 16:9 picture with a caption line of 20 pixels under it.
    struct Row {
        const char* name;
        QSize page;
        QRect panel;
        QRect pane;  // empty: not shown
    };
    const Row rows[] = {
        {"compact panel in a wide page: beside it, as high as the panel",
         {796, 171},
         {0, 0, 526, 143},
         {534, 0, 254, 163}},
        {"a page higher than the panel: beside it, as high as the page holds",
         {1000, 220},
         {0, 0, 526, 143},
         {534, 0, 341, 212}},
        {"panel across the page: below it, lined up with its left",
         {1280, 700},
         {0, 0, 1280, 331},
         {0, 339, 592, 353}},
        {"compact panel in a large page: below wins", {1280, 740}, {0, 0, 848, 223}, {0, 231, 855, 501}},
        {"panel dragged to the right: to its left", {1000, 200}, {474, 30, 526, 143}, {214, 30, 252, 162}},
        {"panel at the bottom: above it", {600, 600}, {0, 457, 526, 143}, {0, 96, 592, 353}},
        {"collapsed panel: the page's middle", {500, 300}, {0, 0, 1, 1}, {15, 8, 469, 284}},
        {"no room anywhere", {540, 160}, {0, 0, 526, 143}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QRect pane = PlaceLivePane(row.page, row.panel, QSize(640, 360), 20);
        EXPECT_EQ(pane, row.pane) << pane.x() << "," << pane.y() << " " << pane.width() << "x"
                                  << pane.height();
        if (!pane.isEmpty()) {
            EXPECT_FALSE(pane.intersects(row.panel)) << "never over the panel";
            EXPECT_TRUE(QRect(QPoint(0, 0), row.page).contains(pane)) << "inside the page";
        }
    }
}

}  // namespace
