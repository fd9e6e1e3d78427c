#include "video/StreamPlayer.h"

#include "video/FrameConversion.h"
#include "video/FramePool.h"
#include "video/PipelineCloser.h"
#include "video/RtspGuard.h"
#include "video/XShmPresenter.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/missing-plugins.h>
#include <gst/video/video.h>

#include <QMetaObject>

#include <chrono>
#include <cstring>
#include <mutex>

namespace kelomira::viewer {

// What GStreamer's threads share with the player: the frame they decoded last and the player to tell, which
// the player clears under the lock before it lets go of the pipeline.
struct PlayerPipeline {
    GstElement* pipeline = nullptr;  // owned until handed to the closer
    GstElement* decode = nullptr;
    GstElement* convert = nullptr;
    StreamLimits limits;
    int generation = 0;

    // The decoding thread's own: frames converted for the user-interface thread, into images it reuses
    // once that thread has let go of them.
    CFrameConversion conversion;
    std::shared_ptr<CFramePool> images = CFramePool::Create();
    // Set before the pipeline plays; frames go to its window while it has one.
    std::unique_ptr<CXShmPresenter> presenter;

    std::mutex mutex;
    CStreamPlayer* owner = nullptr;
    QImage frame;
    QSize frameSize;
    qint64 frames = 0;  // decoded and shown, in Frame() or the window
    bool presented = false;
    bool framePosted = false;
    std::chrono::steady_clock::time_point lastPost;
    bool failed = false;
    bool videoChosen = false;

    // Between the source and the camera; outlives the pipeline. Last, so that its thread, which reports to
    // the members above, ends first.
    std::unique_ptr<CRtspGuard> guard;
};

namespace {

constexpr int kUsPerMs = 1000;
constexpr auto kPresentedNewsEvery = std::chrono::milliseconds(CStreamPlayer::kPresentedNewsEveryMs);

void EnsureGstreamer() {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

// Tells the player, on its own thread, unless it has let go of this pipeline.
void PostFrame(PlayerPipeline& shared) {
    std::lock_guard lock(shared.mutex);
    if (shared.owner)
        QMetaObject::invokeMethod(shared.owner, "OnFrame", Qt::QueuedConnection,
                                  Q_ARG(int, shared.generation));
}

void PostFailure(PlayerPipeline& shared, StreamProblem problem, const QString& detail) {
    std::lock_guard lock(shared.mutex);
    if (shared.failed)
        return;
    shared.failed = true;
    if (shared.owner)
        QMetaObject::invokeMethod(shared.owner, "OnFailure", Qt::QueuedConnection,
                                  Q_ARG(int, shared.generation), Q_ARG(int, static_cast<int>(problem)),
                                  Q_ARG(QString, detail));
}

StreamProblem ProblemOfError(const GError* error, const char* debug) {
    // rtspsrc names the camera's refusals by their status in the error's debug text only.
    if (std::strstr(debug, "(401)") || std::strstr(debug, "(403)"))
        return StreamProblem::Refused;
    if (std::strstr(debug, "(404)"))
        return StreamProblem::NotFound;
    if (error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
            case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
                return StreamProblem::Refused;
            case GST_RESOURCE_ERROR_NOT_FOUND:
                return StreamProblem::NotFound;
            case GST_RESOURCE_ERROR_OPEN_READ:
            case GST_RESOURCE_ERROR_OPEN_WRITE:
            case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
            case GST_RESOURCE_ERROR_READ:
            case GST_RESOURCE_ERROR_WRITE:
            case GST_RESOURCE_ERROR_BUSY:
                return StreamProblem::Unreachable;
            default:
                return StreamProblem::Failed;
        }
    }
    if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
            case GST_STREAM_ERROR_CODEC_NOT_FOUND:
            case GST_STREAM_ERROR_TYPE_NOT_FOUND:
            case GST_STREAM_ERROR_WRONG_TYPE:
                return StreamProblem::NoDecoder;
            case GST_STREAM_ERROR_DECODE:
            case GST_STREAM_ERROR_DEMUX:
            case GST_STREAM_ERROR_FORMAT:
                return StreamProblem::Undecodable;
            default:
                return StreamProblem::Failed;
        }
    }
    return StreamProblem::Failed;
}

GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto& shared = *static_cast<PlayerPipeline*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(message, &error, &debug);
            const std::string breach = shared.guard ? shared.guard->Breach() : std::string();
            StreamProblem problem = ProblemOfError(error, debug ? debug : "");
            QString detail = problem == StreamProblem::Failed ? QString::fromUtf8(error->message) : QString();
            if (!breach.empty()) {
                problem = StreamProblem::BeyondLimits;
                detail = QString::fromStdString(breach);
            }
            g_error_free(error);
            g_free(debug);
            PostFailure(shared, problem, detail);
            break;
        }
        case GST_MESSAGE_EOS:
            PostFailure(shared, StreamProblem::Ended, QString());
            break;
        case GST_MESSAGE_ELEMENT:
            if (gst_is_missing_plugin_message(message)) {
                gchar* what = gst_missing_plugin_message_get_description(message);
                const QString detail = QString::fromUtf8(what ? what : "");
                g_free(what);
                PostFailure(shared, StreamProblem::NoDecoder, detail);
            }
            break;
        default:
            break;
    }
    // A message dropped here is the handler's to let go of.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

bool HasDepayloader(const GstCaps* described) {
    // The description's caps name no type yet; its RTP stream's are these with the RTP type.
    GstCaps* caps = gst_caps_copy(described);
    gst_structure_set_name(gst_caps_get_structure(caps, 0), "application/x-rtp");
    GList* depayloaders =
        gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DEPAYLOADER, GST_RANK_MARGINAL);
    GList* fitting = gst_element_factory_list_filter(depayloaders, caps, GST_PAD_SINK, FALSE);
    gst_caps_unref(caps);
    const bool found = fitting != nullptr;
    gst_plugin_feature_list_free(fitting);
    gst_plugin_feature_list_free(depayloaders);
    return found;
}

// Only the first video stream of the camera's description is set up: no audio, no metadata.
gboolean OnSelectStream(GstElement*, guint, GstCaps* caps, gpointer data) {
    auto& shared = *static_cast<PlayerPipeline*>(data);
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    const gchar* media = gst_structure_get_string(structure, "media");
    {
        std::lock_guard lock(shared.mutex);
        if (shared.videoChosen || !media || std::strcmp(media, "video") != 0)
            return FALSE;
        shared.videoChosen = true;
    }
    // Said at once: without a depayloader no data would ever reach a decoder to fail in.
    if (!HasDepayloader(caps)) {
        const gchar* encoding = gst_structure_get_string(structure, "encoding-name");
        PostFailure(shared, StreamProblem::NoDecoder, QString::fromUtf8(encoding ? encoding : ""));
        return FALSE;
    }
    return TRUE;
}

void OnSourcePad(GstElement*, GstPad* pad, gpointer data) {
    auto& shared = *static_cast<PlayerPipeline*>(data);
    GstPad* sink = gst_element_get_static_pad(shared.decode, "sink");
    if (!gst_pad_is_linked(sink) && gst_pad_link(pad, sink) != GST_PAD_LINK_OK)
        PostFailure(shared, StreamProblem::NoDecoder, QString());
    gst_object_unref(sink);
}

void OnDecodedPad(GstElement*, GstPad* pad, gpointer data) {
    auto& shared = *static_cast<PlayerPipeline*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const bool video =
        caps && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/x-raw");
    if (caps)
        gst_caps_unref(caps);
    if (!video)
        return;
    GstPad* sink = gst_element_get_static_pad(shared.convert, "sink");
    if (!gst_pad_is_linked(sink))
        gst_pad_link(pad, sink);
    gst_object_unref(sink);
}

