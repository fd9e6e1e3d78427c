// Frames as the viewer shows them: converted from the decoder's 4:2:0 planes, and drawn straight into an X
// window of a real X server (Xvfb).
#include "RealXServer.h"
#include "video/FrameConversion.h"
#include "video/FramePool.h"
#include "video/XShmPresenter.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using kelomira::viewer::CFrameConversion;
using kelomira::viewer::CXShmPresenter;
using kelomira::viewer::I420View;

// A frame of one colour, its planes owned here.
struct FlatFrame {
    // Both chroma planes have half the width and half the height: a 64 x 36 frame has 2304 luma
    // bytes and 32 x 18 = 576 bytes in each of the others. Width and height must be even, or the
    // halving drops a column or row.
    FlatFrame(int width, int height, uint8_t y, uint8_t u, uint8_t v)
        : luma(static_cast<size_t>(width) * height, y),
          blue(static_cast<size_t>(width / 2) * (height / 2), u),
          red(static_cast<size_t>(width / 2) * (height / 2), v) {
        view = {luma.data(), blue.data(), red.data(), width, width / 2, width / 2, width, height};
    }
    std::vector<uint8_t> luma, blue, red;
    // Points into the three vectors above, so it is valid only as long as this frame lives; a
    // copied FlatFrame would still point at the planes of the one it was copied from.
    I420View view;
};

// Alpha must be exactly opaque, while each colour channel may be off by 3 to allow for rounding in
// the conversion.
bool Near(uint32_t pixel, QRgb expected) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 3; };
    return (pixel >> 24) == 0xff && close(qRed(pixel), qRed(expected)) &&
           close(qGreen(pixel), qGreen(expected)) && close(qBlue(pixel), qBlue(expected));
}

TEST(FrameConversion, ColoursComeOutAsTheStreamHasThemAtItsSizeAndScaled) {
    struct Row {
        const char* name;
        uint8_t y, u, v;
        QRgb rgb;
    };
    // Limited-range BT.601, as H.264 cameras send it.
    const Row colours[] = {{"black", 16, 128, 128, 0xff000000},
                           {"white", 235, 128, 128, 0xffffffff},
                           {"red", 81, 90, 240, 0xffff0000},
                           {"blue", 41, 240, 110, 0xff0000ff}};
    // The frame's own size, twice that, and a reduction that is no whole fraction of it.
    const QSize targets[] = {{64, 36}, {128, 72}, {30, 17}};
    // Shared by all twelve conversions, so whatever it keeps between calls has to follow each
    // change of target size.
    CFrameConversion conversion;
    for (const Row& row : colours)
        for (const QSize target : targets) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(target.width()));
            FlatFrame frame(64, 36, row.y, row.u, row.v);
            // Starts as zeros, so a pixel the conversion never wrote has alpha 0 and fails Near.
            std::vector<uint32_t> rgb(static_cast<size_t>(target.width()) * target.height(), 0);
            // The stride is in bytes, four per pixel: 256 for a target 64 wide.
            ASSERT_TRUE(conversion.ToRgb32(frame.view, reinterpret_cast<uint8_t*>(rgb.data()),
                                           target.width() * 4, target.width(), target.height()));
            EXPECT_TRUE(Near(rgb.front(), row.rgb)) << std::hex << rgb.front();
            // The last pixel is right only if the picture was stretched to the target's full width
            // and height.
            EXPECT_TRUE(Near(rgb.back(), row.rgb)) << std::hex << rgb.back();
        }
    FlatFrame frame(64, 36, 16, 128, 128);
    uint32_t pixel = 0;
    EXPECT_FALSE(conversion.ToRgb32(frame.view, reinterpret_cast<uint8_t*>(&pixel), 4, 0, 1))
        << "empty target";
    EXPECT_FALSE(conversion.ToRgb32(I420View{}, reinterpret_cast<uint8_t*>(&pixel), 4, 1, 1))
        << "empty frame";
}

TEST(FramePool, PixelsAreReusedOnlyOnceTheirLastCopyHasGone) {
    auto pool = kelomira::viewer::CFramePool::Create();
    QImage first = pool->Take(8, 4);
    QImage second = pool->Take(8, 4);
    QImage third = pool->Take(8, 4);
    ASSERT_FALSE(first.isNull());
    // constBits and not bits: bits would detach an image that shares its pixels and give the
    // address of a new copy.
    const uchar* firstPixels = first.constBits();
    EXPECT_NE(firstPixels, second.constBits());
    EXPECT_NE(firstPixels, third.constBits());
    const QImage beyond = pool->Take(8, 4);
    EXPECT_EQ(beyond.size(), QSize(8, 4)) << "a fresh image when every pooled one is out";

    // QImage shares its pixels between copies, so clearing first leaves them in use through this
    // one.
    const QImage copy = first;
    first = QImage();
    EXPECT_NE(pool->Take(8, 4).constBits(), firstPixels) << "a copy still reads it";
    const uchar* secondPixels = second.constBits();
    second = QImage();
    // The copy still holds the first pixels and third its own, which leaves second's as the ones
    // to be handed out again.
    EXPECT_EQ(pool->Take(8, 4).constBits(), secondPixels) << "its pixels come again once it has gone";
    third = QImage();
    // By now one picture is out, held by copy, while others have been given back, so the pool goes
    // with both kinds around.
    pool.reset();
    // The pool's pixels outlive the pool while an image reads them (the address sanitizer watches this).
    EXPECT_EQ(qRed(copy.pixel(0, 0)), 0);
}

