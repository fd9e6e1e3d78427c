#ifndef KELOMIRA_CAMERA_STREAM_GST_HANDLES_H
#define KELOMIRA_CAMERA_STREAM_GST_HANDLES_H

#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace kelomira::camera {

// GLib's reference-counted objects and main loop in unique_ptr, each dropped with its unref.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GMainContextUnref {
    void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
using GMainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;

struct GMainLoopUnref {
    void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
using GMainLoopPtr = std::unique_ptr<GMainLoop, GMainLoopUnref>;

}  // namespace kelomira::camera

#endif
