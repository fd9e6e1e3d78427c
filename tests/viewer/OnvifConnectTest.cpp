// ONVIF cameras from the Connect dialog: the simulator's ONVIF face stands in for the camera, the viewer's
// window and dialog are the real widgets, and a failure is told in plain words with the detail beneath.
#include "CameraServer.h"
#include "ConnectDialog.h"
#include "MainWindow.h"
#include "Morvane.h"
#include "OnvifBridge.h"
#include "OnvifProblem.h"
#include "SessionWorker.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

using namespace kelomira;
using namespace kelomira::viewer;

namespace {

// Drives the viewer's real window and Connect dialog against a simulated camera on loopback, then
// checks the tabs, the saved settings and the failure box. The fixture starts the camera first and
// the window after it; ConnectThroughDialog triggers the menu action, waits for the dialog and
// hands it to Fill, whose click on OK sets the connection going. The bridge works in the
// background, so the tests poll the window for the outcome. The last test needs no window: it
// calls the bridge's start directly, once for each kind of failure. This secret is both the right
// password and the text searched for in the saved file.
constexpr char kOnvifSecret[] = "the face's onvif secret";

// The simulated camera with its ONVIF face on loopback.
std::unique_ptr<camera::CameraServer> StartFace() {
    camera::CameraOptions options;
    options.user = "admin";
    options.password = kOnvifSecret;
    options.keyIterations = 10000;
    // The tests send a wrong password on purpose and the right one soon after, so the limit stays
    // far above what they use.
    options.lockoutAttempts = 50;
    // With 0 the port is chosen at the start, so the tests read it back through OnvifPort() and
    // never assume a number.
    options.onvifPort = 0;
    auto face = std::make_unique<camera::CameraServer>(std::move(options));
    std::string error;
    // ASSERT macros need a void function, so the failure is recorded here and null returned;
    // callers must check for null before using the face.
    if (!face->Start(&error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return face;
}

class OnvifConnect : public ::testing::Test {
protected:
    void SetUp() override {
        // A QSettings built without arguments finds its file by these two names, so the window and
        // the test's own QSettings object read the same one.
        QCoreApplication::setOrganizationName("KeloMira");
        QCoreApplication::setApplicationName("kelomira-viewer-onvif-test");
        // Sends the user's settings into the temporary directory. It must run before a QSettings
        // object is made, because existing ones keep their path. Each test thus starts with
        // nothing remembered, and its first camera is number 1.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.path());
        CLIENT_Init();
        QString problem;
        ASSERT_TRUE(module_.Load({KELOMIRA_LIB_DIR "/libKeloMira.so"}, &problem)) << problem.toStdString();
        face_ = StartFace();
        // A fatal failure in SetUp skips the test body, which is why FaceAddress can use face_
        // without a check.
        ASSERT_NE(face_, nullptr);
        window_ =
            std::make_unique<CMainWindow>(module_, worker_, home_.filePath("images"), TextLanguage::English);
        window_->resize(900, 600);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    // The window goes while the camera, the worker and the module still exist. If SetUp stopped
    // early, resetting the null pointer does nothing.
    void TearDown() override { window_.reset(); }

    QString FaceAddress() const { return "127.0.0.1:" + QString::number(face_->OnvifPort()); }

    // The dialog the window shows now, or null.
    CConnectDialog* OpenDialog() const {
        // A dialog that was closed may still be a child of the window, so only a visible one
        // counts.
        for (CConnectDialog* dialog : window_->findChildren<CConnectDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // Finds the visible box that carries detail text, or returns null, so that a test can poll it.
    // A message box without detail is passed over.
    QMessageBox* Failure() const {
        for (QMessageBox* box : window_->findChildren<QMessageBox*>())
            if (box->isVisible() && !box->detailedText().isEmpty())
                return box;
        return nullptr;
    }

    // Camera > Connect, an ONVIF camera, with what a person types.
    void ConnectThroughDialog(const QString& address, const QString& password) {
        // The action is found by its English text, ampersand included, which relies on the
        // language SetUp gives the window. If the text changes, nothing is triggered and the wait
        // below runs out.
        for (QAction* action : window_->findChildren<QAction*>())
            if (action->text() == "&Connect...")
                action->trigger();
        CConnectDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = OpenDialog()) != nullptr, 2000);
        Fill(dialog, address, password);
    }
    static void Fill(CConnectDialog* dialog, const QString& address, const QString& password) {
        // The combo boxes are known only by their order in the dialog: 0 is the kind of camera, 1
        // our own camera's address, 2 the ONVIF URL. The tests below use index 2 as well, so a new
        // combo box ahead of these shifts them all.
        auto combos = dialog->findChildren<QComboBox*>();
        combos[0]->setCurrentIndex(1);  // the kind of camera at the top
        QLineEdit* url = combos[2]->lineEdit();
        // This leaves only Fill, before OK is clicked; callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(url->isVisible()) << "the fields follow the choice";
        EXPECT_FALSE(combos[1]->isVisible()) << "our camera's address is no field of an ONVIF camera";
        // An empty address keeps the URL the dialog already offers, which the retry test depends
        // on.
        if (!address.isEmpty())
            url->setText(address);
        // Every field with password echo gets the text, so the loop need not know which one
        // belongs to the chosen kind of camera.
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (edit->echoMode() == QLineEdit::Password)
                edit->setText(password);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }

    QTemporaryDir home_;
    CModuleLibrary module_;
    CSessionWorker worker_;
    std::unique_ptr<camera::CameraServer> face_;
    std::unique_ptr<CMainWindow> window_;
};

TEST_F(OnvifConnect, TheDialogOpensAnOnvifCameraAndRemembersItWithoutItsPassword) {
    ASSERT_NO_FATAL_FAILURE(ConnectThroughDialog(FaceAddress(), kOnvifSecret));
    EXPECT_FALSE(window_->IsSettled()) << "the bridge starts while the window goes on";
    // The size is tested first because the list is empty until the tab exists, and index 0 would
    // then be out of range.
    QTRY_VERIFY_WITH_TIMEOUT(window_->Cameras().size() == 1 &&
                                 window_->Cameras()[0]->CurrentState() == CCameraTab::State::LoggedIn,
                             15000);
    EXPECT_EQ(window_->Cameras()[0]->Title(), "ONVIF 127.0.0.1");
    EXPECT_EQ(window_->size(), QSize(900, 600));

    QSettings settings;
    EXPECT_EQ(settings.value("onvifCameras/1/onvifUrl").toString(),
              "http://" + FaceAddress() + "/onvif/device_service")
        << "an address alone names the device service";
    // Fill types no user name, so this one is what the dialog offered, and it matches the user set
    // in StartFace.
    EXPECT_EQ(settings.value("onvifCameras/1/user").toString(), "admin");
    EXPECT_FALSE(settings.contains("cameras/1/address")) << "no camera of ours for an older viewer to try";
    // Writes out pending changes before the file is read as raw text, past QSettings.
    settings.sync();
    std::ifstream file(settings.fileName().toStdString());
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written.find(kOnvifSecret), std::string::npos);

    // The dialog lists it, and picking it fills in all but the password.
    CConnectDialog dialog({}, nullptr, CRememberedCameras().LoadOnvif());
    QComboBox* urls = dialog.findChildren<QComboBox*>()[2];
    ASSERT_EQ(urls->count(), 1);
    EXPECT_EQ(urls->itemText(0), "http://" + FaceAddress() + "/onvif/device_service");
}

TEST_F(OnvifConnect, AWrongPasswordIsSaidPlainlyAndCanBeTriedAgain) {
    ASSERT_NO_FATAL_FAILURE(ConnectThroughDialog(FaceAddress(), "not the password"));
    QTRY_VERIFY_WITH_TIMEOUT(Failure() != nullptr, 15000);
    QMessageBox* failure = Failure();
    EXPECT_EQ(failure->text(), "The camera 127.0.0.1:" + QString::number(face_->OnvifPort()) +
                                   " refused the user name or the password. Check both and try again.");
    EXPECT_FALSE(failure->text().contains("ONVIF")) << "no jargon in the sentence";
    EXPECT_TRUE(failure->detailedText().contains("NotAuthorized")) << failure->detailedText().toStdString();
    EXPECT_EQ(window_->size(), QSize(900, 600)) << "the window keeps its size";
    EXPECT_TRUE(window_->Cameras().isEmpty());
    QLabel* empty = nullptr;
    for (QLabel* label : window_->findChildren<QLabel*>())
        if (label->isVisible() && label->text().startsWith("No camera is open"))
            empty = label;
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->text().contains("Camera > Connect")) << "the empty page says what to do";
    EXPECT_GT(empty->grab().toImage().rect().width(), 100);

    // Try again: the dialog comes back with the camera's URL and user, and the right password opens it.
    QPushButton* retry = nullptr;
    // The box's buttons are told apart by their text, so this too depends on the English wording.
    for (QAbstractButton* button : failure->buttons())
        if (button->text() == "&Try again...")
            retry = static_cast<QPushButton*>(button);
    ASSERT_NE(retry, nullptr);
    retry->click();
    CConnectDialog* dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = OpenDialog()) != nullptr, 2000);
    // The URL is filled in although the log-in failed.
    EXPECT_EQ(dialog->findChildren<QComboBox*>()[2]->currentText(),
              "http://" + FaceAddress() + "/onvif/device_service");
    ASSERT_NO_FATAL_FAILURE(Fill(dialog, QString(), kOnvifSecret));
    QTRY_VERIFY_WITH_TIMEOUT(window_->Cameras().size() == 1 &&
                                 window_->Cameras()[0]->CurrentState() == CCameraTab::State::LoggedIn,
                             15000);
}

