/*
 * Fetches panoramas from a test camera's web server through the controller and checks what is left
 * on disk, in the view's ready flag and in the debug log. The helpers at the top make damaged or
 * misleading JPEGs and a port that does not answer; the fixture ties together a view, its two
 * image files and a controller. Many tests store a good panorama first, then provoke a failure and
 * show that the earlier files are the same byte for byte. A retrieval ends by way of the event
 * loop, so tests wait by running it.
 */
#include "DeviceFixture.h"
#include "MadeJpegs.h"
#include "canvas/ImageCanvas.h"
#include "generation/GenerateController.h"
#include "generation/ImageDownload.h"
#include "images/ScaledCopy.h"
#include "platform/MessageBox.h"
#include "view/KeloMiraDlg.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTimer>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace kelomira;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so tests make sure that a panorama was
// stored before they compare contents.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the size from the header without decoding the picture. A missing or unreadable file gives
// QSize(), which is invalid and equals none of the expected sizes.
QSize JpegSize(const fs::path& path) {
    QImageReader reader(QString::fromStdString(path.string()), "jpeg");
    return reader.canRead() ? reader.size() : QSize();
}

// A loopback listener that never accepts, with its accept queue filled: Linux drops the handshake of any
// further connection, which then neither completes nor is refused.
class UnansweredListener {
public:
    // A socket call that fails ends the constructor with full_ still false, so a test has to check
    // IsFull() before it relies on the port.
    UnansweredListener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in the address is still 0, which lets the kernel pick a free one; getsockname
        // then writes the chosen port back for the connects below.
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            listen(listener_, 0) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // Connect until one connection stays pending: the queue is full from then on.
        for (int i = 0; i < 16 && !full_; ++i) {
            // Non-blocking, so that the connect that stays pending returns at once with
            // EINPROGRESS instead of holding up the test.
            const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (filler < 0)
                return;
            // Recorded before the connect, so that the destructor closes the socket however this
            // loop ends.
            fillers_.push_back(filler);
            if (connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                continue;
            // A connection that completes or is refused ends the poll early. A result of 0 after
            // 200 ms means that the handshake went unanswered, which is the state wanted here.
            pollfd connected{filler, POLLOUT, 0};
            full_ = errno == EINPROGRESS && poll(&connected, 1, 200) == 0;
        }
    }
    ~UnansweredListener() {
        for (const int filler : fillers_)
            close(filler);
        if (listener_ >= 0)
            close(listener_);
    }
    // A copy would close the same descriptors a second time.
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    bool IsFull() const { return full_; }
    int Port() const { return port_; }

private:
    // Stays -1 if no socket could be made, and the destructor then leaves it alone.
    int listener_ = -1;
    int port_ = 0;
    bool full_ = false;
    std::vector<int> fillers_;
};

// A small JPEG whose frame header claims width x height, whatever its data hold.
std::string JpegClaiming(int width, int height) {
    // Encodes a real 16 x 16 picture and then overwrites the size in its header, so the data stay
    // those of 16 x 16.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::green);
    EXPECT_TRUE(image.save(&buffer, "jpeg"));
    // FF C0 starts a baseline frame header. Two bytes of length and one of precision follow the
    // marker, which puts the height at offsets 5 and 6 and the width at 7 and 8, high byte first:
    // a height of 5001 is stored as hex 13 89.
    const qsizetype frame = bytes.indexOf("\xFF\xC0");
    EXPECT_GT(frame, 0);
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xFF);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xFF);
    return bytes.toStdString();
}

// A JPEG whose header reads, but whose scan asks for Huffman tables that were never defined: it cannot be
// decoded.
std::string JpegWithUndefinedTables() {
    // Claiming 16 x 16 keeps the size true, so that the tables are the one thing wrong.
    std::string bytes = JpegClaiming(16, 16);
    // After the FF DA marker come two length bytes, the component count and the first component's
    // number, so its table selectors are at offset 6. The high half picks the DC table and the low
    // half the AC table: 0x33 asks for number 3 in both.
    const size_t scan = bytes.find("\xFF\xDA");
    EXPECT_NE(scan, std::string::npos);
    bytes[scan + 6] = '\x33';  // the first component's DC and AC tables
    return bytes;
}

