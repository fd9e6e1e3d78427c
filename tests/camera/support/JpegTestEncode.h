// Encodes JPEG files in tests with libjpeg, of any size and kind a camera might send, row by row.
#ifndef KELOMIRA_TESTS_CAMERA_JPEG_TEST_ENCODE_H
#define KELOMIRA_TESTS_CAMERA_JPEG_TEST_ENCODE_H

#include <cstddef>
#include <string>

namespace kelomira::testing {

struct TestJpegShape {
    int width = 0;
    int height = 0;
    bool progressive = false;
    bool fullChroma = false;       // 4:4:4 rather than libjpeg's default 4:2:0
    std::size_t commentBytes = 0;  // COM markers before the picture, up to 65533 bytes each
};

// A smooth gradient of the shape's size. Memory stays at a row of pixels, except that a progressive picture
// keeps libjpeg's coefficients for the whole picture while it is encoded.
std::string EncodeTestJpeg(const TestJpegShape& shape);

}  // namespace kelomira::testing

#endif
