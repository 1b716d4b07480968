// Block encoding. Colours are fitted in a luma-weighted space with a bounding-box start and a
// least-squares refinement; alphas likewise on a line. Both pre-quantize and pick indices with
// Floyd-Steinberg error diffusion confined to the block. Conversions truncate toward zero.
// This is the encoder as written from the rules, one operation after another; dxt_encode.cpp
// gives the same bytes faster where it can prove it.
#include "texture/codecs/dxt_encode_reference.h"

#include "texture/codecs/dxt_encode_basics.h"

#include "texture/codecs/float_rounding.h"

#include <algorithm>
#include <cstdint>
#include <utility>

using namespace dxt_basics;

namespace {
// Largest of the four diagonals of the box (a, b), judged by the spread of the texels along
// each; b's green and blue are exchanged with a's so that a to b follows that diagonal.
void ChooseDiagonal(const Vec3 texels[16], Vec3& a, Vec3& b, const Vec3& d, float length2) {
    // m is the centre of the box (a, b). Texel offsets are measured from it.
    Vec3 m;
    for (int c = 0; c < 3; ++c) {
        m.v[c] = (a.v[c] + b.v[c]) * 0.5f;
    }
    float sums[4] = {0, 0, 0, 0};
    for (int t = 0; t < 16; ++t) {
        // Each axis offset is weighted by that axis's box extent and divided by the squared
        // diagonal length, so axes with a wider box count for more.
        const float x = (texels[t].v[0] - m.v[0]) * d.v[0] / length2;
        const float y = (texels[t].v[1] - m.v[1]) * d.v[1] / length2;
        const float z = (texels[t].v[2] - m.v[2]) * d.v[2] / length2;
        // Each sum measures the spread along one sign pattern of (x, y, z), that is, along one of
        // the four box diagonals.
        sums[0] += (x + y + z) * (x + y + z);
        sums[1] += (x + y - z) * (x + y - z);
        sums[2] += (x - y + z) * (x - y + z);
        sums[3] += (x - y - z) * (x - y - z);
    }
    TakeDiagonal(sums, a, b);
}

// Least-squares moves of the endpoints towards the texels that chose each palette point.
void RefineEndpoints(const Vec3 texels[16], int points, Vec3& a, Vec3& b) {
    // These are the weights of a and b at each palette position. Four colours use thirds. Three
    // colours use halves, with the fourth entry unused because k stays below points.
    static const float kFour[2][4] = {{1.0f, 2.0f / 3.0f, 1.0f / 3.0f, 0.0f},
                                      {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}};
    static const float kThree[2][4] = {{1.0f, 0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 1.0f, 0.0f}};
    const float* wa = points == 4 ? kFour[0] : kThree[0];
    const float* wb = points == 4 ? kFour[1] : kThree[1];
    const float last = float(points - 1);
    for (int iteration = 0; iteration < 8; ++iteration) {
        Vec3 palette[4];
        for (int k = 0; k < points; ++k) {
            for (int c = 0; c < 3; ++c) {
                palette[k].v[c] = a.v[c] * wa[k] + b.v[c] * wb[k];
            }
        }
        const Vec3 dir = Sub(b, a);
        const float length2 = Dot(dir, dir);
        // Endpoints closer than 2^-12 apart stop the refinement before length2 is used as a
        // divisor.
        if (length2 < kTwoToMinus12) {
            return;
        }
        float saa = 0;
        float sbb = 0;
        Vec3 ga = {{0, 0, 0}};
        Vec3 gb = {{0, 0, 0}};
        for (int t = 0; t < 16; ++t) {
            // Rounds to the nearest palette position, with positions at or past the end going to
            // the last one. For example, with last 3, position 1.4 gives 1.9, which truncates to k
            // = 1.
            const float position = Dot(Sub(texels[t], a), dir) * last / length2;
            const int k =
                position < last ? std::max(0, TruncateToInteger(position + 0.5f)) : points - 1;
            // The sums and gradients all carry the same 1/8, so ga / saa is the plain
            // least-squares step. The settle test, however, sees the scaled gradients.
            saa += wa[k] * wa[k] / 8.0f;
            sbb += wb[k] * wb[k] / 8.0f;
            for (int c = 0; c < 3; ++c) {
                const float miss = palette[k].v[c] - texels[t].v[c];
                ga.v[c] += wa[k] / 8.0f * miss;
                gb.v[c] += wb[k] / 8.0f * miss;
            }
        }
        for (int c = 0; c < 3; ++c) {
            // A zero sum means no chosen point weights that endpoint, for example saa when every
            // texel picks c1 in four-colour mode. That endpoint is then left where it is.
            if (saa > 0) {
                a.v[c] -= ga.v[c] / saa;
            }
            if (sbb > 0) {
                b.v[c] -= gb.v[c] / sbb;
            }
        }
        bool settled = true;
        for (int c = 0; c < 3; ++c) {
            settled =
                settled && ga.v[c] * ga.v[c] < kTwoToMinus16 && gb.v[c] * gb.v[c] < kTwoToMinus16;
        }
        if (settled) {
            return;
        }
    }
}

// The colour half of every block (8 bytes). threeColors: DXT1 with some transparent texels.
void EncodeColorBlock(BYTE* out, const FloatPixel in[16], bool threeColors) {
    const int points = threeColors ? 3 : 4;
    const float last = float(points - 1);

    Vec3 texels[16];
    float received[16][3] = {};
    for (int t = 0; t < 16; ++t) {
        const float value[3] = {in[t].r + received[t][0], in[t].g + received[t][1],
                                in[t].b + received[t][2]};
        float error[3];
        for (int c = 0; c < 3; ++c) {
            // Pre-quantizes each channel to its level grid, the values the stored endpoints can
            // reach. The error, measured before weighting, diffuses to later texels.
            const float q = float(TruncateToInteger(value[c] * kLevels[c] + 0.5f)) / kLevels[c];
            error[c] = value[c] - q;
            texels[t].v[c] = q * kWeight[c];
        }
        PassError<3>(received, t, error);
    }

    // The box starts inverted, a at the top of the weighted range and b at 0, so min and max only
    // narrow it.
    Vec3 a = {{kWeight[0], kWeight[1], kWeight[2]}};
    Vec3 b = {{0, 0, 0}};
    for (int t = 0; t < 16; ++t) {
        for (int c = 0; c < 3; ++c) {
            a.v[c] = std::min(a.v[c], texels[t].v[c]);
            b.v[c] = std::max(b.v[c], texels[t].v[c]);
        }
    }
    const Vec3 d = Sub(b, a);
    const float length2 = Dot(d, d);
    // 1.1754944e-38 is the smallest normal float. A box of zero or subnormal size keeps its
    // corners as endpoints, and refinement also needs length2 >= 2^-12.
    if (length2 >= 1.1754944e-38f) {
        ChooseDiagonal(texels, a, b, d, length2);
        if (length2 >= kTwoToMinus12) {
            RefineEndpoints(texels, points, a, b);
        }
    }

    const unsigned qa = QuantizeEndpoint(a);
    const unsigned qb = QuantizeEndpoint(b);
    // A four-colour block with one quantized endpoint decodes every index as that colour, so
    // indices 0 are stored at once. Three-colour blocks go on, because transparent texels still
    // need index 3.
    if (!threeColors && qa == qb) {
        Store16(out, qa);
        Store16(out + 2, qb);
        Store32(out + 4, 0);
        return;
    }
    // The order of the stored values tells the decoder which mode was used.
    const unsigned color0 = threeColors ? std::min(qa, qb) : std::max(qa, qb);
    const unsigned color1 = threeColors ? std::max(qa, qb) : std::min(qa, qb);
    const Vec3 c0 = WeightedColor(color0);
    const Vec3 c1 = WeightedColor(color1);
    const Vec3 span = Sub(c1, c0);
    const float spanLength2 = Dot(span, span);

    // Palette by position along c0 -> c1, and the index that stores each position.
    Vec3 palette[4];
    palette[0] = c0;
    // c1 sits at the last position: palette[2] with three colours, palette[3] with four.
    palette[points - 1] = c1;
    for (int c = 0; c < 3; ++c) {
        if (threeColors) {
            palette[1].v[c] = (c0.v[c] + c1.v[c]) / 2.0f;
        } else {
            palette[1].v[c] = c0.v[c] + span.v[c] / 3.0f;
            palette[2].v[c] = c0.v[c] + 2.0f * span.v[c] / 3.0f;
        }
    }
    // Maps a palette position to its stored code, since the decoder reads code 1 as color1 and
    // codes 2 and 3 as the interpolated points. For example, four-colour position 3 (c1) is stored
    // as 1.
    static const unsigned kFourIndex[4] = {0, 2, 3, 1};
    static const unsigned kThreeIndex[3] = {0, 2, 1};
    const unsigned* indexOf = threeColors ? kThreeIndex : kFourIndex;

    uint32_t indices = 0;
    float diffused[16][3] = {};
    for (int t = 0; t < 16; ++t) {
        // Transparent texels take code 3 and pass on no error, so they do not pull their
        // neighbours' colours.
        if (threeColors && in[t].a < 0.5f) {
            indices |= uint32_t(3) << (2 * t);
            continue;
        }
        Vec3 value;
        for (int c = 0; c < 3; ++c) {
            value.v[c] = texels[t].v[c] + diffused[t][c];
        }
        // Equal endpoints leave spanLength2 at 0, so the position is taken as 0 instead of being
        // divided.
        const float position =
            color0 == color1 ? 0.0f : Dot(Sub(value, c0), span) * last / spanLength2;
        int k;
        // Written so that a non-finite position (from non-finite input) takes position 0.
        if (!(position > 0)) {
            k = 0;
        } else if (position >= last) {
            k = points - 1;
        } else {
            k = TruncateToInteger(position + 0.5f);
        }
        indices |= uint32_t(indexOf[k]) << (2 * t);
        const Vec3 error = Sub(value, palette[k]);
        PassError<3>(diffused, t, error.v);
    }
    Store16(out, color0);
    Store16(out + 2, color1);
    Store32(out + 4, indices);
}

} // namespace

