#ifndef KELOMIRA_CAMERA_REQUEST_BODY_H
#define KELOMIRA_CAMERA_REQUEST_BODY_H

#include <cstddef>
#include <string>

namespace httplib {
struct Request;
class ContentReader;
}  // namespace httplib

namespace kelomira::camera {

struct RequestBody {
    enum class Status { Read, TooLarge, Unreadable };

    Status status = Status::Read;
    std::string text;

    // Reads the body as it arrives and stops at maxBytes: a larger Content-Length is refused before any of it
    // is read, a chunked body as soon as it grows past the limit. A request with neither has no body (it
    // ends with its header), rather than one that lasts until the peer closes.
    static RequestBody Read(const httplib::Request& request, const httplib::ContentReader& reader,
                            std::size_t maxBytes);
};

}  // namespace kelomira::camera

#endif
