// What the viewer makes of what it is given: camera addresses, password files, its command line, the image
// directory and the remembered cameras.
#include "BridgeCamera.h"
#include "CameraAddress.h"
#include "ImageDirectory.h"
#include "PanoramaFolder.h"
#include "PasswordFile.h"
#include "RememberedCameras.h"
#include "SnapshotUrl.h"
#include "ViewerCommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kelomira::viewer;

namespace {

TEST(CameraAddresses, ReadHostAndPortWithIpv6InBrackets) {
    struct Row {
        const char* text;
        const char* host;  // null: refused
        int port;
        const char* problem;  // part of the message when refused
    };
    const Row rows[] = {
        {"127.0.0.1:8080", "127.0.0.1", 8080, nullptr},
        {"camera-7.local:1", "camera-7.local", 1, nullptr},
        {" [::1]:65535 ", "::1", 65535, nullptr},
        {"[fe80::2:3]:80", "fe80::2:3", 80, nullptr},
        {"127.0.0.1", nullptr, 0, "no port"},
        {"127.0.0.1:0", nullptr, 0, "outside 1 to 65535"},
        {"127.0.0.1:65536", nullptr, 0, "outside 1 to 65535"},
        {"127.0.0.1:-5", nullptr, 0, "outside 1 to 65535"},
        {"127.0.0.1:http", nullptr, 0, "not a number"},
        {"::1:8080", nullptr, 0, "in brackets"},
        {"[::1]", nullptr, 0, "no port"},
        {"[::1:8080", nullptr, 0, "closing ']'"},
        {"[::1]8080", nullptr, 0, "after the ']'"},
        {"[not-v6]:80", nullptr, 0, "not an IPv6 address"},
        {":8080", nullptr, 0, "no camera address"},
        {"cam;rm -rf:80", nullptr, 0, "not a host name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        QString problem;
        const auto address = ParseCameraAddress(row.text, &problem);
        if (row.host == nullptr) {
            EXPECT_FALSE(address.has_value());
            EXPECT_TRUE(problem.contains(row.problem)) << problem.toStdString();
            EXPECT_TRUE(problem.contains(QString(row.text).trimmed())) << "the message names the input";
        } else {
            ASSERT_TRUE(address.has_value()) << problem.toStdString();
            EXPECT_EQ(address->host, row.host);
            EXPECT_EQ(address->port, row.port);
            EXPECT_EQ(ParseCameraAddress(address->ToText(), nullptr), address) << "ToText reads back";
        }
    }
}

class PasswordFiles : public ::testing::Test {
protected:
    QString Write(const char* name, const QByteArray& content, mode_t mode) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(PasswordFiles, GiveTheFirstLineAndNameWhatIsWrong) {
    enum Kind { Regular, Missing, Fifo, Directory, Sparse };
    struct Row {
        const char* name;
        Kind kind;
        QByteArray content;
        mode_t mode;
        QByteArray password;
        const char* problem;
        bool warned;
    };
    const QByteArray longest(4096, 'p');
    const Row rows[] = {
        {"private", Regular, "s3cret\nsecond line\n", 0600, "s3cret", nullptr, false},
        {"written on Windows", Regular, "s3cret\r\n", 0600, "s3cret", nullptr, false},
        {"no line ending", Regular, "s3cret", 0400, "s3cret", nullptr, false},
        {"readable by all", Regular, "s3cret\n", 0644, "s3cret", nullptr, true},
        {"readable by the group", Regular, "s3cret\n", 0640, "s3cret", nullptr, true},
        {"the longest password", Regular, longest + "\r\n", 0600, longest, nullptr, false},
        {"empty", Regular, "", 0600, "", "is empty", false},
        {"an empty first line", Regular, "\nlater\n", 0600, "", "is empty", false},
        {"missing", Missing, "", 0600, "", "does not exist", false},
        {"a line too long", Regular, QByteArray(5000, 'p') + "\n", 0600, "", "longer than 4096 bytes", false},
        {"a NUL byte", Regular, QByteArray("s3c\0ret\n", 8), 0600, "", "NUL", false},
        {"a FIFO, which would block", Fifo, "", 0600, "", "not a regular file", false},
        {"a directory", Directory, "", 0700, "", "not a regular file", false},
        {"a gigabyte with nothing in it", Sparse, "", 0600, "", "longer than 4096 bytes", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir_.filePath(row.name);
        const QByteArray encoded = QFile::encodeName(path);
        switch (row.kind) {
            case Regular:
                Write(row.name, row.content, row.mode);
                break;
            case Missing:
                break;
            case Fifo:
                ASSERT_EQ(mkfifo(encoded.constData(), row.mode), 0);
                break;
            case Directory:
                ASSERT_TRUE(QDir().mkdir(path));
                break;
            case Sparse:
                Write(row.name, "", row.mode);
                ASSERT_EQ(truncate(encoded.constData(), 1L << 30), 0);
                break;
        }
        const PasswordFileResult result = ReadPasswordFile(path);
        EXPECT_EQ(result.ok(), row.problem == nullptr);
        if (row.problem != nullptr) {
            EXPECT_TRUE(result.problem.contains(row.problem)) << result.problem.toStdString();
            EXPECT_TRUE(result.problem.contains(path));
            EXPECT_TRUE(result.password.isEmpty());
        } else {
            EXPECT_EQ(result.password, row.password);
        }
        EXPECT_EQ(!result.warning.isEmpty(), row.warned) << result.warning.toStdString();
        EXPECT_FALSE(result.warning.contains("s3cret"));
    }
}

struct CommandLineRow {
    const char* name;
    QStringList arguments;
    int cameras;
    int builtInCameras;
    QStringList problems;  // a part of each message, in order
};

TEST(CommandLine, ReadsEveryOptionAndNamesEachBadValue) {
    const CommandLineRow rows[] = {
        {"nothing: the built-in camera", {}, 0, 1, {}},
        {"two cameras", {"--camera", "10.0.0.5:80", "--camera", "[::1]:8080"}, 2, 0, {}},
        {"bad addresses are left out, the good one stays",
         {"--camera", "10.0.0.5", "--camera", "10.0.0.6:99999", "--camera", "10.0.0.7:80"},
         1,
         0,
         {"--camera \"10.0.0.5\" has no port", "--camera \"10.0.0.6:99999\": the port 99999 is outside"}},
        {"only bad addresses: no built-in camera either", {"--camera", "x:0"}, 0, 0, {"outside 1 to 65535"}},
        {"an unknown language", {"--lang", "fr"}, 0, 1, {"--lang \"fr\" is not en, de or keys"}},
        {"a delay that is no number",
         {"--screenshot", "a.png", "--after", "soon"},
         0,
         1,
         {"--after \"soon\" is not a number"}},
        {"a delay without a screenshot", {"--after", "10"}, 0, 1, {"--after has no effect"}},
        {"a request log with a real camera",
         {"--camera", "h:1", "--request-log", "r.log"},
         1,
         0,
         {"--request-log is for the built-in camera"}},
        {"an address without --camera", {"10.0.0.5:80"}, 0, 1, {"unexpected argument \"10.0.0.5:80\""}},
        {"two built-in cameras", {"--built-in-cameras", "2"}, 0, 2, {}},
        {"built-in cameras beside a named one", {"--camera", "h:1", "--built-in-cameras", "1"}, 1, 1, {}},
        {"no built-in camera: an empty window", {"--built-in-cameras", "0"}, 0, 0, {}},
        {"a desk of sixteen", {"--built-in-cameras", "16"}, 0, 16, {}},
        {"a count of built-in cameras out of range",
         {"--built-in-cameras", "17"},
         0,
         1,
         {"--built-in-cameras \"17\" is not a number from 0 to 16"}},
        {"a live picture rate above the most",
         {"--live-rate", "31"},
         0,
         1,
         {"--live-rate \"31\" is not a number of pictures a second from 0 (off) to 30"}},
        {"a live picture rate that is no number", {"--live-rate", "fast"}, 0, 1, {"--live-rate \"fast\""}},
        {"an ONVIF camera: no built-in camera",
         {"--onvif", "http://192.0.2.7/onvif/device_service", "--onvif-password-file", "p"},
         0,
         0,
         {}},
        {"an ONVIF camera without its password",
         {"--onvif", "http://192.0.2.7/onvif"},
         0,
         0,
         {"--onvif needs --onvif-password-file"}},
        {"an ONVIF address that is no URL, one with a password in it",
         {"--onvif", "192.0.2.7", "--onvif", "http://u:secret@192.0.2.7/onvif", "--onvif-password-file", "p"},
         0,
         0,
         {"--onvif \"192.0.2.7\" is not an http or https URL", "holds a user or password"}},
        {"ONVIF settings without a camera", {"--onvif-user", "op"}, 0, 1, {"have no effect without --onvif"}},
        {"Qt's own options, left to the application",
         {"-platform", "offscreen", "-style=Fusion", "-reverse", "-geometry", "800x600+0+0", "-camera",
          "h:1"},
         1,
         0,
         {}},
    };
    for (const CommandLineRow& row : rows) {
        SCOPED_TRACE(row.name);
        CViewerCommandLine commandLine;
        ASSERT_EQ(commandLine.Parse(QStringList{"kelomira-viewer"} + row.arguments),
                  CViewerCommandLine::Outcome::Run);
        const ViewerOptions& options = commandLine.Options();
        EXPECT_EQ(options.cameras.size(), row.cameras);
        EXPECT_EQ(options.builtInCameras, row.builtInCameras);
        EXPECT_FALSE(options.liveRate) << "the remembered rate, unless a usable one is given";
        ASSERT_EQ(options.problems.size(), row.problems.size()) << options.problems.join(" | ").toStdString();
        for (qsizetype k = 0; k < row.problems.size(); ++k)
            EXPECT_TRUE(options.problems[k].contains(row.problems[k])) << options.problems[k].toStdString();
    }
}

TEST(CommandLine, TakesTheValuesItIsGiven) {
    CViewerCommandLine commandLine;
    ASSERT_EQ(commandLine.Parse({"kelomira-viewer", "--camera", "[::1]:8080", "--user", "operator",
                                 "--password-file", "/run/pw", "--image-dir", "/srv/pics", "--lang", "de",
                                 "--screenshot", "shot.png", "--after", "250", "--live-rate", "0"}),
              CViewerCommandLine::Outcome::Run);
    const ViewerOptions& options = commandLine.Options();
    ASSERT_EQ(options.cameras.size(), 1);
    EXPECT_EQ(options.cameras[0], (CameraAddress{"::1", 8080}));
    EXPECT_EQ(options.user, "operator");
    EXPECT_EQ(options.passwordFile, "/run/pw");
    EXPECT_EQ(options.imageDirectory, "/srv/pics");
    EXPECT_EQ(options.language, TextLanguage::German);
    EXPECT_EQ(options.screenshot, "shot.png");
    EXPECT_EQ(options.screenshotAfterMs, 250);
    EXPECT_EQ(options.liveRate, 0) << "off";
    EXPECT_TRUE(options.problems.isEmpty());

    CViewerCommandLine unknown;
    EXPECT_EQ(unknown.Parse({"kelomira-viewer", "--colour", "red"}), CViewerCommandLine::Outcome::Error);
    EXPECT_TRUE(unknown.ErrorText().contains("colour"));
}

TEST(CommandLine, EachSnapshotUrlGoesToTheCameraBeforeIt) {
    struct Row {
        const char* name;
        QStringList arguments;
        QStringList urls;      // one per usable camera; empty: the camera's own
        QStringList problems;  // a part of each message, in order
    };
    const Row rows[] = {
        {"after its camera, in either form",
         {"--camera", "10.0.0.5:80", "--snapshot-url", "http://10.0.0.5/cgi-bin/snap.jpg", "--camera",
          "10.0.0.6:80", "--camera=10.0.0.7:80", "--snapshot-url=https://[fe80::7]:8443/live?ch=1"},
         {"http://10.0.0.5/cgi-bin/snap.jpg", "", "https://[fe80::7]:8443/live?ch=1"},
         {}},
        {"before any camera",
         {"--snapshot-url", "http://a/s.jpg", "--camera", "h:1"},
         {""},
         {"comes before any --camera"}},
        {"the camera's address was refused: its URL goes with it",
         {"--camera", "h", "--snapshot-url", "http://h/s.jpg", "--camera", "g:1"},
         {""},
         {"has no port"}},
        {"two for one camera: the first counts",
         {"--camera", "h:1", "--snapshot-url", "http://h/a.jpg", "--snapshot-url", "http://h/b.jpg"},
         {"http://h/a.jpg"},
         {"more than one --snapshot-url"}},
        {"unusable URLs: the camera's own picture",
         {"--camera", "h:1", "--snapshot-url", "ftp://h/a.jpg", "--camera", "g:1", "--snapshot-url",
          "http://admin:secret@g/a.jpg", "--camera", "k:1", "--snapshot-url", "http:///a.jpg"},
         {"", "", ""},
         {"\"ftp://h/a.jpg\" is not an http or https URL", "holds a user or password", "names no host"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CViewerCommandLine commandLine;
        ASSERT_EQ(commandLine.Parse(QStringList{"kelomira-viewer"} + row.arguments),
                  CViewerCommandLine::Outcome::Run);
        const ViewerOptions& options = commandLine.Options();
        EXPECT_EQ(options.snapshotUrls.size(), options.cameras.size());
        EXPECT_EQ(options.snapshotUrls, row.urls);
        ASSERT_EQ(options.problems.size(), row.problems.size()) << options.problems.join(" | ").toStdString();
        for (qsizetype k = 0; k < row.problems.size(); ++k)
            EXPECT_TRUE(options.problems[k].contains(row.problems[k])) << options.problems[k].toStdString();
        EXPECT_FALSE(options.problems.join(' ').contains("secret")) << "a password is not repeated";
    }
    EXPECT_EQ(DefaultSnapshotUrl({"::1", 8080}), "http://[::1]:8080/snapshot.jpg");
}

TEST(ImageDirectories, FallBackWhenTheOneAskedForCannotBeMade) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("a-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString impossible = dir.filePath("a-file/panoramas");
    const QString fallback = dir.filePath("default/panoramas");

    const CImageDirectory created(dir.filePath("new/deeper"), fallback);
    EXPECT_EQ(created.Path(), dir.filePath("new/deeper"));
    EXPECT_TRUE(created.Problems().isEmpty());

    const CImageDirectory fellBack(impossible, fallback);
    EXPECT_EQ(fellBack.Path(), fallback);
    ASSERT_EQ(fellBack.Problems().size(), 1);
    EXPECT_TRUE(fellBack.Problems()[0].contains(impossible + " cannot be created"));

    const CImageDirectory temporary(impossible, dir.filePath("a-file/default"));
    EXPECT_TRUE(QFileInfo(temporary.Path()).isDir());
    EXPECT_EQ(temporary.Problems().size(), 3) << "both named, and where the files go instead";
}

TEST(RememberedCameras, KeepAddressPortAndUserNewestFirst) {
    QTemporaryDir dir;
    QCoreApplication::setOrganizationName("KeloMira");
    QCoreApplication::setApplicationName("kelomira-viewer-test");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    CRememberedCameras remembered;
    remembered.Remember({{"10.0.0.5", 80}, "admin"});
    remembered.Remember({{"::1", 8080}, "operator"});
    remembered.Remember({{"10.0.0.5", 80}, "viewer"});
    const QList<RememberedCamera> cameras = remembered.Load();
    ASSERT_EQ(cameras.size(), 2);
    EXPECT_EQ(cameras[0].address, (CameraAddress{"10.0.0.5", 80}));
    EXPECT_EQ(cameras[0].user, "viewer");
    EXPECT_EQ(cameras[1].address, (CameraAddress{"::1", 8080}));

    for (int k = 0; k < CRememberedCameras::kMaxCameras + 3; ++k)
        remembered.Remember({{"10.1.0." + QString::number(k), 80}, "admin"});
    EXPECT_EQ(remembered.Load().size(), CRememberedCameras::kMaxCameras);
    EXPECT_EQ(remembered.Load()[0].address.host, "10.1.0.12");
}

}  // namespace

TEST(CameraFolder, EachCameraOfAHostGetsAFolderOfItsOwn) {
    EXPECT_EQ(CameraFolderName({"127.0.0.1", 8080}), "127.0.0.1-8080");
    EXPECT_EQ(CameraFolderName({"127.0.0.1", 8081}), "127.0.0.1-8081");
    EXPECT_EQ(CameraFolderName({"cam-7.local", 80}), "cam-7.local-80");
    EXPECT_EQ(CameraFolderName({"fe80::1", 80}), "fe80__1-80");
    EXPECT_EQ(CameraFolderName({"../etc", 80}), ".._etc-80") << "no separator leaves the image directory";
}

TEST(PanoramaFolder, NamedByTheFixedFolderElseTheSerialNumberElseTheAddress) {
    struct Row {
        const char* name;
        PanoramaFolderSource source;
        QString folder;
    };
    const CameraAddress address{"192.0.2.7", 8080};
    const QString fallback = "192.0.2.7-8080";
    const Row rows[] = {
        {"a serial number", {"", "KMS-0001", address}, "serial_KMS-0001"},
        {"trimmed, its dots and underscores kept",
         {"", " DS-2CD.2143_G0 ", address},
         "serial_DS-2CD.2143_G0"},
        {"a separator, two dots, a space, an umlaut", {"", "../a/b c..ü", address}, "serial_.__a_b_c.__"},
        {"empty", {"", "", address}, fallback},
        {"blank", {"", "  \t ", address}, fallback},
        {"never given one", {"", "000-000", address}, fallback},
        {"dots alone", {"", "..", address}, fallback},
        {"a control character", {"", "AB\tCD", address}, fallback},
        {"longer than any camera's", {"", QString(kMostSerialCharacters + 1, 'A'), address}, fallback},
        {"as long as may be",
         {"", QString(kMostSerialCharacters, 'A'), address},
         "serial_" + QString(kMostSerialCharacters, 'A')},
        {"a fixed folder over the serial number",
         {BuiltInCameraFolderName(2), "KMS-0001", address},
         "built-in_2"},
        {"an IPv6 camera without one", {"", "", {"fe80::1", 80}}, "fe80__1-80"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = PanoramaFolderName(row.source);
        EXPECT_EQ(folder, row.folder);
        EXPECT_FALSE(folder.contains('/') || folder.contains("..")) << folder.toStdString();
    }
    EXPECT_NE(BuiltInCameraFolderName(1), BuiltInCameraFolderName(2));
}

// A bridged camera is shown and filed as the camera its URL names, not as the bridge.
TEST(OnvifCamera, IsTheHostAndPortOfItsUrl) {
    struct Row {
        const char* url;
        CameraAddress address;
        const char* text;
    };
    const Row rows[] = {
        {"http://192.0.2.7/onvif/device_service", {"192.0.2.7", 80}, "192.0.2.7"},
        {"https://cam.local/onvif/device_service", {"cam.local", 443}, "cam.local"},
        {"http://192.0.2.7:8080/onvif/device_service", {"192.0.2.7", 8080}, "192.0.2.7:8080"},
        {"https://[2001:db8::7]:8443/onvif", {"2001:db8::7", 8443}, "[2001:db8::7]:8443"},
        {"http://cam.local:80/onvif", {"cam.local", 80}, "cam.local"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(OnvifCameraAddress(row.url), row.address);
        EXPECT_EQ(OnvifCameraAddressText(row.url), row.text);
    }
}
