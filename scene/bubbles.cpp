// Bubble records and motion. Every product and sum is rounded to float as it is stored (Single:
// a store through memory), so the 32-bit build (x87, whatever its precision control) gives the
// same values as the native one.
#include "scene/bubbles.h"

#include <cmath>

#include "texture/copy/single_precision.h"

namespace {

// Set only when the slots are first filled and kept through every respawn, so each bubble sways
// through a full 6.28 cycle in about 52 frames (6.28 / 0.12 ≈ 52.3).
constexpr float kPhaseStep = 0.12f;
constexpr float kPhaseWrap = 6.28f;
constexpr float kRespawnHeight = 60.0f;

float RandomAmplitude(const BubbleSettings& settings, SmoothRandom& random) {
    if (!settings.randomAmp) {
        return settings.amplitude;
    }
    return Single(random.Next() * 6.0f);
}

float RandomSpeed(const BubbleSettings& settings, SmoothRandom& random) {
    if (!settings.randomSpeed) {
        return settings.speed;
    }
    // Rounded twice, after the product and after the sum; a draw of 0.5 gives 0.4 and then a speed
    // of 0.6.
    const float scaled = Single(random.Next() * 0.8f);
    return Single(scaled + 0.2f);
}

// The values a respawn draws again, in their drawing order; `y` is drawn by the caller.
void DrawSwayAndSpeed(Bubble& bubble, const BubbleSettings& settings, SmoothRandom& random) {
    // The amplitude and the speed take a draw only when their flag is set, so the flags change
    // which draw every later value receives.
    bubble.timeOffset = Single(random.Next() * 20.0f);
    bubble.phase = Single(random.Next() * kPhaseWrap);
    bubble.amplitude = RandomAmplitude(settings, random);
    bubble.speed = RandomSpeed(settings, random);
}

float CentredX(SmoothRandom& random) {
    const float scaled = Single(random.Next() * 100.0f);
    return Single(scaled - 50.0f);
}

} // namespace

BubbleSettings DeriveBubbleSettings(const BubbleSettingNumbers& numbers) {
    BubbleSettings settings;
    // Integer steps 1 to 7 become amplitudes 0 to 6 exactly; the speed is divided by ten, so 5
    // gives 0.5 and the range 2 to 10 gives 0.2 to 1.0.
    settings.amplitude = static_cast<float>(numbers.amplitude - 1);
    settings.speed = Single(static_cast<float>(numbers.speed) / 10.0f);
    settings.count = numbers.count;
    settings.radius = static_cast<float>(numbers.size);
    settings.randomAmp = numbers.randomAmp;
    settings.randomSpeed = numbers.randomSpeed;
    settings.randomSize = numbers.randomSize;
    return settings;
}

void FillInitialBubbles(const BubbleSettings& settings, SmoothRandom& random,
                        Bubble (&bubbles)[kBubbleSlots]) {
    // All twenty slots are filled whatever the count, so the sequence of draws, and with it each
    // slot's values, does not depend on the count.
    for (Bubble& bubble : bubbles) {
        bubble.x = CentredX(random);
        const float scaledY = Single(random.Next() * 100.0f);
        bubble.y = Single(scaledY - 50.0f);
        DrawSwayAndSpeed(bubble, settings, random);
        bubble.phaseStep = kPhaseStep;
    }
}

float NextMeshRadius(const BubbleSettings& settings, SmoothRandom& random) {
    if (!settings.randomSize) {
        return settings.radius;
    }
    const float scaled = Single(random.Next() * 9.0f);
    return Single(scaled + 3.0f);
}

float SwayX(const Bubble& bubble) {
    const float sway = Single(bubble.amplitude * std::sin(bubble.phase));
    return Single(bubble.x + sway);
}

void AdvancePhase(Bubble& bubble) {
    const float phase = Single(bubble.phase + bubble.phaseStep);
    // One subtraction is enough because the step is far below the wrap: 6.25 + 0.12 = 6.37 becomes
    // 0.09, as floats.
    bubble.phase = phase > kPhaseWrap ? Single(phase - kPhaseWrap) : phase;
}

void RiseAndRespawn(Bubble& bubble, const BubbleSettings& settings, SmoothRandom& random) {
    bubble.y = Single(bubble.y + bubble.speed);
    // A y of exactly 60 is not above the height, so that bubble rises once more before it
    // restarts.
    if (!(bubble.y > kRespawnHeight)) {
        return;
    }
    bubble.x = CentredX(random);
    // The restart height is a scaled draw minus 65, so a draw of 0.5 gives 2.5 and y = -62.5; x is
    // redrawn as at the start.
    const float scaledY = Single(random.Next() * 5.0f);
    bubble.y = Single(scaledY - 65.0f);
    DrawSwayAndSpeed(bubble, settings, random);
}
