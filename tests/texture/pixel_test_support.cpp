/*
 * Reproducible random A8R8G8B8 pixels and rounded per-byte 2 x 2 means, used as expected mip
 * values.
 */
#include "tests/texture/pixel_test_support.h"

#include <random>

std::vector<uint32_t> RandomPixels(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> out(count);
    for (auto& p : out) {
        p = random();
    }
    return out;
}

uint32_t ByteMeans(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        // Adds 2 before the shift so halves round up: bytes 1, 1, 2, 2 give (6 + 2) >> 2 = 2.
        out |=
            ((((a >> s) & 255) + ((b >> s) & 255) + ((c >> s) & 255) + ((d >> s) & 255) + 2) >> 2)
            << s;
    }
    return out;
}
