// The colour endpoint fit (box, diagonal choice, refinement) of every lane's block at once, for
// lane types with a per-lane table lookup. Part of the lane code (dxt_encode_lanes.h).
#pragma once

#include "texture/codecs/dxt_encode_lanes.h"

#if FLT_EVAL_METHOD == 0 && defined(__SSE2__)

#include <cstdint>

namespace dxt_encode_steps {
namespace {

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

} // namespace
} // namespace dxt_encode_steps

#endif
