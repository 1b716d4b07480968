// The rounded mean of four bytes, (a + b + c + d + 2) >> 2, from byte-wide vector steps. The
// byte average instruction rounds up, (x + y + 1) >> 1; subtracting the dropped low bit gives the
// floored pair mean. With p = floor((a + b) / 2), q = floor((c + d) / 2) and the dropped bits
// r and s, the sum is 2(p + q) + r + s, and
//   (2(p + q) + r + s + 2) >> 2 = ((p + q + 1) >> 1) + (r & s & ~(p ^ q) & 1),
// since only r = s = 1 with p + q even rounds one step higher than the rounded-up average of p
// and q. Both sides are at most 255, so no lane carries.
#pragma once

#include "texture/copy/box_routines.h"

// `Ops` supplies the vector type of one width and its byte-lane operations: Avg (rounding up),
// Xor, And, AndNot(x, y) = ~x & y, Sub and Add (wrapping), One (every byte 1); and for the
// routine below Load and Store (unaligned), kPixels (32-bit pixels a vector holds), EvenPixels
// and OddPixels of two vectors, and InOrder, which puts the result of those back in pixel order.
template <typename Ops> struct PairMean {
    using Vector = typename Ops::Vector;

    Vector floor; // floor((x + y) / 2) in each byte
    Vector low;   // (x ^ y) & 1: the bit the floor dropped

    static PairMean Of(Vector x, Vector y) {
        const Vector low = Ops::And(Ops::Xor(x, y), Ops::One());
        return {Ops::Sub(Ops::Avg(x, y), low), low};
    }
};

template <typename Ops>
typename Ops::Vector MeanOfPairMeans(const PairMean<Ops>& first, const PairMean<Ops>& second) {
    const typename Ops::Vector carry =
        Ops::AndNot(Ops::Xor(first.floor, second.floor), Ops::And(first.low, second.low));
    return Ops::Add(Ops::Avg(first.floor, second.floor), carry);
}

// The box routine for 32-bit pixels over vectors of `Ops`: each step reads two vectors of each
// row, forms each column's mean of the two rows, then each column pair's. The even remainder of
// a row goes to the plain routine, which rounds alike.
template <typename Ops>
HRESULT BoxInByteLanes(BYTE* dest, const BYTE* source, UINT sourceWidth, UINT sourceHeight,
                       UINT sourcePitch, UINT destPitch) {
    using Mean = PairMean<Ops>;
    constexpr UINT kStep = 2 * Ops::kPixels;
    const UINT vectorWidth = sourceWidth - sourceWidth % kStep;
    for (UINT j = 0; j < sourceHeight / 2; ++j) {
        const BYTE* row0 = source + size_t(2 * j) * sourcePitch;
        const BYTE* row1 = row0 + sourcePitch;
        BYTE* out = dest + size_t(j) * destPitch;
        for (UINT i = 0; i < vectorWidth; i += kStep) {
            const Mean column0 = Mean::Of(Ops::Load(row0 + 4 * i), Ops::Load(row1 + 4 * i));
            const Mean column1 = Mean::Of(Ops::Load(row0 + 4 * i + 4 * Ops::kPixels),
                                          Ops::Load(row1 + 4 * i + 4 * Ops::kPixels));
            const Mean left = {Ops::EvenPixels(column0.floor, column1.floor),
                               Ops::EvenPixels(column0.low, column1.low)};
            const Mean right = {Ops::OddPixels(column0.floor, column1.floor),
                                Ops::OddPixels(column0.low, column1.low)};
            Ops::Store(out + 2 * i, Ops::InOrder(MeanOfPairMeans(left, right)));
        }
    }
    if (vectorWidth < sourceWidth) {
        PlainBoxRoutine(D3DFMT_A8R8G8B8)(dest + 2 * vectorWidth, source + 4 * vectorWidth,
                                         sourceWidth - vectorWidth, sourceHeight, sourcePitch,
                                         destPitch);
    }
    return S_OK;
}
