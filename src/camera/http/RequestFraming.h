#ifndef KELOMIRA_CAMERA_REQUEST_FRAMING_H
#define KELOMIRA_CAMERA_REQUEST_FRAMING_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelomira::camera {

// Whether httplib reads a body for requests of method (POST, PUT, PATCH, DELETE, PRI); others have none.
bool MethodTakesBody(std::string_view method);

// Whether a request's header frames its body in a way that two readers may take differently, which RFC 9112
// has refused with 400: a Transfer-Encoding other than chunked alone, with a Content-Length beside it or
// given twice; Content-Lengths that are no number or differ; whitespace between a field's name and its
// colon; a field folded onto the next line; a body on a method that takes none, which the camera would read
// as the next request.
bool FramingIsAmbiguous(std::string_view header);

// Where a request ends, from its framing, so that the waiting room can read a request whole before a worker
// takes it: the body's Content-Length, or its chunks up to the last one and the trailer. It follows the
// framing as httplib reads it, and hands over whatever it does not follow (a body over the limit, a chunk
// size it cannot read) for the parser to refuse; so a mistake here only costs a worker the body's deadline.
class RequestFraming {
public:
    enum class Verdict { NeedMore, Whole, HandOver };

    // A new request, whose whole header (up to and with its empty line) is header.
    void Begin(std::string_view header, std::size_t maxBodyBytes);
    // request: the request's bytes read so far, from the start of its header. Scans on from where the last
    // call stopped.
    Verdict Scan(std::string_view request);

private:
    enum class Kind { None, Length, Chunked, TooLarge };
    enum class Stage { SizeLine, Data, Trailer };

    Verdict ScanChunks(std::string_view request);

    Kind kind_ = Kind::None;
    std::size_t maxBodyBytes_ = 0;
    std::size_t headerBytes_ = 0;
    std::uint64_t length_ = 0;
    Stage stage_ = Stage::SizeLine;
    std::size_t at_ = 0;              // where the chunk scan goes on
    std::uint64_t chunkLeft_ = 0;     // of the chunk at_ is in
    std::uint64_t contentBytes_ = 0;  // in the chunks so far
};

}  // namespace kelomira::camera

#endif
