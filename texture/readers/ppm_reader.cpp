// Portable pixmaps: "P3" (samples as decimal text) and "P6" (samples as bytes), to 32-bit
// pixels X8R8G8B8 scaled from the file's maximum sample value to 255.
#include "texture/readers/byte_cursor.h"
#include "texture/readers/image_readers.h"

#include <cctype>

namespace {

// Values past this are broken headers or samples; it keeps s * 255 within 64 bits with room.
constexpr uint64_t kMaxTokenValue = 0xFFFFFFFFu;

enum class TokenResult { Value, End, Broken };

// Skips whitespace and "#" comments (to the next line feed), then reads a run of decimal digits
// ended by whitespace or the end of the data.
TokenResult NextToken(ByteCursor& in, uint64_t* value) {
    for (;;) {
        const int c = in.peek();
        if (c < 0)
            return TokenResult::End;
        if (std::isspace(c)) {
            in.u8();
        } else if (c == '#') {
            while (in.peek() >= 0 && in.u8() != '\n') {
            }
        } else {
            break;
        }
    }
    uint64_t v = 0;
    for (;;) {
        const int c = in.peek();
        if (c < 0 || std::isspace(c))
            break;
        if (c < '0' || c > '9')
            return TokenResult::Broken;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > kMaxTokenValue)
            return TokenResult::Broken;
        in.u8();
    }
    *value = v;
    return TokenResult::Value;
}

// One X8R8G8B8 pixel (blue, green, red, 0xFF in memory). A sample above the file's maximum is
// broken and refuses the file.
bool StorePixel(BYTE* pixel, uint64_t red, uint64_t green, uint64_t blue, uint64_t maxValue) {
    if (red > maxValue || green > maxValue || blue > maxValue)
        return false;
    pixel[0] = static_cast<BYTE>(blue * 255 / maxValue);
    pixel[1] = static_cast<BYTE>(green * 255 / maxValue);
    pixel[2] = static_cast<BYTE>(red * 255 / maxValue);
    pixel[3] = 0xFF;
    return true;
}

bool ReadHeaderNumber(ByteCursor& in, uint64_t* value) {
    return NextToken(in, value) == TokenResult::Value && *value != 0;
}

} // namespace

HRESULT ReadPpm(SourceImage& image, const BYTE* bytes, size_t size) {
    ByteCursor in(bytes, size);
    const BYTE p = in.u8();
    const BYTE kind = in.u8();
    if (in.failed() || p != 'P' || (kind != '3' && kind != '6'))
        return E_FAIL;
    const bool text = kind == '3';

    uint64_t width = 0;
    uint64_t height = 0;
    if (!ReadHeaderNumber(in, &width) || !ReadHeaderNumber(in, &height))
        return E_FAIL;
    if (width > kMaxImageEdge || height > kMaxImageEdge ||
        !ImageSizeAllowed(static_cast<UINT>(width), static_cast<UINT>(height), 1, 4))
        return E_FAIL;
    // The samples can only be there if the rest of the file is long enough: three bytes a pixel
    // raw, or a digit and a separator per sample as text. A short file fails before the buffer.
    const uint64_t samples = width * height * 3;
    if (in.remaining() < (text ? 2 * samples - 1 : samples))
        return E_FAIL;
    image.format = D3DFMT_X8R8G8B8;
    image.width = static_cast<UINT>(width);
    image.height = static_cast<UINT>(height);
    image.depth = 1;
    image.rowPitch = static_cast<UINT>(4 * width);
    BYTE* out = nullptr;
    if (image.wantPixels) {
        out = image.AllocateBits(4 * width * height);
        if (out == nullptr)
            return E_OUTOFMEMORY;
    }

    uint64_t maxValue = 0;
    if (!ReadHeaderNumber(in, &maxValue))
        return E_FAIL;
    if (!image.wantPixels)
        return S_OK;
    const uint64_t pixelCount = width * height;

    if (!text) {
        if (maxValue > 255)
            return E_FAIL;
        if (in.peek() == '\r')
            in.u8();
        in.u8();
        for (uint64_t n = 0; n < pixelCount; ++n) {
            const BYTE* rgb = in.bytes(3);
            if (rgb == nullptr || !StorePixel(out + 4 * n, rgb[0], rgb[1], rgb[2], maxValue))
                return E_FAIL;
        }
        return S_OK;
    }

    for (uint64_t n = 0; n < pixelCount; ++n) {
        uint64_t rgb[3];
        for (uint64_t& sample : rgb) {
            if (NextToken(in, &sample) != TokenResult::Value)
                return E_FAIL;
        }
        if (!StorePixel(out + 4 * n, rgb[0], rgb[1], rgb[2], maxValue))
            return E_FAIL;
    }
    return S_OK;
}
