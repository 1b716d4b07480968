// The LINEAR and TRIANGLE weight lists: the worked examples, and every list against a
// double-precision evaluation of the same tent and interpolation formulas.
#include "texture/copy/resample_weights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace {
// (source, cell) -> summed weight, from the built list.
std::map<std::pair<UINT, UINT>, double> Collect(const TriangleWeights& weights) {
    std::map<std::pair<UINT, UINT>, double> out;
    for (UINT s = 0; s < weights.SourceSize(); ++s) {
        for (const TriangleEntry* e = weights.Begin(s); e != weights.End(s); ++e) {
            out[{s, e->cell}] += e->weight;
        }
    }
    return out;
}

// The tent of source i (centred at i + 0.5 in source units, half-width 1, outer halves flat at
// the borders without wrapping) integrated exactly over each destination cell, in double: each
// half is linear, so its integral over a piece is the piece's width times its mean height.
std::map<std::pair<UINT, UINT>, double> TentIntegrals(UINT n, UINT m, bool wrap) {
    std::map<std::pair<UINT, UINT>, double> out;
    const double s = double(m) / n;
    for (UINT i = 0; i < n; ++i) {
        for (int half = 0; half < 2; ++half) {
            double p0 = i - 0.5 + half, p1 = p0 + 1;
            const bool flat = !wrap && ((half == 0 && i == 0) || (half == 1 && i == n - 1));
            auto height = [&](double p) {
                return flat ? 1.0 : (half == 0 ? p - p0 : 1.0 - (p - p0));
            };
            if (!wrap) {
                p0 = std::max(p0, 0.0);
                p1 = std::min(p1, double(n));
            }
            for (long long k = (long long)std::floor(p0 * s); k < p1 * s; ++k) {
                const double a = std::max(double(k), p0 * s), b = std::min(double(k + 1), p1 * s);
                if (b <= a) {
                    continue;
                }
                const double w = (b - a) * (height(a / s) + height(b / s)) / 2;
                const UINT cell = UINT(((k % (long long)m) + m) % m);
                out[{i, cell}] += w;
            }
        }
    }
    return out;
}

TEST(TriangleWeights, WorkedExamples) {
    // 4 -> 2 with MIRROR: destination 0 takes 0.5 of source 0, 0.4375 of 1 and 0.0625 of 2.
    TriangleWeights down;
    ASSERT_TRUE(down.Build(4, 2, false));
    auto w = Collect(down);
    EXPECT_FLOAT_EQ(w[std::make_pair(0u, 0u)], 0.5);
    EXPECT_FLOAT_EQ(w[std::make_pair(1u, 0u)], 0.4375);
    EXPECT_FLOAT_EQ(w[std::make_pair(2u, 0u)], 0.0625);
    EXPECT_EQ(w.count(std::make_pair(3u, 0u)), 0u);

    // 2 -> 4 with MIRROR: destination 0 is source 0 alone, destination 1 is 0.75 / 0.25.
    TriangleWeights up;
    ASSERT_TRUE(up.Build(2, 4, false));
    w = Collect(up);
    EXPECT_FLOAT_EQ(w[std::make_pair(0u, 0u)], 1.0);
    EXPECT_EQ(w.count(std::make_pair(1u, 0u)), 0u);
    EXPECT_FLOAT_EQ(w[std::make_pair(0u, 1u)], 0.75);
    EXPECT_FLOAT_EQ(w[std::make_pair(1u, 1u)], 0.25);

    // 4 -> 2 wrapping: every destination pixel hears four sources, summing to 1.
    TriangleWeights wrapped;
    ASSERT_TRUE(wrapped.Build(4, 2, true));
    w = Collect(wrapped);
    for (UINT cell = 0; cell < 2; ++cell) {
        int sources = 0;
        double sum = 0;
        for (UINT s = 0; s < 4; ++s) {
            if (w.count(std::make_pair(s, cell))) {
                ++sources;
                sum += w[std::make_pair(s, cell)];
            }
        }
        EXPECT_EQ(sources, 4) << "cell " << cell;
        EXPECT_NEAR(sum, 1.0, 1e-6);
    }
}

