// What the bridge's sweep makes of the simulated camera's pictures, which carry its caption as a real
// camera's carry date, time and title: the panorama without the text, and the boxes over what the camera
// sees.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "BridgeFixture.h"
#include "JpegTestDecode.h"
#include "bridge/TextCorners.h"
#include "panorama/PanoramaPicture.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Quick to move, and pictures small enough for a sweep of the default grid to take a second or two.
constexpr const char* kQuickCamera = R"({"speeds": {"pan": 3600, "tilt": 3600, "zoom": 600},
                                         "snapshot": {"width": 320, "height": 180}})";
// The same with its own panorama at the size the bridge composes its panorama in the caption tests, so that
// the labels the pictures show are those of the scene drawn at that size.
constexpr const char* kQuickCameraOfSmallPanorama =
    R"({"speeds": {"pan": 3600, "tilt": 3600, "zoom": 600}, "snapshot": {"width": 320, "height": 180},
        "panorama": {"width": 1200, "height": 300}})";

class OnvifSweepPicture : public BridgeFixture {
protected:
    // Sweeps with settings and fetches the panorama; empty on a failure (reported).
    std::optional<DecodedJpeg> SweepPanorama(const std::string& settings) {
        if (!StartBridge(settings)) {
            ADD_FAILURE() << "the bridge did not start";
            return std::nullopt;
        }
        Call("keloMiraControl.startGenerateKeloMira");
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        int progress = 0;
        while (progress != 100 && std::chrono::steady_clock::now() < deadline) {
            progress = Call("keloMiraControl.getKeloMiraProgress")["params"].value("progress", -1);
            if (progress < 0) {
                ADD_FAILURE() << "the sweep failed";
                return std::nullopt;
            }
            std::this_thread::sleep_for(10ms);
        }
        const std::string url = Call("keloMiraControl.getImageInfo")["params"].value("url", "");
        httplib::Client web("127.0.0.1", Bridge().Port());
        httplib::Result file = web.Get(url);
        if (progress != 100 || !file || file->status != 200) {
            ADD_FAILURE() << "no panorama";
            return std::nullopt;
        }
        return DecodeJpeg(file->body);
    }

    // The bridge's /snapshot.jpg, behind its own Digest log-in.
    std::optional<DecodedJpeg> LivePicture() {
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
        const std::string url = "http://127.0.0.1:" + std::to_string(Bridge().Port()) + "/snapshot.jpg";
        std::string body;
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl.get(), CURLOPT_HTTPAUTH, CURLAUTH_DIGEST);
        curl_easy_setopt(curl.get(), CURLOPT_USERNAME, kTestUser);
        curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, kTestPassword);
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 20000L);
        curl_easy_setopt(
            curl.get(), CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t size, void* out) {
                static_cast<std::string*>(out)->append(data, size);
                return size;
            });
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
        long status = 0;
        if (curl_easy_perform(curl.get()) != CURLE_OK ||
            curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
            return std::nullopt;
        }
        return DecodeJpeg(body);
    }
};

// A picture's pixels as grey levels, read with pan wrapping round: x is taken modulo the width.
struct Grey {
    const DecodedJpeg& picture;

    double At(int x, int y) const {
        const int wrapped = ((x % picture.width) + picture.width) % picture.width;
        const uint8_t* p = picture.Pixel(wrapped, std::clamp(y, 0, picture.height - 1));
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
};

constexpr int kCellsAcross = 32;
constexpr int kCellsDown = 18;

// The mean grey of each of kCellsAcross x kCellsDown cells over [left, right) x [top, bottom) of picture
// (in its pixels, may reach past its left and right edges), so that pictures of any size compare.
std::vector<double> Cells(const DecodedJpeg& picture, double left, double top, double right, double bottom) {
    const Grey grey{picture};
    std::vector<double> cells;
    for (int cy = 0; cy < kCellsDown; ++cy) {
        for (int cx = 0; cx < kCellsAcross; ++cx) {
            const int x0 = static_cast<int>(std::floor(left + (right - left) * cx / kCellsAcross));
            const int x1 = std::max(
                x0 + 1, static_cast<int>(std::floor(left + (right - left) * (cx + 1) / kCellsAcross)));
            const int y0 = static_cast<int>(std::floor(top + (bottom - top) * cy / kCellsDown));
            const int y1 =
                std::max(y0 + 1, static_cast<int>(std::floor(top + (bottom - top) * (cy + 1) / kCellsDown)));
            double sum = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    sum += grey.At(x, y);
                }
            }
            cells.push_back(sum / ((x1 - x0) * (y1 - y0)));
        }
    }
    return cells;
}