// A decoder that waits for several frames to decode them side by side adds their time to the latency.
// Decoding straight into GStreamer's buffers (direct rendering) allocates a fresh frame for each one, which
// under the viewer's fixed allocation threshold is a mapping of its own, faulted in page by page and unmapped
// again (15 a second); decoding into libav's own pooled frames costs a copy of a frame still in the cache.
void OnDecoderAdded(GstBin*, GstBin*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || !g_str_has_prefix(GST_OBJECT_NAME(factory), "avdec_"))
        return;
    GObjectClass* type = G_OBJECT_GET_CLASS(element);
    if (g_object_class_find_property(type, "thread-type"))
        gst_util_set_object_arg(G_OBJECT(element), "thread-type", "slice");
    if (g_object_class_find_property(type, "direct-rendering"))
        g_object_set(element, "direct-rendering", FALSE, nullptr);
}

void OnManager(GstElement*, GstElement* manager, gpointer) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(manager), "max-streams"))
        g_object_set(manager, "max-streams", 4u, nullptr);
}

GstFlowReturn OnSample(GstAppSink* sink, gpointer data) {
    auto& shared = *static_cast<PlayerPipeline*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) {
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    if (width > shared.limits.maxWidth || height > shared.limits.maxHeight) {
        gst_sample_unref(sample);
        PostFailure(shared, StreamProblem::TooLarge, QString("%1 x %2").arg(width).arg(height));
        return GST_FLOW_ERROR;
    }
    GstVideoFrame mapped;
    if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) {
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }
    I420View frame;
    frame.y = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0));
    frame.u = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 1));
    frame.v = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 2));
    frame.yStride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0);
    frame.uStride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 1);
    frame.vStride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 2);
    frame.width = width;
    frame.height = height;
    // Straight into the window when there is one: the user-interface thread is only told that it came.
    const bool presented = shared.presenter && shared.presenter->Present(frame);
    QImage converted;
    if (!presented) {
        QImage image = shared.images->Take(width, height);
        if (!image.isNull() &&
            shared.conversion.ToRgb32(frame, image.bits(), static_cast<int>(image.bytesPerLine()), width,
                                      height))
            converted = std::move(image);
    }
    gst_video_frame_unmap(&mapped);
    gst_sample_unref(sample);
    if (!presented && converted.isNull())
        return GST_FLOW_OK;

    bool post = false;
    {
        std::lock_guard lock(shared.mutex);
        if (!presented)
            shared.frame = std::move(converted);
        // A frame the window showed is told a few times a second: the user-interface thread has nothing
        // to draw for it.
        const auto now = std::chrono::steady_clock::now();
        const bool due = !presented || !shared.presented || shared.frameSize != QSize(width, height) ||
                         now - shared.lastPost >= kPresentedNewsEvery;
        shared.presented = presented;
        shared.frameSize = QSize(width, height);
        ++shared.frames;
        post = !shared.framePosted && due;
        if (post) {
            shared.framePosted = true;
            shared.lastPost = now;
        }
    }
    if (post)
        PostFrame(shared);
    return GST_FLOW_OK;
}

GstElement* Make(const char* factory, const char* name) {
    return gst_element_factory_make(factory, name);
}

}  // namespace

CStreamPlayer::CStreamPlayer(StreamLimits limits, QObject* parent) : QObject(parent), limits_(limits) {
    stallCheck_.setInterval(kPresentedNewsEveryMs);
    connect(&stallCheck_, &QTimer::timeout, this, &CStreamPlayer::CheckStall);
}

CStreamPlayer::~CStreamPlayer() {
    Close();
}

