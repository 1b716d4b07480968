// Caption and fade schedules.
#include "scene/frame_schedule.h"

namespace {

constexpr uint32_t kCaptionFullMs = 30000;
constexpr uint32_t kCaptionGoneMs = 32000;
constexpr uint32_t kCaptionStepMs = 4;
constexpr float kFadeStep = 0.075f;

} // namespace

uint32_t CaptionAlpha(uint32_t elapsedMs) {
    if (elapsedMs < kCaptionFullMs) {
        return 255;
    }
    if (elapsedMs >= kCaptionGoneMs) {
        return 0;
    }
    // At 31000 ms fallen is 250, giving 5. From 31020 ms it reaches 255, so the opacity is 0
    // before 32 s, and the clamp keeps the subtraction from wrapping.
    const uint32_t fallen = (elapsedMs - kCaptionFullMs) / kCaptionStepMs;
    return 255 - (fallen < 255 ? fallen : 255);
}

uint32_t CaptionColour(uint32_t elapsedMs) {
    // Opacity 5 gives 0x05FFFFFF.
    return (CaptionAlpha(elapsedMs) << 24) | 0x00FFFFFFu;
}

uint32_t FadeColour(float level) {
    const float scaled = level * 255.0f;
    // NaN and negative levels fail this test and give 0.
    if (!(scaled > 0.0f)) {
        return 0;
    }
    if (scaled >= 255.0f) {
        return 0xFF000000u;
    }
    return static_cast<uint32_t>(scaled) << 24;
}

void StepFade(int& state, float& level) {
    if (state != 1) {
        return;
    }
    // From 1.0, thirteen steps leave about 0.025 and the fourteenth goes below zero, which ends
    // the fade.
    const float next = level - kFadeStep;
    level = next;
    if (level < 0.0f) {
        state = 0;
    }
}
