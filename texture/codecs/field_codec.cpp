// Packed-field pixels: one layout row per format says where each channel is read from and what
// each stored field is written from. Each layout is compiled into its own pair of row loops at
// build time; a codec picks its pair once, so a pixel costs no call and no branch on the format.
#include "texture/codecs/field_codec.h"

#include "texture/codecs/dither.h"
#include "texture/codecs/float_rounding.h"
#include "texture/codecs/format_table.h"

#include <cstring>
#include <new>
#include <utility>

namespace {
// Where one intermediate channel comes from: a field (bits > 0) or a constant.
struct ChannelSource {
    // The field sits at bit shift of the pixel value that LoadPixel builds, and is bits wide; with
    // bits 0 the channel reads as constant, since Compile then gives it mask 0 and divisor 1.
    unsigned char shift, bits;
    bool isSigned;
    float constant;
};

// What one stored field is written from: one intermediate channel, or luminance from colour
// with the weights of the HDTV primaries. Fields not listed (X bits) are written as 0.
enum FieldInput : unsigned char { kRed, kGreen, kBlue, kAlpha, kLuminance };

// One stored field: bits 0 (kNone) gives it mask 0, and WritePixels skips it, so its bits stay 0.
struct FieldTarget {
    unsigned char shift, bits;
    bool isSigned;
    FieldInput input;
};

// read[c] is channel c (red, green, blue, alpha), but write[] lists fields in any order and need
// not match read[]: A8 writes alpha from write[0], and A8L8 writes luminance and then alpha.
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
// Constant channels: formats without alpha read kOne, so their pixels come out opaque, and bump
// formats without a third channel read kZero.
constexpr ChannelSource kZero = {0, 0, false, 0.0f};
constexpr ChannelSource kOne = {0, 0, false, 1.0f};

constexpr FieldTarget WR(unsigned char shift, unsigned char bits) {
    return {shift, bits, false, kRed};
}
constexpr FieldTarget WG(unsigned char shift, unsigned char bits) {
    return {shift, bits, false, kGreen};
}
constexpr FieldTarget WB(unsigned char shift, unsigned char bits) {
    return {shift, bits, false, kBlue};
}
constexpr FieldTarget WA(unsigned char shift, unsigned char bits) {
    return {shift, bits, false, kAlpha};
}
constexpr FieldTarget WL(unsigned char shift, unsigned char bits) {
    return {shift, bits, false, kLuminance};
}
constexpr FieldTarget SR(unsigned char shift, unsigned char bits) {
    return {shift, bits, true, kRed};
}
constexpr FieldTarget SG(unsigned char shift, unsigned char bits) {
    return {shift, bits, true, kGreen};
}
constexpr FieldTarget SB(unsigned char shift, unsigned char bits) {
    return {shift, bits, true, kBlue};
}
constexpr FieldTarget SA(unsigned char shift, unsigned char bits) {
    return {shift, bits, true, kAlpha};
}
constexpr FieldTarget kNone = {0, 0, false, kRed};

// Luminance formats read one field into red, green and blue alike and write it back from the
// luminance of all three, so a grey pixel survives the round trip; D3DFMT_D16_LOCKABLE is handled
// as 16-bit luminance.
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
constexpr size_t kFieldLayoutCount = sizeof(kFieldLayouts) / sizeof(kFieldLayouts[0]);
// Entries are found by a linear search on format in FindFieldLoops, so a format listed twice would
// only ever use its first row.
static_assert(kFieldLayoutCount == 28, "one layout per packed-field format of the format table");

// A layout turned into the constants the loops use. Unused channels and fields have mask 0.
struct FieldProgram {
    uint64_t readMask[4];
    uint64_t readSign[4];
    unsigned readShift[4];
    // 2^n - 1 (unsigned) or 2^(n-1) (signed): reads divide by it, so a value reads as the float
    // nearest to the quotient (a product with the rounded reciprocal can be one step off).
    float readDivisor[4];
    float readConstant[4];
    uint64_t writeMask[4];
    unsigned writeShift[4];
    double writeScale[4];
    // Signed fields: 2^(n-1), the one value that +1.0 reaches but the field cannot hold.
    int64_t writeOverflow[4];
    FieldInput writeInput[4];
};

constexpr FieldProgram Compile(const FieldLayout& layout) {
    FieldProgram p = {};
    for (int c = 0; c < 4; ++c) {
        const ChannelSource& in = layout.read[c];
        // top is the field's highest bit. It is the sign bit of a signed field and, as 2^(n-1),
        // that field's divisor.
        const uint64_t top = in.bits ? uint64_t(1) << (in.bits - 1) : 0;
        p.readMask[c] = in.bits ? (uint64_t(1) << in.bits) - 1 : 0;
        p.readSign[c] = in.isSigned ? top : 0;
        p.readShift[c] = in.shift;
        p.readDivisor[c] = in.bits ? (in.isSigned ? float(top) : float(p.readMask[c])) : 1.0f;
        p.readConstant[c] = in.constant;

        const FieldTarget& out = layout.write[c];
        const uint64_t outMask = out.bits ? (uint64_t(1) << out.bits) - 1 : 0;
        p.writeMask[c] = outMask;
        p.writeShift[c] = out.shift;
        // Worked values: WR(11, 5) gives mask 31, scale 31 and overflow 2^40, which no 32-bit
        // conversion result can equal, so unsigned fields are never adjusted; SR(0, 8) gives mask
        // 255, scale 128 and overflow 128.
        p.writeScale[c] = out.isSigned ? double(uint64_t(1) << (out.bits - 1)) : double(outMask);
        p.writeOverflow[c] = out.isSigned ? int64_t(1) << (out.bits - 1) : int64_t(1) << 40;
        p.writeInput[c] = out.input;
    }
    return p;
}

// Every layout compiled at build time, so that each format's loops are specialised on its
// constants: fields a format lacks cost nothing.
template <size_t I> struct Compiled {
    // A constexpr program lets ReadPixels<I> and WritePixels<I> fold each mask, shift and divisor
    // into the code, and skip absent fields at compile time.
    static constexpr FieldProgram program = Compile(kFieldLayouts[I]);
    static constexpr unsigned bytesPerPixel = kFieldLayouts[I].bytesPerPixel;
};

// Copies N bytes (1 to 8) into a zeroed 64-bit value, so 3- and 6-byte pixels need no aligned or
// oversized read, and bytes past N are 0.
template <unsigned N> uint64_t LoadPixel(const BYTE* p) {
    uint64_t raw = 0;
    std::memcpy(&raw, p, N);
    return raw;
}

// Only N bytes are written, so the pixels next to this one in the row are untouched.
template <unsigned N> void StorePixel(BYTE* p, uint64_t raw) {
    std::memcpy(p, &raw, N);
}

inline float ReadChannel(const FieldProgram& p, int c, uint64_t raw) {
    const uint64_t field = (raw >> p.readShift[c]) & p.readMask[c];
    // Sign extension without branches: an 8-bit signed 0x80 gives (128 ^ 128) - 128 = -128, read
    // as -1.0, and 0x7F gives 255 - 128 = 127. For unsigned fields readSign is 0 and the field
    // passes unchanged, so 31 in a 5-bit field reads as 31 / 31 = 1.0.
    const int64_t value = int64_t(field ^ p.readSign[c]) - int64_t(p.readSign[c]);
    return float(value) / p.readDivisor[c] + p.readConstant[c];
}

inline double WriteInput(FieldInput input, const FloatPixel& px) {
    switch (input) {
    case kRed:
        return px.r;
    case kGreen:
        return px.g;
    case kBlue:
        return px.b;
    case kAlpha:
        return px.a;
    case kLuminance:
        // Luminance is summed in double from the float weights, as the writers compute in double
        // to stay clear of the truncation mode.
        return double(0.2125f) * px.r + double(0.7154f) * px.g + double(0.0721f) * px.b;
    }
    // Reached only for a value outside the enumeration.
    return 0;
}

template <size_t I> void ReadPixels(const BYTE* row, UINT width, FloatPixel* out) {
    constexpr const FieldProgram& p = Compiled<I>::program;
    constexpr unsigned n = Compiled<I>::bytesPerPixel;
    // row already points at the box's first pixel of that row, since the FieldCodec constructor
    // moves view_.bits to the box origin.
    for (UINT x = 0; x < width; ++x) {
        const uint64_t raw = LoadPixel<n>(row + x * n);
        out[x] = {ReadChannel(p, 0, raw), ReadChannel(p, 1, raw), ReadChannel(p, 2, raw),
                  ReadChannel(p, 3, raw)};
    }
}

// Inside a TruncatingScope.
template <size_t I>
void WritePixels(BYTE* row, UINT width, const FloatPixel* in, const float* offsets) {
    constexpr const FieldProgram& p = Compiled<I>::program;
    constexpr unsigned n = Compiled<I>::bytesPerPixel;
    for (UINT x = 0; x < width; ++x) {
        uint64_t raw = 0;
        for (int f = 0; f < 4; ++f) {
            // Constant within each WritePixels<I>, so fields a format lacks are dropped at compile
            // time.
            if (p.writeMask[f] == 0) {
                continue;
            }
            // The dither offsets repeat every four pixels along the row. With an offset of 0.5,
            // truncation rounds: red 0.5 in a 5-bit field gives 0.5 * 31 + 0.5 = 16.
            const double v = WriteInput(p.writeInput[f], in[x]) * p.writeScale[f] + offsets[x & 3];
            // +1.0 in a signed field would wrap to -1; it is stored as the largest positive value.
            int64_t q = ConvertInMode(v);
            q -= q == p.writeOverflow[f];
            // Masking keeps the two's-complement low bits of negative values: -1 in an 8-bit
            // signed field is stored as 0xFF.
            raw |= (uint64_t(q) & p.writeMask[f]) << p.writeShift[f];
        }
        StorePixel<n>(row + x * n, raw);
    }
}

typedef void (*ReadLoop)(const BYTE* row, UINT width, FloatPixel* out);
typedef void (*WriteLoop)(BYTE* row, UINT width, const FloatPixel* in, const float* offsets);

struct FieldLoops {
    D3DFORMAT format;
    unsigned bytesPerPixel;
    ReadLoop read;
    WriteLoop write;
};

// One entry per layout, in table order, so kLoops[i] always belongs to kFieldLayouts[i].
template <size_t... I> struct LoopTable {
    static constexpr FieldLoops loops[] = {{kFieldLayouts[I].format, kFieldLayouts[I].bytesPerPixel,
                                            ReadPixels<I>, WritePixels<I>}...};
};

template <size_t... I> constexpr const FieldLoops* MakeLoops(std::index_sequence<I...>) {
    return LoopTable<I...>::loops;
}

constexpr const FieldLoops* kLoops = MakeLoops(std::make_index_sequence<kFieldLayoutCount>());

// Null for any format without a layout row, which CreateFieldCodec passes on.
const FieldLoops* FindFieldLoops(D3DFORMAT format) {
    for (size_t i = 0; i < kFieldLayoutCount; ++i) {
        if (kLoops[i].format == format) {
            return &kLoops[i];
        }
    }
    return nullptr;
}

class FieldCodec final : public FormatCodec {
  public:
    FieldCodec(const SurfaceView& view, const FieldLoops& loops)
        : FormatCodec(view), read_(loops.read), write_(loops.write) {
        // Rows are addressed from the box origin.
        const PixelBox& box = view_.box;
        // Example: D3DFMT_R8G8B8 with box.left 2 starts 6 bytes into the row. Row() then adds only
        // y and z, which are relative to the box.
        view_.bits += size_t(box.left) * loops.bytesPerPixel + size_t(box.top) * view_.rowPitch +
                      size_t(box.front) * view_.slicePitch;
    }

