// The colour half of every lane's block: the pre-quantization pass, the endpoint fit (in lanes,
// dxt_encode_color_fit_lanes.h, or block by block), its finish and the index pass. Part of the
// lane code (dxt_encode_lanes.h).
#pragma once

#include "texture/codecs/dxt_encode_color_fit_lanes.h"
#include "texture/codecs/dxt_encode_lanes.h"

#if FLT_EVAL_METHOD == 0 && defined(__SSE2__)

#include <cstdint>

namespace dxt_encode_steps {
namespace {

// QuantizeColors for every lane's block, the quantized texels kept as lanes.
template <class L>
void QuantizeColorLanes(const LanePixels<L>& in, typename L::F quantized[16][3]) {
    using F = typename L::F;
    // received holds the error passed into each texel from earlier ones in its own block. It
    // starts at zero, so texel 0 is quantized from its input alone.
    F received[16][3];
    for (int t = 0; t < 16; ++t) {
        for (int c = 0; c < 3; ++c) {
            received[t][c] = L::Zero();
        }
    }
    // Texels run in raster order, t = 4 * y + x. Error only moves forward, so each texel's
    // received total is complete when the loop reaches it.
    for (int t = 0; t < 16; ++t) {
        F error[3];
        for (int c = 0; c < 3; ++c) {
            const F levels = L::Set(kLevels[c]);
            const F value = L::Add(in.pixel[t][c], received[t][c]);
            // Rounds value to the nearest level by truncating value * levels + 0.5. For example,
            // in a channel of 31 levels, 0.5 gives 15.5 + 0.5 = 16, so the quotient is 16 / 31 ≈
            // 0.516 and the error is ≈ -0.016.
            const auto q = L::Truncate(L::Add(L::Mul(value, levels), L::Set(0.5f)));
            const F quotient = L::Div(L::ToFloat(q), levels);
            // The error is measured before weighting, so diffusion runs in the unweighted space;
            // only the kept texel carries kWeight.
            error[c] = L::Sub(value, quotient);
            quantized[t][c] = L::Mul(quotient, L::Set(kWeight[c]));
        }
        // Hands 7/16, 3/16, 5/16 and 1/16 of the error to the right, lower-left, lower and
        // lower-right neighbours that lie inside the block.
        PassErrorLanes<L, 3>(received, t, error);
    }
}

// The quantized texels of each lane's block, for the fit block by block.
template <class L> void ScatterTexels(const typename L::F quantized[16][3], Texels texels[]) {
    // Each float vector is stored to memory once and spread to the blocks. Every block gets the
    // same values in two layouts: per texel (t[t].v) and per channel (plane[c][t]).
    for (int t = 0; t < 16; ++t) {
        for (int c = 0; c < 3; ++c) {
            float lanes[L::kLanes];
            L::Store(lanes, quantized[t][c]);
            for (int i = 0; i < L::kLanes; ++i) {
                texels[i].t[t].v[c] = lanes[i];
                texels[i].plane[c][t] = lanes[i];
            }
        }
    }
}

// What the index pass needs of every lane's endpoints (ColorFit as lanes), and the stored
// endpoints of each block.
template <class L> struct ColorLanes {
    // c0 and span are the decoded, weighted first endpoint and c1 - c0. palette holds the points
    // in order of position along c0 -> c1, not in stored-index order.
    typename L::F c0[3];
    typename L::F span[3];
    typename L::F palette[4][3];
    // last is the highest palette position: 2 in three-colour mode, 3 in four. The index pass
    // clamps positions to it.
    typename L::F last;
    typename L::F spanLength2;
    // equal is all-ones where the stored endpoints are the same. The index pass then forces the
    // position to 0, whatever the division by a zero spanLength2 gives.
    typename L::F equal;
    typename L::F three;
    typename L::I indexOf[4];
    uint32_t color0[L::kLanes];
    uint32_t color1[L::kLanes];
};

// The fits of blocks fitted one by one, as lanes.
template <class L> ColorLanes<L> ColorLanesOf(const ColorFit fit[]) {
    // ColorFit is laid out block by block. Each field is first gathered into a per-lane float or
    // int array, then loaded as one vector.
    constexpr int N = L::kLanes;
    float c0[3][N], span[3][N], palette[4][3][N], last[N], spanLength2[N];
    bool equal[N], three[N];
    int32_t indexOf[4][N];
    ColorLanes<L> lanes;
    for (int i = 0; i < N; ++i) {
        const ColorFit& f = fit[i];
        for (int c = 0; c < 3; ++c) {
            c0[c][i] = f.c0.v[c];
            span[c][i] = f.span.v[c];
            for (int k = 0; k < 4; ++k) {
                palette[k][c][i] = f.palette[k].v[c];
            }
        }
        // Same last as the reference, chosen per block, so lanes in different modes can share one
        // vector.
        last[i] = f.threeColors ? 2.0f : 3.0f;
        spanLength2[i] = f.spanLength2;
        // equal compares the stored 16-bit values, as the reference's color0 == color1 does, not
        // the weighted colours.
        equal[i] = f.color0 == f.color1;
        three[i] = f.threeColors;
        for (int k = 0; k < 4; ++k) {
            indexOf[k][i] = int32_t((f.threeColors ? kThreeIndex : kFourIndex)[k]);
        }
        lanes.color0[i] = f.color0;
        lanes.color1[i] = f.color1;
    }
    for (int c = 0; c < 3; ++c) {
        lanes.c0[c] = OfLanes<L>(c0[c]);
        lanes.span[c] = OfLanes<L>(span[c]);
        for (int k = 0; k < 4; ++k) {
            lanes.palette[k][c] = OfLanes<L>(palette[k][c]);
        }
    }
    lanes.last = OfLanes<L>(last);
    lanes.spanLength2 = OfLanes<L>(spanLength2);
    lanes.equal = AllOnesWhere<L>(equal);
    lanes.three = AllOnesWhere<L>(three);
    for (int k = 0; k < 4; ++k) {
        lanes.indexOf[k] = L::LoadInt(indexOf[k]);
    }
    return lanes;
}

// FinishColors for every lane's endpoints a and b at once, each lane the one-block operations;
// finished[i]: block i is one colour in four-colour mode (both endpoints equal, every index 0).
template <class L>
ColorLanes<L> FinishColorLanes(const typename L::F a[3], const typename L::F b[3],
                               const bool threeColors[], bool finished[]) {
    using F = typename L::F;
    using I = typename L::I;
    constexpr int N = L::kLanes;
    ColorLanes<L> lanes;
    // Converts the per-block mode flags into an all-ones/all-zero mask. Every later mode choice in
    // this function is a select on it.
    lanes.three = AllOnesWhere<L>(threeColors);
    // QuantizeEndpoint: std::min(1, std::max(0, e * unweight)) operand for operand.
    I qa = L::SetInt(0);
    I qb = L::SetInt(0);
    // Packs each endpoint as 5-6-5: red from bit 11, green from bit 5, blue from bit 0. For
    // example, channels 31, 0, 31 give 0xF800 | 0x1F = 0xF81F.
    const int shift[3] = {11, 5, 0};
    for (int c = 0; c < 3; ++c) {
        const F unweight = L::Set(kUnweight[c]);
        const F levels = L::Set(kLevels[c]);
        // Clamping to [0, 1] before rounding keeps each channel within its bit field, so the OR
        // below cannot spill into a neighbouring channel.
        const F va = L::Min(L::Max(L::Mul(a[c], unweight), L::Zero()), L::Set(1.0f));
        const F vb = L::Min(L::Max(L::Mul(b[c], unweight), L::Zero()), L::Set(1.0f));
        qa = L::OrInt(
            qa, L::ShiftLeft(L::Truncate(L::Add(L::Mul(va, levels), L::Set(0.5f))), shift[c]));
        qb = L::OrInt(
            qb, L::ShiftLeft(L::Truncate(L::Add(L::Mul(vb, levels), L::Set(0.5f))), shift[c]));
    }
    // The stored order tells the decoder the mode: color0 <= color1 for three colours.
    const I color0 = L::SelectInt(lanes.three, L::MinInt(qa, qb), L::MaxInt(qa, qb));
    const I color1 = L::SelectInt(lanes.three, L::MaxInt(qa, qb), L::MinInt(qa, qb));
    lanes.equal = L::EqualInt(color0, color1);
    int32_t stored0[N];
    int32_t stored1[N];
    L::StoreInt(stored0, color0);
    L::StoreInt(stored1, color1);
    for (int i = 0; i < N; ++i) {
        lanes.color0[i] = uint32_t(stored0[i]);
        lanes.color1[i] = uint32_t(stored1[i]);
        // Matches the reference's early exit: a four-colour block with equal endpoints gets
        // indices 0. Three-colour blocks are never finished, because transparent texels still need
        // index 3.
        finished[i] = !threeColors[i] && stored0[i] == stored1[i];
    }
    // WeightedColor: the decoder's expansion (channel / 31 or / 63), weighted.
    const I mask[3] = {L::SetInt(31), L::SetInt(63), L::SetInt(31)};
    F c1[3];
    for (int c = 0; c < 3; ++c) {
        const F levels = L::Set(kLevels[c]);
        const F weight = L::Set(kWeight[c]);
        lanes.c0[c] =
            L::Mul(L::Div(L::ToFloat(L::AndInt(L::ShiftRight(color0, shift[c]), mask[c])), levels),
                   weight);
        c1[c] =
            L::Mul(L::Div(L::ToFloat(L::AndInt(L::ShiftRight(color1, shift[c]), mask[c])), levels),
                   weight);
        lanes.span[c] = L::Sub(c1[c], lanes.c0[c]);
    }
    lanes.spanLength2 =
        L::Add(L::Add(L::Mul(lanes.span[0], lanes.span[0]), L::Mul(lanes.span[1], lanes.span[1])),
               L::Mul(lanes.span[2], lanes.span[2]));
    for (int c = 0; c < 3; ++c) {
        const F c0 = lanes.c0[c];
        const F span = lanes.span[c];
        lanes.palette[0][c] = c0;
        // Both modes' points are computed in every lane and the mask picks one. Each uses the
        // reference's own operation order, such as 2 * span / 3, so the results agree bit for bit.
        lanes.palette[1][c] = L::Select(lanes.three, L::Div(L::Add(c0, c1[c]), L::Set(2.0f)),
                                        L::Add(c0, L::Div(span, L::Set(3.0f))));
        lanes.palette[2][c] = L::Select(
            lanes.three, c1[c], L::Add(c0, L::Div(L::Mul(L::Set(2.0f), span), L::Set(3.0f))));
        // In three-colour mode palette[3] is never chosen, because k is clamped to last = 2.
        lanes.palette[3][c] = c1[c];
    }
    lanes.last = L::Select(lanes.three, L::Set(2.0f), L::Set(3.0f));
    for (int k = 0; k < 4; ++k) {
        lanes.indexOf[k] = L::SelectInt(lanes.three, L::SetInt(int32_t(kThreeIndex[k])),
                                        L::SetInt(int32_t(kFourIndex[k])));
    }
    return lanes;
}

// The index pass of EncodeColorBlock; stores the pending blocks (those finished with every
// index 0).
template <class L>
void ColorIndexLanes(BYTE* const out[], const LanePixels<L>& in,
                     const typename L::F quantized[16][3], const ColorLanes<L>& lanes,
                     const bool pending[], const bool finished[]) {
    using F = typename L::F;
    using I = typename L::I;
    constexpr int N = L::kLanes;
    // lastIndex is the integer form of last, used to clamp k at the top of the line.
    const I lastIndex = L::Truncate(lanes.last);
    int32_t index[16][N];
    F diffused[16][3];
    for (int t = 0; t < 16; ++t) {
        for (int c = 0; c < 3; ++c) {
            diffused[t][c] = L::Zero();
        }
    }
    for (int t = 0; t < 16; ++t) {
        // Transparent texels of three-colour blocks. They store index 3 and pass on zero error,
        // which leaves their neighbours' sums as the reference's skip does.
        const F skip = L::And(lanes.three, L::Less(in.pixel[t][3], L::Set(0.5f)));
        F value[3];
        for (int c = 0; c < 3; ++c) {
            value[c] = L::Add(quantized[t][c], diffused[t][c]);
        }
        F dot = L::Mul(L::Sub(value[0], lanes.c0[0]), lanes.span[0]);
        dot = L::Add(dot, L::Mul(L::Sub(value[1], lanes.c0[1]), lanes.span[1]));
        dot = L::Add(dot, L::Mul(L::Sub(value[2], lanes.c0[2]), lanes.span[2]));
        // Projects the texel onto c0 -> c1, scaled so that c1 lies at last. For example, with last
        // 3, a dot / spanLength2 of 0.6 gives position 1.8, which rounds to k = 2.
        const F position =
            L::AndNot(lanes.equal, L::Div(L::Mul(dot, lanes.last), lanes.spanLength2));
        const I rounded = L::Truncate(L::Add(position, L::Set(0.5f)));
        // Reproduces the reference's branches with selects. A position at or above last takes
        // last; anything not above 0, NaN included, takes 0, because ordered compares are false on
        // NaN.
        I k = L::SelectInt(L::GreaterOrEqual(position, lanes.last), lastIndex, rounded);
        k = L::SelectInt(L::Greater(position, L::Zero()), k, L::SetInt(0));
        I chosen = L::SetInt(0);
        F error[3] = {value[0], value[1], value[2]};
        // k equals exactly one j, so exactly one pass sets the stored index and the error against
        // that palette point.
        for (int j = 0; j < 4; ++j) {
            const F is = L::EqualInt(k, L::SetInt(j));
            chosen = L::SelectInt(is, lanes.indexOf[j], chosen);
            for (int c = 0; c < 3; ++c) {
                error[c] = L::Select(is, L::Sub(value[c], lanes.palette[j][c]), error[c]);
            }
        }
        chosen = L::SelectInt(skip, L::SetInt(3), chosen);
        L::StoreInt(index[t], chosen);
        for (int c = 0; c < 3; ++c) {
            error[c] = L::AndNot(skip, error[c]);
        }
        PassErrorLanes<L, 3>(diffused, t, error);
    }
    // Lanes not pending keep their output bytes untouched.
    for (int i = 0; i < N; ++i) {
        if (!pending[i]) {
            continue;
        }
        uint32_t indices = 0;
        // For a finished block this loop does not run, so indices stays 0, as the reference
        // stores.
        for (int t = 0; t < 16 && !finished[i]; ++t) {
            indices |= uint32_t(index[t][i]) << (2 * t);
        }
        // Block layout: color0 in bytes 0-1, color1 in bytes 2-3, then 2 bits per texel with texel
        // 0 in the lowest bits, all low byte first.
        StoreBytes(out[i], lanes.color0[i], 2);
        StoreBytes(out[i] + 2, lanes.color1[i], 2);
        StoreBytes(out[i] + 4, indices, 4);
    }
}

// EncodeColorBlock for every lane's block; threeColors per block, and only the pending ones are
// encoded.
template <class L>
void EncodeColorLanes(BYTE* const out[], const LanePixels<L>& in, const bool threeColors[],
                      const bool pending[]) {
    constexpr int N = L::kLanes;
    typename L::F quantized[16][3];
    // All lanes are quantized, pending or not. Lanes not pending are dropped only when bytes are
    // stored.
    QuantizeColorLanes<L>(in, quantized);
    if constexpr (L::kFitsInLanes) {
        typename L::F a[3];
        typename L::F b[3];
        // Fits every lane's endpoints at once; results for blocks not pending are never stored.
        FitEndpointLanes<L>(quantized, threeColors, a, b);
        bool finished[N];
        const ColorLanes<L> lanes = FinishColorLanes<L>(a, b, threeColors, finished);
        ColorIndexLanes<L>(out, in, quantized, lanes, pending, finished);
    } else {
        Texels texels[N];
        ScatterTexels<L>(quantized, texels);
        // Zero-initialised so that blocks left unfitted still give defined values when
        // ColorLanesOf gathers every lane.
        ColorFit fit[N] = {};
        bool fitted[N];
        bool any = false;
        for (int i = 0; i < N; ++i) {
            // Only pending blocks are fitted. A block for which FitColors returns false is left
            // out of the index pass, so its bytes are not written there.
            fitted[i] = pending[i] && FitColors(out[i], texels[i], threeColors[i], fit[i]);
            any = any || fitted[i];
        }
        // When no block was fitted, the index pass is skipped entirely.
        if (any) {
            // This path finishes no block early, so every fitted block gets its full 32 index
            // bits.
            const bool unfinished[N] = {};
            ColorIndexLanes<L>(out, in, quantized, ColorLanesOf<L>(fit), fitted, unfinished);
        }
    }
}

} // namespace
} // namespace dxt_encode_steps

#endif
