#pragma once

#include <QImage>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kelomira {

// What one retrieval needs, gathered on the user-interface thread.
struct RetrievalJob {
    std::string url;
    std::string imagePath;       // the download's target
    std::string scaledCopyPath;  // empty: no copy is made
    QSize scaledCopySize;
    QSize shownSize;  // the canvas's picture of imagePath, made from the same decode; empty: none
};

struct RetrievalOutcome {
    bool downloaded = false;
    QImage shownPicture;       // imagePath's picture at shownSize, when one was asked for
    uint64_t writeSerial = 0;  // the image files' write serial after the retrieval's own writes
};

// Runs panorama retrievals off the user-interface thread, one at a time: the download, one decode that both
// checks the picture and gives the scaled copy and the canvas's picture, the commit and the copy. A picture
// from outside is thus never decoded on the user-interface thread, nor more than once.
class CPanoramaRetrieval {
public:
    // Called on the retrieval's thread, never for an abandoned retrieval.
    using Done = std::function<void(RetrievalOutcome)>;

    CPanoramaRetrieval() = default;
    ~CPanoramaRetrieval();
    CPanoramaRetrieval(const CPanoramaRetrieval&) = delete;
    CPanoramaRetrieval& operator=(const CPanoramaRetrieval&) = delete;

    // Abandons the retrieval under way first.
    void Start(RetrievalJob job, Done done);
    // Ends the retrieval under way and returns once its thread has: a download within libcurl's next
    // progress call, a decode within a row of blocks or a scan. Its file and copy stay as they were then.
    void Abandon();

private:
    void Run(const RetrievalJob& job, const Done& done);

    std::thread thread_;
    std::atomic<bool> abandon_{false};
    // done runs under it, and an abandon takes it: once Abandon has it, no outcome is reported any more.
    std::mutex doneMutex_;
};

}  // namespace kelomira