void dxt_reference::EncodeExplicitAlpha(BYTE* out, const FloatPixel in[16]) {
    // Packs 16 four-bit alphas, texel 0 in the lowest bits, into 64 bits. For example, 0.5 gives
    // 7.5 + 0.5 = 8, error 0.5 - 8/15 ≈ -0.033.
    uint64_t bits = 0;
    float received[16][1] = {};
    for (int t = 0; t < 16; ++t) {
        const float value = in[t].a + received[t][0];
        // Clamped: an alpha of 1 plus received error must not wrap to 0.
        const int q = std::min(15, std::max(0, TruncateToInteger(value * 15.0f + 0.5f)));
        const float error = value - float(q) / 15.0f;
        bits |= uint64_t(q) << (4 * t);
        PassError<1>(received, t, &error);
    }
    for (int i = 0; i < 8; ++i) {
        out[i] = BYTE(bits >> (8 * i));
    }
}

// Endpoints lo <= hi for the alphas: a least-squares fit over the values that use the
// interpolated entries (in six-value mode, values nearer the explicit 0 or 1 are left out).
void dxt_reference::FitAlphaEndpoints(const float values[16], bool sixValues, float& lo,
                                      float& hi) {
    // n is the count of points on the line between lo and hi: 6 when the explicit 0 and 1 entries
    // are in use, 8 otherwise.
    const int n = sixValues ? 6 : 8;
    const float last = float(n - 1);
    // A range narrower than 1/256 is not refined at all; it is only clamped below.
    for (int iteration = 0; iteration < 8 && hi - lo >= 1.0f / 256.0f; ++iteration) {
        float wa[8];
        float wb[8];
        float points[8];
        for (int k = 0; k < n; ++k) {
            wa[k] = float(n - 1 - k) / last;
            wb[k] = float(k) / last;
            points[k] = lo * wa[k] + hi * wb[k];
        }
        // scale maps lo to position 0 and hi to position last.
        const float scale = last / (hi - lo);
        float ga = 0;
        float gb = 0;
        float saa = 0;
        float sbb = 0;
        for (int t = 0; t < 16; ++t) {
            const float v = values[t];
            const float position = (v - lo) * scale;
            int k;
            if (position > 0 && position < last) {
                k = TruncateToInteger(position + 0.5f);
            } else if (position >= last) {
                // In six-value mode, a value past hi but at or above the midpoint between hi and 1
                // goes to the explicit 1 and is left out of the fit. For example, with hi 0.8, v =
                // 0.95 is skipped.
                if (sixValues && v >= (hi + 1.0f) / 2.0f) {
                    continue;
                }
                k = n - 1;
            } else {
                if (sixValues && v <= lo / 2.0f) {
                    continue;
                }
                k = 0;
            }
            ga += (v - points[k]) * wa[k];
            saa += wa[k] * wa[k];
            gb += (v - points[k]) * wb[k];
            sbb += wb[k] * wb[k];
        }
        if (saa > 0) {
            lo += ga / saa;
        }
        if (sbb > 0) {
            hi += gb / sbb;
        }
        // A step can cross the endpoints; swapping keeps lo <= hi for the next iteration's scale.
        if (hi < lo) {
            std::swap(lo, hi);
        }
        // Stops once both squared gradients fall below 1/64.
        if (ga * ga < 1.0f / 64.0f && gb * gb < 1.0f / 64.0f) {
            break;
        }
    }
    lo = std::min(1.0f, std::max(0.0f, lo));
    hi = std::min(1.0f, std::max(0.0f, hi));
}

