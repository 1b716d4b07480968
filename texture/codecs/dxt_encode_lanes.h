// The error-diffusion passes of several blocks at once, one block per vector lane, written once
// for any lane width: dxt_encode_four.cpp instantiates them with SSE (four lanes),
// dxt_encode_eight.cpp with AVX2 (eight). Internal to those two files; everything here has
// internal linkage, so that code built for AVX2 never stands in for the SSE build of a function.
//
// The two passes of each block are serial texel after texel, so one block leaves the processor
// waiting; blocks side by side fill that wait. Every lane performs the reference's operations on
// its own block in the reference's order; where blocks take different branches, each lane's
// result is selected by a mask, and a texel a lane skips passes on an error of zero, which leaves
// every sum as it was (no sum is -0). The endpoint fits between the passes run in lanes where
// the lane type has a per-lane table lookup (AVX2), block by block otherwise (SSE).
//
// L, the lane type, provides F (floats) and I (32-bit integers) with kLanes lanes, and the
// operations used below, each the same IEEE single-precision operation in every lane.
#pragma once

#include "texture/codecs/dxt_encode_steps.h"

#if FLT_EVAL_METHOD == 0 && defined(__SSE2__)

#include <cstdint>
#include <cstring>

namespace dxt_encode_steps {
namespace {

// The blocks' pixels: lane i of pixel[t][channel] is texel t of block i.
template <class L> struct LanePixels { typename L::F pixel[16][4]; };

template <class L> typename L::F OfLanes(const float v[L::kLanes]) {
    return L::Load(v);
}

template <class L> typename L::F AllOnesWhere(const bool v[L::kLanes]) {
    float lanes[L::kLanes];
    for (int i = 0; i < L::kLanes; ++i) {
        const uint32_t bits = v[i] ? 0xFFFFFFFFu : 0;
        std::memcpy(&lanes[i], &bits, 4);
    }
    return L::Load(lanes);
}

// Passes texel t's error on to its unvisited neighbours; inlined so that each texel's targets
// are known where it is called.
template <class L, int C>
[[gnu::always_inline]] inline void PassErrorLanes(typename L::F (*received)[C], int t,
                                                  const typename L::F* error) {
    const int x = t & 3;
    const int y = t >> 2;
    for (int c = 0; c < C; ++c) {
        if (x < 3) {
            received[t + 1][c] = L::Add(received[t + 1][c], L::Mul(error[c], L::Set(0.4375f)));
        }
        if (y < 3) {
            if (x > 0) {
                received[t + 3][c] = L::Add(received[t + 3][c], L::Mul(error[c], L::Set(0.1875f)));
            }
            received[t + 4][c] = L::Add(received[t + 4][c], L::Mul(error[c], L::Set(0.3125f)));
            if (x < 3) {
                received[t + 5][c] = L::Add(received[t + 5][c], L::Mul(error[c], L::Set(0.0625f)));
            }
        }
    }
}

// QuantizeColors for every lane's block, the quantized texels kept as lanes.
template <class L>
void QuantizeColorLanes(const LanePixels<L>& in, typename L::F quantized[16][3]) {
    using F = typename L::F;
    F received[16][3];
    for (int t = 0; t < 16; ++t) {
        for (int c = 0; c < 3; ++c) {
            received[t][c] = L::Zero();
        }
    }
    for (int t = 0; t < 16; ++t) {
        F error[3];
        for (int c = 0; c < 3; ++c) {
            const F levels = L::Set(kLevels[c]);
            const F value = L::Add(in.pixel[t][c], received[t][c]);
            const auto q = L::Truncate(L::Add(L::Mul(value, levels), L::Set(0.5f)));
            const F quotient = L::Div(L::ToFloat(q), levels);
            error[c] = L::Sub(value, quotient);
            quantized[t][c] = L::Mul(quotient, L::Set(kWeight[c]));
        }
        PassErrorLanes<L, 3>(received, t, error);
    }
}

// The quantized texels of each lane's block, for the fit block by block.
template <class L> void ScatterTexels(const typename L::F quantized[16][3], Texels texels[]) {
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

// The weights of the refinement by palette point k, for four points (0 to 3) and then for three
// (4 to 6), as the one-block refinement computes them.
struct LaneWeights {
    float a[8];
    float b[8];
    float a8[8];
    float b8[8];
    float aa8[8];
    float bb8[8];
};

constexpr LaneWeights MakeLaneWeights() {
    const float kA[8] = {1.0f, 2.0f / 3.0f, 1.0f / 3.0f, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f};
    const float kB[8] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f};
    LaneWeights w = {};
    for (int k = 0; k < 8; ++k) {
        w.a[k] = kA[k];
        w.b[k] = kB[k];
        w.a8[k] = kA[k] / 8.0f;
        w.b8[k] = kB[k] / 8.0f;
        w.aa8[k] = kA[k] * kA[k] / 8.0f;
        w.bb8[k] = kB[k] * kB[k] / 8.0f;
    }
    return w;
}

// The endpoints of FitColors (box, diagonal, refinement) for every lane's block at once, each
// lane the one-block fit's operations in its order. A lane stops refining where that fit
// returns; the others go on, and the stopped lane's endpoints are kept by a mask. Needs
// L::Choose8, a lookup in an eight-entry table per lane.
template <class L>
void FitEndpointLanes(const typename L::F texel[16][3], const bool threeColors[],
                      typename L::F endA[3], typename L::F endB[3]) {
    using F = typename L::F;
    using I = typename L::I;
    constexpr int N = L::kLanes;
    static constexpr LaneWeights kW = MakeLaneWeights();
    F a[3];
    F b[3];
    for (int c = 0; c < 3; ++c) {
        a[c] = L::Set(kWeight[c]);
        b[c] = L::Zero();
    }
    for (int t = 0; t < 16; ++t) {
        for (int c = 0; c < 3; ++c) {
            // std::min(a, texel) and std::max(b, texel) operand for operand.
            a[c] = L::Min(texel[t][c], a[c]);
            b[c] = L::Max(texel[t][c], b[c]);
        }
    }
    F d[3];
    for (int c = 0; c < 3; ++c) {
        d[c] = L::Sub(b[c], a[c]);
    }
    const F length2 = L::Add(L::Add(L::Mul(d[0], d[0]), L::Mul(d[1], d[1])), L::Mul(d[2], d[2]));

    // ChooseDiagonal.
    F m[3];
    for (int c = 0; c < 3; ++c) {
        m[c] = L::Mul(L::Add(a[c], b[c]), L::Set(0.5f));
    }
    F sums[4] = {L::Zero(), L::Zero(), L::Zero(), L::Zero()};
    for (int t = 0; t < 16; ++t) {
        const F x = L::Div(L::Mul(L::Sub(texel[t][0], m[0]), d[0]), length2);
        const F y = L::Div(L::Mul(L::Sub(texel[t][1], m[1]), d[1]), length2);
        const F z = L::Div(L::Mul(L::Sub(texel[t][2], m[2]), d[2]), length2);
        const F plus = L::Add(x, y);
        const F minus = L::Sub(x, y);
        const F e[4] = {L::Add(plus, z), L::Sub(plus, z), L::Add(minus, z), L::Sub(minus, z)};
        for (int i = 0; i < 4; ++i) {
            sums[i] = L::Add(sums[i], L::Mul(e[i], e[i]));
        }
    }
    const F ones = L::Equal(L::Zero(), L::Zero());
    F best = sums[0];
    F swapGreen = L::Zero();
    F swapBlue = L::Zero();
    for (int i = 1; i < 4; ++i) {
        const F greater = L::Greater(sums[i], best);
        best = L::Select(greater, sums[i], best);
        swapGreen = L::Select(greater, i >= 2 ? ones : L::Zero(), swapGreen);
        swapBlue = L::Select(greater, i & 1 ? ones : L::Zero(), swapBlue);
    }
    const F diagonal = L::GreaterOrEqual(length2, L::Set(1.1754944e-38f));
    swapGreen = L::And(diagonal, swapGreen);
    swapBlue = L::And(diagonal, swapBlue);
    const F green = a[1];
    a[1] = L::Select(swapGreen, b[1], a[1]);
    b[1] = L::Select(swapGreen, green, b[1]);
    const F blue = a[2];
    a[2] = L::Select(swapBlue, b[2], a[2]);
    b[2] = L::Select(swapBlue, blue, b[2]);

    // RefineEndpoints, for the lanes whose box is long enough.
    float lastOf[N];
    int32_t offsetOf[N];
    for (int i = 0; i < N; ++i) {
        lastOf[i] = threeColors[i] ? 2.0f : 3.0f;
        offsetOf[i] = threeColors[i] ? 4 : 0;
    }
    const F last = L::Load(lastOf);
    const I lastIndex = L::Truncate(last);
    const I offset = L::LoadInt(offsetOf);
    F active = L::GreaterOrEqual(length2, L::Set(kTwoToMinus12));
    for (int iteration = 0; iteration < 8; ++iteration) {
        F dir[3];
        for (int c = 0; c < 3; ++c) {
            dir[c] = L::Sub(b[c], a[c]);
        }
        const F span2 =
            L::Add(L::Add(L::Mul(dir[0], dir[0]), L::Mul(dir[1], dir[1])), L::Mul(dir[2], dir[2]));
        active = L::AndNot(L::Less(span2, L::Set(kTwoToMinus12)), active);
        if (!L::Any(active)) {
            break;
        }
        F ga[3] = {L::Zero(), L::Zero(), L::Zero()};
        F gb[3] = {L::Zero(), L::Zero(), L::Zero()};
        F saa = L::Zero();
        F sbb = L::Zero();
        for (int t = 0; t < 16; ++t) {
            F dot = L::Mul(L::Sub(texel[t][0], a[0]), dir[0]);
            dot = L::Add(dot, L::Mul(L::Sub(texel[t][1], a[1]), dir[1]));
            dot = L::Add(dot, L::Mul(L::Sub(texel[t][2], a[2]), dir[2]));
            const F position = L::Div(L::Mul(dot, last), span2);
            const I rounded = L::MaxInt(L::Truncate(L::Add(position, L::Set(0.5f))), L::SetInt(0));
            const I k =
                L::AddInt(L::SelectInt(L::Less(position, last), rounded, lastIndex), offset);
            const F wa = L::Choose8(kW.a, k);
            const F wb = L::Choose8(kW.b, k);
            const F wa8 = L::Choose8(kW.a8, k);
            const F wb8 = L::Choose8(kW.b8, k);
            saa = L::Add(saa, L::Choose8(kW.aa8, k));
            sbb = L::Add(sbb, L::Choose8(kW.bb8, k));
            for (int c = 0; c < 3; ++c) {
                const F palette = L::Add(L::Mul(a[c], wa), L::Mul(b[c], wb));
                const F miss = L::Sub(palette, texel[t][c]);
                ga[c] = L::Add(ga[c], L::Mul(wa8, miss));
                gb[c] = L::Add(gb[c], L::Mul(wb8, miss));
            }
        }
        const F moveA = L::And(active, L::Greater(saa, L::Zero()));
        const F moveB = L::And(active, L::Greater(sbb, L::Zero()));
        F settled = ones;
        for (int c = 0; c < 3; ++c) {
            a[c] = L::Select(moveA, L::Sub(a[c], L::Div(ga[c], saa)), a[c]);
            b[c] = L::Select(moveB, L::Sub(b[c], L::Div(gb[c], sbb)), b[c]);
            const F small = L::Set(kTwoToMinus16);
            settled = L::And(settled, L::And(L::Less(L::Mul(ga[c], ga[c]), small),
                                             L::Less(L::Mul(gb[c], gb[c]), small)));
        }
        active = L::AndNot(settled, active);
    }
    for (int c = 0; c < 3; ++c) {
        endA[c] = a[c];
        endB[c] = b[c];
    }
}

// The alpha endpoint weights by index k: eight values (float(7 - k) / 7, float(k) / 7), and
// six (over 5; entries 6 and 7 unused), as FitAlphaEndpoints computes them.
struct AlphaWeights {
    float eightA[8];
    float eightB[8];
    float sixA[8];
    float sixB[8];
};

constexpr AlphaWeights MakeAlphaWeights() {
    AlphaWeights w = {};
    for (int k = 0; k < 8; ++k) {
        w.eightA[k] = float(7 - k) / 7.0f;
        w.eightB[k] = float(k) / 7.0f;
        w.sixA[k] = k < 6 ? float(5 - k) / 5.0f : 0.0f;
        w.sixB[k] = k < 6 ? float(k) / 5.0f : 0.0f;
    }
    return w;
}

// FitAlphas up to its finish for every lane's block at once: the least alpha, the mode, and the
// endpoints of FitAlphaEndpoints limited to 0 .. 1. Each lane performs that fit's operations in
// its order; a lane that stops iterating keeps its endpoints by a mask, and a texel the fit
// leaves out adds nothing to its lane's sums.
template <class L>
void FitAlphaLanes(const typename L::F values[16], float smallestOut[], bool sixOut[],
                   float loOut[], float hiOut[]) {
    using F = typename L::F;
    using I = typename L::I;
    constexpr int N = L::kLanes;
    static constexpr AlphaWeights kW = MakeAlphaWeights();
    const F one = L::Set(1.0f);
    const F zero = L::Zero();
    F smallest = one;
    F largest = zero;
    for (int t = 0; t < 16; ++t) {
        smallest = L::Min(values[t], smallest);
        largest = L::Max(values[t], largest);
    }
    const F six = L::Or(L::LessOrEqual(smallest, zero), L::GreaterOrEqual(largest, one));
    // In six-value mode the ends come from the values strictly between 0 and 1.
    F innerLo = one;
    F innerHi = zero;
    for (int t = 0; t < 16; ++t) {
        innerLo = L::Select(L::Greater(values[t], zero), L::Min(values[t], innerLo), innerLo);
        innerHi = L::Select(L::Less(values[t], one), L::Max(values[t], innerHi), innerHi);
    }
    const F onlyEnds = L::Less(innerHi, innerLo);
    innerLo = L::Select(onlyEnds, zero, innerLo);
    innerHi = L::Select(onlyEnds, one, innerHi);
    F lo = L::Select(six, innerLo, smallest);
    F hi = L::Select(six, innerHi, largest);

    const F last = L::Select(six, L::Set(5.0f), L::Set(7.0f));
    const I lastIndex = L::Truncate(last);
    F active = L::Equal(zero, zero);
    for (int iteration = 0; iteration < 8; ++iteration) {
        active = L::And(active, L::GreaterOrEqual(L::Sub(hi, lo), L::Set(1.0f / 256.0f)));
        if (!L::Any(active)) {
            break;
        }
        const F scale = L::Div(last, L::Sub(hi, lo));
        const F highCut = L::Div(L::Add(hi, one), L::Set(2.0f));
        const F lowCut = L::Div(lo, L::Set(2.0f));
        F ga = zero;
        F gb = zero;
        F saa = zero;
        F sbb = zero;
        for (int t = 0; t < 16; ++t) {
            const F v = values[t];
            const F position = L::Mul(L::Sub(v, lo), scale);
            const F inside = L::And(L::Greater(position, zero), L::Less(position, last));
            const F above = L::AndNot(inside, L::GreaterOrEqual(position, last));
            const F below = L::AndNot(L::Or(inside, above), L::Equal(zero, zero));
            const I k = L::SelectInt(inside, L::Truncate(L::Add(position, L::Set(0.5f))),
                                     L::SelectInt(above, lastIndex, L::SetInt(0)));
            const F left = L::And(six, L::Or(L::And(above, L::GreaterOrEqual(v, highCut)),
                                             L::And(below, L::LessOrEqual(v, lowCut))));
            const F wa = L::Select(six, L::Choose8(kW.sixA, k), L::Choose8(kW.eightA, k));
            const F wb = L::Select(six, L::Choose8(kW.sixB, k), L::Choose8(kW.eightB, k));
            const F miss = L::Sub(v, L::Add(L::Mul(lo, wa), L::Mul(hi, wb)));
            ga = L::Select(left, ga, L::Add(ga, L::Mul(miss, wa)));
            saa = L::Select(left, saa, L::Add(saa, L::Mul(wa, wa)));
            gb = L::Select(left, gb, L::Add(gb, L::Mul(miss, wb)));
            sbb = L::Select(left, sbb, L::Add(sbb, L::Mul(wb, wb)));
        }
        lo = L::Select(L::And(active, L::Greater(saa, zero)), L::Add(lo, L::Div(ga, saa)), lo);
        hi = L::Select(L::And(active, L::Greater(sbb, zero)), L::Add(hi, L::Div(gb, sbb)), hi);
        const F swap = L::And(active, L::Less(hi, lo));
        const F low = lo;
        lo = L::Select(swap, hi, lo);
        hi = L::Select(swap, low, hi);
        const F settled = L::And(L::Less(L::Mul(ga, ga), L::Set(1.0f / 64.0f)),
                                 L::Less(L::Mul(gb, gb), L::Set(1.0f / 64.0f)));
        active = L::AndNot(settled, active);
    }
    // std::min(1, std::max(0, x)) operand for operand.
    lo = L::Min(L::Max(lo, zero), one);
    hi = L::Min(L::Max(hi, zero), one);
    float sixLanes[N];
    L::Store(smallestOut, smallest);
    L::Store(sixLanes, six);
    L::Store(loOut, lo);
    L::Store(hiOut, hi);
    for (int i = 0; i < N; ++i) {
        sixOut[i] = sixLanes[i] != 0.0f;
    }
}

inline void StoreBytes(BYTE* p, uint64_t v, int count) {
    for (int i = 0; i < count; ++i) {
        p[i] = BYTE(v >> (8 * i));
    }
}

// What the index pass needs of every lane's endpoints (ColorFit as lanes), and the stored
// endpoints of each block.
template <class L> struct ColorLanes {
    typename L::F c0[3];
    typename L::F span[3];
    typename L::F palette[4][3];
    typename L::F last;
    typename L::F spanLength2;
    typename L::F equal;
    typename L::F three;
    typename L::I indexOf[4];
    uint32_t color0[L::kLanes];
    uint32_t color1[L::kLanes];
};

// The fits of blocks fitted one by one, as lanes.
template <class L> ColorLanes<L> ColorLanesOf(const ColorFit fit[]) {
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
        last[i] = f.threeColors ? 2.0f : 3.0f;
        spanLength2[i] = f.spanLength2;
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
    lanes.three = AllOnesWhere<L>(threeColors);
    // QuantizeEndpoint: std::min(1, std::max(0, e * unweight)) operand for operand.
    I qa = L::SetInt(0);
    I qb = L::SetInt(0);
    const int shift[3] = {11, 5, 0};
    for (int c = 0; c < 3; ++c) {
        const F unweight = L::Set(kUnweight[c]);
        const F levels = L::Set(kLevels[c]);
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
        lanes.palette[1][c] = L::Select(lanes.three, L::Div(L::Add(c0, c1[c]), L::Set(2.0f)),
                                        L::Add(c0, L::Div(span, L::Set(3.0f))));
        lanes.palette[2][c] = L::Select(
            lanes.three, c1[c], L::Add(c0, L::Div(L::Mul(L::Set(2.0f), span), L::Set(3.0f))));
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
    const I lastIndex = L::Truncate(lanes.last);
    int32_t index[16][N];
    F diffused[16][3];
    for (int t = 0; t < 16; ++t) {
        for (int c = 0; c < 3; ++c) {
            diffused[t][c] = L::Zero();
        }
    }
    for (int t = 0; t < 16; ++t) {
        const F skip = L::And(lanes.three, L::Less(in.pixel[t][3], L::Set(0.5f)));
        F value[3];
        for (int c = 0; c < 3; ++c) {
            value[c] = L::Add(quantized[t][c], diffused[t][c]);
        }
        F dot = L::Mul(L::Sub(value[0], lanes.c0[0]), lanes.span[0]);
        dot = L::Add(dot, L::Mul(L::Sub(value[1], lanes.c0[1]), lanes.span[1]));
        dot = L::Add(dot, L::Mul(L::Sub(value[2], lanes.c0[2]), lanes.span[2]));
        const F position =
            L::AndNot(lanes.equal, L::Div(L::Mul(dot, lanes.last), lanes.spanLength2));
        const I rounded = L::Truncate(L::Add(position, L::Set(0.5f)));
        I k = L::SelectInt(L::GreaterOrEqual(position, lanes.last), lastIndex, rounded);
        k = L::SelectInt(L::Greater(position, L::Zero()), k, L::SetInt(0));
        I chosen = L::SetInt(0);
        F error[3] = {value[0], value[1], value[2]};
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
    for (int i = 0; i < N; ++i) {
        if (!pending[i]) {
            continue;
        }
        uint32_t indices = 0;
        for (int t = 0; t < 16 && !finished[i]; ++t) {
            indices |= uint32_t(index[t][i]) << (2 * t);
        }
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
    QuantizeColorLanes<L>(in, quantized);
    if constexpr (L::kFitsInLanes) {
        typename L::F a[3];
        typename L::F b[3];
        FitEndpointLanes<L>(quantized, threeColors, a, b);
        bool finished[N];
        const ColorLanes<L> lanes = FinishColorLanes<L>(a, b, threeColors, finished);
        ColorIndexLanes<L>(out, in, quantized, lanes, pending, finished);
    } else {
        Texels texels[N];
        ScatterTexels<L>(quantized, texels);
        ColorFit fit[N] = {};
        bool fitted[N];
        bool any = false;
        for (int i = 0; i < N; ++i) {
            fitted[i] = pending[i] && FitColors(out[i], texels[i], threeColors[i], fit[i]);
            any = any || fitted[i];
        }
        if (any) {
            const bool unfinished[N] = {};
            ColorIndexLanes<L>(out, in, quantized, ColorLanesOf<L>(fit), fitted, unfinished);
        }
    }
}

// QuantizeAlphas for every lane's block, as lanes and per block.
template <class L>
void QuantizeAlphaLanes(const LanePixels<L>& in, typename L::F lanes[16], float values[][16]) {
    using F = typename L::F;
    F received[16][1];
    for (int t = 0; t < 16; ++t) {
        received[t][0] = L::Zero();
    }
    const F levels = L::Set(255.0f);
    for (int t = 0; t < 16; ++t) {
        const F value = L::Add(in.pixel[t][3], received[t][0]);
        const auto q = L::Truncate(L::Add(L::Mul(value, levels), L::Set(0.5f)));
        const F quotient = L::Div(L::ToFloat(q), levels);
        const F error = L::Sub(value, quotient);
        lanes[t] = quotient;
        float each[L::kLanes];
        L::Store(each, quotient);
        for (int i = 0; i < L::kLanes; ++i) {
            values[i][t] = each[i];
        }
        PassErrorLanes<L, 1>(received, t, &error);
    }
}

// The index pass of EncodeInterpolatedAlpha for the blocks whose fit did not finish them.
template <class L>
void AlphaIndexLanes(BYTE* const out[], const LanePixels<L>& in, const AlphaFit fit[],
                     const bool pending[]) {
    using F = typename L::F;
    using I = typename L::I;
    constexpr int N = L::kLanes;
    float table[8][N], last[N], highCut[N], lowCut[N];
    bool six[N];
    for (int i = 0; i < N; ++i) {
        const AlphaFit& f = fit[i];
        for (int j = 0; j < 8; ++j) {
            table[j][i] = f.table[j];
        }
        last[i] = f.sixValues ? 5.0f : 7.0f;
        highCut[i] = (f.table[1] + 1.0f) / 2.0f;
        lowCut[i] = f.table[0] / 2.0f;
        six[i] = f.sixValues;
    }
    F tablev[8];
    for (int j = 0; j < 8; ++j) {
        tablev[j] = OfLanes<L>(table[j]);
    }
    const F t0 = tablev[0];
    const F t1 = tablev[1];
    const F lastv = OfLanes<L>(last);
    const F highCutv = OfLanes<L>(highCut);
    const F lowCutv = OfLanes<L>(lowCut);
    const F sixv = AllOnesWhere<L>(six);
    const F apart = L::NotEqual(t1, t0);
    const I lastIndex = L::Truncate(lastv);
    const F zero = L::Zero();

    int32_t index[16][N];
    F diffused[16][1];
    for (int t = 0; t < 16; ++t) {
        diffused[t][0] = L::Zero();
    }
    for (int t = 0; t < 16; ++t) {
        const F v = L::Add(in.pixel[t][3], diffused[t][0]);
        const F scaled = L::Div(L::Mul(L::Sub(v, t0), lastv), L::Sub(t1, t0));
        const F side =
            L::Select(L::Less(v, t0), L::Set(-1.0f), L::Select(L::Greater(v, t0), lastv, zero));
        const F position = L::Select(apart, scaled, side);
        const I k = L::Truncate(L::Add(position, L::Set(0.5f)));
        I inside = L::AddInt(k, L::SetInt(1));
        inside = L::SelectInt(L::EqualInt(k, lastIndex), L::SetInt(1), inside);
        inside = L::SelectInt(L::EqualInt(k, L::SetInt(0)), L::SetInt(0), inside);
        const I above =
            L::SelectInt(L::And(sixv, L::GreaterOrEqual(v, highCutv)), L::SetInt(7), L::SetInt(1));
        const I below =
            L::SelectInt(L::And(sixv, L::LessOrEqual(v, lowCutv)), L::SetInt(6), L::SetInt(0));
        const F between = L::And(L::Greater(position, zero), L::Less(position, lastv));
        const I chosen = L::SelectInt(
            between, inside, L::SelectInt(L::GreaterOrEqual(position, lastv), above, below));
        L::StoreInt(index[t], chosen);
        F stored = tablev[0];
        for (int j = 1; j < 8; ++j) {
            stored = L::Select(L::EqualInt(chosen, L::SetInt(j)), tablev[j], stored);
        }
        const F error = L::Sub(v, stored);
        PassErrorLanes<L, 1>(diffused, t, &error);
    }
    for (int i = 0; i < N; ++i) {
        if (!pending[i]) {
            continue;
        }
        uint64_t indices = 0;
        for (int t = 0; t < 16; ++t) {
            indices |= uint64_t(index[t][i]) << (3 * t);
        }
        StoreBytes(out[i] + 2, indices, 6);
    }
}

template <class L> void EncodeInterpolatedAlphaLanes(BYTE* const out[], const LanePixels<L>& in) {
    constexpr int N = L::kLanes;
    typename L::F lanes[16];
    float values[N][16];
    QuantizeAlphaLanes<L>(in, lanes, values);
    AlphaFit fit[N] = {};
    bool fitted[N];
    if constexpr (L::kFitsInLanes) {
        float smallest[N];
        bool sixValues[N];
        float lo[N];
        float hi[N];
        FitAlphaLanes<L>(lanes, smallest, sixValues, lo, hi);
        for (int i = 0; i < N; ++i) {
            fitted[i] = FinishAlphas(out[i], smallest[i], sixValues[i], lo[i], hi[i], fit[i]);
        }
    } else {
        for (int i = 0; i < N; ++i) {
            fitted[i] = FitAlphas(out[i], values[i], fit[i]);
        }
    }
    bool any = false;
    for (int i = 0; i < N; ++i) {
        any = any || fitted[i];
    }
    if (any) {
        AlphaIndexLanes<L>(out, in, fit, fitted);
    }
}

} // namespace
} // namespace dxt_encode_steps

#endif