// Edges rather than levels: the ground's smooth slope from far to near would otherwise match itself half a
// field of view higher or lower. Cell to cell differences across and down.
std::vector<double> Edges(const std::vector<double>& cells) {
    std::vector<double> edges;
    for (int cy = 0; cy < kCellsDown; ++cy) {
        for (int cx = 0; cx < kCellsAcross; ++cx) {
            const std::size_t at = static_cast<std::size_t>(cy) * kCellsAcross + cx;
            edges.push_back(cx + 1 < kCellsAcross ? cells[at + 1] - cells[at] : 0);
            edges.push_back(cy + 1 < kCellsDown ? cells[at + kCellsAcross] - cells[at] : 0);
        }
    }
    return edges;
}

// The normalised cross-correlation of two pictures' edges (Cells), over the cells that use says.
double Correlation(const std::vector<double>& cellsA, const std::vector<double>& cellsB,
                   const std::vector<bool>& useCells) {
    const std::vector<double> a = Edges(cellsA);
    const std::vector<double> b = Edges(cellsB);
    std::vector<bool> use;
    for (const bool cell : useCells) {
        use.insert(use.end(), {cell, cell});
    }
    double meanA = 0, meanB = 0;
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (use[i]) {
            meanA += a[i];
            meanB += b[i];
            ++count;
        }
    }
    meanA /= count;
    meanB /= count;
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (use[i]) {
            ab += (a[i] - meanA) * (b[i] - meanB);
            aa += (a[i] - meanA) * (a[i] - meanA);
            bb += (b[i] - meanB) * (b[i] - meanB);
        }
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// A caption pixel: on the panorama, a pixel off the scene by more than kCaptionDifference in a channel, where
// the scene is flat (each channel within kFlatness) for kFlatRadius pixels round. The caption's dark box
// (20, 30, 50) and white text are off the sky and the fields by 100 and more, and a caption blended in at a
// third still by 40; a panorama without captions has no such pixel (measured: none of the 360000), one
// with every picture's caption some 5000.
constexpr int kCaptionDifference = 40;
constexpr int kFlatRadius = 3;
constexpr int kFlatness = 12;

struct CaptionCase {
    const char* name;
    const char* settings;
    bool captionsShow;
};

