#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// GStreamer's, declared here so that users of the closer need not see GStreamer.
typedef struct _GstElement GstElement;

namespace kelomira::viewer {

// Takes pipelines down (to NULL, then unreferenced) on a thread of its own: a camera that is slow to take
// its TEARDOWN, or a connection that hangs, holds up that thread and never the user interface. Pipelines
// are closed in the order they came; the thread ends with the program, after the last.
class CPipelineCloser {
public:
    static CPipelineCloser& Instance();

    // Takes the reference; then runs after, if given, on the closer's thread.
    void Close(GstElement* pipeline, std::function<void()> after = {});
    // Returns once every pipeline given so far is closed.
    void Drain();

    ~CPipelineCloser();

private:
    CPipelineCloser();
    void Run();

    struct Job {
        GstElement* pipeline;
        std::function<void()> after;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace kelomira::viewer
