/*
 * Streams frames rendered on demand as H.264 over RTSP, with one GLib main loop on its own thread
 * for clients and GStreamer's streaming threads for pictures. Start builds the server and its
 * media factory. When a client makes the factory build a pipeline, OnMediaConfigure gives its
 * appsrc a FrameFeed, and OnNeedData then waits for each frame's due time, renders it and pushes
 * it. The server and the feeds share one FrameSource, which may therefore outlive the server
 * object. Stop ends that source for good, so a stopped object delivers no further frames.
 */
#include "stream/RtspStreamServer.h"

#include <atomic>
#include <cstdint>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "stream/TimestampBlocks.h"

namespace kelomira::camera {

// What every client's pipeline renders its frames with; Stop ends it, so that no frame is rendered once the
// camera goes, whatever pipeline GStreamer still holds.
class FrameSource {
public:
    explicit FrameSource(FrameRenderer render) : render_(std::move(render)) {}

    // Waits until due unless stopped first: the frame rendered then, or nullopt once stopped.
    std::optional<RgbImage> Next(std::chrono::steady_clock::time_point due) {
        // The lock is held through the render as well as the wait, so renders never overlap and
        // Stop cannot return while one is running. A due time already past causes no wait, but a
        // stop is still noticed first.
        std::unique_lock lock(mutex_);
        if (stopSignal_.wait_until(lock, due, [this] { return stopped_; })) {
            return std::nullopt;
        }
        ++rendered_;
        return render_(std::chrono::system_clock::now());
    }

    std::uint64_t Rendered() const { return rendered_; }

    // Nothing clears the flag again, so a later Next returns nullopt at once. The call can block
    // for as long as a render in progress takes.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stopSignal_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable stopSignal_;
    bool stopped_ = false;
    // Atomic because Rendered reads it without the mutex, which a render may be holding.
    std::atomic<std::uint64_t> rendered_{0};
    FrameRenderer render_;
};

namespace {

constexpr const char* kSourceName = "frames";
// The elements of the launch description, checked at start so that a missing plug-in is told then.
constexpr const char* kElements[] = {"appsrc", "videoconvert", "x264enc", "rtph264pay"};

// One pipeline's feeding: its frames' pace and picture layout. Lives on the appsrc's streaming thread.
struct FrameFeed {
    std::shared_ptr<FrameSource> source;
    StreamSettings settings;
    // Empty until the first request for data, which makes the first frame due at once.
    std::optional<std::chrono::steady_clock::time_point> due;
};

void DeleteFeed(gpointer feed, GClosure*) {
    delete static_cast<FrameFeed*>(feed);
}

// GStreamer's RGB rows start on 4-byte boundaries.
int RgbStride(int width) {
    // Rounds up to a multiple of 4: 642 pixels take 1926 bytes and get a row of 1928, while 640
    // pixels take 1920 and need no padding.
    return (width * 3 + 3) / 4 * 4;
}

void OnNeedData(GstElement* element, guint, gpointer data) {
    FrameFeed& feed = *static_cast<FrameFeed*>(data);
    GstAppSrc* appsrc = GST_APP_SRC(element);
    // At 15 frames a second this is 66,666,666 ns. A frame 50 ms late keeps its due time, so it is
    // rendered without waiting and the next one stays on the old beat; one more than a full
    // interval late restarts the beat from now.
    const auto interval = std::chrono::nanoseconds(std::chrono::seconds(1)) / feed.settings.rate;
    const auto now = std::chrono::steady_clock::now();
    // A late frame starts the pace again rather than bursting to catch up.
    if (!feed.due || *feed.due + interval < now) {
        feed.due = now;
    }
    std::optional<RgbImage> picture = feed.source->Next(*feed.due);
    *feed.due += interval;
    if (!picture) {
        // The source has been stopped, so the pipeline is told that no more data will come.
        gst_app_src_end_of_stream(appsrc);
        return;
    }
    if (feed.settings.timestampBlocks) {
        const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        // The cast keeps the low 32 bits, so the drawn value wraps after about 49.7 days.
        DrawTimestampBlocks(*picture, static_cast<uint32_t>(sinceEpoch.count()));
    }
    const int stride = RgbStride(picture->Width());
    // The buffer is sized from the picture, but the caps announce the size in the settings, so the
    // renderer must return exactly that size.
    GstBuffer* buffer =
        gst_buffer_new_allocate(nullptr, static_cast<gsize>(stride) * picture->Height(), nullptr);
    GstMapInfo map;
    if (buffer == nullptr || !gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        if (buffer != nullptr) {
            gst_buffer_unref(buffer);
        }
        return;
    }
    for (int y = 0; y < picture->Height(); ++y) {
        std::memcpy(map.data + static_cast<std::size_t>(y) * stride, picture->Row(y),
                    static_cast<std::size_t>(picture->Width()) * 3);
    }
    gst_buffer_unmap(buffer, &map);
    // Only the duration is set here, because do-timestamp in the launch description makes appsrc
    // stamp the buffer itself.
    GST_BUFFER_DURATION(buffer) = static_cast<GstClockTime>(interval.count());
    gst_app_src_push_buffer(appsrc, buffer);  // takes the buffer
}

struct MediaConfigure {
    std::shared_ptr<FrameSource> source;
    StreamSettings settings;
};

// Runs for each pipeline the factory builds, so each gets its own feed and pace. Both lookups
// below return references that the caller owns, which the GObjectPtrs release.
void OnMediaConfigure(GstRTSPMediaFactory*, GstRTSPMedia* media, gpointer data) {
    const MediaConfigure& configure = *static_cast<const MediaConfigure*>(data);
    GObjectPtr<GstElement> element(gst_rtsp_media_get_element(media));
    if (!element) {
        return;
    }
    GObjectPtr<GstElement> appsrc(gst_bin_get_by_name(GST_BIN(element.get()), kSourceName));
    if (!appsrc) {
        return;
    }
    const StreamSettings& settings = configure.settings;
    // Raw bytes do not describe themselves: these caps must agree with the RGB layout that
    // OnNeedData writes.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGB", "width", G_TYPE_INT,
                                        settings.width, "height", G_TYPE_INT, settings.height, "framerate",
                                        GST_TYPE_FRACTION, settings.rate, 1, nullptr);
    g_object_set(appsrc.get(), "caps", caps, nullptr);
    gst_caps_unref(caps);
    // GLib owns the feed from here and deletes it with the appsrc.
    auto feed = std::make_unique<FrameFeed>(FrameFeed{configure.source, settings, std::nullopt});
    g_signal_connect_data(appsrc.get(), "need-data", G_CALLBACK(OnNeedData), feed.release(), DeleteFeed,
                          GConnectFlags{});
}

void DeleteConfigure(gpointer configure, GClosure*) {
    delete static_cast<MediaConfigure*>(configure);
}

// Answering REMOVE makes the filter close the client and leave it out of the returned list, which
// the caller still has to free.
GstRTSPFilterResult RemoveClient(GstRTSPServer*, GstRTSPClient*, gpointer) {
    return GST_RTSP_FILTER_REMOVE;
}

GstRTSPFilterResult RemoveSession(GstRTSPSessionPool*, GstRTSPSession*, gpointer) {
    return GST_RTSP_FILTER_REMOVE;
}

// GStreamer is initialised once per process and a failure is remembered, so later calls report the
// same reason without trying again. The elements are looked up on each call.
bool InitGstreamer(std::string* error) {
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        GError* initError = nullptr;
        if (!gst_init_check(nullptr, nullptr, &initError)) {
            failure = std::string("GStreamer cannot start: ") +
                      (initError != nullptr ? initError->message : "no reason given");
            g_clear_error(&initError);
        }
    });
    if (!failure.empty()) {
        *error = failure;
        return false;
    }
    for (const char* name : kElements) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (factory == nullptr) {
            *error = std::string("the GStreamer element ") + name + " is not installed";
            return false;
        }
        gst_object_unref(factory);
    }
    return true;
}

}  // namespace