bool CStreamPlayer::IsAvailable(QString* missing) {
    EnsureGstreamer();
    for (const char* factory : {"rtspsrc", "decodebin", "videoconvert", "appsink", "avdec_h264"}) {
        GstElementFactory* found = gst_element_factory_find(factory);
        if (!found) {
            if (missing)
                *missing = QString::fromLatin1(factory);
            return false;
        }
        gst_object_unref(found);
    }
    return true;
}

void CStreamPlayer::Play(const QUrl& url, const QString& user, QByteArray password) {
    Close();
    EnsureGstreamer();
    const int generation = ++generation_;
    auto shared = std::make_shared<PlayerPipeline>();
    shared->limits = limits_;
    shared->generation = generation;

    GstElement* pipeline = gst_pipeline_new("kelomira-video");
    GstElement* source = Make("rtspsrc", "source");
    shared->decode = Make("decodebin", "decode");
    shared->convert = Make("videoconvert", "convert");
    GstElement* filter = Make("capsfilter", "format");
    GstElement* sink = Make("appsink", "frames");
    if (!pipeline || !source || !shared->decode || !shared->convert || !filter || !sink) {
        for (GstElement* element : {pipeline, source, shared->decode, shared->convert, filter, sink})
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        password.fill('\0');
        QString missing;
        IsAvailable(&missing);
        QMetaObject::invokeMethod(
            this,
            [this, generation, missing] { OnFailure(generation, int(StreamProblem::NoDecoder), missing); },
            Qt::QueuedConnection);
        return;
    }
    gst_bin_add_many(GST_BIN(pipeline), source, shared->decode, shared->convert, filter, sink, nullptr);
    gst_element_link_many(shared->convert, filter, sink, nullptr);

    // The credentials go in the address GStreamer is given, which nothing shows: given as properties,
    // rtspsrc answers every refusal with the same password again, until the camera locks the account;
    // from the address it tries them once.
    QUrl withCredentials = url;
    if (!user.isEmpty()) {
        withCredentials.setUserName(user);
        withCredentials.setPassword(QString::fromUtf8(password));
    }
    QByteArray location = withCredentials.toEncoded();
    withCredentials = QUrl();
    // Late packets are kept: a dropped one would smear the frames until the next key frame, while a slow
    // painter already skips whole frames at the sink.
    g_object_set(source, "location", location.constData(), "latency", guint(limits_.jitterMs),
                 "drop-on-latency", FALSE, "tcp-timeout", guint64(limits_.connectTimeoutMs) * kUsPerMs,
                 "timeout", guint64(limits_.connectTimeoutMs) * kUsPerMs, "teardown-timeout",
                 guint64(200) * kUsPerMs, "probation", 0u, nullptr);
    location.fill('\0');
    password.fill('\0');
    PlayerPipeline* raw = shared.get();
    // Over plain RTSP the guard reads what the camera sends before the source does (rtsps is read by the
    // source alone: its bytes are the TLS session's).
    if (url.scheme() == "rtsp") {
        auto guard = std::make_unique<CRtspGuard>(
            url.host().toStdString(), url.port(554), RtspGuardLimits{}, [raw](const std::string& why) {
                PostFailure(*raw, StreamProblem::BeyondLimits, QString::fromStdString(why));
            });
        std::string problem;
        if (guard->Start(&problem)) {
            const QByteArray proxy = "127.0.0.1:" + QByteArray::number(guard->Port());
            g_object_set(source, "proxy", proxy.constData(), nullptr);
            shared->guard = std::move(guard);
        }
    }
    // A camera that sends RTP from ever new sources would make the session keep each one.
    g_signal_connect(source, "new-manager", G_CALLBACK(OnManager), nullptr);

    // The decoder's own 4:2:0 passes the converter untouched; other layouts are brought to it there.
    GstCaps* format = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", nullptr);
    g_object_set(filter, "caps", format, nullptr);
    gst_caps_unref(format);
    g_object_set(sink, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, nullptr);

    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, raw, nullptr);
    g_signal_connect(source, "select-stream", G_CALLBACK(OnSelectStream), raw);
    g_signal_connect(source, "pad-added", G_CALLBACK(OnSourcePad), raw);
    g_signal_connect(shared->decode, "pad-added", G_CALLBACK(OnDecodedPad), raw);
    g_signal_connect(shared->decode, "deep-element-added", G_CALLBACK(OnDecoderAdded), nullptr);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_sync_handler(bus, OnBusMessage, raw, nullptr);
    gst_object_unref(bus);

    if (!surfaceDisplay_.empty()) {
        shared->presenter = CXShmPresenter::Open(surfaceDisplay_);
        if (shared->presenter)
            shared->presenter->SetTarget(surface_, surfaceSize_.width(), surfaceSize_.height());
    }
    shared->pipeline = pipeline;
    {
        // The guard's thread may report already.
        std::lock_guard lock(shared->mutex);
        shared->owner = this;
    }
    pipeline_ = shared;
    playing_ = false;
    streamFrames_ = 0;
    sinceFrame_.start();
    stallCheck_.start();
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        PostFailure(*shared, StreamProblem::Failed, QString());
}

