#pragma once

// An RTSP camera on loopback whose picture changes its size while it streams, as a real camera's does when
// its encoder is set anew: a test pattern in H.264 at one size, then at the next each second.
// GIO's headers name a field "signals", which Qt's keyword would turn into an access specifier.
#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>
#pragma pop_macro("signals")

#include <QSize>

#include <string>
#include <thread>
#include <vector>

namespace viewer_test {

class ResizingRtspServer {
public:
    explicit ResizingRtspServer(std::vector<QSize> sizes) : sizes_(std::move(sizes)) {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        server_ = gst_rtsp_server_new();
        gst_rtsp_server_set_address(server_, "127.0.0.1");
        gst_rtsp_server_set_service(server_, "0");
        GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
        gst_rtsp_media_factory_set_launch(factory, Launch().c_str());
        gst_rtsp_media_factory_set_shared(factory, TRUE);
        g_signal_connect(factory, "media-configure", G_CALLBACK(OnMediaConfigure), this);
        GstRTSPMountPoints* mounts = gst_rtsp_server_get_mount_points(server_);
        gst_rtsp_mount_points_add_factory(mounts, "/stream", factory);  // takes the factory
        g_object_unref(mounts);
        source_ = gst_rtsp_server_attach(server_, context_);
        port_ = gst_rtsp_server_get_bound_port(server_);
        thread_ = std::thread([this] {
            g_main_context_push_thread_default(context_);
            g_main_loop_run(loop_);
            g_main_context_pop_thread_default(context_);
        });
    }
    ~ResizingRtspServer() {
        g_main_loop_quit(loop_);
        thread_.join();
        g_source_destroy(g_main_context_find_source_by_id(context_, source_));
        if (filter_)
            gst_object_unref(filter_);
        g_object_unref(server_);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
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
            self->filter_ = gst_bin_get_by_name(GST_BIN(bin), "size");
        gst_object_unref(bin);
        GSource* timer = g_timeout_source_new(1000);
        g_source_set_callback(timer, NextSize, self, nullptr);
        g_source_attach(timer, self->context_);
        g_source_unref(timer);
    }

    static gboolean NextSize(gpointer data) {
        auto* self = static_cast<ResizingRtspServer*>(data);
        if (++self->next_ >= self->sizes_.size())
            return G_SOURCE_REMOVE;
        GstCaps* caps = gst_caps_from_string(Caps(self->sizes_[self->next_]).c_str());
        g_object_set(self->filter_, "caps", caps, nullptr);
        gst_caps_unref(caps);
        return G_SOURCE_CONTINUE;
    }

    std::vector<QSize> sizes_;
    std::size_t next_ = 0;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GstRTSPServer* server_ = nullptr;
    GstElement* filter_ = nullptr;
    guint source_ = 0;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace viewer_test
