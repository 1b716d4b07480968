// The interpolated alpha (DXT4, DXT5) of every lane's block: the pre-quantization pass, the
// endpoint fit (in lanes or block by block) and the index pass. Part of the lane code
// (dxt_encode_lanes.h).
#pragma once

#include "texture/codecs/dxt_encode_lanes.h"

#if FLT_EVAL_METHOD == 0 && defined(__SSE2__)

#include <cstdint>

namespace dxt_encode_steps {
namespace {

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
    // The weight tables are built at compile time, and Choose8 reads one entry per lane from them
    // by each lane's index k. For example, k = 2 gives eight-value weights 5/7 and 2/7, and
    // six-value weights 3/5 and 2/5.
    static constexpr AlphaWeights kW = MakeAlphaWeights();
    const F one = L::Set(1.0f);
    const F zero = L::Zero();
    // The least alpha starts at 1 and the largest at 0, so smallest never exceeds 1 and largest
    // never drops below 0.
    F smallest = one;
    F largest = zero;
    for (int t = 0; t < 16; ++t) {
        smallest = L::Min(values[t], smallest);
        largest = L::Max(values[t], largest);
    }
    // A lane takes six-value mode when any alpha reaches 0 or 1. For example, values {0, 0.3, 0.6}
    // give smallest 0, so that lane is six.
    const F six = L::Or(L::LessOrEqual(smallest, zero), L::GreaterOrEqual(largest, one));
    // In six-value mode the ends come from the values strictly between 0 and 1.
    F innerLo = one;
    F innerHi = zero;
    for (int t = 0; t < 16; ++t) {
        // innerLo is the least value above 0 and innerHi the largest value below 1; a texel at
        // exactly 0 or 1 leaves each of them unchanged.
        innerLo = L::Select(L::Greater(values[t], zero), L::Min(values[t], innerLo), innerLo);
        innerHi = L::Select(L::Less(values[t], one), L::Max(values[t], innerHi), innerHi);
    }
    // When every texel sits at 0 or 1, innerHi stays 0 and innerLo stays 1. The test is then true
    // and the ends fall back to 0 and 1.
    const F onlyEnds = L::Less(innerHi, innerLo);
    innerLo = L::Select(onlyEnds, zero, innerLo);
    innerHi = L::Select(onlyEnds, one, innerHi);
    F lo = L::Select(six, innerLo, smallest);
    F hi = L::Select(six, innerHi, largest);

    // last is the top interpolation position (5 or 7); lastIndex is its integer form, given to
    // texels at or past hi.
    const F last = L::Select(six, L::Set(5.0f), L::Set(7.0f));
    const I lastIndex = L::Truncate(last);
    // Comparing zero with itself gives an all-ones mask, so every lane starts active.
    F active = L::Equal(zero, zero);
    for (int iteration = 0; iteration < 8; ++iteration) {
        // A lane whose span falls below 1/256 stops, and the And keeps it stopped in later
        // iterations.
        active = L::And(active, L::GreaterOrEqual(L::Sub(hi, lo), L::Set(1.0f / 256.0f)));
        // The loop ends early only when no lane is active. Stopped lanes still compute, but the
        // masked selects below discard their results.
        if (!L::Any(active)) {
            break;
        }
        // scale maps lo .. hi onto 0 .. last. For example, lo 0.2 and hi 0.9 in eight-value mode
        // give scale 10, so v = 0.55 lands at position 3.5 and index k = 4.
        const F scale = L::Div(last, L::Sub(hi, lo));
        // highCut lies midway between hi and 1, and lowCut midway between 0 and lo. In six-value
        // mode, a texel beyond them is marked left and does not pull the endpoints.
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
            // below is every texel that is neither inside nor above, so each texel falls in
            // exactly one of the three groups.
            const F below = L::AndNot(L::Or(inside, above), L::Equal(zero, zero));
            const I k = L::SelectInt(inside, L::Truncate(L::Add(position, L::Set(0.5f))),
                                     L::SelectInt(above, lastIndex, L::SetInt(0)));
            const F left = L::And(six, L::Or(L::And(above, L::GreaterOrEqual(v, highCut)),
                                             L::And(below, L::LessOrEqual(v, lowCut))));
            const F wa = L::Select(six, L::Choose8(kW.sixA, k), L::Choose8(kW.eightA, k));
            const F wb = L::Select(six, L::Choose8(kW.sixB, k), L::Choose8(kW.eightB, k));
            // miss is how far the texel lies from the value interpolated at its index. Dividing ga
            // by saa below moves lo by the least-squares step that shrinks these misses.
            const F miss = L::Sub(v, L::Add(L::Mul(lo, wa), L::Mul(hi, wb)));
            ga = L::Select(left, ga, L::Add(ga, L::Mul(miss, wa)));
            saa = L::Select(left, saa, L::Add(saa, L::Mul(wa, wa)));
            gb = L::Select(left, gb, L::Add(gb, L::Mul(miss, wb)));
            sbb = L::Select(left, sbb, L::Add(sbb, L::Mul(wb, wb)));
        }
        // Each endpoint moves only in active lanes with a nonzero weight sum, which avoids
        // dividing by zero.
        lo = L::Select(L::And(active, L::Greater(saa, zero)), L::Add(lo, L::Div(ga, saa)), lo);
        hi = L::Select(L::And(active, L::Greater(sbb, zero)), L::Add(hi, L::Div(gb, sbb)), hi);
        // Exchanging lo and hi where they crossed keeps lo <= hi for the next iteration's scale.
        const F swap = L::And(active, L::Less(hi, lo));
        const F low = lo;
        lo = L::Select(swap, hi, lo);
        hi = L::Select(swap, low, hi);
        // A lane settles when both |ga| and |gb| are below 1/8.
        const F settled = L::And(L::Less(L::Mul(ga, ga), L::Set(1.0f / 64.0f)),
                                 L::Less(L::Mul(gb, gb), L::Set(1.0f / 64.0f)));
        active = L::AndNot(settled, active);
    }
    // std::min(1, std::max(0, x)) operand for operand.
    lo = L::Min(L::Max(lo, zero), one);
    hi = L::Min(L::Max(hi, zero), one);
    // An all-ones mask stored as a float is a NaN, which compares unequal to 0.0f, so the loop
    // below turns each lane's mask into true or false.
    float sixLanes[N];
    L::Store(smallestOut, smallest);
    L::Store(sixLanes, six);
    L::Store(loOut, lo);
    L::Store(hiOut, hi);
    for (int i = 0; i < N; ++i) {
        sixOut[i] = sixLanes[i] != 0.0f;
    }
}

