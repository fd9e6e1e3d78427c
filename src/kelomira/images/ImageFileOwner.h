#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <string>

namespace kelomira {

// Where a retrieval puts what it makes besides the download: the scaled copy, and the picture the canvas
// shows of the downloaded file.
struct RetrievalTargets {
    std::string scaledCopyPath;  // empty: no copy is made
    QSize scaledCopySize;
    QSize shownSize;  // empty: the canvas does not show the downloaded file
};

// The view's share of a panorama retrieval: where its copy and picture go, the picture once made, and the
// image-ready flags of the canvas and the panels. The generation controller reaches it through its view
// window.
class CImageFileOwner {
public:
    virtual RetrievalTargets TargetsForRetrieval(const std::string& imagePath) = 0;
    // After a download, once the ready flags are set: imagePath's picture, decoded by the retrieval (null
    // when none was asked for), for a canvas that shows it, which shows the new panorama at once rather than
    // at its next tick; writeSerial is the image files' write serial right after the retrieval's writes, so
    // that a later write is not mistaken for it.
    virtual void ShowRetrievedPicture(const std::string& imagePath, const QImage& picture,
                                      uint64_t writeSerial) = 0;
    virtual void SetImageReadyAll(bool ready) = 0;

protected:
    ~CImageFileOwner() = default;
};

}  // namespace kelomira