namespace {
using dxt_reference::EncodeExplicitAlpha;
using dxt_reference::FitAlphaEndpoints;

} // namespace

void dxt_reference::AlphaIndices(BYTE* out, const FloatPixel in[16], bool sixValues,
                                 const float table[8]) {
    // Position-to-code maps. Position 0 is code 0 (alpha0), the last position is code 1 (alpha1),
    // and the points between are codes 2 upward. In six-value mode, codes 6 and 7 are the explicit
    // 0 and 1.
    static const unsigned kEightIndex[8] = {0, 2, 3, 4, 5, 6, 7, 1};
    static const unsigned kSixIndex[6] = {0, 2, 3, 4, 5, 1};
    const int n = sixValues ? 6 : 8;
    const float last = float(n - 1);
    uint64_t indices = 0;
    float diffused[16][1] = {};
    for (int t = 0; t < 16; ++t) {
        const float v = in[t].a + diffused[t][0];
        float position;
        // The position is measured along table[0] -> table[1], the two stored endpoints, scaled so
        // that table[1] is at last.
        if (table[1] != table[0]) {
            position = (v - table[0]) * last / (table[1] - table[0]);
        } else {
            // Equal entries (six-value mode only): the side of v still decides whether the
            // explicit 0 or 1 is nearer, which a position of plain 0 would hide.
            position = v < table[0] ? -1.0f : (v > table[0] ? last : 0.0f);
        }
        unsigned index;
        if (position > 0 && position < last) {
            index = (sixValues ? kSixIndex : kEightIndex)[TruncateToInteger(position + 0.5f)];
        } else if (position >= last) {
            // Past the far end, six-value mode takes code 7 (explicit 1) once v reaches the
            // midpoint between table[1] and 1. Otherwise it takes the endpoint, code 1.
            index = sixValues && v >= (table[1] + 1.0f) / 2.0f ? 7 : 1;
        } else {
            index = sixValues && v <= table[0] / 2.0f ? 6 : 0;
        }
        // 3 bits per texel, texel 0 lowest. The 48 bits fill bytes 2 to 7 after the two endpoint
        // bytes.
        indices |= uint64_t(index) << (3 * t);
        // The error is taken against the decoded value of the chosen code, so diffusion follows
        // what the decoder will show.
        const float error = v - table[index];
        PassError<1>(diffused, t, &error);
    }
    for (int i = 0; i < 6; ++i) {
        out[2 + i] = BYTE(indices >> (8 * i));
    }
}

