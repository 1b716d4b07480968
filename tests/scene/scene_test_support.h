// A repeatable rand()-like source for the scene tests: two generators built on sources with the
// same seed give the same values, so a test can replay the draws that the code under test made.
#pragma once

#include <cstdint>

#include "scene/random_generators.h"

struct SeededSource {
    uint32_t state;
    explicit SeededSource(uint32_t seed) : state(seed) {}
    // The classic 15-bit linear congruential sequence.
    static int Next(void* context) {
        auto* self = static_cast<SeededSource*>(context);
        self->state = self->state * 1103515245u + 12345u;
        return static_cast<int>((self->state >> 16) & 0x7FFF);
    }
    RandomSource AsSource() { return RandomSource{Next, this}; }
};
