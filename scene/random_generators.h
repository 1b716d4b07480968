// The saver's two pattern-avoiding random generators: RandomPicker draws small integers that form
// no visible runs or repeats, SmoothRandom builds well-spread values in [0, 1] from them.
// Both draw from the C runtime's rand() unless a test gives them another source.
#pragma once

#include <cstdint>

// A source of values 0 ... 32767, like rand(). Tests inject scripted sequences through it.
struct RandomSource {
    int (*next)(void* context);
    void* context;
    int Draw() const { return next(context); }
};

// The C runtime's rand() (seeded once at start-up), limited to 0 ... 32767.
RandomSource CRuntimeRandomSource();

class RandomPicker {
  public:
    static constexpr int kHistory = 10;
    static constexpr int kMaxTries = 50;

    explicit RandomPicker(RandomSource source = CRuntimeRandomSource());

    // An integer in 0 ... n-1 (n >= 1). After 50 rejected candidates the last one is returned.
    int Next(int n);

    // Longest allowed run of one value, the candidate included.
    uint32_t maxRun = 1;
    // history[0] is the oldest; after a draw history[9] holds the value returned.
    int32_t history[kHistory];

  private:
    bool Rejects(int n, int x) const;

    RandomSource source_;
};

class SmoothRandom {
  public:
    static constexpr int kHistory = 5;
    static constexpr int kMaxTries = 50;

    explicit SmoothRandom(RandomSource source = CRuntimeRandomSource());

    // A value in [0, 1]. After 50 rejected candidates the last one is returned.
    float Next();

    // The candidate built from an integer part 0 ... 9 and a rand() value 0 ... 32767: each step
    // rounded to single precision, whatever precision the processor's float unit is set to.
    static float Candidate(int integerPart, int randValue);

    bool retrying = false;
    // history[0] is the oldest; after a draw history[4] holds the value returned.
    float history[kHistory];
    RandomPicker picker;

  private:
    bool Rejects(float v) const;

    RandomSource source_;
};
