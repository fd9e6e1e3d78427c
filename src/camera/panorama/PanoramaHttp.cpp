#include "panorama/PanoramaHttp.h"

#include <httplib.h>

#include <algorithm>

namespace kelomira::camera {

namespace {

constexpr const char* kJpeg = "image/jpeg";
constexpr std::size_t kPieceBytes = 64 * 1024;

// Hands out the body piece by piece, so each content provider only says where the pieces go.
class BodyWriter {
public:
    BodyWriter(std::shared_ptr<const std::string> jpeg, const PanoramaHttpFault& fault, PauseFunction pause)
        : jpeg_(std::move(jpeg)),
          end_(std::min(jpeg_->size(), fault.cutAfterBytes.value_or(jpeg_->size()))),
          cut_(end_ < jpeg_->size()),
          pieceBytes_(fault.bytesPerInterval > 0 ? fault.bytesPerInterval : kPieceBytes),
          intervalMs_(fault.intervalMs),
          pause_(std::move(pause)) {}

    bool AllSent(std::size_t offset) const { return offset >= end_; }
    bool Cut() const { return cut_; }

    // Writes the piece at offset, after the pause of a slow transfer; false when the transfer is to end.
    bool WritePiece(std::size_t offset, httplib::DataSink& sink) {
        if (intervalMs_ > 0 && offset > 0 && !pause_(intervalMs_)) {
            return false;
        }
        const std::size_t length = std::min(pieceBytes_, end_ - offset);
        return sink.write(jpeg_->data() + offset, length);
    }

private:
    std::shared_ptr<const std::string> jpeg_;
    std::size_t end_;
    bool cut_;
    std::size_t pieceBytes_;
    int intervalMs_;
    PauseFunction pause_;
};

}  // namespace

void SendNotFound(httplib::Response& response) {
    response.status = 404;
    response.set_content("Not found\n", "text/plain");
}

void SendPanoramaFile(std::shared_ptr<const std::string> jpeg, const PanoramaHttpFault& fault,
                      PauseFunction pause, httplib::Response& response) {
    if (fault.status != 0) {
        response.status = fault.status;
        response.set_content("The camera cannot serve the panorama now\n", "text/plain");
        return;
    }
    response.status = 200;
    const std::size_t size = fault.contentLength.value_or(jpeg->size());
    auto writer = std::make_shared<BodyWriter>(std::move(jpeg), fault, std::move(pause));
    // A provider that returns false makes the server drop the connection: that is how a body is cut short.
    if (fault.chunked) {
        response.set_chunked_content_provider(kJpeg, [writer](std::size_t offset, httplib::DataSink& sink) {
            if (writer->AllSent(offset)) {
                if (writer->Cut()) {
                    return false;
                }
                sink.done();
                return true;
            }
            return writer->WritePiece(offset, sink);
        });
        return;
    }
    response.set_content_provider(size, kJpeg,
                                  [writer](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      return !writer->AllSent(offset) && writer->WritePiece(offset, sink);
                                  });
}

}  // namespace kelomira::camera
