/*
 * Converts frames to 32-bit RGB in memory shared with the X server and has the server copy them
 * into a window, over an xcb connection of its own. SetTarget only notes the window and its size;
 * the next Present prepares for them, then fills one of two images in turn. The mutex guards the
 * target, the index of the last image and the replacing of the images, so SetTarget and
 * LastPicture may run beside Present. Calls of Present must not overlap, as its other state is
 * unguarded.
 */
#include "video/XShmPresenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace kelomira::viewer {
namespace {

constexpr int kImages = 2;
constexpr uint8_t kDepth = 24;

// The server's pixels at depth 24 are what the conversion writes: 32 bits, least significant byte first.
bool HasRgb32Pixels(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    // Depth 24 can also be packed into 24 bits a pixel; such a server is turned down, as is one
    // without that depth.
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == kDepth)
            return formats.data->bits_per_pixel == 32;
    return false;
}

bool HasSharedMemory(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present)
        return false;
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
    const bool present = version != nullptr;
    std::free(version);
    return present;
}

}  // namespace

struct CXShmPresenter::Image {
    int id = -1;
    uint8_t* pixels = nullptr;
    uint32_t segment = 0;
    int width = 0;
    int height = 0;
    bool pending = false;  // the server may still read it until the reply to this request
    xcb_get_input_focus_cookie_t read{};
};

std::unique_ptr<CXShmPresenter> CXShmPresenter::Open(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    // A failed xcb_connect still returns an object that has to be disconnected. The error test
    // comes first, as the others need a working connection.
    if (xcb_connection_has_error(connection) || !HasRgb32Pixels(connection) || !HasSharedMemory(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<CXShmPresenter>(new CXShmPresenter(connection));
}

CXShmPresenter::CXShmPresenter(xcb_connection_t* connection)
    : connection_(connection), images_(std::make_unique<Image[]>(kImages)) {}

CXShmPresenter::~CXShmPresenter() {
    Release();
    if (gc_)
        xcb_free_gc(connection_, gc_);
    xcb_disconnect(connection_);
}

void CXShmPresenter::SetTarget(uint32_t window, int width, int height) {
    std::lock_guard lock(mutex_);
    if (window == window_ && width == width_ && height == height_)
        return;
    window_ = window;
    width_ = width;
    height_ = height;
    ++targetChanges_;
}

QImage CXShmPresenter::LastPicture() const {
    std::lock_guard lock(mutex_);
    if (last_ < 0)
        return QImage();
    const Image& image = images_[last_];
    // The QImage only borrows the shared pixels, so the copy is made under the lock, before
    // Prepare can unmap them.
    return QImage(image.pixels, image.width, image.height, image.width * 4, QImage::Format_RGB32).copy();
}

void CXShmPresenter::Release() {
    for (int k = 0; k < kImages; ++k) {
        Image& image = images_[k];
        // Waiting for the reply means the server has finished reading the pixels before they are
        // let go.
        if (image.pending)
            std::free(xcb_get_input_focus_reply(connection_, image.read, nullptr));
        if (image.segment)
            xcb_shm_detach(connection_, image.segment);
        if (image.pixels)
            shmdt(image.pixels);
        image = Image();
    }
    xcb_flush(connection_);
}

bool CXShmPresenter::Prepare(uint32_t window, int width, int height) {
    // A window of another depth would refuse the images (Match error) on every frame.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    const bool fits = geometry && geometry->depth == kDepth;
    std::free(geometry);
    if (!fits)
        return false;
    if (gc_)
        xcb_free_gc(connection_, gc_);
    gc_ = xcb_generate_id(connection_);
    const uint32_t noExposures = 0;
    xcb_create_gc(connection_, gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // Both images have one size, so the first answers for both. Keeping them also keeps the last
    // picture when only the window changed.
    if (images_[0].width == width && images_[0].height == height)
        return true;
    std::lock_guard lock(mutex_);
    last_ = -1;
    Release();
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    for (int k = 0; k < kImages; ++k)
        if (!Attach(images_[k], bytes)) {
            Release();
            return false;
        }
    // Set only when both are attached: after a failure the size stays 0 and the next Prepare
    // starts afresh.
    for (int k = 0; k < kImages; ++k) {
        images_[k].width = width;
        images_[k].height = height;
    }
    return true;
}

bool CXShmPresenter::Attach(Image& image, size_t bytes) {
    image.id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (image.id < 0)
        return false;
    void* attached = shmat(image.id, nullptr, 0);
    if (attached == reinterpret_cast<void*>(-1)) {
        shmctl(image.id, IPC_RMID, nullptr);
        return false;
    }
    image.pixels = static_cast<uint8_t*>(attached);
    image.segment = xcb_generate_id(connection_);
    // Checked, so this waits until the server has attached or refused; a server with the extension
    // may still be unable to reach this memory.
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_shm_attach_checked(connection_, image.segment, image.id, 0));
    // Marked for removal at once: it goes when the server and this process have both let go of it.
    shmctl(image.id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        image.segment = 0;
        return false;
    }
    return true;
}

void CXShmPresenter::DropEvents() {
    // Errors come as events: a window gone between two frames is told on the next target.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // Type 0 is an error. Present then refuses frames until SetTarget brings a different
        // target.
        if (event->response_type == 0)
            usable_ = false;
        std::free(event);
    }
}

bool CXShmPresenter::Present(const I420View& frame) {
    uint32_t window = 0;
    int width = 0;
    int height = 0;
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        window = window_;
        width = width_;
        height = height_;
        // With targetChanges_ at 3 and preparedChanges_ at 2 the target is new, and both become 3.
        // A SetTarget after this block makes 4, which the next frame notices; a failed Prepare is
        // not repeated before that.
        changed = preparedChanges_ != targetChanges_;
        preparedChanges_ = targetChanges_;
    }
    if (xcb_connection_has_error(connection_))
        return false;
    if (changed)
        usable_ = window != 0 && width > 0 && height > 0 && Prepare(window, width, height);
    DropEvents();
    if (!usable_)
        return false;
    Image& image = images_[next_];
    // The third frame goes into the first one's image, so it waits here if the server has not yet
    // answered for the first.
    if (image.pending) {
        std::free(xcb_get_input_focus_reply(connection_, image.read, nullptr));
        image.pending = false;
    }
    // This writes without the lock, which works because LastPicture reads the other image. A
    // failure leaves next_ alone, so the same image is filled next time.
    if (!conversion_.ToRgb32(frame, image.pixels, width * 4, width, height))
        return false;
    xcb_shm_put_image(connection_, window, gc_, width, height, 0, 0, width, height, 0, 0, kDepth,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, image.segment, 0);
    // Any reply after the copy says the server is done with the image: it copies it as it takes the request.
    image.read = xcb_get_input_focus(connection_);
    image.pending = true;
    // xcb holds requests back in a buffer; without the flush the frame could wait there until the
    // next one.
    xcb_flush(connection_);
    {
        std::lock_guard lock(mutex_);
        last_ = next_;
    }
    next_ = (next_ + 1) % kImages;
    return true;
}

}  // namespace kelomira::viewer
