/*
 * Makes JPEG data in memory with libjpeg and pads existing JPEG data with comment markers.
 */
#include "MadeJpegs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace kelomira::testing {

// The script starts with the DC scan, then gives each of the 63 AC coefficients 11 scans, bits 10
// to 0, which makes 1 + 63 * 11 = 694 at most. With scans = 13 it holds DC, all 11 scans of
// coefficient 1, and the first of coefficient 2.
std::string GreyJpeg(int width, int height, int scans) {
    std::vector<jpeg_scan_info> script;
    script.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k <= 63 && static_cast<int>(script.size()) < scans; ++k)
        for (int bit = 10; bit >= 0 && static_cast<int>(script.size()) < scans; --bit)
            script.push_back({1, {0}, k, k, bit == 10 ? 0 : bit + 1, bit});

    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    // Must follow jpeg_set_defaults, which clears the scan script. libjpeg keeps only the pointer,
    // so the vector has to outlive the compression.
    if (scans > 0) {
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width), 128);
    JSAMPROW rows[1] = {row.data()};
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffer and size are final only after jpeg_finish_compress; libjpeg leaves the malloc'ed
    // buffer to the caller.
    std::string jpeg(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return jpeg;
}

std::string PaddedWithComments(const std::string& jpeg, long long bytes) {
    std::string padded = jpeg.substr(0, 2);
    padded.reserve(jpeg.size() + static_cast<size_t>(bytes) + static_cast<size_t>(bytes / 65533 + 1) * 4);
    while (bytes > 0) {
        // A marker's 16-bit length counts its own two bytes, leaving 65533 for the body. For
        // 100000 bytes there are two markers, with bodies of 65533 and 34467.
        const long long body = std::min<long long>(bytes, 65533);
        const long long length = body + 2;
        padded += "\xFF\xFE";
        padded += static_cast<char>(length >> 8);
        padded += static_cast<char>(length & 0xFF);
        padded.append(static_cast<size_t>(body), 'k');
        bytes -= body;
    }
    return padded + jpeg.substr(2);
}

}  // namespace kelomira::testing