// A real picture whose stream stops part of the way: libjpeg would paper over the rest with grey.
std::string JpegCutShort() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(256, 64, QImage::Format_RGB32);
    // A varied pattern makes the compressed data long compared with the header, so the cut at two
    // thirds falls within the picture data.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y * 4, (x * y) % 256));
    EXPECT_TRUE(image.save(&buffer, "jpeg"));
    return bytes.left(bytes.size() * 2 / 3).toStdString();
}

// A progressive picture whose last scan comes again and again: each scan costs a pass over the picture.
std::string JpegOfEndlessScans() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QImageWriter writer(&buffer, "jpeg");
    // Progressive writing spreads the picture over several scans, the last of which can then be
    // copied.
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    const qsizetype lastScan = bytes.lastIndexOf("\xFF\xDA");
    const qsizetype end = bytes.lastIndexOf("\xFF\xD9");
    EXPECT_TRUE(lastScan > 0 && end > lastScan);
    // One whole scan, from its marker up to the end marker. The 5000 copies go in before the end
    // marker, so the stream still closes in the regular way.
    const QByteArray scan = bytes.mid(lastScan, end - lastScan);
    return (bytes.left(end) + scan.repeated(5000) + bytes.mid(end)).toStdString();
}

// A view with its image files in a fresh directory, and a controller attached to the camera.
class ImageRetrieval : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        directory_ = fs::temp_directory_path() / ("kelomira-retrieval-" + std::to_string(getpid()));
        // The directory is left absent, so a retrieval has to create it and pics by itself.
        fs::remove_all(directory_);
        full_ = directory_ / "pics" / "127.0.0.1_kelomira.jpg";
        scaled_ = directory_ / "pics" / "127.0.0.1_scale_kelomira.jpg";
        view_ = std::make_unique<CKeloMiraDlg>();
        view_->OnInitDialog();
        view_->SetImageFiles(full_.string(), scaled_.string());
        view_->SelectImageFile(full_.string());
    }
    void TearDown() override {
        // The controller was given a pointer to the view and may still have a retrieval under way,
        // so it goes first. The files are removed once nothing can write them any more.
        controller_.reset();
        view_.reset();
        fs::remove_all(directory_);
        DeviceFixture::TearDown();
    }

    // Restarts the camera with a panorama ready to download, and the given web-server faults.
    void CameraWithPanorama(const std::string& panoramaMembers) {
        // The members are pasted in right behind "ready": true, so the string must be empty or
        // begin with a comma, as in , "width": 800.
        RestartCamera(R"({"panorama": {"ready": true)" + panoramaMembers + "}}");
        // Assigning here also deletes the controller of an earlier call, so a test can move on to
        // another camera.
        controller_ = std::make_unique<CGenerateController>(view_.get());
        controller_->SetLoginHandle(loginHandle_);
    }
    // Retrieves, and waits until the view has been told.
    void Retrieve() {
        controller_->RetrieveImage("127.0.0.1:" + std::to_string(Port()), full_.string());
        WaitForRetrieval();
    }
    // The macro runs the event loop while it waits, which lets the outcome reach the view; a plain
    // sleep would not. After 70 s the test fails.
    void WaitForRetrieval() { QTRY_VERIFY_WITH_TIMEOUT(!controller_->IsRetrieving(), 70000); }
    bool Ready() const { return view_->Canvas()->IsImageReady(); }

    // full_ is the panorama as downloaded, scaled_ the 4800 x 1200 copy made from it.
    fs::path directory_, full_, scaled_;
    std::unique_ptr<CKeloMiraDlg> view_;
    std::unique_ptr<CGenerateController> controller_;
};

