// RandomPicker and SmoothRandom: rejection rules over a short history of past results.
#include "scene/random_generators.h"

#include <cmath>
#include <cstdlib>

namespace {

// The generators are defined on the Windows runtime's range 0 ... 32767. Other C runtimes (the
// native test build's) return more bits; only the low fifteen are kept there.
int CRuntimeRand(void*) {
    static_assert(RAND_MAX >= 0x7FFF, "rand() must cover 0 ... 32767");
    return RAND_MAX == 0x7FFF ? std::rand() : (std::rand() & 0x7FFF);
}

constexpr int32_t kInitialPickerHistory[RandomPicker::kHistory] = {3, 8, 0, 6, 7, 9, 7, 0, 3, 5};
constexpr float kInitialSmoothHistory[SmoothRandom::kHistory] = {0.9f, 0.3f, 0.1f, 0.4f, 0.6f};

// 2^-15 x (1 + 2^-14) exactly: maps rand()'s 0 ... 32767 onto [0, 1 + 2^-15). A decimal
// constant is a little larger and lifts some fractions by a float step.
constexpr double kFractionScale = 0x1.0004p-15;

// Rounds to single precision through a memory store. On 32-bit x86 the compiler keeps float
// arithmetic in x87 registers, whose precision follows the control word (extended at start-up,
// single once a Direct3D device lowers it); the store gives the same float in every case.
float RoundToFloat(double x) {
    volatile float rounded = static_cast<float>(x);
    return rounded;
}

// |a - b| rounded to single precision: the difference of two floats is exact in double.
float Distance(float a, float b) {
    return std::fabs(RoundToFloat(static_cast<double>(a) - static_cast<double>(b)));
}

} // namespace

RandomSource CRuntimeRandomSource() {
    return RandomSource{CRuntimeRand, nullptr};
}

RandomPicker::RandomPicker(RandomSource source) : source_(source) {
    for (int i = 0; i < kHistory; ++i) {
        history[i] = kInitialPickerHistory[i];
    }
}

int RandomPicker::Next(int n) {
    for (int i = 0; i + 1 < kHistory; ++i) {
        history[i] = history[i + 1];
    }
    for (int attempt = 0; attempt < kMaxTries; ++attempt) {
        const int x = source_.Draw() % n;
        history[kHistory - 1] = x;
        if (!Rejects(n, x)) {
            break;
        }
    }
    return history[kHistory - 1];
}

// The rules read the history as H1 (oldest) ... H9 (previous result); x is the candidate.
bool RandomPicker::Rejects(int n, int x) const {
    auto H = [this](int i) { return history[i - 1]; };

    // Run of equal values ending in the candidate.
    uint32_t run = 1;
    for (int i = 9; i >= 1 && H(i) == x; --i) {
        ++run;
    }
    if (run > maxRun) {
        return true;
    }

    // Frequency within the last ten.
    int seen = 1;
    for (int i = 1; i <= 9; ++i) {
        seen += H(i) == x ? 1 : 0;
    }
    const int frequencyLimit = n >= 8 ? 3 : (n >= 5 ? 4 : 5);
    if (seen > frequencyLimit) {
        return true;
    }

    // Steps of one, rising or falling: three long for larger ranges, four for small ones.
    if (n > 6) {
        if ((x + 1 == H(9) && x + 2 == H(8)) || (x == H(9) + 1 && x == H(8) + 2)) {
            return true;
        }
    } else if ((x + 1 == H(9) && x + 2 == H(8) && x + 3 == H(7)) ||
               (x == H(9) + 1 && x == H(8) + 2 && x == H(7) + 3)) {
        return true;
    }

    // Five in a row in the same half.
    if (n > 8) {
        const int half = n / 2;
        const bool low = x < half;
        bool same = true;
        for (int i = 6; i <= 9; ++i) {
            same = same && ((H(i) < half) == low);
        }
        if (same) {
            return true;
        }
    }

    // Doubled values twice in a row, and a b a b alternations.
    if (x == H(9) && H(8) == H(7)) {
        return true;
    }
    if (n > 3 && x == H(8) && H(9) == H(7)) {
        return true;
    }

    // The newest triple repeating, forwards or backwards, one that starts two to five places back.
    if (n > 5) {
        for (int j = 5; j >= 2; --j) {
            const bool forwards = H(8) == H(j) && H(9) == H(j + 1) && x == H(j + 2);
            const bool backwards = H(8) == H(j + 2) && H(9) == H(j + 1) && x == H(j);
            if (forwards || backwards) {
                return true;
            }
        }
    }
    return false;
}

SmoothRandom::SmoothRandom(RandomSource source) : picker(source), source_(source) {
    for (int i = 0; i < kHistory; ++i) {
        history[i] = kInitialSmoothHistory[i];
    }
}

float SmoothRandom::Next() {
    for (int i = 0; i + 1 < kHistory; ++i) {
        history[i] = history[i + 1];
    }
    for (int attempt = 0; attempt < kMaxTries; ++attempt) {
        const int k = picker.Next(10);
        picker.maxRun = 2;
        const float v = Candidate(k, source_.Draw());
        history[kHistory - 1] = v;
        retrying = Rejects(v);
        if (!retrying) {
            break;
        }
    }
    return history[kHistory - 1];
}

// The fraction and the sum are exact in double and rounded once. The product with the double
// 0.1 is rounded to the working precision first where the x87 unit computes it (53 or 64 bits);
// for every integer part and rand() value that second rounding gives the float that one rounding
// gives, which the tests check in each precision.
float SmoothRandom::Candidate(int integerPart, int randValue) {
    const float fraction = RoundToFloat(randValue * kFractionScale);
    const float sum = RoundToFloat(integerPart + static_cast<double>(fraction));
    const float v = RoundToFloat(sum * 0.1);
    return v > 1.0f ? 1.0f : v;
}

// The rules read the history as F1 (oldest) ... F4 (previous result); v is the candidate.
bool SmoothRandom::Rejects(float v) const {
    const float f1 = history[0], f2 = history[1], f3 = history[2], f4 = history[3];
    // Differences are single precision; the bounds compare as written (inclusive). No float lies
    // between 0.1 and the double nearest to it, nor between 0.02 and its double.
    const float toPrevious = Distance(v, f4);
    const bool tooFlat = toPrevious <= 0.1 && Distance(v, f3) <= 0.1 && Distance(f4, f3) <= 0.1;
    if (tooFlat || toPrevious <= 0.02) {
        return true;
    }
    const bool rising = f1 < f2 && f2 < f3 && f3 < f4 && f4 < v;
    const bool falling = f1 > f2 && f2 > f3 && f3 > f4 && f4 > v;
    return rising || falling;
}