// QuantizeAlphas for every lane's block, as lanes and per block.
template <class L>
void QuantizeAlphaLanes(const LanePixels<L>& in, typename L::F lanes[16], float values[][16]) {
    using F = typename L::F;
    // There is one error channel per texel, matching PassErrorLanes<L, 1>.
    F received[16][1];
    for (int t = 0; t < 16; ++t) {
        received[t][0] = L::Zero();
    }
    const F levels = L::Set(255.0f);
    for (int t = 0; t < 16; ++t) {
        const F value = L::Add(in.pixel[t][3], received[t][0]);
        // Alpha rounds to the nearest of 256 levels. For example, 0.5 scales to 127.5, adding 0.5
        // gives 128, and the stored value is 128/255 with an error of about -0.002.
        const auto q = L::Truncate(L::Add(L::Mul(value, levels), L::Set(0.5f)));
        const F quotient = L::Div(L::ToFloat(q), levels);
        const F error = L::Sub(value, quotient);
        // The quantized alphas are kept twice: as vectors for FitAlphaLanes and transposed per
        // block for FitAlphas.
        lanes[t] = quotient;
        float each[L::kLanes];
        L::Store(each, quotient);
        for (int i = 0; i < L::kLanes; ++i) {
            values[i][t] = each[i];
        }
        // The error spreads only to texels visited later, so the 0 .. 15 order matters.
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
    // Each lane's fit is gathered into lane-major arrays so it can be loaded as vectors.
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
    // Where both table ends are equal, side places v at -1, 0 or last by comparing it with t0,
    // instead of dividing by zero.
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
        // Interior position k maps to code k + 1, while position last maps to code 1 and position
        // 0 to code 0. For example, 3.4 gives code 4 and 6.6 gives code 1.
        I inside = L::AddInt(k, L::SetInt(1));
        inside = L::SelectInt(L::EqualInt(k, lastIndex), L::SetInt(1), inside);
        inside = L::SelectInt(L::EqualInt(k, L::SetInt(0)), L::SetInt(0), inside);
        // A texel past the top takes code 7 in six-value mode if v >= highCut, and otherwise code
        // 1. Past the bottom, it takes 6 or 0 the same way.
        const I above =
            L::SelectInt(L::And(sixv, L::GreaterOrEqual(v, highCutv)), L::SetInt(7), L::SetInt(1));
        const I below =
            L::SelectInt(L::And(sixv, L::LessOrEqual(v, lowCutv)), L::SetInt(6), L::SetInt(0));
        const F between = L::And(L::Greater(position, zero), L::Less(position, lastv));
        const I chosen = L::SelectInt(
            between, inside, L::SelectInt(L::GreaterOrEqual(position, lastv), above, below));
        L::StoreInt(index[t], chosen);
        // The select chain picks each lane's table entry for its chosen code, giving the value the
        // block will decode to.
        F stored = tablev[0];
        for (int j = 1; j < 8; ++j) {
            stored = L::Select(L::EqualInt(chosen, L::SetInt(j)), tablev[j], stored);
        }
        // The error is measured against the decoded value and spread to later texels in the same
        // way as in the quantization pass.
        const F error = L::Sub(v, stored);
        PassErrorLanes<L, 1>(diffused, t, &error);
    }
    // Indices are computed for every lane, but only written for lanes still pending.
    for (int i = 0; i < N; ++i) {
        if (!pending[i]) {
            continue;
        }
        uint64_t indices = 0;
        for (int t = 0; t < 16; ++t) {
            // The sixteen 3-bit codes fill 48 bits, with texel t at bits 3t .. 3t + 2, and are
            // written as six bytes from byte 2 of the block.
            indices |= uint64_t(index[t][i]) << (3 * t);
        }
        StoreBytes(out[i] + 2, indices, 6);
    }
}

// The alphas are quantized first and then fitted, either in lanes when L::kFitsInLanes or block by
// block through FitAlphas. The index pass runs only when some block's fit returned true.
template <class L> void EncodeInterpolatedAlphaLanes(BYTE* const out[], const LanePixels<L>& in) {
    constexpr int N = L::kLanes;
    typename L::F lanes[16];
    float values[N][16];
    QuantizeAlphaLanes<L>(in, lanes, values);
    // fit starts zeroed, so the tables that AlphaIndexLanes reads for every lane hold defined
    // values.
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
    // The index pass is skipped entirely when no block returned true.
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
