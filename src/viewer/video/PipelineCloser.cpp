/*
 * Passes pipelines from their callers to one worker thread through a queue under a mutex. Close()
 * only queues; Run() takes one job at a time and works on it with the lock released. One condition
 * variable serves both Run(), waiting for work, and Drain(), waiting for idleness.
 */
#include "video/PipelineCloser.h"

#include <gst/gst.h>

namespace kelomira::viewer {

CPipelineCloser& CPipelineCloser::Instance() {
    static CPipelineCloser closer;
    return closer;
}

CPipelineCloser::CPipelineCloser() : thread_([this] { Run(); }) {}

CPipelineCloser::~CPipelineCloser() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void CPipelineCloser::Close(GstElement* pipeline, std::function<void()> after) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({pipeline, std::move(after)});
    }
    changed_.notify_all();
}

void CPipelineCloser::Drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void CPipelineCloser::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set before the lock is released, or Drain() would take the empty queue for a finished
        // one while this pipeline is still going down.
        busy_ = true;
        lock.unlock();
        gst_element_set_state(job.pipeline, GST_STATE_NULL);
        gst_object_unref(job.pipeline);
        if (job.after)
            job.after();
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace kelomira::viewer
