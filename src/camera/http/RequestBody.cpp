/*
 * Gathers a request's body through httplib's reader into one string of at most maxBytes, and tells
 * a body that is too large from one that could not be read.
 */
#include "http/RequestBody.h"

#include <httplib.h>
#include <strings.h>

#include <cstdint>

#include "http/ConnectionScheduler.h"

namespace kelomira::camera {

RequestBody RequestBody::Read(const httplib::Request& request, const httplib::ContentReader& reader,
                              std::size_t maxBytes) {
    // The same test httplib makes for a chunked body.
    const bool chunked = strcasecmp(request.get_header_value("Transfer-Encoding").c_str(), "chunked") == 0;
    if (!chunked) {
        if (!request.has_header("Content-Length")) {
            return {};
        }
        if (request.get_header_value<std::uint64_t>("Content-Length") > maxBytes) {
            return {Status::TooLarge, {}};
        }
    }
    RequestBody body;
    bool tooLarge = false;
    const bool complete = reader([&](const char* data, std::size_t size) {
        // The text held is at most maxBytes, so the subtraction cannot wrap: with 90 of 100 bytes
        // held, a piece of 11 is refused and one of 10 is kept.
        if (size > maxBytes - body.text.size()) {
            tooLarge = true;
            return false;
        }
        body.text.append(data, size);
        return true;
    });
    // Tested before complete, because a receiver that returns false makes the reader fail as well,
    // and the result would then be Unreadable.
    if (tooLarge || RequestReadOverLimit()) {
        return {Status::TooLarge, {}};
    }
    if (!complete) {
        return {Status::Unreadable, {}};
    }
    return body;
}

}  // namespace kelomira::camera
