// Bubble records and motion. Every product is rounded to float as it is stored, so the 32-bit
// build (x87) gives the same values as the native one.
#include "scene/bubbles.h"

#include <cmath>

namespace {

constexpr float kPhaseStep = 0.12f;
constexpr float kPhaseWrap = 6.28f;
constexpr float kRespawnHeight = 60.0f;

float RandomAmplitude(const BubbleSettings& settings, SmoothRandom& random) {
    if (!settings.randomAmp) {
        return settings.amplitude;
    }
    const float amplitude = random.Next() * 6.0f;
    return amplitude;
}

float RandomSpeed(const BubbleSettings& settings, SmoothRandom& random) {
    if (!settings.randomSpeed) {
        return settings.speed;
    }
    const float scaled = random.Next() * 0.8f;
    const float speed = scaled + 0.2f;
    return speed;
}

// The values a respawn draws again, in their drawing order; `y` is drawn by the caller.
void DrawSwayAndSpeed(Bubble& bubble, const BubbleSettings& settings, SmoothRandom& random) {
    const float timeOffset = random.Next() * 20.0f;
    bubble.timeOffset = timeOffset;
    const float phase = random.Next() * kPhaseWrap;
    bubble.phase = phase;
    bubble.amplitude = RandomAmplitude(settings, random);
    bubble.speed = RandomSpeed(settings, random);
}

float CentredX(SmoothRandom& random) {
    const float scaled = random.Next() * 100.0f;
    const float x = scaled - 50.0f;
    return x;
}

} // namespace

BubbleSettings DeriveBubbleSettings(const BubbleSettingNumbers& numbers) {
    BubbleSettings settings;
    settings.amplitude = static_cast<float>(numbers.amplitude - 1);
    const float speed = static_cast<float>(numbers.speed) / 10.0f;
    settings.speed = speed;
    settings.count = numbers.count;
    settings.radius = static_cast<float>(numbers.size);
    settings.randomAmp = numbers.randomAmp;
    settings.randomSpeed = numbers.randomSpeed;
    settings.randomSize = numbers.randomSize;
    return settings;
}

void FillInitialBubbles(const BubbleSettings& settings, SmoothRandom& random,
                        Bubble (&bubbles)[kBubbleSlots]) {
    for (Bubble& bubble : bubbles) {
        bubble.x = CentredX(random);
        const float scaledY = random.Next() * 100.0f;
        const float y = scaledY - 50.0f;
        bubble.y = y;
        DrawSwayAndSpeed(bubble, settings, random);
        bubble.phaseStep = kPhaseStep;
    }
}

float NextMeshRadius(const BubbleSettings& settings, SmoothRandom& random) {
    if (!settings.randomSize) {
        return settings.radius;
    }
    const float scaled = random.Next() * 9.0f;
    const float radius = scaled + 3.0f;
    return radius;
}

float SwayX(const Bubble& bubble) {
    const float sway = bubble.amplitude * std::sin(bubble.phase);
    const float x = bubble.x + sway;
    return x;
}

void AdvancePhase(Bubble& bubble) {
    const float phase = bubble.phase + bubble.phaseStep;
    bubble.phase = phase > kPhaseWrap ? phase - kPhaseWrap : phase;
}

void RiseAndRespawn(Bubble& bubble, const BubbleSettings& settings, SmoothRandom& random) {
    const float y = bubble.y + bubble.speed;
    bubble.y = y;
    if (!(bubble.y > kRespawnHeight)) {
        return;
    }
    bubble.x = CentredX(random);
    const float scaledY = random.Next() * 5.0f;
    const float respawnY = scaledY - 65.0f;
    bubble.y = respawnY;
    DrawSwayAndSpeed(bubble, settings, random);
}
