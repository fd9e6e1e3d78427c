#pragma once

// An RTSP camera on loopback whose picture changes its size while it streams, as a real camera's does when
// its encoder is set anew: a test pattern in H.264 at one size, then at the next each second.
// GIO's headers name a field "signals", which Qt's keyword would turn into an access specifier.
#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>
#pragma pop_macro("signals")

#include "stream/GstHandles.h"

#include <QSize>

#include <string>
#include <thread>
#include <vector>

namespace viewer_test {

class ResizingRtspServer {
public:
    explicit ResizingRtspServer(std::vector<QSize> sizes) : sizes_(std::move(sizes)) {
        context_.reset(g_main_context_new());
        loop_.reset(g_main_loop_new(context_.get(), FALSE));
        server_.reset(gst_rtsp_server_new());
        gst_rtsp_server_set_address(server_.get(), "127.0.0.1");
        gst_rtsp_server_set_service(server_.get(), "0");
        GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
        gst_rtsp_media_factory_set_launch(factory, Launch().c_str());
        gst_rtsp_media_factory_set_shared(factory, TRUE);
        g_signal_connect(factory, "media-configure", G_CALLBACK(OnMediaConfigure), this);
        kelomira::camera::GObjectPtr<GstRTSPMountPoints> mounts(
            gst_rtsp_server_get_mount_points(server_.get()));
        gst_rtsp_mount_points_add_factory(mounts.get(), "/stream", factory);  // takes the factory
        source_ = gst_rtsp_server_attach(server_.get(), context_.get());
        port_ = gst_rtsp_server_get_bound_port(server_.get());
        thread_ = std::thread([this] {
            g_main_context_push_thread_default(context_.get());
            g_main_loop_run(loop_.get());
            g_main_context_pop_thread_default(context_.get());
        });
    }
    ~ResizingRtspServer() {
        g_main_loop_quit(loop_.get());
        thread_.join();
        g_source_destroy(g_main_context_find_source_by_id(context_.get(), source_));
    }

    int Port() const { return port_; }

private:
    std::string Launch() const {
        return "( videotestsrc is-live=true ! capsfilter name=size caps=" + Caps(sizes_.front()) +
               " ! videoconvert ! x264enc tune=zerolatency speed-preset=ultrafast threads=1 key-int-max=8"
               " ! rtph264pay name=pay0 pt=96 config-interval=-1 )";
    }

    static std::string Caps(QSize size) {
        return "video/x-raw,format=I420,framerate=8/1,width=" + std::to_string(size.width()) +
               ",height=" + std::to_string(size.height());
    }

    static void OnMediaConfigure(GstRTSPMediaFactory*, GstRTSPMedia* media, gpointer data) {
        auto* self = static_cast<ResizingRtspServer*>(data);
        GstElement* bin = gst_rtsp_media_get_element(media);
        if (!self->filter_)
            self->filter_.reset(gst_bin_get_by_name(GST_BIN(bin), "size"));
        gst_object_unref(bin);
        GSource* timer = g_timeout_source_new(1000);
        g_source_set_callback(timer, NextSize, self, nullptr);
        g_source_attach(timer, self->context_.get());
        g_source_unref(timer);
    }

    static gboolean NextSize(gpointer data) {
        auto* self = static_cast<ResizingRtspServer*>(data);
        if (++self->next_ >= self->sizes_.size())
            return G_SOURCE_REMOVE;
        GstCaps* caps = gst_caps_from_string(Caps(self->sizes_[self->next_]).c_str());
        g_object_set(self->filter_.get(), "caps", caps, nullptr);
        gst_caps_unref(caps);
        return G_SOURCE_CONTINUE;
    }

    std::vector<QSize> sizes_;
    std::size_t next_ = 0;
    // Dropped in reverse: the pipeline's element, the server, then its loop and context.
    kelomira::camera::GMainContextPtr context_;
    kelomira::camera::GMainLoopPtr loop_;
    kelomira::camera::GObjectPtr<GstRTSPServer> server_;
    kelomira::camera::GObjectPtr<GstElement> filter_;
    guint source_ = 0;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace viewer_test