TEST(XShmPresenter, WithoutADisplayThereIsNone) {
    // No X server is expected on so high a display number; Open must then give null and not a
    // presenter that cannot draw.
    EXPECT_EQ(CXShmPresenter::Open(":65000"), nullptr);
}

// Holds a window on a connection of the test's own, so the pixels are read back independently of
// the presenter that draws them.
class PresenterOnXServer : public viewer_test::RealXServer {
protected:
    void SetUp() override {
        // Must come first: it starts the server and fills display_, which the connection below
        // needs.
        RealXServer::SetUp();
        connection_ = xcb_connect(display_.toLatin1().constData(), nullptr);
        // xcb_connect returns a connection object even when it fails, so the error has to be asked
        // for.
        ASSERT_EQ(xcb_connection_has_error(connection_), 0);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 10, 10, 128, 72, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection_, window_);
        // Requests are only queued, and waiting for any reply makes the server handle those before
        // it. Without this the presenter, on its own connection, might use the window before it
        // exists.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    void TearDown() override {
        xcb_disconnect(connection_);
        RealXServer::TearDown();
    }

    // The window's pixel at x, y, as the server holds it.
    uint32_t PixelAt(int x, int y) {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, x, y, 1, 1, ~0u),
            nullptr);
        uint32_t pixel = 0;
        // Without a reply, as when the window has gone, pixel stays 0 and the result is opaque
        // black.
        if (image && xcb_get_image_data_length(image) >= 4)
            std::memcpy(&pixel, xcb_get_image_data(image), 4);
        std::free(image);
        // The screen has 24-bit depth, so the top byte carries no colour; it is set because Near
        // demands an opaque pixel.
        return pixel | 0xff000000;
    }

    xcb_connection_t* connection_ = nullptr;
    uint32_t window_ = 0;
};

TEST_F(PresenterOnXServer, DrawsEachFrameIntoTheWindowAtItsSizeUntilTheWindowGoes) {
    auto presenter = CXShmPresenter::Open(display_.toStdString());
    ASSERT_NE(presenter, nullptr) << "Xvfb has MIT-SHM";
    FlatFrame red(64, 36, 81, 90, 240);
    EXPECT_FALSE(presenter->Present(red.view)) << "no target yet";
    EXPECT_TRUE(presenter->LastPicture().isNull());

    presenter->SetTarget(window_, 128, 72);
    ASSERT_TRUE(presenter->Present(red.view));
    // The presenter's connection is not this one: its frame is drawn when the server gets to it.
    EXPECT_TRUE(viewer_test::WaitFor([&] { return Near(PixelAt(0, 0), 0xffff0000); }, 2000, 10))
        << std::hex << PixelAt(0, 0);
    // The window's last pixel: the 64 x 36 frame has to be doubled to reach it.
    EXPECT_TRUE(Near(PixelAt(127, 71), 0xffff0000)) << "scaled to the whole window";
    FlatFrame blue(64, 36, 41, 240, 110);
    ASSERT_TRUE(presenter->Present(blue.view));
    EXPECT_TRUE(viewer_test::WaitFor([&] { return Near(PixelAt(64, 36), 0xff0000ff); }, 2000, 10))
        << "the next frame replaces it";
    const QImage last = presenter->LastPicture();
    // The size is the target's, not that of the 64 x 36 frame.
    ASSERT_EQ(last.size(), QSize(128, 72));
    EXPECT_TRUE(Near(last.pixel(5, 5), 0xff0000ff));

    // A window that goes between two frames is given up on, without harm, until the next target.
    xcb_destroy_window(connection_, window_);
    // Another round trip, so the window is surely gone on the server before the next Present.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    // The server's refusal of a frame comes while the next one is on its way, as frames come apart.
    bool refused = false;
    // Present may still succeed at first, because the server's error arrives later. Ten tries with
    // 30 ms between them give it about 300 ms to show.
    for (int k = 0; k < 10 && !refused; ++k) {
        refused = !presenter->Present(blue.view);
        QThread::msleep(30);
    }
    EXPECT_TRUE(refused);
    presenter->SetTarget(0, 0, 0);
    EXPECT_FALSE(presenter->Present(blue.view));
}

}  // namespace
