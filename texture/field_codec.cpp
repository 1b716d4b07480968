// Packed-field pixels: one layout row per format says where each channel is read from and what
// each stored field is written from. The row loops are chosen once per codec by pixel size, so
// converting a pixel involves no call and no branch on the format.
#include "texture/field_codec.h"

#include "texture/dither.h"
#include "texture/float_rounding.h"
#include "texture/format_table.h"

#include <cstring>
#include <new>

namespace {
// Where one intermediate channel comes from: a field (bits > 0) or a constant.
struct ChannelSource {
    // shift is the position of the field's lowest bit in the pixel as LoadPixel assembles it, and
    // bits its width; bits of 0 means the channel is a constant.
    unsigned char shift, bits;
    bool isSigned;
    // Added after scaling; for a channel read from a field it is 0, so only the field value
    // counts.
    float constant;
};

// What one stored field is written from: a weighted sum of the four intermediate channels.
// Fields not listed (X bits) are written as 0.
struct FieldTarget {
    unsigned char shift, bits;
    bool isSigned;
    // Weights of red, green, blue and alpha in the value written to this field; a plain channel
    // field has a single weight of 1.
    float weight[4];
};

struct FieldLayout {
    D3DFORMAT format;
    unsigned bytesPerPixel;
    ChannelSource read[4];
    FieldTarget write[4];
};

constexpr ChannelSource U(unsigned char shift, unsigned char bits) {
    return {shift, bits, false, 0.0f};
}
constexpr ChannelSource S(unsigned char shift, unsigned char bits) {
    return {shift, bits, true, 0.0f};
}
constexpr ChannelSource kZero = {0, 0, false, 0.0f};
constexpr ChannelSource kOne = {0, 0, false, 1.0f};

constexpr FieldTarget Field(unsigned char shift, unsigned char bits, bool isSigned, float r,
                            float g, float b, float a) {
    return {shift, bits, isSigned, {r, g, b, a}};
}
constexpr FieldTarget WR(unsigned char shift, unsigned char bits) {
    return Field(shift, bits, false, 1, 0, 0, 0);
}
constexpr FieldTarget WG(unsigned char shift, unsigned char bits) {
    return Field(shift, bits, false, 0, 1, 0, 0);
}
constexpr FieldTarget WB(unsigned char shift, unsigned char bits) {
    return Field(shift, bits, false, 0, 0, 1, 0);
}
constexpr FieldTarget WA(unsigned char shift, unsigned char bits) {
    return Field(shift, bits, false, 0, 0, 0, 1);
}
// Luminance from colour, with the weights of the HDTV primaries.
constexpr FieldTarget WL(unsigned char shift, unsigned char bits) {
    return Field(shift, bits, false, 0.2125f, 0.7154f, 0.0721f, 0);
}
constexpr FieldTarget SR(unsigned char shift, unsigned char bits) {
    return Field(shift, bits, true, 1, 0, 0, 0);
}
constexpr FieldTarget SG(unsigned char shift, unsigned char bits) {
    return Field(shift, bits, true, 0, 1, 0, 0);
}
constexpr FieldTarget SB(unsigned char shift, unsigned char bits) {
    return Field(shift, bits, true, 0, 0, 1, 0);
}
constexpr FieldTarget SA(unsigned char shift, unsigned char bits) {
    return Field(shift, bits, true, 0, 0, 0, 1);
}
// With bits 0 the write mask is 0, so whatever is computed for this slot leaves the pixel
// unchanged.
constexpr FieldTarget kNone = {0, 0, false, {0, 0, 0, 0}};

// Read as red, green, blue, alpha; written fields in any order.
constexpr FieldLayout kFieldLayouts[] = {
    {D3DFMT_R8G8B8, 3, {U(16, 8), U(8, 8), U(0, 8), kOne}, {WR(16, 8), WG(8, 8), WB(0, 8), kNone}},
    {D3DFMT_A8R8G8B8,
     4,
     {U(16, 8), U(8, 8), U(0, 8), U(24, 8)},
     {WR(16, 8), WG(8, 8), WB(0, 8), WA(24, 8)}},
    {D3DFMT_X8R8G8B8,
     4,
     {U(16, 8), U(8, 8), U(0, 8), kOne},
     {WR(16, 8), WG(8, 8), WB(0, 8), kNone}},
    {D3DFMT_R5G6B5, 2, {U(11, 5), U(5, 6), U(0, 5), kOne}, {WR(11, 5), WG(5, 6), WB(0, 5), kNone}},
    {D3DFMT_X1R5G5B5,
     2,
     {U(10, 5), U(5, 5), U(0, 5), kOne},
     {WR(10, 5), WG(5, 5), WB(0, 5), kNone}},
    {D3DFMT_A1R5G5B5,
     2,
     {U(10, 5), U(5, 5), U(0, 5), U(15, 1)},
     {WR(10, 5), WG(5, 5), WB(0, 5), WA(15, 1)}},
    {D3DFMT_A4R4G4B4,
     2,
     {U(8, 4), U(4, 4), U(0, 4), U(12, 4)},
     {WR(8, 4), WG(4, 4), WB(0, 4), WA(12, 4)}},
    {D3DFMT_X4R4G4B4, 2, {U(8, 4), U(4, 4), U(0, 4), kOne}, {WR(8, 4), WG(4, 4), WB(0, 4), kNone}},
    {D3DFMT_R3G3B2, 1, {U(5, 3), U(2, 3), U(0, 2), kOne}, {WR(5, 3), WG(2, 3), WB(0, 2), kNone}},
    {D3DFMT_A8R3G3B2,
     2,
     {U(5, 3), U(2, 3), U(0, 2), U(8, 8)},
     {WR(5, 3), WG(2, 3), WB(0, 2), WA(8, 8)}},
    {D3DFMT_A8, 1, {kZero, kZero, kZero, U(0, 8)}, {WA(0, 8), kNone, kNone, kNone}},
    {D3DFMT_A2B10G10R10,
     4,
     {U(0, 10), U(10, 10), U(20, 10), U(30, 2)},
     {WR(0, 10), WG(10, 10), WB(20, 10), WA(30, 2)}},
    {D3DFMT_G16R16, 4, {U(0, 16), U(16, 16), kOne, kOne}, {WR(0, 16), WG(16, 16), kNone, kNone}},
    {D3DFMT_L8, 1, {U(0, 8), U(0, 8), U(0, 8), kOne}, {WL(0, 8), kNone, kNone, kNone}},
    {D3DFMT_A8L8, 2, {U(0, 8), U(0, 8), U(0, 8), U(8, 8)}, {WL(0, 8), WA(8, 8), kNone, kNone}},
    {D3DFMT_A4L4, 1, {U(0, 4), U(0, 4), U(0, 4), U(4, 4)}, {WL(0, 4), WA(4, 4), kNone, kNone}},
    {FMT_L16, 2, {U(0, 16), U(0, 16), U(0, 16), kOne}, {WL(0, 16), kNone, kNone, kNone}},
    {D3DFMT_D16_LOCKABLE,
     2,
     {U(0, 16), U(0, 16), U(0, 16), kOne},
     {WL(0, 16), kNone, kNone, kNone}},
    {FMT_A16L16,
     4,
     {U(0, 16), U(0, 16), U(0, 16), U(16, 16)},
     {WL(0, 16), WA(16, 16), kNone, kNone}},
    {FMT_R16G16B16,
     6,
     {U(32, 16), U(16, 16), U(0, 16), kOne},
     {WR(32, 16), WG(16, 16), WB(0, 16), kNone}},
    {FMT_A16R16G16B16,
     8,
     {U(32, 16), U(16, 16), U(0, 16), U(48, 16)},
     {WR(32, 16), WG(16, 16), WB(0, 16), WA(48, 16)}},
    {D3DFMT_V8U8, 2, {S(0, 8), S(8, 8), kZero, kOne}, {SR(0, 8), SG(8, 8), kNone, kNone}},
    {D3DFMT_L6V5U5, 2, {S(0, 5), S(5, 5), kZero, U(10, 6)}, {SR(0, 5), SG(5, 5), WA(10, 6), kNone}},
    {D3DFMT_X8L8V8U8,
     4,
     {S(0, 8), S(8, 8), kZero, U(16, 8)},
     {SR(0, 8), SG(8, 8), WA(16, 8), kNone}},
    {D3DFMT_Q8W8V8U8,
     4,
     {S(0, 8), S(8, 8), S(16, 8), S(24, 8)},
     {SR(0, 8), SG(8, 8), SB(16, 8), SA(24, 8)}},
    {D3DFMT_V16U16, 4, {S(0, 16), S(16, 16), kZero, kOne}, {SR(0, 16), SG(16, 16), kNone, kNone}},
    {D3DFMT_W11V11U10,
     4,
     {S(0, 10), S(10, 11), S(21, 11), kOne},
     {SR(0, 10), SG(10, 11), SB(21, 11), kNone}},
    {D3DFMT_A2W10V10U10,
     4,
     {S(0, 10), S(10, 10), S(20, 10), U(30, 2)},
     {SR(0, 10), SG(10, 10), SB(20, 10), WA(30, 2)}},
};
// A new packed-field format needs both a row here and this count raised, or the build fails.
static_assert(sizeof(kFieldLayouts) / sizeof(kFieldLayouts[0]) == 28,
              "one layout per packed-field format of the format table");

const FieldLayout* FindFieldLayout(D3DFORMAT format) {
    for (const FieldLayout& layout : kFieldLayouts) {
        if (layout.format == format) {
            return &layout;
        }
    }
    return nullptr;
}

// A layout turned into the constants the loops use. Unused channels and fields have mask 0.
struct FieldProgram {
    uint64_t readMask[4];
    uint64_t readSign[4];
    unsigned readShift[4];
    float readScale[4];
    float readConstant[4];
    uint64_t writeMask[4];
    unsigned writeShift[4];
    float writeScale[4];
    // Signed fields: 2^(n-1), the one value that +1.0 reaches but the field cannot hold.
    int64_t writeOverflow[4];
    float writeWeight[4][4];
};

FieldProgram Compile(const FieldLayout& layout) {
    FieldProgram p = {};
    for (int c = 0; c < 4; ++c) {
        const ChannelSource& in = layout.read[c];
        // top is 2^(bits-1), the sign bit's value. A 5-bit unsigned field gets mask 31 and scale
        // 1/31; an 8-bit signed field gets scale 1/128, so -128 reads as -1.0 and 127 as about
        // 0.992.
        const uint64_t top = in.bits ? uint64_t(1) << (in.bits - 1) : 0;
        p.readMask[c] = in.bits ? (uint64_t(1) << in.bits) - 1 : 0;
        p.readSign[c] = in.isSigned ? top : 0;
        p.readShift[c] = in.shift;
        p.readScale[c] = in.bits ? 1.0f / (in.isSigned ? float(top) : float(p.readMask[c])) : 0;
        p.readConstant[c] = in.constant;

        const FieldTarget& out = layout.write[c];
        const uint64_t outMask = out.bits ? (uint64_t(1) << out.bits) - 1 : 0;
        p.writeMask[c] = outMask;
        p.writeShift[c] = out.shift;
        // Unsigned fields scale 1.0 to the full mask (31 for 5 bits); signed fields scale 1.0 to
        // 2^(n-1), one above their largest value, hence the overflow correction.
        p.writeScale[c] = out.isSigned ? float(uint64_t(1) << (out.bits - 1)) : float(outMask);
        // Unsigned fields get 2^40, far above their largest mask of 2^16 - 1, so the correction in
        // EncodePixel only affects signed fields for in-range values.
        p.writeOverflow[c] = out.isSigned ? int64_t(1) << (out.bits - 1) : int64_t(1) << 40;
        for (int k = 0; k < 4; ++k) {
            p.writeWeight[c][k] = out.weight[k];
        }
    }
    return p;
}

// The N bytes go into a zeroed 64-bit value, so 3- and 6-byte pixels are read without touching the
// next pixel's bytes.
template <unsigned N> uint64_t LoadPixel(const BYTE* p) {
    uint64_t raw = 0;
    std::memcpy(&raw, p, N);
    return raw;
}

template <unsigned N> void StorePixel(BYTE* p, uint64_t raw) {
    std::memcpy(p, &raw, N);
}

float ReadChannel(const FieldProgram& p, int c, uint64_t raw) {
    const uint64_t field = (raw >> p.readShift[c]) & p.readMask[c];
    // Sign extension by XOR and subtraction: 8-bit 0xFF gives 0x7F - 0x80 = -1; unsigned fields
    // have readSign 0 and pass unchanged.
    const int64_t value = int64_t(field ^ p.readSign[c]) - int64_t(p.readSign[c]);
    return float(value) * p.readScale[c] + p.readConstant[c];
}

FloatPixel DecodePixel(const FieldProgram& p, uint64_t raw) {
    return {ReadChannel(p, 0, raw), ReadChannel(p, 1, raw), ReadChannel(p, 2, raw),
            ReadChannel(p, 3, raw)};
}

// Inside a TruncatingScope.
uint64_t EncodePixel(const FieldProgram& p, const FloatPixel& px, float offset) {
    uint64_t raw = 0;
    for (int f = 0; f < 4; ++f) {
        const float* w = p.writeWeight[f];
        // Summed in double so the luminance weights and 16-bit scales add no float rounding before
        // quantizing.
        const double x =
            double(w[0]) * px.r + double(w[1]) * px.g + double(w[2]) * px.b + double(w[3]) * px.a;
        // +1.0 in a signed field would wrap to -1; it is stored as the largest positive value.
        int64_t q = ConvertInMode(x * p.writeScale[f] + offset);
        q -= q == p.writeOverflow[f];
        // The mask cuts a negative value's two's complement to the field width, so -1 in an 8-bit
        // field is stored as 0xFF.
        raw |= (uint64_t(q) & p.writeMask[f]) << p.writeShift[f];
    }
    return raw;
}

template <unsigned N>
void ReadPixels(const FieldProgram& p, const BYTE* row, UINT width, FloatPixel* out) {
    for (UINT x = 0; x < width; ++x) {
        out[x] = DecodePixel(p, LoadPixel<N>(row + x * N));
    }
}

template <unsigned N>
void WritePixels(const FieldProgram& p, BYTE* row, UINT width, const FloatPixel* in,
                 const float* offsets) {
    for (UINT x = 0; x < width; ++x) {
        // The dither row holds four offsets, used in turn as x repeats every fourth pixel.
        StorePixel<N>(row + x * N, EncodePixel(p, in[x], offsets[x & 3]));
    }
}

typedef void (*ReadLoop)(const FieldProgram&, const BYTE*, UINT, FloatPixel*);
typedef void (*WriteLoop)(const FieldProgram&, BYTE*, UINT, const FloatPixel*, const float*);

struct LoopPair {
    unsigned bytesPerPixel;
    ReadLoop read;
    WriteLoop write;
};

// One loop pair per pixel size in the layout table (1, 2, 3, 4, 6 and 8 bytes); the size is a
// template argument, so the copy length is fixed at compile time.
constexpr LoopPair kLoops[] = {
    {1, ReadPixels<1>, WritePixels<1>}, {2, ReadPixels<2>, WritePixels<2>},
    {3, ReadPixels<3>, WritePixels<3>}, {4, ReadPixels<4>, WritePixels<4>},
    {6, ReadPixels<6>, WritePixels<6>}, {8, ReadPixels<8>, WritePixels<8>},
};

class FieldCodec final : public FormatCodec {
  public:
    FieldCodec(const SurfaceView& view, const FieldLayout& layout, const LoopPair& loops)
        : FormatCodec(view), program_(Compile(layout)), bytesPerPixel_(layout.bytesPerPixel),
          read_(loops.read), write_(loops.write) {
        // Rows are addressed from the box origin.
        const PixelBox& box = view_.box;
        // After this shift, Row(y, z) counts y and z from the box's top and front and the loops
        // start at the box's left edge.
        view_.bits += size_t(box.left) * bytesPerPixel_ + size_t(box.top) * view_.rowPitch +
                      size_t(box.front) * view_.slicePitch;
    }

