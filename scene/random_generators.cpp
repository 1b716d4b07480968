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

// 2^-15 x (1 + 2^-14): maps rand()'s 0 ... 32767 onto [0, 1 + 2^-15).
constexpr double kFractionScale = 3.0519441e-5;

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
        // Each step is rounded to float; the tenth is the double constant 0.1, so the product is
        // rounded once.
        const float fraction = static_cast<float>(source_.Draw() * kFractionScale);
        const float sum = static_cast<float>(k) + fraction;
        float v = static_cast<float>(sum * 0.1);
        if (v > 1.0f) {
            v = 1.0f;
        }
        history[kHistory - 1] = v;
        retrying = Rejects(v);
        if (!retrying) {
            break;
        }
    }
    return history[kHistory - 1];
}

// The rules read the history as F1 (oldest) ... F4 (previous result); v is the candidate.
bool SmoothRandom::Rejects(float v) const {
    const float f1 = history[0], f2 = history[1], f3 = history[2], f4 = history[3];
    // Differences are single precision; the bounds compare as written (inclusive).
    const float toPrevious = std::fabs(v - f4);
    const bool tooFlat = toPrevious <= 0.1 && std::fabs(v - f3) <= 0.1 && std::fabs(f4 - f3) <= 0.1;
    if (tooFlat || toPrevious <= 0.02) {
        return true;
    }
    const bool rising = f1 < f2 && f2 < f3 && f3 < f4 && f4 < v;
    const bool falling = f1 > f2 && f2 > f3 && f3 > f4 && f4 > v;
    return rising || falling;
}