void CStreamPlayer::Stop() {
    Close();
}

void CStreamPlayer::Close() {
    stallCheck_.stop();
    playing_ = false;
    if (!pipeline_)
        return;
    std::shared_ptr<PlayerPipeline> shared = std::move(pipeline_);
    // The last frame the window showed stays the latest frame.
    if (presenting_ && shared->presenter) {
        QImage last = shared->presenter->LastPicture();
        if (!last.isNull())
            frame_ = std::move(last);
    }
    presenting_ = false;
    {
        std::lock_guard lock(shared->mutex);
        shared->owner = nullptr;
    }
    GstElement* pipeline = std::exchange(shared->pipeline, nullptr);
    // The pipeline's callbacks use the shared state until it is down: the closer keeps it until then.
    CPipelineCloser::Instance().Close(pipeline, [shared] {});
}

void CStreamPlayer::OnFrame(int generation) {
    if (generation != generation_ || !pipeline_)
        return;
    qint64 frames = 0;
    {
        std::lock_guard lock(pipeline_->mutex);
        if (!pipeline_->frame.isNull())
            frame_ = std::move(pipeline_->frame);
        pipeline_->frame = QImage();
        presenting_ = pipeline_->presented;
        frameSize_ = pipeline_->frameSize;
        frames = pipeline_->frames;
        pipeline_->framePosted = false;
    }
    if (frames == streamFrames_ || (frame_.isNull() && !presenting_))
        return;
    playing_ = true;
    framesTaken_ += frames - streamFrames_;
    streamFrames_ = frames;
    sinceFrame_.start();
    emit FrameArrived();
}

QImage CStreamPlayer::Frame() const {
    if (presenting_ && pipeline_ && pipeline_->presenter) {
        QImage last = pipeline_->presenter->LastPicture();
        if (!last.isNull())
            return last;
    }
    return frame_;
}

void CStreamPlayer::SetSurface(quint32 window, QSize pixels) {
    surface_ = window;
    surfaceSize_ = pixels;
    if (pipeline_ && pipeline_->presenter)
        pipeline_->presenter->SetTarget(window, pixels.width(), pixels.height());
}

void CStreamPlayer::OnFailure(int generation, int problem, const QString& detail) {
    if (generation != generation_)
        return;
    Close();
    emit Failed(static_cast<StreamProblem>(problem), detail);
}

void CStreamPlayer::CheckStall() {
    if (!pipeline_)
        return;
    const qint64 allowed =
        playing_ ? limits_.stallTimeoutMs : limits_.stallTimeoutMs + 2 * limits_.connectTimeoutMs;
    if (sinceFrame_.elapsed() > allowed)
        OnFailure(generation_, int(StreamProblem::Stalled), QString());
}

}  // namespace kelomira::viewer
