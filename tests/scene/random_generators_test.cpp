// RandomPicker and SmoothRandom driven by scripted sources (each rejection rule on its own) and by
// the C runtime's rand() over long runs (the invariants the rules promise).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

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

TEST_F(SmoothRandomRules, BuildsTheValueFromIntegerPartAndFraction) {
    SetHistory(0.9f, 0.3f, 0.1f, 0.4f);
    script.values = {5, 16384};
    // 16384 x 2^-15 x (1 + 2^-14) = 0.5 + 2^-15, so (5 + 0.500031) x 0.1.
    EXPECT_NEAR(smooth.Next(), 0.5500031f, 1e-6f);
    EXPECT_EQ(script.drawn, 2u);
    EXPECT_FALSE(smooth.retrying);
}

TEST_F(SmoothRandomRules, CapsAtExactlyOne) {
    SetHistory(0.9f, 0.3f, 0.1f, 0.4f);
    script.values = {9, 32767};
    EXPECT_EQ(smooth.Next(), 1.0f);
    EXPECT_EQ(smooth.history[4], 1.0f);
}

TEST_F(SmoothRandomRules, RejectsAValueTooCloseToThePreviousOne) {
    SetHistory(0.9f, 0.3f, 0.1f, 0.4f);
    // 0.4 + 0.0153 is within 0.02 of 0.4: refused; 0.75 follows.
    script.values = {4, 500, 7, 16384};
    EXPECT_NEAR(smooth.Next(), 0.7500031f, 1e-6f);
    EXPECT_EQ(script.drawn, 4u);
}

TEST_F(SmoothRandomRules, RejectsAFlatStretch) {
    SetHistory(0.9f, 0.2f, 0.5f, 0.55f);
    // 0.48 sits within 0.1 of both 0.5 and 0.55, which are within 0.1 of each other.
    script.values = {4, 26214, 8, 0};
    EXPECT_NEAR(smooth.Next(), 0.8f, 1e-6f);
    EXPECT_EQ(script.drawn, 4u);
}

TEST_F(SmoothRandomRules, RejectsTheFifthValueOfAMonotonicRun) {
    SetHistory(0.1f, 0.3f, 0.5f, 0.7f);
    script.values = {9, 16384, 2, 0};
    EXPECT_NEAR(smooth.Next(), 0.2f, 1e-6f);
    EXPECT_EQ(script.drawn, 4u);

    SetHistory(0.9f, 0.7f, 0.5f, 0.3f);
    script.values = {1, 0, 8, 0};
    script.drawn = 0;
    EXPECT_NEAR(smooth.Next(), 0.8f, 1e-6f);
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
    ScriptedSource script{{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,     5, 5,    5,
                           5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,     5, 5,    5,
                           5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 16384, 2, 16384}};
    SmoothRandom smooth(script.AsSource());
    // Fifty refused fives, then 0.55 is accepted (0.6 before it is far enough, the history is
    // mixed).
    EXPECT_NEAR(smooth.Next(), 0.5500031f, 1e-6f);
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