// The scaled copy measures 4800 x 1200 whatever the shape of the source, the square one included.
// At four bytes a pixel the 8200 x 4100 picture would take 134,480,000 bytes, just over 128 MiB,
// and it must still be scaled.
TEST_F(ImageRetrieval, DownloadsThePanoramaAndWritesTheScaledCopy) {
    struct Row {
        const char* name;
        const char* members;
        QSize size;
    };
    const Row rows[] = {
        {"wide", "", QSize(2400, 600)},
        {"square", R"(, "width": 800, "height": 800)", QSize(800, 800)},
        {"beyond the image library's limit when decoded whole", R"(, "width": 8200, "height": 4100)",
         QSize(8200, 4100)},
        {"sent slowly", R"(, "http": {"bytesPerInterval": 65536, "intervalMs": 20})", QSize(2400, 600)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A row starts without files and with the flag down, so what is found afterwards comes
        // from its own retrieval.
        fs::remove_all(directory_);
        view_->SetImageReadyAll(false);
        CameraWithPanorama(row.members);
        EXPECT_TRUE(controller_->GetImageUrl().ends_with(".jpg"));
        Retrieve();
        EXPECT_EQ(JpegSize(full_), row.size);
        EXPECT_EQ(JpegSize(scaled_), QSize(4800, 1200));
        EXPECT_TRUE(Ready());
        for (const auto& entry : fs::directory_iterator(directory_ / "pics"))
            EXPECT_EQ(entry.path().string().find(".part"), std::string::npos)
                << "left behind: " << entry.path();
    }
}

TEST_F(ImageRetrieval, FailedDownloadsLeaveNoFileAndClearTheReadyFlags) {
    struct Row {
        const char* name;
        const char* http;
    };
    const Row rows[] = {
        {"not found", R"({"status": 404})"},
        {"server error", R"({"status": 500})"},
        {"no Content-Length", R"({"chunked": true})"},
        {"body cut short", R"({"cutAfterBytes": 1000})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(directory_);
        // The flag starts raised, so that finding it down shows that the failure cleared it.
        view_->SetImageReadyAll(true);
        CameraWithPanorama(std::string(R"(, "http": )") + row.http);
        Retrieve();
        // Exactly one request: a failed download is not tried again.
        EXPECT_EQ(Camera().CountRequests("http.get"), 1u);
        EXPECT_FALSE(fs::exists(full_));
        EXPECT_FALSE(fs::exists(scaled_));
        // The directory pics is there although the download failed, because it is made before the
        // request goes out.
        EXPECT_TRUE(fs::is_empty(directory_ / "pics")) << "no partial file is left";
        EXPECT_FALSE(Ready());
    }
}

TEST_F(ImageRetrieval, ACutDownloadKeepsTheEarlierPanorama) {
    CameraWithPanorama("");
    Retrieve();
    ASSERT_TRUE(Ready());
    const std::string earlier = ReadFile(full_);
    const std::string earlierScaled = ReadFile(scaled_);

    // A picture of another size, broken off after 5000 bytes. Had it been written straight to the
    // target, the comparisons below would fail.
    CameraWithPanorama(R"(, "width": 1200, "height": 300, "http": {"cutAfterBytes": 5000})");
    Retrieve();
    EXPECT_FALSE(Ready());
    EXPECT_EQ(ReadFile(full_), earlier);
    EXPECT_EQ(ReadFile(scaled_), earlierScaled);
}

// These bodies come through the transfer complete, so it is the check of the picture that refuses
// them. Side and area are limited separately: one pixel past kMaxPanoramaSide fails at a height of
// just 16, and 10000 x 5001 fails for its 50,010,000 pixels. The 1 x 1 picture passes although its
// data were encoded as 16 x 16.
TEST_F(ImageRetrieval, OnlyAJpegOfUsableSizeReplacesThePanorama) {
    struct Row {
        const char* name;
        std::string body;
        bool replaces;
    };
    const Row rows[] = {
        {"an HTML page", "<html><body>Camera busy</body></html>\n", false},
        {"an empty body", "", false},
        {"a JPEG of 0 x 0", JpegClaiming(0, 0), false},
        {"a JPEG claiming 65500 x 65500", JpegClaiming(65500, 65500), false},
        {"a JPEG one pixel too wide", JpegClaiming(kMaxPanoramaSide + 1, 16), false},
        {"a JPEG of too many pixels", JpegClaiming(10000, 5001), false},
        {"a JPEG whose scan names tables it lacks", JpegWithUndefinedTables(), false},
        {"a JPEG cut short, its length matching what came", JpegCutShort(), false},
        {"a progressive JPEG whose last scan comes 5,000 times more", JpegOfEndlessScans(), false},
        {"the smallest picture, 1 x 1", JpegClaiming(1, 1), true},
    };
    CameraWithPanorama("");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty fault brings back the camera's own panorama, so a row begins with a good
        // picture and a raised flag.
        Camera().Panorama()->SetHttpFault({});
        Retrieve();
        ASSERT_TRUE(Ready());
        const std::string earlier = ReadFile(full_);
        const std::string earlierScaled = ReadFile(scaled_);

        camera::PanoramaHttpFault fault;
        fault.body = row.body;
        Camera().Panorama()->SetHttpFault(fault);
        Retrieve();
        EXPECT_EQ(Ready(), row.replaces);
        if (row.replaces) {
            EXPECT_EQ(ReadFile(full_), row.body);
            EXPECT_EQ(JpegSize(scaled_), QSize(4800, 1200));
        } else {
            EXPECT_EQ(ReadFile(full_), earlier);
            EXPECT_EQ(ReadFile(scaled_), earlierScaled);
        }
        // The two entries are the panorama and its scaled copy.
        EXPECT_EQ(std::distance(fs::directory_iterator(directory_ / "pics"), fs::directory_iterator()), 2)
            << "no partial file is left";
    }
}

TEST_F(ImageRetrieval, ATricklingDownloadEndsWithinItsAllowance) {
    CameraWithPanorama("");
    Retrieve();
    ASSERT_TRUE(Ready());
    const std::string earlier = ReadFile(full_);

    // 1 KiB every 100 ms: above the stall floor of 1 KiB/s, and the whole file (about 50 KB) takes 5 s.
    CameraWithPanorama(
        R"(, "width": 1200, "height": 300, "http": {"bytesPerInterval": 1024, "intervalMs": 100})");
    const std::string url = "http://127.0.0.1:" + std::to_string(Port()) + controller_->GetImageUrl();
    struct Row {
        const char* name;
        TransferLimits limits;
    };
    // About 50 KB at 32 KiB/s allows some 1.6 s, far below the 60 s ceiling, so in the first row
    // the rate decides. At 1 KiB/s the length would allow about 50 s, so in the second the 800 ms
    // ceiling decides. Both end well before the 5 s that the camera takes.
    const Row rows[] = {
        {"the length at the slowest useful rate",
         {32 * 1024, std::chrono::milliseconds(200), std::chrono::seconds(60)}},
        {"the ceiling", {1024, std::chrono::milliseconds(200), std::chrono::milliseconds(800)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QElapsedTimer clock;
        clock.start();
        // Called without the controller, because the limits can be passed here and the call
        // returns once the download has ended.
        EXPECT_FALSE(DownloadFile(url, full_.string(), row.limits));
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(ReadFile(full_), earlier);
    }
}

TEST_F(ImageRetrieval, NoJpegPathMeansNoDownloadAndNoChange) {
    struct Row {
        const char* name;
        const char* members;
    };
    const Row rows[] = {
        {"no panorama yet", R"(, "ready": false)"},
        {"a path without .jpg", R"(, "urlExtension": ".png")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RestartCamera(std::string(R"({"panorama": {"durationMs": 1000)") + row.members + "}}");
        controller_ = std::make_unique<CGenerateController>(view_.get());
        controller_->SetLoginHandle(loginHandle_);
        // Raised beforehand to show the difference from a failed download: where no request is
        // sent, the flag must not be cleared.
        view_->SetImageReadyAll(true);
        debug_.Clear();
        Retrieve();
        EXPECT_EQ(Camera().CountRequests("http.get"), 0u);
        EXPECT_TRUE(Ready()) << "the ready flags stay as they were";
        const auto texts = debug_.Texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), "KMSetResource find .jpg failed!\n");
        // Searching backwards from position 0 is a test for a prefix. The first line logs the
        // camera's answer and the last one says why the retrieval ended.
        EXPECT_EQ(texts.front().rfind("keloMiraControl.getImageInfo: {", 0), 0u) << texts.front();
    }
}

TEST_F(ImageRetrieval, APathThatWouldNameAnotherHostIsNotFollowed) {
    RestartCamera(R"({"panorama": {"ready": true}, "faults": {"keloMiraControl.getImageInfo":
                     {"reply": {"result": true, "params": {"url": "@127.0.0.2/kelomira/panorama-1.jpg"}}}}})");
    controller_ = std::make_unique<CGenerateController>(view_.get());
    controller_->SetLoginHandle(loginHandle_);
    debug_.Clear();
    Retrieve();
    EXPECT_EQ(debug_.Texts().back(), "KMSetResource image path does not start with /\n");
    EXPECT_EQ(Camera().CountRequests("http.get"), 0u);
    EXPECT_FALSE(fs::exists(full_));
}

