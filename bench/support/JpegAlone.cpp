#include "JpegAlone.h"

#include "BenchCamera.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <unistd.h>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File Open(const std::string& path, const char* mode) {
    File file(std::fopen(path.c_str(), mode));
    if (!file)
        BenchSetupFailed("cannot open " + path);
    return file;
}

}  // namespace

// libjpeg's default error handler ends the program, which is what a benchmark wants on a broken file.
RgbPicture DecodeJpegFile(const std::string& path) {
    File file = Open(path, "rb");
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file.get());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    RgbPicture picture;
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.pixels.data() + static_cast<size_t>(info.output_scanline) * picture.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

// Written as the module writes its copy: beside the target, put on disk, then renamed over it.
void EncodeJpegFile(const RgbPicture& picture, const std::string& path, int quality) {
    const std::string partial = path + ".part";
    File file = Open(partial, "wb");
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg only reads the rows; its interface just lacks const.
        auto row = const_cast<JSAMPROW>(picture.pixels.data() +
                                        static_cast<size_t>(info.next_scanline) * picture.width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (std::fflush(file.get()) != 0 || fsync(fileno(file.get())) != 0)
        BenchSetupFailed("the reference copy could not be written");
    file.reset();
    if (std::rename(partial.c_str(), path.c_str()) != 0)
        BenchSetupFailed("the reference copy could not be renamed");
}