namespace {
using dxt_reference::AlphaIndices;

void EncodeInterpolatedAlpha(BYTE* out, const FloatPixel in[16]) {
    float values[16];
    float received[16][1] = {};
    float smallest = 1.0f;
    float largest = 0.0f;
    for (int t = 0; t < 16; ++t) {
        const float value = in[t].a + received[t][0];
        // Pre-quantizes each alpha to 1/255 steps with error diffusion. The endpoints are fitted
        // to these values, while index selection starts again from the raw input.
        values[t] = float(TruncateToInteger(value * 255.0f + 0.5f)) / 255.0f;
        const float error = value - values[t];
        smallest = std::min(smallest, values[t]);
        largest = std::max(largest, values[t]);
        PassError<1>(received, t, &error);
    }
    for (int i = 0; i < 8; ++i) {
        out[i] = 0;
    }
    // Every value is at least 1. Both endpoints are stored as 255 and the zeroed indices all pick
    // alpha0.
    if (smallest >= 1.0f) {
        out[0] = out[1] = 255;
        return;
    }

    // Six-value mode is used when some value reaches 0 or 1, so the explicit entries can carry
    // them. The fit then starts from the values strictly inside (0, 1).
    const bool sixValues = smallest <= 0.0f || largest >= 1.0f;
    float lo = smallest;
    float hi = largest;
    if (sixValues) {
        lo = 1.0f;
        hi = 0.0f;
        for (float v : values) {
            if (v > 0.0f) {
                lo = std::min(lo, v);
            }
            if (v < 1.0f) {
                hi = std::max(hi, v);
            }
        }
        // Only 0s and 1s: the explicit entries carry them; span the whole range.
        if (hi < lo) {
            lo = 0.0f;
            hi = 1.0f;
        }
    }
    FitAlphaEndpoints(values, sixValues, lo, hi);

    const BYTE low = BYTE(TruncateToInteger(lo * 255.0f + 0.5f));
    const BYTE high = BYTE(TruncateToInteger(hi * 255.0f + 0.5f));
    // In eight-value mode, equal endpoints decode alike, so the zeroed index bytes are left as
    // they are.
    if (!sixValues && low == high) {
        out[0] = out[1] = low;
        return;
    }
    // The stored order selects the decoder's mode: alpha0 > alpha1 for eight values.
    out[0] = sixValues ? low : high;
    out[1] = sixValues ? high : low;
    float table[8];
    // The table is built from the stored bytes, so AlphaIndices compares against the decoder's
    // actual values.
    Dxt5AlphaTable(out[0], out[1], table);

    AlphaIndices(out, in, sixValues, table);
}

} // namespace

