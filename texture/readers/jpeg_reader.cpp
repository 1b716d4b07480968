// JPEG through libjpeg: baseline and progressive, grey or colour, from memory. The library's
// errors come back here through a long jump and its messages are dropped; nothing is printed.
#include "texture/readers/image_readers.h"

#include "math/processor_features.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

// Colour rows are decoded straight into 32-bit blue, green, red, x order (libjpeg-turbo's
// extended colour spaces), which costs a fraction of converting each row afterwards.
#ifndef JCS_EXTENSIONS
#error "the JPEG reader needs libjpeg-turbo's extended colour spaces"
#endif

namespace {

// A progressive file may hold any number of scans, and libjpeg walks every block of the picture
// once per scan, even an empty one: a small file with a large frame and tens of thousands of
// empty scans would decode for minutes. Real encoders write a few dozen scans at most; this is
// the limit libjpeg-turbo's own tools apply when asked to.
constexpr int kMaxScans = 500;

struct ErrorHooks {
    jpeg_error_mgr standard;
    std::jmp_buf jump;
};

void OnError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorHooks*>(cinfo->err)->jump, 1);
}

void OnMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
}

// Called by libjpeg at least once per scan while it absorbs a multi-scan file.
void OnProgress(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

void OnInit(j_decompress_ptr) {}
void OnTerm(j_decompress_ptr) {}

// The whole file was handed over at the start, so a request for more means the data is cut
// short: that is an error, never the same bytes again (which could loop for ever).
boolean OnFill(j_decompress_ptr cinfo) {
    ERREXIT(cinfo, JERR_INPUT_EOF);
    return FALSE;
}

void OnSkip(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    if (static_cast<unsigned long>(count) >= src->bytes_in_buffer) {
        src->next_input_byte += src->bytes_in_buffer;
        src->bytes_in_buffer = 0;
    } else {
        src->next_input_byte += count;
        src->bytes_in_buffer -= static_cast<size_t>(count);
    }
}

// The reader proper, apart from anything with a destructor, since a long jump may leave it.
HRESULT Decode(jpeg_decompress_struct* cinfo, SourceImage& image, const BYTE* bytes, size_t size) {
    auto* src = static_cast<jpeg_source_mgr*>(cinfo->mem->alloc_small(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    src->init_source = OnInit;
    src->fill_input_buffer = OnFill;
    src->skip_input_data = OnSkip;
    src->resync_to_restart = jpeg_resync_to_restart;
    src->term_source = OnTerm;
    src->next_input_byte = bytes;
    src->bytes_in_buffer = size;
    cinfo->src = src;
    // Progressive files keep every coefficient in memory; past this the library refuses
    // rather than spill to a backing store.
    cinfo->mem->max_memory_to_use = static_cast<long>(kMaxImageBytes);

    jpeg_read_header(cinfo, TRUE);
    if (cinfo->out_color_space == JCS_RGB)
        cinfo->out_color_space = JCS_EXT_BGRX;
    if (!HasMmx())
        cinfo->dct_method = JDCT_IFAST;
    if (!ImageSizeAllowed(cinfo->image_width, cinfo->image_height, 1, 4))
        return E_FAIL;
    // The description needs only the output size; decoding starts only when pixels are wanted.
    if (image.wantPixels)
        jpeg_start_decompress(cinfo);
    else
        jpeg_calc_output_dimensions(cinfo);
    const UINT width = cinfo->output_width;
    const UINT height = cinfo->output_height;
    const int components = cinfo->output_components;
    if (components == 1) {
        image.format = D3DFMT_L8;
        image.rowPitch = width;
    } else if (cinfo->out_color_space == JCS_EXT_BGRX && components == 4) {
        image.format = D3DFMT_X8R8G8B8;
        image.rowPitch = 4 * width;
    } else {
        return E_FAIL;
    }
    image.width = width;
    image.height = height;
    image.depth = 1;
    image.slicePitch = 0;
    if (!image.wantPixels)
        return S_OK;

    BYTE* out = image.AllocateBits(uint64_t{image.rowPitch} * height);
    if (out == nullptr)
        return E_OUTOFMEMORY;
    while (cinfo->output_scanline < height) {
        JSAMPROW row = out + uint64_t{image.rowPitch} * cinfo->output_scanline;
        jpeg_read_scanlines(cinfo, &row, 1);
        // The pixels are (red << 16) | (green << 8) | blue with the top byte 0.
        if (components == 4) {
            for (UINT x = 0; x < width; ++x)
                row[4 * x + 3] = 0;
        }
    }
    jpeg_finish_decompress(cinfo);
    return S_OK;
}

} // namespace

HRESULT ReadJpeg(SourceImage& image, const BYTE* bytes, size_t size) {
    jpeg_decompress_struct cinfo;
    ErrorHooks hooks;
    jpeg_progress_mgr progress = {};
    progress.progress_monitor = OnProgress;
    // Destroying is safe from any point once the memory manager pointer starts out null.
    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&hooks.standard);
    hooks.standard.error_exit = OnError;
    hooks.standard.output_message = OnMessage;
    if (setjmp(hooks.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return E_FAIL;
    }
    jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
    cinfo.progress = &progress;
    const HRESULT hr = Decode(&cinfo, image, bytes, size);
    jpeg_destroy_decompress(&cinfo);
    return hr;
}
