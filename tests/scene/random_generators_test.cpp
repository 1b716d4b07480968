// RandomPicker and SmoothRandom driven by scripted sources (each rejection rule on its own) and by
// the C runtime's rand() over long runs (the invariants the rules promise).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(_WIN32) && defined(__i386__)
#include <float.h>
#endif

#include "scene/random_generators.h"

namespace {

// Hands out a fixed list of rand() values, then repeats the last one; counts what was drawn.
struct ScriptedSource {
    std::vector<int> values;
    size_t drawn = 0;

    static int Next(void* context) {
        auto* self = static_cast<ScriptedSource*>(context);
        const int value = self->values[std::min(self->drawn, self->values.size() - 1)];
        ++self->drawn;
        return value;
    }
    RandomSource AsSource() { return RandomSource{Next, this}; }
};

// The C runtime's rand() as the generators use it, counting draws.
struct CountingRand {
    size_t drawn = 0;
    RandomSource runtime = CRuntimeRandomSource();
    static int Next(void* context) {
        auto* self = static_cast<CountingRand*>(context);
        ++self->drawn;
        return self->runtime.Draw();
    }
    RandomSource AsSource() { return RandomSource{Next, this}; }
};

// H1 ... H9 as the rules see them during the next draw (the oldest entry is shifted out first).
using PickerHistory = std::array<int, 9>;

struct PickerCase {
    const char* rule;
    int n;
    uint32_t maxRun;
    PickerHistory history;
    int candidate;
    bool rejected;
};

// Every case keeps the other rules quiet, so the outcome shows the one rule named.
const PickerCase kPickerCases[] = {
    {"neutral candidate", 10, 2, {0, 9, 2, 7, 4, 1, 8, 3, 6}, 5, false},
    {"repeat of the previous value, maxRun 1", 10, 1, {0, 9, 2, 7, 4, 1, 8, 3, 6}, 6, true},
    {"repeat of the previous value, maxRun 2", 10, 2, {0, 9, 2, 7, 4, 1, 8, 3, 6}, 6, false},
    {"third equal value in a row, maxRun 2", 10, 2, {0, 9, 2, 7, 4, 1, 8, 6, 6}, 6, true},
    {"fourth occurrence in ten, n 10", 10, 2, {5, 0, 5, 9, 2, 5, 7, 1, 3}, 5, true},
    {"third occurrence in ten, n 10", 10, 2, {8, 0, 5, 9, 2, 5, 7, 1, 3}, 5, false},
    {"fourth occurrence in ten, n 6", 6, 2, {2, 0, 2, 5, 1, 2, 4, 0, 3}, 2, false},
    {"fifth occurrence in ten, n 6", 6, 2, {2, 2, 2, 5, 1, 2, 4, 0, 3}, 2, true},
    // The frequency limit at the edges of its ranges: 3 from n 8 up, 4 for n 5 to 7.
    {"fourth occurrence in ten, n 8", 8, 2, {5, 0, 5, 7, 2, 5, 1, 3, 6}, 5, true},
    {"third occurrence in ten, n 8", 8, 2, {4, 0, 5, 7, 2, 5, 1, 3, 6}, 5, false},
    {"fifth occurrence in ten, n 7", 7, 2, {2, 2, 0, 2, 5, 2, 4, 0, 3}, 2, true},
    {"fourth occurrence in ten, n 7", 7, 2, {6, 2, 0, 2, 5, 2, 4, 0, 3}, 2, false},
    {"fifth occurrence in ten, n 5", 5, 2, {1, 1, 0, 1, 4, 1, 3, 0, 2}, 1, true},
    {"fourth occurrence in ten, n 5", 5, 2, {4, 1, 0, 1, 4, 1, 3, 0, 2}, 1, false},
    {"fifth occurrence in ten, n 4", 4, 2, {2, 2, 2, 0, 1, 2, 0, 1, 3}, 2, false},
    {"sixth occurrence in ten, n 4", 4, 2, {2, 2, 2, 2, 1, 2, 0, 1, 3}, 2, true},
    {"falling steps of one, third value", 10, 2, {0, 9, 2, 8, 1, 0, 9, 7, 6}, 5, true},
    {"rising steps of one, third value", 10, 2, {0, 9, 2, 8, 1, 0, 9, 3, 4}, 5, true},
    {"steps broken by a gap", 10, 2, {0, 9, 2, 8, 1, 0, 9, 8, 6}, 5, false},
    {"falling steps, third value, n 6", 6, 2, {0, 5, 0, 5, 0, 5, 0, 3, 2}, 1, false},
    {"falling steps, fourth value, n 6", 6, 2, {0, 5, 0, 5, 0, 5, 4, 3, 2}, 1, true},
    {"rising steps, fourth value, n 6", 6, 2, {5, 0, 5, 0, 5, 0, 1, 2, 3}, 4, true},
    {"fifth in a row in the low half, n 10", 10, 2, {9, 8, 7, 6, 5, 0, 3, 2, 4}, 1, true},
    {"fifth in a row in the high half, n 10", 10, 2, {0, 1, 2, 3, 4, 9, 5, 8, 6}, 7, true},
    {"fifth in a row in the low half, n 8", 8, 2, {7, 6, 5, 7, 5, 0, 3, 2, 4}, 1, false},
    {"second doubled pair in a row", 10, 2, {0, 9, 2, 1, 8, 3, 4, 4, 7}, 7, true},
    {"alternation a b a b, n 4", 4, 2, {0, 0, 1, 0, 3, 1, 1, 2, 1}, 2, true},
    {"alternation a b a b, n 3", 3, 2, {0, 0, 1, 0, 0, 1, 1, 2, 1}, 2, false},
    {"triple repeating three places back", 10, 2, {0, 9, 2, 6, 1, 4, 8, 1, 4}, 8, true},
    {"triple reversed, starting seven places back", 10, 2, {0, 7, 3, 5, 9, 1, 8, 5, 3}, 7, true},
};

class PickerRules : public testing::TestWithParam<PickerCase> {};

TEST_P(PickerRules, RejectsExactlyWhatTheRuleForbids) {
    const PickerCase& c = GetParam();
    // The candidate comes first; anything drawn after it means it was rejected.
    ScriptedSource script{{c.candidate, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
    RandomPicker picker(script.AsSource());
    picker.maxRun = c.maxRun;
    picker.history[0] = -1;
    for (int i = 0; i < 9; ++i) {
        picker.history[i + 1] = c.history[i];
    }
    const int result = picker.Next(c.n);
    if (c.rejected) {
        EXPECT_GT(script.drawn, 1u) << c.rule;
    } else {
        EXPECT_EQ(script.drawn, 1u) << c.rule;
        EXPECT_EQ(result, c.candidate) << c.rule;
    }
    // The history moved on by one whatever happened, and ends in the value returned.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(picker.history[i], c.history[i]) << c.rule;
    }
    EXPECT_EQ(picker.history[9], result);
}

INSTANTIATE_TEST_SUITE_P(EachRule, PickerRules, testing::ValuesIn(kPickerCases));

TEST(RandomPicker, TakesRandModuloN) {
    ScriptedSource script{{32767}};
    RandomPicker picker(script.AsSource());
    picker.maxRun = 2;
    // 32767 mod 10 is 7: frequency and every other rule allow it after the initial history.
    EXPECT_EQ(picker.Next(10), 7);
}

TEST(RandomPicker, FirstDrawAfterConstructionGivesUpOnFiveAfterFiftyTries) {
    // The initial history ends in 5 and maxRun starts at 1, so 5 is refused every time.
    ScriptedSource script{{5}};
    RandomPicker picker(script.AsSource());
    EXPECT_EQ(picker.Next(10), 5);
    EXPECT_EQ(script.drawn, 50u);
    const int expected[10] = {8, 0, 6, 7, 9, 7, 0, 3, 5, 5};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(picker.history[i], expected[i]) << i;
    }
}

TEST(RandomPicker, RandOutputKeepsEveryPromiseOverALongRun) {
    std::srand(20261212);
    CountingRand source;
    RandomPicker picker(source.AsSource());
    picker.maxRun = 2;
    std::vector<int> results;
    for (int i = 0; i < 20000; ++i) {
        const size_t before = source.drawn;
        const int x = picker.Next(10);
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 10);
        if (source.drawn - before == RandomPicker::kMaxTries) {
            continue; // gave up: the candidate may break a rule
        }
        results.push_back(x);
        const size_t k = results.size();
        if (k >= 3) {
            EXPECT_FALSE(results[k - 1] == results[k - 2] && results[k - 2] == results[k - 3]);
            const int a = results[k - 3], b = results[k - 2], c = results[k - 1];
            EXPECT_FALSE(a == b + 1 && b == c + 1) << "falling steps";
            EXPECT_FALSE(a + 1 == b && b + 1 == c) << "rising steps";
        }
    }
    EXPECT_GT(results.size(), 19000u);
}