HRESULT ReferenceEncodeBlockDxt1(BYTE* block, const FloatPixel in[16]) {
    int transparent = 0;
    for (int t = 0; t < 16; ++t) {
        // Texels with alpha below 0.5 are the ones stored as transparent.
        transparent += in[t].a < 0.5f;
    }
    // A fully transparent block: color0 0 <= color1 0xFFFF selects three-colour mode, and every
    // index is 3.
    if (transparent == 16) {
        Store16(block, 0x0000);
        Store16(block + 2, 0xFFFF);
        Store32(block + 4, 0xFFFFFFFF);
        return S_OK;
    }
    EncodeColorBlock(block, in, transparent > 0);
    return S_OK;
}

// DXT3 is 8 bytes of explicit alpha followed by the 8-byte colour half in four-colour mode.
HRESULT ReferenceEncodeBlockDxt3(BYTE* block, const FloatPixel in[16]) {
    EncodeExplicitAlpha(block, in);
    EncodeColorBlock(block + 8, in, false);
    return S_OK;
}

HRESULT ReferenceEncodeBlockDxt5(BYTE* block, const FloatPixel in[16]) {
    EncodeInterpolatedAlpha(block, in);
    EncodeColorBlock(block + 8, in, false);
    return S_OK;
}

// DXT2 and DXT4 premultiply colour by alpha first, then encode as DXT3 and DXT5.
HRESULT ReferenceEncodeBlockDxt2(BYTE* block, const FloatPixel in[16]) {
    FloatPixel premultiplied[16];
    Premultiply(in, premultiplied);
    return ReferenceEncodeBlockDxt3(block, premultiplied);
}

HRESULT ReferenceEncodeBlockDxt4(BYTE* block, const FloatPixel in[16]) {
    FloatPixel premultiplied[16];
    Premultiply(in, premultiplied);
    return ReferenceEncodeBlockDxt5(block, premultiplied);
}