class OnvifSweepCaptions : public OnvifSweepPicture, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(OnvifSweepCaptions, TheCamerasCaptionStaysOutOfThePanorama) {
    StartDevice(kQuickCameraOfSmallPanorama);
    std::optional<DecodedJpeg> panorama = SweepPanorama(GetParam().settings);
    ASSERT_TRUE(panorama);
    // The scene as the camera's pictures show it, without the caption: the simulator's own panorama, at
    // the size it draws its labels for.
    const camera::CameraSetup& setup = Device().Services()->Setup();
    const camera::RgbImage truth =
        camera::RenderPanorama(panorama->width, panorama->height, setup.limits, setup.presets);
    const auto differs = [](const uint8_t* a, const uint8_t* b, int by) {
        return std::abs(int(a[0]) - int(b[0])) > by || std::abs(int(a[1]) - int(b[1])) > by ||
               std::abs(int(a[2]) - int(b[2])) > by;
    };
    // Only where the scene is flat: next to its edges a pixel's resampling and JPEG's ringing differ from
    // the scene by as much as a caption does.
    const auto flat = [&](int x, int y) {
        const uint8_t* centre = truth.Row(y) + x * 3;
        for (int dy = -kFlatRadius; dy <= kFlatRadius; ++dy) {
            for (int dx = -kFlatRadius; dx <= kFlatRadius; ++dx) {
                const int nx = std::clamp(x + dx, 0, truth.Width() - 1);
                const int ny = std::clamp(y + dy, 0, truth.Height() - 1);
                if (differs(truth.Row(ny) + nx * 3, centre, kFlatness)) {
                    return false;
                }
            }
        }
        return true;
    };
    int captionPixels = 0;
    for (int y = 0; y < panorama->height; ++y) {
        for (int x = 0; x < panorama->width; ++x) {
            captionPixels +=
                differs(panorama->Pixel(x, y), truth.Row(y) + x * 3, kCaptionDifference) && flat(x, y);
        }
    }
    if (GetParam().captionsShow) {
        EXPECT_GT(captionPixels, 2000) << "the captions the test looks for";
    } else {
        EXPECT_EQ(captionPixels, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corners, OnvifSweepCaptions,
    ::testing::Values(
        // Every picture whole, on the grid of a quarter's overlap: the panorama as it was composed before.
        CaptionCase{
            "EveryCornerKept",
            R"({"sweep": {"pollMs": 5, "dwellMs": 0, "textCorners": {}}, "panorama": {"width": 1200, "height": 300}})",
            true},
        CaptionCase{"TheDefaultCornersLeftOut",
                    R"({"sweep": {"pollMs": 5, "dwellMs": 0}, "panorama": {"width": 1200, "height": 300}})",
                    false}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return info.param.name; });

// Aligned, the live picture's edges and those of the panorama under its box correlate by 0.87 to 0.99 at
// the positions below; shifted by half the box across, down or both, by -0.28 to 0.35. Between, with room
// either way:
constexpr double kAligned = 0.65;

TEST_F(OnvifSweepPicture, TheBoxAfterASweepLiesOverWhatTheCameraSees) {
    StartDevice(kQuickCamera);
    std::optional<DecodedJpeg> panorama = SweepPanorama(R"({"sweep": {"pollMs": 5, "dwellMs": 0}})");
    ASSERT_TRUE(panorama);
    // The live picture's caption has no place on the panorama: its corners stay out of the comparison.
    const camera::bridge::TextCorners corners;
    std::vector<bool> use;
    for (int cy = 0; cy < kCellsDown; ++cy) {
        for (int cx = 0; cx < kCellsAcross; ++cx) {
            use.push_back(corners.Clearance((cx + 0.5) / kCellsAcross, (cy + 0.5) / kCellsDown) > 0);
        }
    }
    const double perUnitX = panorama->width / camera::projection::kFrameWidth;
    const double perUnitY = panorama->height / camera::projection::kFrameHeight;
    // Where the sweep left the camera, across pan 0, and on landmarks from the ridge to the near ground,
    // zoomed in up to 6.
    const camera::PtzPosition positions[] = {{180, 30, 1}, {355, 20, 1.5}, {60, -2, 4}, {110, -3, 3},
                                             {170, 53, 3}, {300, 8, 2},    {231, 34, 6}};
    for (const camera::PtzPosition& position : positions) {
        SCOPED_TRACE(::testing::Message() << position.pan << " " << position.tilt << " " << position.zoom);
        const json there = {position.pan, position.tilt, position.zoom};
        Call("ptz.moveAbsolutely", {{"position", there}});
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (Call("ptz.getStatus")["params"]["status"]["MoveStatus"] != "Idle" &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        std::optional<DecodedJpeg> live = LivePicture();
        ASSERT_TRUE(live);
        const json rect = Call("keloMiraControl.getKeloMiraPoints",
                               {{"points", {{{"position", there}}}}})["params"]["points"][0]["rect"];
        ASSERT_TRUE(rect.is_array() && rect.size() == 4) << rect;
        const double left = rect[0].get<double>() * perUnitX;
        const double top = rect[1].get<double>() * perUnitY;
        const double right = rect[2].get<double>() * perUnitX;
        const double bottom = rect[3].get<double>() * perUnitY;
        const std::vector<double> seen = Cells(*live, 0, 0, live->width, live->height);
        EXPECT_GT(Correlation(seen, Cells(*panorama, left, top, right, bottom), use), kAligned);
        // And the measure tells a box half a view off.
        const double halfWidth = (right - left) / 2;
        EXPECT_LT(Correlation(seen, Cells(*panorama, left + halfWidth, top, right + halfWidth, bottom), use),
                  kAligned);
    }
}

}  // namespace
}  // namespace kelomira::testing