// The x87 unit's precision field, set for the length of a test: the generators must give the
// same floats at start-up (extended), after a Direct3D device lowered it (single) and in
// between. Machines without an x87 unit in use have nothing to set.
struct FloatPrecision {
    const char* name;
    unsigned control; // 0: leave as started
};
#if defined(_WIN32) && defined(__i386__)
const FloatPrecision kPrecisions[] = {
    {"AsStarted", 0}, {"Single", _PC_24}, {"Double", _PC_53}, {"Extended", _PC_64}};
class PrecisionScope {
  public:
    explicit PrecisionScope(unsigned control) : saved_(_controlfp(0, 0)) {
        if (control != 0) {
            _controlfp(control, _MCW_PC);
        }
    }
    ~PrecisionScope() { _controlfp(saved_, _MCW_PC); }

  private:
    unsigned saved_;
};
#else
const FloatPrecision kPrecisions[] = {{"AsStarted", 0}};
struct PrecisionScope {
    explicit PrecisionScope(unsigned) {}
};
#endif

uint32_t Bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// The float nearest to num / den, ties to even, by long division in integers alone (so the
// processor's float settings cannot touch it). num < 2^24 x den and den < 2^62.
float NearestFloat(uint64_t num, uint64_t den) {
    uint64_t mantissa = num / den;
    uint64_t rest = num % den;
    int exponent = 0;
    // 24 significant bits and one more to round with.
    while (mantissa < (uint64_t{1} << 24)) {
        rest *= 2;
        mantissa = mantissa * 2 + (rest >= den ? 1 : 0);
        rest -= rest >= den ? den : 0;
        --exponent;
        if (mantissa == 0 && exponent < -200) {
            return 0.0f;
        }
    }
    const bool roundBit = (mantissa & 1) != 0;
    mantissa >>= 1;
    ++exponent;
    if (roundBit && (rest != 0 || (mantissa & 1) != 0)) {
        ++mantissa;
    }
    return std::ldexp(static_cast<float>(mantissa), exponent);
}

