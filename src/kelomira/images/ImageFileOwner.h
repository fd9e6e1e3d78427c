#pragma once

namespace kelomira {

// The view's share of a panorama retrieval: the scaled copy after a download and the image-ready flags of
// the canvas and the panels. The generation controller reaches it through its view window.
class CImageFileOwner {
public:
    virtual bool SaveScaledCopy() = 0;
    virtual void SetImageReadyAll(bool ready) = 0;

protected:
    ~CImageFileOwner() = default;
};

}  // namespace kelomira