RtspStreamServer::RtspStreamServer(std::string listenAddress, int port, StreamSettings settings,
                                   std::string user, std::string_view password, FrameRenderer render,
                                   LoginService& login)
    : listenAddress_(std::move(listenAddress)),
      requestedPort_(port),
      settings_(settings),
      auth_(std::move(user), password, login),
      frames_(std::make_shared<FrameSource>(std::move(render))) {}

RtspStreamServer::~RtspStreamServer() {
    Stop();
}

std::uint64_t RtspStreamServer::FramesRendered() const {
    return frames_->Rendered();
}

std::string RtspStreamServer::Uri(std::string_view host, int port) {
    // A colon occurs in an IPv6 literal but not in a host name or IPv4 address, so host must come
    // without a port and without brackets.
    const bool v6 = host.find(':') != std::string_view::npos;
    return "rtsp://" + (v6 ? "[" + std::string(host) + "]" : std::string(host)) + ":" + std::to_string(port) +
           std::string(kPath);
}

// OnMediaConfigure finds the source by its name, and gst-rtsp-server finds the payloader by the
// name pay0, so neither can be renamed here alone. At 15 frames a second key-int-max is 15.
std::string RtspStreamServer::LaunchDescription() const {
    // Constrained baseline with a key frame every second, and the parameter sets before each, so that a
    // client that joins the shared pipeline late starts within a second. One thread makes one slice a
    // frame: the sliced threads of zerolatency left ffmpeg decoding each slice as a frame of its own.
    return std::string("( appsrc name=") + kSourceName +
           " is-live=true format=time do-timestamp=true ! videoconvert ! video/x-raw,format=I420 ! "
           "x264enc tune=zerolatency speed-preset=ultrafast threads=1 bitrate=" +
           std::to_string(settings_.bitrateKbps) + " key-int-max=" + std::to_string(settings_.rate) +
           " ! video/x-h264,profile=constrained-baseline ! rtph264pay name=pay0 pt=96 config-interval=-1 )";
}

