// The ordered-dither offsets: (2k + 1) / 32 for the Bayer rank k of each position.
#include "texture/codecs/dither.h"

#define QB_DITHER_ROW(a, b, c, d)                                                                  \
    { a / 32.0f, b / 32.0f, c / 32.0f, d / 32.0f, a / 32.0f, b / 32.0f, c / 32.0f, d / 32.0f }

const float kOrderedDither[4][8] = {
    QB_DITHER_ROW(31, 15, 27, 11),
    QB_DITHER_ROW(7, 23, 3, 19),
    QB_DITHER_ROW(25, 9, 29, 13),
    QB_DITHER_ROW(1, 17, 5, 21),
};

#undef QB_DITHER_ROW

const float kNoDither[8] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