    void ReadRow(UINT y, UINT z, FloatPixel* out) override {
        read_(Row(y, z), width_, out);
        // The key is compared after decoding, against the value PrepareColorKey read back through
        // the same loop, so an exact float match is enough.
        ApplyColorKey(out);
    }

    void WriteRow(UINT y, UINT z, const FloatPixel* in) override {
        // Pixels from a source of another numeric kind are rescaled into the codec's own buffer
        // first, so they must be converted before the write loop reads them.
        const FloatPixel* pixels = ConvertFromSource(in);
        // ConvertInMode truncates only under this scope, and the destructor restores the previous
        // mode once the row is done.
        TruncatingScope truncating;
        write_(Row(y, z), width_, pixels, DitherRow(view_.dither, y, z));
    }

    // The key stored as one pixel (offset 0.5, no dither) and read back.
    void PrepareColorKey() override {
        BYTE stored[8] = {};
        FloatPixel key = UnquantizedKey();
        {
            TruncatingScope truncating;
            write_(stored, 1, &key, DitherRow(false, 0, 0));
        }
        // Reading overwrites key with its quantized value, for example a key channel that is not a
        // multiple of 1/31 in a 5-bit field.
        read_(stored, 1, &key);
        SetColorKey(key);
    }

  private:
    BYTE* Row(UINT y, UINT z) const {
        return view_.bits + size_t(y) * view_.rowPitch + size_t(z) * view_.slicePitch;
    }

    ReadLoop read_;
    WriteLoop write_;
};
} // namespace

// Returns null both for unknown formats and for a failed allocation. The colour key is prepared by
// CreateFormatCodec, not here.
std::unique_ptr<FormatCodec> CreateFieldCodec(const SurfaceView& view) {
    const FieldLoops* loops = FindFieldLoops(view.format);
    if (!loops) {
        return nullptr;
    }
    return std::unique_ptr<FormatCodec>(new (std::nothrow) FieldCodec(view, *loops));
}
