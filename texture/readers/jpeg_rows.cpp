// JPEG rows through libjpeg: baseline and progressive, grey or colour, from memory. The
// library's errors come back here through a long jump and its messages are dropped; nothing is
// printed.
#include "texture/readers/picture_rows.h"

#include "math/processor_features.h"
#include "texture/readers/image_readers.h"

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

class JpegRows : public PictureRows {
  public:
    JpegRows() {
        // Destroying is safe from any point once the memory manager pointer starts out null.
        std::memset(&cinfo_, 0, sizeof(cinfo_));
        cinfo_.err = jpeg_std_error(&hooks_.standard);
        hooks_.standard.error_exit = OnError;
        hooks_.standard.output_message = OnMessage;
        progress_.progress_monitor = OnProgress;
    }
    ~JpegRows() override { jpeg_destroy_decompress(&cinfo_); }
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;

    HRESULT Open(const BYTE* bytes, size_t size) {
        if (setjmp(hooks_.jump))
            return E_FAIL;
        return ReadHeader(bytes, size);
    }

    bool Writes(D3DFORMAT rowFormat) const override {
        // libjpeg fills the fourth byte with 255, which is what the copy engine stores as the
        // alpha of an X8R8G8B8 pixel turned A8R8G8B8.
        return rowFormat == format || (format == D3DFMT_X8R8G8B8 && rowFormat == D3DFMT_A8R8G8B8);
    }

    HRESULT Start() override {
        if (stage_ != Stage::Opened)
            return E_FAIL;
        stage_ = Stage::Failed;
        if (setjmp(hooks_.jump))
            return E_FAIL;
        jpeg_start_decompress(&cinfo_);
        stage_ = Stage::Started;
        return S_OK;
    }

    HRESULT ReadRows(BYTE* dest, size_t pitch, D3DFORMAT rowFormat, RowFinish finish) override {
        if (stage_ != Stage::Started || !Writes(rowFormat))
            return E_FAIL;
        stage_ = Stage::Failed;
        if (setjmp(hooks_.jump))
            return E_FAIL;
        DecodeRows(dest, pitch, rowFormat == D3DFMT_X8R8G8B8, finish);
        return S_OK;
    }

  private:
    // The steps apart from anything with a destructor, since a long jump may leave them.
    HRESULT ReadHeader(const BYTE* bytes, size_t size) {
        jpeg_CreateDecompress(&cinfo_, JPEG_LIB_VERSION, sizeof(cinfo_));
        cinfo_.progress = &progress_;
        source_.init_source = OnInit;
        source_.fill_input_buffer = OnFill;
        source_.skip_input_data = OnSkip;
        source_.resync_to_restart = jpeg_resync_to_restart;
        source_.term_source = OnTerm;
        source_.next_input_byte = bytes;
        source_.bytes_in_buffer = size;
        cinfo_.src = &source_;
        // Progressive files keep every coefficient in memory; past this the library refuses
        // rather than spill to a backing store.
        cinfo_.mem->max_memory_to_use = static_cast<long>(kMaxImageBytes);

        jpeg_read_header(&cinfo_, TRUE);
        if (cinfo_.out_color_space == JCS_RGB)
            cinfo_.out_color_space = JCS_EXT_BGRX;
        if (!HasMmx())
            cinfo_.dct_method = JDCT_IFAST;
        if (!ImageSizeAllowed(cinfo_.image_width, cinfo_.image_height, 1, 4))
            return E_FAIL;
        // The description needs only the output size; Start begins the decoding.
        jpeg_calc_output_dimensions(&cinfo_);
        width = cinfo_.output_width;
        height = cinfo_.output_height;
        components_ = cinfo_.output_components;
        if (components_ == 1) {
            format = D3DFMT_L8;
            rowBytes = width;
        } else if (cinfo_.out_color_space == JCS_EXT_BGRX && components_ == 4) {
            format = D3DFMT_X8R8G8B8;
            rowBytes = 4 * width;
        } else {
            return E_FAIL;
        }
        fileFormat = D3DXIFF_JPG;
        stage_ = Stage::Opened;
        return S_OK;
    }

    void DecodeRows(BYTE* dest, size_t pitch, bool zeroX, RowFinish finish) {
        while (cinfo_.output_scanline < height) {
            JSAMPROW row = dest + pitch * cinfo_.output_scanline;
            jpeg_read_scanlines(&cinfo_, &row, 1);
            // X8R8G8B8 pixels are (red << 16) | (green << 8) | blue with the top byte 0.
            if (zeroX && components_ == 4) {
                for (UINT x = 0; x < width; ++x)
                    row[4 * x + 3] = 0;
            }
            if (finish != nullptr)
                finish(row, row, width);
        }
        jpeg_finish_decompress(&cinfo_);
    }

    jpeg_decompress_struct cinfo_;
    ErrorHooks hooks_;
    jpeg_progress_mgr progress_ = {};
    jpeg_source_mgr source_ = {};
    int components_ = 0;
    enum class Stage { Failed, Opened, Started };
    Stage stage_ = Stage::Failed;
};

} // namespace

HRESULT OpenJpegRows(const BYTE* bytes, size_t size, std::unique_ptr<PictureRows>* rows) {
    return OpenRowsOf<JpegRows>(bytes, size, rows);
}