// Each failure a bridge's start can meet, named as such and said for a camera operator.
TEST(OnvifProblem, EachFailureIsNamedAsSuch) {
    std::unique_ptr<camera::CameraServer> device = StartFace();
    ASSERT_NE(device, nullptr);
    // A host that takes the connection and never answers.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves the port at 0, so bind picks a free one and getsockname below reports which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The system completes connections to a listening socket by itself. As accept is never called,
    // a client connects and then waits in vain, which differs from being refused.
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t length = sizeof address;
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    QTemporaryDir files;
    const std::string quick = files.filePath("quick.json").toStdString();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // bridge reads it. The short timeout keeps the silent host's row quick.
    std::ofstream(quick) << R"({"requestTimeoutMs": 400})";
    const std::string bad = files.filePath("bad.json").toStdString();
    std::ofstream(bad) << "{ not json";
    const std::string face =
        "http://127.0.0.1:" + std::to_string(device->OnvifPort()) + "/onvif/device_service";

    using camera::OnvifFailure;
    // One case: what goes into the request, the failure kind expected, and a fragment the sentence
    // must contain. An empty settings path means no settings file.
    struct Row {
        const char* name;
        std::string url;
        std::string password;
        std::string settings;
        OnvifFailure kind;
        const char* said;
    } const rows[] = {
        {"a wrong password", face, "wrong", "", OnvifFailure::FailureLogin,
         "refused the user name or the password"},
        {"a port nothing listens on", "http://127.0.0.1:1/onvif/device_service", kOnvifSecret, "",
         OnvifFailure::FailureRefused, "Nothing at 127.0.0.1:1 takes ONVIF connections"},
        {"a name not found", "http://no-such-camera.invalid/onvif/device_service", kOnvifSecret, "",
         OnvifFailure::FailureUnknownName, "The name no-such-camera.invalid is not found"},
        {"a host that never answers",
         "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/onvif/device_service",
         kOnvifSecret, quick, OnvifFailure::FailureNoAnswer, "did not answer"},
        {"our own protocol's port: no ONVIF",
         "http://127.0.0.1:" + std::to_string(device->Port()) + "/onvif/device_service", kOnvifSecret, "",
         OnvifFailure::FailureNotOnvif, "but not as an ONVIF camera"},
        {"a bad settings file", face, kOnvifSecret, bad, OnvifFailure::FailureSettings,
         "The bridge settings file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        camera::OnvifBridgeRequest request;
        request.onvifUrl = row.url;
        request.onvifPassword = row.password;
        request.settingsPath = row.settings;
        // This is a separate password from onvifPassword, which is the one meant for the camera.
        request.password = "the bridge's own";
        // The request is moved away here, so the checks below read from the row instead.
        camera::OnvifBridgeStart start = camera::StartOnvifBridge(std::move(request));
        EXPECT_EQ(start.bridge, nullptr);
        EXPECT_EQ(start.failure.kind, row.kind) << start.error;
        const QString host = QString::fromStdString(row.url).section('/', 2, 2);
        const OnvifProblem problem = DescribeOnvifFailure(start.failure, QString::fromStdString(start.error),
                                                          host, QString::fromStdString(row.settings));
        EXPECT_TRUE(problem.sentence.contains(row.said)) << problem.sentence.toStdString();
        // Any text contains the empty string, so a row without a password must not count as a
        // leak. In the first row the password is "wrong", so that sentence may not use the word.
        EXPECT_FALSE(problem.sentence.contains(QString::fromStdString(row.password)) &&
                     !row.password.empty());
        EXPECT_FALSE(problem.detail.isEmpty());
    }
    // The socket has to stay open until the loop ends, or its row would meet a refusal instead of
    // silence.
    close(silent);

    // The old form of the call still tells its sentence.
    camera::OnvifBridgeRequest request;
    request.onvifUrl = "http://127.0.0.1:1/onvif/device_service";
    request.password = "the bridge's own";
    std::string error;
    // This overload returns the bridge alone and puts the reason into the string; port 1 makes it
    // fail as in the refused row above.
    EXPECT_EQ(camera::StartOnvifBridge(std::move(request), &error), nullptr);
    EXPECT_NE(error.find("cannot be used"), std::string::npos) << error;
}

}  // namespace