TEST_F(ImageRetrieval, TheCameraPathIsEncodedAndOnlyItsPathPartNamesAJpeg) {
    struct Row {
        const char* name;
        const char* url;            // what the camera answers
        const char* requestedPath;  // what its web server was asked for, decoded; null: nothing
    };
    // All three answers end in .jpg as text. Cut at the # or the ?, the last two leave
    // /kelomira/x, which lacks that ending, so no request goes out.
    const Row rows[] = {
        {"a blank", "/kelomira/my pano.jpg", "/kelomira/my pano.jpg"},
        {"a fragment", "/kelomira/x#y.jpg", nullptr},
        {"a query", "/kelomira/x?y.jpg", nullptr},
    };
    std::vector<std::string> boxes;
    // The hook writes into the local boxes, so the previous one has to be put back before the test
    // ends.
    auto previous = SetMessageBoxHook(
        [&](const std::string& text, const std::string& caption) { boxes.push_back(caption + ": " + text); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RestartCamera(std::string(R"({"faults": {"keloMiraControl.getImageInfo": {"reply": {"result": true,)"
                                  R"( "params": {"url": ")") +
                      row.url + R"("}}}}})");
        controller_ = std::make_unique<CGenerateController>(view_.get());
        controller_->SetLoginHandle(loginHandle_);
        debug_.Clear();
        Retrieve();
        std::vector<std::string> requested;
        for (const auto& entry : Camera().RequestLog())
            if (entry.method == "http.get")
                requested.push_back(entry.params["path"].get<std::string>());
        if (row.requestedPath != nullptr) {
            EXPECT_EQ(requested, std::vector<std::string>{row.requestedPath});
        } else {
            EXPECT_TRUE(requested.empty());
            EXPECT_EQ(debug_.Texts().back(), "KMSetResource find .jpg failed!\n");
        }
    }
    SetMessageBoxHook(std::move(previous));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ImageRetrieval, ADirectoryThatCannotBeMadeStopsTheRetrieval) {
    CameraWithPanorama("");
    fs::create_directories(directory_);
    // A plain file in the way makes the directory fail for root too, which taking away permissions
    // would not.
    std::ofstream(directory_ / "pics") << "a file where the directory should be";
    debug_.Clear();
    view_->SetImageReadyAll(true);
    Retrieve();
    EXPECT_EQ(debug_.Texts().back(), "Make Directory failed!\n");
    EXPECT_EQ(Camera().CountRequests("http.get"), 0u);
    EXPECT_TRUE(Ready());
}

