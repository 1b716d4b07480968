// The rounded mean of four bytes, (a + b + c + d + 2) >> 2, from byte-wide vector steps. The
// byte average instruction rounds up, (x + y + 1) >> 1; subtracting the dropped low bit gives the
// floored pair mean. With p = floor((a + b) / 2), q = floor((c + d) / 2) and the dropped bits
// r and s, the sum is 2(p + q) + r + s, and
//   (2(p + q) + r + s + 2) >> 2 = ((p + q + 1) >> 1) + (r & s & ~(p ^ q) & 1),
// since only r = s = 1 with p + q even rounds one step higher than the rounded-up average of p
// and q. Both sides are at most 255, so no lane carries.
#pragma once

// `Ops` supplies the vector type of one width and its byte-lane operations: Avg (rounding up),
// Xor, And, AndNot(x, y) = ~x & y, Sub and Add (wrapping), and One (every byte 1).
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
