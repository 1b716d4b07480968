// The loader's intermediate pixel: every format is read into and written from these.
#pragma once

// Unsigned formats give 0..1; signed (bump) channels give -1..1.
struct FloatPixel {
    float r, g, b, a;
};

inline bool operator==(const FloatPixel& x, const FloatPixel& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
