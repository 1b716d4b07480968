// The time-driven parts of a frame that need no device: the caption's fade-out after half a
// minute and the black quad that opens the saver over its first fourteen frames.
#pragma once

#include <cstdint>

// Caption opacity 0 ... 255 for `elapsedMs` since the loop started: full for 30 s, then down by
// one step every 4 ms, gone from 32 s on.
uint32_t CaptionAlpha(uint32_t elapsedMs);

// The caption's vertex colour: white with the caption opacity.
uint32_t CaptionColour(uint32_t elapsedMs);

// The start-up fade: state 1 while the black quad is drawn, 0 once it has gone.
struct StartupFade {
    int state = 1;
    float level = 1.0f;
};

// Black with the opacity of `level` (truncated, clamped to 0 ... 255).
uint32_t FadeColour(float level);

// One frame's step after its quad is drawn; the state drops to 0 once the level is below 0.
void StepFade(int& state, float& level);