// A float of [0, 16) with a step of at least 2^-40, as a count of 2^-40.
uint64_t InUnitsOf2ToMinus40(float f) {
    return static_cast<uint64_t>(std::ldexp(static_cast<double>(f), 40));
}

// The candidate as the rule defines it, in exact arithmetic: the fraction rand() x 2^-15 x
// (1 + 2^-14), the sum with the integer part and a tenth of that sum, each rounded to the
// nearest float; at most 1.
float ReferenceCandidate(int k, int r) {
    const float fraction = NearestFloat(uint64_t(r) * 16385, uint64_t{1} << 29);
    const uint64_t unit = uint64_t{1} << 40;
    const float sum = NearestFloat(uint64_t(k) * unit + InUnitsOf2ToMinus40(fraction), unit);
    const float v = NearestFloat(InUnitsOf2ToMinus40(sum), 10 * unit);
    return v > 1.0f ? 1.0f : v;
}

struct CandidateCase {
    int k;
    int r;
    uint32_t bits;
};

// Worked out with exact rational arithmetic, one rounding to float per step. (0, 1025) is a tie
// in the fraction that a constant a little above 2^-15 x (1 + 2^-14) rounds up; (1, 16399) is a
// fraction that extended precision carries into the sum unrounded.
const CandidateCase kCandidateCases[] = {
    {0, 0, 0x00000000},     {0, 1, 0x364CD000},     {0, 1025, 0x3B4D0333},  {1, 16399, 0x3E19A666},
    {5, 16384, 0x3F0CCD00}, {3, 12345, 0x3EACE3E6}, {7, 30000, 0x3F4AA391}, {8, 32767, 0x3F66669A},
    {9, 32760, 0x3F7FFECD}, {9, 32766, 0x3F800000}, {9, 32767, 0x3F800000},
};

class SmoothRandomValues : public testing::TestWithParam<FloatPrecision> {};

TEST_P(SmoothRandomValues, MatchTheWorkedOutBits) {
    const PrecisionScope precision(GetParam().control);
    for (const CandidateCase& c : kCandidateCases) {
        EXPECT_EQ(Bits(SmoothRandom::Candidate(c.k, c.r)), c.bits) << "k " << c.k << " r " << c.r;
        EXPECT_EQ(Bits(ReferenceCandidate(c.k, c.r)), c.bits) << "reference, k " << c.k;
    }
}

