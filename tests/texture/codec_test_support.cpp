/*
 * Builds codec views over caller memory and moves single pixels or whole rows through the codec
 * that CreateFormatCodec picks for a view. WriteOnePixel and ReadOnePixel use an 8-byte scratch
 * buffer seen as one 1 x 1 pixel with a row pitch of 8. When no codec exists, each helper falls
 * back to a visible result: all ones from a write, a pixel of -9s from a read, or rows left as
 * constructed.
 */
#include "codec_test_support.h"

#include <cstring>

SurfaceView MakeView(D3DFORMAT format, BYTE* bits, UINT rowPitch, UINT width, UINT height) {
    SurfaceView view;
    view.bits = bits;
    view.format = format;
    view.rowPitch = rowPitch;
    // Depth runs from slice 0 to 1, so the view is always a single slice. The box is then set to
    // the whole extent.
    view.extent = {0, 0, width, height, 0, 1};
    view.box = view.extent;
    return view;
}

uint64_t WriteOnePixel(D3DFORMAT format, unsigned bytes, const FloatPixel& pixel) {
    BYTE memory[8];
    std::memset(memory, 0xFF, sizeof(memory));
    std::unique_ptr<FormatCodec> codec = CreateFormatCodec(MakeView(format, memory, 8, 1, 1));
    if (!codec) {
        // All 64 bits set marks a format with no codec, and no stored value can match it.
        return ~uint64_t(0);
    }
    codec->WriteRow(0, 0, &pixel);
    uint64_t stored = 0;
    // Only the first `bytes` bytes are copied, so any bytes of the scratch memory beyond the pixel
    // never reach the result.
    std::memcpy(&stored, memory, bytes);
    return stored;
}

FloatPixel ReadOnePixel(D3DFORMAT format, unsigned bytes, uint64_t stored) {
    BYTE memory[8] = {};
    std::memcpy(memory, &stored, bytes);
    std::unique_ptr<FormatCodec> codec = CreateFormatCodec(MakeView(format, memory, 8, 1, 1));
    // The -9 channels survive only when no codec exists, because a decoded channel should not take
    // that value.
    FloatPixel pixel = {-9, -9, -9, -9};
    if (codec) {
        codec->ReadRow(0, 0, &pixel);
    }
    return pixel;
}

std::vector<FloatPixel> ReadRows(const SurfaceView& view) {
    std::unique_ptr<FormatCodec> codec = CreateFormatCodec(view);
    // The output holds box width x height pixels, packed row after row with no padding, so row y
    // starts at y x width.
    std::vector<FloatPixel> pixels(size_t(view.box.Width()) * view.box.Height());
    for (UINT y = 0; codec && y < view.box.Height(); ++y) {
        codec->ReadRow(y, 0, pixels.data() + size_t(y) * view.box.Width());
    }
    return pixels;
}

void WriteRows(const SurfaceView& view, const std::vector<FloatPixel>& pixels) {
    std::unique_ptr<FormatCodec> codec = CreateFormatCodec(view);
    // Rows are taken from `pixels` at y x box width, so the vector must hold at least width x
    // height entries.
    for (UINT y = 0; codec && y < view.box.Height(); ++y) {
        codec->WriteRow(y, 0, pixels.data() + size_t(y) * view.box.Width());
    }
}
