// Caption opacity around its fade-out and the start-up fade over the first fifteen frames.
#include <gtest/gtest.h>

#include "scene/frame_schedule.h"

namespace {

struct AlphaCase {
    uint32_t elapsedMs;
    uint32_t alpha;
};

// Full until 30 s, one step per 4 ms after that, gone at 31,020 ms and for good from 32 s.
const AlphaCase kAlphaCases[] = {
    {0, 255},   {29999, 255}, {30000, 255}, {30003, 255}, {30004, 254}, {30400, 155},
    {31016, 1}, {31019, 1},   {31020, 0},   {31999, 0},   {32000, 0},   {0xFFFFFFFFu, 0},
};

TEST(CaptionAlpha, FadesOutAfterHalfAMinute) {
    for (const AlphaCase& c : kAlphaCases) {
        EXPECT_EQ(CaptionAlpha(c.elapsedMs), c.alpha) << c.elapsedMs;
        EXPECT_EQ(CaptionColour(c.elapsedMs), c.alpha << 24 | 0xFFFFFFu) << c.elapsedMs;
    }
}

TEST(StartupFade, FourteenFramesFromOpaqueBlackThenNone) {
    const uint32_t expected[] = {255, 235, 216, 197, 178, 159, 140, 121, 102, 82, 63, 44, 25, 6};
    StartupFade fade;
    int frame = 0;
    for (; frame < 15 && fade.state > 0; ++frame) {
        ASSERT_LT(frame, 14);
        EXPECT_EQ(FadeColour(fade.level), expected[frame] << 24) << "frame " << frame + 1;
        StepFade(fade.state, fade.level);
    }
    EXPECT_EQ(frame, 14) << "the fifteenth frame has no fade quad";
    // The state never comes back.
    StepFade(fade.state, fade.level);
    EXPECT_EQ(fade.state, 0);
}

struct LevelCase {
    float level;
    uint32_t colour;
};

// Truncated toward zero and clamped to 0 ... 255.
const LevelCase kLevelCases[] = {
    {1.5f, 0xFF000000u},   {1.0f, 0xFF000000u},   {0.5f, 0x7F000000u},
    {0.003f, 0x00000000u}, {-0.05f, 0x00000000u},
};

TEST(StartupFade, ColourIsClampedBlack) {
    for (const LevelCase& c : kLevelCases) {
        EXPECT_EQ(FadeColour(c.level), c.colour) << c.level;
    }
}

} // namespace
