// The anchors of the creation figures: libjpeg-turbo and libpng decoding a whole file into one
// fresh buffer, as plainly as each library allows. Shared by the native benchmark and the
// Windows timing tool, so that both measure the same thing.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace bare {

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// The decoded samples (the file's own components); empty when libjpeg refuses the file. The
// benchmark's files are whole, so the buffer is never left behind by the error jump.
inline std::vector<unsigned char> DecodeJpeg(const std::vector<unsigned char>& file) {
    jpeg_decompress_struct d = {};
    JpegError error;
    d.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = [](j_common_ptr c) {
        longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
    };
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&d);
        return {};
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    std::vector<unsigned char> pixels(size_t(d.output_width) * d.output_height *
                                      d.output_components);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &pixels[size_t(d.output_scanline) * d.output_width * d.output_components];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return pixels;
}

struct PngInput {
    const std::vector<unsigned char>* file;
    size_t at;
};

// The decoded rows as the file stores them, for the benchmark's whole files.
inline std::vector<unsigned char> DecodePng(const std::vector<unsigned char>& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngInput input = {&file, 0};
    png_set_read_fn(png, &input, [](png_structp p, png_bytep out, png_size_t length) {
        auto* in = static_cast<PngInput*>(png_get_io_ptr(p));
        std::memcpy(out, in->file->data() + in->at, length);
        in->at += length;
    });
    png_read_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<unsigned char> pixels(rowBytes * height);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, &pixels[y * rowBytes], nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

} // namespace bare
