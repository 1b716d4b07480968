// Pixel values for the tests of the published copies and mip generation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// `count` A8R8G8B8 pixels from a generator seeded with `seed`: the same for the same seed.
std::vector<uint32_t> RandomPixels(size_t count, uint32_t seed);

// (a + b + c + d + 2) >> 2 per byte: a 2 x 2 integer box of four A8R8G8B8 pixels.
uint32_t ByteMeans(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
