/*
 * Start launches a thread on which Run downloads the panorama, decodes it inside the download's
 * body check, then scales that one picture for the copy file and the canvas and reports the
 * outcome. The abandon_ flag reaches both the download and the decode, and Abandon sets it and
 * joins the thread.
 */
#include "generation/PanoramaRetrieval.h"

#include "generation/ImageDownload.h"
#include "images/ImageFileWrites.h"
#include "images/ScaledCopy.h"

#include <algorithm>

namespace kelomira {

CPanoramaRetrieval::~CPanoramaRetrieval() {
    Abandon();
}

void CPanoramaRetrieval::Start(RetrievalJob job, Done done) {
    // The join must come before the flag is cleared, or the old thread could miss its stop;
    // assigning over a joinable std::thread would also end the process.
    Abandon();
    abandon_ = false;
    thread_ = std::thread([this, job = std::move(job), done = std::move(done)] { Run(job, done); });
}

void CPanoramaRetrieval::Abandon() {
    {
        // The lock is dropped before the join, because Run takes it at its end and would otherwise
        // deadlock.
        std::lock_guard lock(doneMutex_);
        abandon_ = true;
    }
    if (thread_.joinable())
        thread_.join();
}

void CPanoramaRetrieval::Run(const RetrievalJob& job, const Done& done) {
    // One decode at the step that covers both the copy and the canvas.
    const QSize covering(std::max(job.scaledCopySize.width(), job.shownSize.width()),
                         std::max(job.scaledCopySize.height(), job.shownSize.height()));
    QImage picture;
    const auto decodeBody = [&](const std::string& body) {
        picture = DecodePanorama(body, covering, &abandon_).picture;
        return !picture.isNull();
    };
    RetrievalOutcome outcome;
    outcome.downloaded = DownloadFile(job.url, job.imagePath, {}, decodeBody, &abandon_);
    if (outcome.downloaded && !job.scaledCopyPath.empty() &&
        WriteScaledJpeg(picture, job.imagePath, job.scaledCopyPath, job.scaledCopySize.width(),
                        job.scaledCopySize.height()))
        NoteImageFileWritten();
    // A copy written over the download itself is what the canvas shows then: it reads that file.
    if (outcome.downloaded && !job.shownSize.isEmpty() && job.scaledCopyPath != job.imagePath)
        outcome.shownPicture = picture.scaled(job.shownSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    outcome.writeSerial = ImageFileWriteSerial();
    // done runs with the mutex held, so it must not call Start or Abandon itself.
    std::lock_guard lock(doneMutex_);
    if (!abandon_)
        done(std::move(outcome));
}

}  // namespace kelomira