bool RtspStreamServer::Start(std::string* error) {
    if (!auth_.Ready()) {
        *error = "cannot derive the stream's digest keys";
        return false;
    }
    if (requestedPort_ < 0 || requestedPort_ > 65535) {
        *error = "RTSP port " + std::to_string(requestedPort_) + " is out of range";
        return false;
    }
    if (!InitGstreamer(error)) {
        return false;
    }
    context_.reset(g_main_context_new());
    loop_.reset(g_main_loop_new(context_.get(), FALSE));
    server_.reset(gst_rtsp_server_new());
    gst_rtsp_server_set_address(server_.get(), listenAddress_.c_str());
    gst_rtsp_server_set_service(server_.get(), std::to_string(requestedPort_).c_str());
    gst_rtsp_server_set_auth(server_.get(), auth_.Auth());
    // Clients are served on this loop's thread, not on threads of GStreamer's pool that Stop would not join.
    GObjectPtr<GstRTSPThreadPool> pool(gst_rtsp_server_get_thread_pool(server_.get()));
    gst_rtsp_thread_pool_set_max_threads(pool.get(), 0);

    GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
    gst_rtsp_media_factory_set_launch(factory, LaunchDescription().c_str());
    gst_rtsp_media_factory_set_shared(factory, TRUE);
    auto configure = std::make_unique<MediaConfigure>(MediaConfigure{frames_, settings_});
    g_signal_connect_data(factory, "media-configure", G_CALLBACK(OnMediaConfigure), configure.release(),
                          DeleteConfigure, GConnectFlags{});
    GObjectPtr<GstRTSPMountPoints> mounts(gst_rtsp_server_get_mount_points(server_.get()));
    gst_rtsp_mount_points_add_factory(mounts.get(), std::string(kPath).c_str(), factory);  // takes factory

    GError* bindError = nullptr;
    // The socket is bound here, not by the setters above, so a port already in use shows up as a
    // failure at this point.
    GSource* source = gst_rtsp_server_create_source(server_.get(), nullptr, &bindError);
    if (source == nullptr) {
        *error = "cannot listen for RTSP on " + listenAddress_ + " port " + std::to_string(requestedPort_) +
                 ": " + (bindError != nullptr ? bindError->message : "no reason given");
        g_clear_error(&bindError);
        server_.reset();
        return false;
    }
    sourceId_ = g_source_attach(source, context_.get());
    g_source_unref(source);
    port_ = gst_rtsp_server_get_bound_port(server_.get());
    // Started last, so a failed Start leaves no thread behind. The raw pointers stay valid because
    // Stop joins the thread before releasing the context and loop. Making the context the thread's
    // default lets code running here attach its sources to this loop.
    thread_ = std::thread([context = context_.get(), loop = loop_.get()] {
        g_main_context_push_thread_default(context);
        g_main_loop_run(loop);
        g_main_context_pop_thread_default(context);
    });
    return true;
}

void RtspStreamServer::Stop() {
    // Comes first because a streaming thread may be waiting in Next or rendering, and closing its
    // pipeline has to wait for that thread.
    frames_->Stop();
    if (thread_.joinable()) {
        // The clients and sessions live on the loop's thread: they are closed there, and the loop ends once
        // what their closing set going has run.
        GSource* close = g_idle_source_new();
        // Going through the context also covers a Stop that arrives before the thread has entered
        // g_main_loop_run, where a direct quit would be lost.
        g_source_set_callback(
            close,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<RtspStreamServer*>(data);
                g_list_free_full(gst_rtsp_server_client_filter(self->server_.get(), RemoveClient, nullptr),
                                 g_object_unref);
                GObjectPtr<GstRTSPSessionPool> sessions(
                    gst_rtsp_server_get_session_pool(self->server_.get()));
                g_list_free_full(gst_rtsp_session_pool_filter(sessions.get(), RemoveSession, nullptr),
                                 g_object_unref);
                GSource* quit = g_idle_source_new();
                // A low-priority source is dispatched only when nothing of higher priority is
                // ready, so work queued by the closings runs before the quit.
                g_source_set_priority(quit, G_PRIORITY_LOW);
                g_source_set_callback(
                    quit,
                    [](gpointer loop) -> gboolean {
                        g_main_loop_quit(static_cast<GMainLoop*>(loop));
                        return G_SOURCE_REMOVE;
                    },
                    self->loop_.get(), nullptr);
                g_source_attach(quit, self->context_.get());
                g_source_unref(quit);
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        g_source_attach(close, context_.get());
        g_source_unref(close);
        thread_.join();
    }
    // After the join the loop can no longer be in the middle of checking a request.
    auth_.Detach();
    // Zero when Start failed or never ran, and after an earlier Stop, which lets a repeated call
    // pass through.
    if (sourceId_ != 0) {
        if (GSource* source = g_main_context_find_source_by_id(context_.get(), sourceId_)) {
            g_source_destroy(source);
        }
        sourceId_ = 0;
    }
    server_.reset();
    loop_.reset();
    context_.reset();
}

}  // namespace kelomira::camera