TEST_P(SmoothRandomValues, MatchExactArithmeticForEveryIntegerPartAndRandValue) {
    const PrecisionScope precision(GetParam().control);
    int mismatches = 0;
    for (int k = 0; k < 10; ++k) {
        for (int r = 0; r <= 0x7FFF; ++r) {
            const float got = SmoothRandom::Candidate(k, r);
            const float want = ReferenceCandidate(k, r);
            if (Bits(got) != Bits(want) && ++mismatches <= 5) {
                ADD_FAILURE() << "k " << k << " r " << r << ": " << std::hexfloat << got
                              << " instead of " << want;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Next() goes through the same candidate: one scripted draw, no rejection.
TEST_P(SmoothRandomValues, NextReturnsTheCandidateBits) {
    const PrecisionScope precision(GetParam().control);
    for (const CandidateCase& c : kCandidateCases) {
        ScriptedSource script{{c.k, c.r}};
        SmoothRandom smooth(script.AsSource());
        const int settled[10] = {0, 9, 2, 7, 4, 1, 8, 3, 6, 5};
        std::copy(settled, settled + 10, smooth.picker.history);
        smooth.picker.maxRun = 2;
        // A history that no candidate in [0, 1] can be too close to, too flat with or extend.
        const float apart[5] = {0.0f, 9.0f, -9.0f, 9.0f, -9.0f};
        std::copy(apart, apart + 5, smooth.history);
        EXPECT_EQ(Bits(smooth.Next()), c.bits) << "k " << c.k << " r " << c.r;
        EXPECT_EQ(script.drawn, 2u);
    }
}

float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// A candidate whose difference with the previous value lies on the other side of its bound
// once rounded to float, as the rules require.
struct DifferenceCase {
    const char* what;
    int k, r;              // the candidate
    uint32_t previousBits; // F4
    float f1, f2, f3;
    bool refused;
};

const DifferenceCase kDifferenceCases[] = {
    // v = 0x3CF5C3D6, F4 = v - 21474837 x 2^-30: exactly 0.02000000048, a tie that rounds to the
    // float below 0.02, so the candidate is too close.
    {"too close once rounded", 0, 9830, 0x3C23D997, 0.5f, 0.2f, 0.9f, true},
    // v = 0x3DF5C3D6, F4 = v - 53687091 x 2^-29: just under 0.1, rounded to the float above it,
    // so F3 within 0.1 of both does not make the stretch flat.
    {"not flat once rounded", 1, 6554, 0x3CA3DC25, 0.9f, 0.5f, 0.07f, false},
};

TEST_P(SmoothRandomValues, CompareRoundedDifferences) {
    const PrecisionScope precision(GetParam().control);
    for (const DifferenceCase& c : kDifferenceCases) {
        // The candidate, then 0.7 should it be refused.
        ScriptedSource script{{c.k, c.r, 7, 0}};
        SmoothRandom smooth(script.AsSource());
        const int settled[10] = {0, 9, 2, 7, 4, 1, 8, 3, 6, 5};
        std::copy(settled, settled + 10, smooth.picker.history);
        smooth.picker.maxRun = 2;
        const float history[5] = {0.0f, c.f1, c.f2, c.f3, FromBits(c.previousBits)};
        std::copy(history, history + 5, smooth.history);
        const float want =
            c.refused ? SmoothRandom::Candidate(7, 0) : SmoothRandom::Candidate(c.k, c.r);
        EXPECT_EQ(Bits(smooth.Next()), Bits(want)) << c.what;
        EXPECT_EQ(script.drawn, c.refused ? 4u : 2u) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(EachFloatPrecision, SmoothRandomValues, testing::ValuesIn(kPrecisions),
                         [](const testing::TestParamInfo<FloatPrecision>& info) {
                             return std::string(info.param.name);
                         });

// SmoothRandom: the picker is given a settled history so that the integer parts used below are
// accepted at once; each test then scripts integer part and fraction pairs.
class SmoothRandomRules : public testing::Test {
  protected:
    SmoothRandomRules() : smooth(script.AsSource()) {
        const int settled[10] = {0, 9, 2, 7, 4, 1, 8, 3, 6, 0};
        for (int i = 0; i < 10; ++i) {
            smooth.picker.history[i] = settled[i];
        }
        smooth.picker.maxRun = 2;
    }
    void SetHistory(float f1, float f2, float f3, float f4) {
        const float h[5] = {0.0f, f1, f2, f3, f4};
        for (int i = 0; i < 5; ++i) {
            smooth.history[i] = h[i];
        }
    }

    ScriptedSource script;
    SmoothRandom smooth;
};

TEST_F(SmoothRandomRules, CapsAtExactlyOne) {
    SetHistory(0.9f, 0.3f, 0.1f, 0.4f);
    script.values = {9, 32767};
    EXPECT_EQ(smooth.Next(), 1.0f);
    EXPECT_EQ(smooth.history[4], 1.0f);
    EXPECT_FALSE(smooth.retrying);
}

TEST_F(SmoothRandomRules, RejectsAValueTooCloseToThePreviousOne) {
    SetHistory(0.9f, 0.3f, 0.1f, 0.4f);
    // 0.4 + 0.0153 is within 0.02 of 0.4: refused; 0.75 follows.
    script.values = {4, 500, 7, 16384};
    EXPECT_EQ(smooth.Next(), SmoothRandom::Candidate(7, 16384));
    EXPECT_EQ(script.drawn, 4u);
}

TEST_F(SmoothRandomRules, RejectsAFlatStretch) {
    SetHistory(0.9f, 0.2f, 0.5f, 0.55f);
    // 0.48 sits within 0.1 of both 0.5 and 0.55, which are within 0.1 of each other.
    script.values = {4, 26214, 8, 0};
    EXPECT_EQ(smooth.Next(), SmoothRandom::Candidate(8, 0));
    EXPECT_EQ(script.drawn, 4u);
}

TEST_F(SmoothRandomRules, RejectsTheFifthValueOfAMonotonicRun) {
    SetHistory(0.1f, 0.3f, 0.5f, 0.7f);
    script.values = {9, 16384, 2, 0};
    EXPECT_EQ(smooth.Next(), SmoothRandom::Candidate(2, 0));
    EXPECT_EQ(script.drawn, 4u);

    SetHistory(0.9f, 0.7f, 0.5f, 0.3f);
    script.values = {1, 0, 8, 0};
    script.drawn = 0;
    EXPECT_EQ(smooth.Next(), SmoothRandom::Candidate(8, 0));
    EXPECT_EQ(script.drawn, 4u);
}

TEST_F(SmoothRandomRules, ReturnsTheLastCandidateAfterFiftyRejections) {
    SetHistory(0.5f, 0.3f, 0.2f, 0.0f);
    // Every draw is 0: each candidate is 0.0, equal to the previous value and so refused.
    script.values = {0};
    EXPECT_EQ(smooth.Next(), 0.0f);
    EXPECT_TRUE(smooth.retrying);
}

TEST(SmoothRandom, FirstDrawAfterConstructionRefusesARepeatedIntegerPart) {
    // The picker's initial history ends in 5 and allows no repeat for the first draw only.
    std::vector<int> values(50, 5);
    values.insert(values.end(), {16384, 2, 16384});
    ScriptedSource script{values};
    SmoothRandom smooth(script.AsSource());
    // Fifty refused fives, then 0.55 is accepted (0.6 before it is far enough, the history is
    // mixed).
    EXPECT_EQ(smooth.Next(), SmoothRandom::Candidate(5, 16384));
    EXPECT_EQ(script.drawn, 51u);
    EXPECT_EQ(smooth.picker.maxRun, 2u);
}

TEST(SmoothRandom, RandOutputKeepsEveryPromiseOverALongRun) {
    std::srand(1234567);
    SmoothRandom smooth;
    float history[5] = {0.9f, 0.3f, 0.1f, 0.4f, 0.6f};
    int checked = 0;
    for (int i = 0; i < 50000; ++i) {
        const float v = smooth.Next();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        for (int j = 0; j < 4; ++j) {
            history[j] = history[j + 1];
        }
        history[4] = v;
        if (smooth.retrying) {
            continue; // fifty rejections: the value may break a rule
        }
        ++checked;
        EXPECT_GT(std::fabs(v - history[3]), 0.02f);
        const bool rising = history[0] < history[1] && history[1] < history[2] &&
                            history[2] < history[3] && history[3] < v;
        const bool falling = history[0] > history[1] && history[1] > history[2] &&
                             history[2] > history[3] && history[3] > v;
        EXPECT_FALSE(rising || falling);
    }
    EXPECT_GT(checked, 49000);
}

} // namespace