TEST(TriangleWeights, AgreeWithTheTentIntegrals) {
    const UINT sizes[][2] = {{4, 2}, {2, 4}, {5, 3},  {3, 7},   {16, 16},
                             {1, 5}, {7, 1}, {10, 4}, {13, 29}, {64, 17}};
    for (const auto& size : sizes) {
        for (bool wrap : {false, true}) {
            TriangleWeights weights;
            ASSERT_TRUE(weights.Build(size[0], size[1], wrap));
            auto built = Collect(weights);
            auto expected = TentIntegrals(size[0], size[1], wrap);
            for (const auto& e : expected) {
                const double got = built.count(e.first) ? built[e.first] : 0.0;
                EXPECT_NEAR(got, e.second, 2e-5)
                    << size[0] << " -> " << size[1] << " wrap " << wrap << " source "
                    << e.first.first << " cell " << e.first.second;
            }
            for (const auto& b : built) {
                EXPECT_TRUE(expected.count(b.first) && expected[b.first] > 1e-6)
                    << "unexpected entry, source " << b.first.first;
            }
            // Each destination cell's weights sum to 1.
            std::map<UINT, double> perCell;
            for (const auto& b : built) {
                perCell[b.first.second] += b.second;
            }
            for (UINT cell = 0; cell < size[1]; ++cell) {
                EXPECT_NEAR(perCell[cell], 1.0, 1e-5) << size[0] << " -> " << size[1];
            }
        }
    }
}

TEST(LinearWeights, WorkedExamplesAndDoubleEvaluation) {
    // 2 -> 4: destination 0 samples x = -0.5.
    auto wrapped = BuildLinearWeights(4, 2, true);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped[0].index[0], 1u); // wrapped
    EXPECT_EQ(wrapped[0].index[1], 0u);
    EXPECT_FLOAT_EQ(wrapped[0].weight[0], 0.5f);
    EXPECT_FLOAT_EQ(wrapped[0].weight[1], 0.5f);
    auto clamped = BuildLinearWeights(4, 2, false);
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped[0].index[0], 0u);
    EXPECT_EQ(clamped[0].index[1], 0u);

    // Each list interpolates a ramp-and-wiggle g at the position x = i * m / n - 0.5 (wrapped or
    // clamped at the ends), evaluated in double; near whole x either neighbour pair is right.
    auto g = [](long long k) { return double(k) * 3.0 + ((k * 7) % 5); };
    const UINT sizes[][2] = {{4, 2}, {2, 4}, {3, 7}, {7, 3}, {1000, 700}, {1, 9}, {9, 1}};
    for (const auto& size : sizes) {
        for (bool wrap : {false, true}) {
            const UINT n = size[0], m = size[1];
            auto weights = BuildLinearWeights(n, m, wrap);
            ASSERT_TRUE(weights);
            for (UINT i = 0; i < n; ++i) {
                const double x = i * (double(m) / n) - 0.5;
                long long k0 = (long long)std::floor(x);
                long long k1 = k0 + 1;
                const double f = x - k0;
                k0 = k0 < 0 ? (wrap ? m - 1 : 0) : k0;
                k1 = k1 >= m ? (wrap ? 0 : m - 1) : k1;
                const double expected = (1 - f) * g(k0) + f * g(k1);
                const LinearWeight& w = weights[i];
                EXPECT_LT(w.index[0], m);
                EXPECT_LT(w.index[1], m);
                EXPECT_NEAR(w.weight[0] + w.weight[1], 1.0, 1e-6);
                const double got = w.weight[0] * g(w.index[0]) + w.weight[1] * g(w.index[1]);
                EXPECT_NEAR(got, expected, 0.01) << n << " <- " << m << " at " << i;
            }
        }
    }
}
} // namespace