TEST_F(ImageRetrieval, AnUnparsableAddressShowsTheMessageBox) {
    CameraWithPanorama("");
    std::vector<std::string> boxes;
    auto previous = SetMessageBoxHook(
        [&](const std::string& text, const std::string& caption) { boxes.push_back(caption + ": " + text); });
    // The blank in the host makes the address unusable. This is noticed within the call itself, so
    // the hook can be put back right after it without waiting.
    controller_->RetrieveImage("camera one:80", full_.string());
    SetMessageBoxHook(std::move(previous));
    EXPECT_EQ(boxes, std::vector<std::string>{"Tip: AfxParseURL failed"});
    EXPECT_FALSE(Ready());
    EXPECT_FALSE(fs::exists(full_));
}

TEST_F(ImageRetrieval, AnUnreachableCameraFailsWithinTheConnectTimeOut) {
    CameraWithPanorama("");
    const std::string urlPath = controller_->GetImageUrl();
    UnansweredListener unanswered;
    ASSERT_TRUE(unanswered.IsFull());
    ASSERT_TRUE(fs::create_directories(full_.parent_path())) << "the download must get as far as connecting";
    using std::chrono::milliseconds;
    // A port with no listener refuses at once, while the full queue leaves the connect pending.
    // The lower bound of 4500 ms shows that the time-out ended the attempt and not some earlier
    // error; it leaves 500 ms of tolerance below the nominal 5000.
    const struct {
        const char* name;
        int port;
        milliseconds atLeast;
        milliseconds below;
    } rows[] = {
        {"refused: at once", UnusedPort(), milliseconds(0), milliseconds(2000)},
        {"never answered: the 5000 ms connect time-out", unanswered.Port(), milliseconds(4500),
         milliseconds(8000)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(DownloadFile("http://127.0.0.1:" + std::to_string(row.port) + urlPath, full_.string()));
        const auto elapsed =
            std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_GE(elapsed, row.atLeast) << elapsed.count() << " ms";
        EXPECT_LT(elapsed, row.below) << elapsed.count() << " ms";
        EXPECT_TRUE(fs::is_empty(full_.parent_path())) << "no file, not even a partial one";
    }
}

// The processor time this thread has used.
std::chrono::nanoseconds ThreadTime() {
    timespec now{};
    // Time spent waiting does not count, so an idle event loop adds next to nothing.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// A progressive panorama in 300 scans, each a pass over 4 megapixels for a few bytes: refused past the
// 100th. The user-interface thread goes on all the while, never busy for more than 20 ms at a stretch
// (counted in its own processor time, which no other thread's work can add to), and the earlier panorama
// stays.
TEST_F(ImageRetrieval, AScanBombIsRefusedWithoutHoldingTheUserInterfaceThread) {
    CameraWithPanorama("");
    Retrieve();
    ASSERT_TRUE(Ready());
    const std::string earlier = ReadFile(full_);
    camera::PanoramaHttpFault fault;
    fault.body = kelomira::testing::GreyJpeg(2048, 2048, 300);
    Camera().Panorama()->SetHttpFault(fault);

    std::chrono::nanoseconds longest{0};
    std::chrono::nanoseconds last = ThreadTime();
    QTimer tick;
    // A tick measures the processor time used since the one before. Work that holds the thread
    // delays the next tick and so shows up as one long stretch.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const std::chrono::nanoseconds now = ThreadTime();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(1);
    // Started from within the event loop, so that the work RetrieveImage does on this thread falls
    // between two ticks and is measured.
    QTimer::singleShot(
        0, [&] { controller_->RetrieveImage("127.0.0.1:" + std::to_string(Port()), full_.string()); });
    // The earlier panorama took the first request, so a count of 2 means that this one has gone
    // out. Without that condition the wait could end before the retrieval had begun.
    QTRY_VERIFY_WITH_TIMEOUT(Camera().CountRequests("http.get") == 2 && !controller_->IsRetrieving(), 20000);
    tick.stop();

    EXPECT_FALSE(Ready());
    EXPECT_EQ(ReadFile(full_), earlier);
    EXPECT_LT(longest, std::chrono::milliseconds(20))
        << std::chrono::duration_cast<std::chrono::microseconds>(longest).count() << " us at a stretch";
}

// The controller's end abandons a retrieval under way at once: here a download trickling for 5 s. Nothing
// it had is left behind, and the earlier panorama stays.
TEST_F(ImageRetrieval, TheControllersEndAbandonsTheRetrievalUnderWay) {
    CameraWithPanorama("");
    Retrieve();
    ASSERT_TRUE(Ready());
    const std::string earlier = ReadFile(full_);
    // This call also replaces the controller, so the one deleted below is the one whose download
    // is running.
    CameraWithPanorama(
        R"(, "width": 1200, "height": 300, "http": {"bytesPerInterval": 1024, "intervalMs": 100})");
    controller_->RetrieveImage("127.0.0.1:" + std::to_string(Port()), full_.string());
    // Once the request has reached the server, another 300 ms let about 3 KiB of the 50 KB arrive,
    // so the deletion meets a download that has really begun.
    QTRY_COMPARE_WITH_TIMEOUT(Camera().CountRequests("http.get"), 1u, 3000);
    QTest::qWait(300);

    QElapsedTimer clock;
    clock.start();
    controller_.reset();
    // One second is far less than the rest of the download would take, so the destructor cannot
    // have waited for its end.
    EXPECT_LT(clock.elapsed(), 1000) << "ms to end";
    QTest::qWait(50);  // nothing queued for the view may arrive now
    EXPECT_TRUE(Ready()) << "the view was not told of an abandoned retrieval";
    EXPECT_EQ(ReadFile(full_), earlier);
    EXPECT_EQ(std::distance(fs::directory_iterator(directory_ / "pics"), fs::directory_iterator()), 2)
        << "no partial file is left";
}

}  // namespace