    void ReadRow(UINT y, UINT z, FloatPixel* out) override {
        // Decoding comes first, so the colour key compares against decoded float pixels.
        read_(program_, Row(y, z), width_, out);
        ApplyColorKey(out);
    }

    void WriteRow(UINT y, UINT z, const FloatPixel* in) override {
        const FloatPixel* pixels = ConvertFromSource(in);
        // Covers the whole row loop, because EncodePixel relies on truncating conversion.
        TruncatingScope truncating;
        write_(program_, Row(y, z), width_, pixels, DitherRow(view_.dither, y, z));
    }

    // Encodes the key with a fixed 0.5 offset and no dither, then decodes it back, so the key
    // becomes a value the format can hold and decoded pixels can equal exactly; a 5-bit red of 0.5
    // becomes 16/31.
    void PrepareColorKey() override {
        uint64_t raw;
        {
            TruncatingScope truncating;
            raw = EncodePixel(program_, UnquantizedKey(), 0.5f);
        }
        SetColorKey(DecodePixel(program_, raw));
    }

  private:
    BYTE* Row(UINT y, UINT z) const {
        return view_.bits + size_t(y) * view_.rowPitch + size_t(z) * view_.slicePitch;
    }

    FieldProgram program_;
    unsigned bytesPerPixel_;
    ReadLoop read_;
    WriteLoop write_;
};
} // namespace

// Null for a format without a layout row and when the nothrow allocation fails; every layout size
// has a loop pair, so the final return is reached only if those two tables disagree.
std::unique_ptr<FormatCodec> CreateFieldCodec(const SurfaceView& view) {
    const FieldLayout* layout = FindFieldLayout(view.format);
    if (!layout) {
        return nullptr;
    }
    for (const LoopPair& loops : kLoops) {
        if (loops.bytesPerPixel == layout->bytesPerPixel) {
            return std::unique_ptr<FormatCodec>(new (std::nothrow)
                                                    FieldCodec(view, *layout, loops));
        }
    }
    return nullptr;
}
