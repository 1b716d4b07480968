// The bubble records and their motion: starting values, mesh radii, the sway and rise of one frame
// and the respawn below the screen. Platform-free; the meshes and the drawing live elsewhere.
#pragma once

#include "scene/random_generators.h"

constexpr int kBubbleSlots = 20;

// Seven floats, in this order. World units of the scene camera; the bubbles live in z = 0.
struct Bubble {
    float x;          // horizontal centre of the sway
    float y;          // vertical position
    float timeOffset; // seconds added to the clock for this bubble's surface waves
    float phase;      // sway phase in radians, kept in [0, 6.28]
    float phaseStep;  // added to the phase every frame
    float amplitude;  // sway amplitude
    float speed;      // rise per frame
};
static_assert(sizeof(Bubble) == 7 * sizeof(float), "seven floats, no padding");

// The stored settings after their range rules, as read at scene creation.
struct BubbleSettingNumbers {
    int amplitude; // 1 ... 7
    int speed;     // 2 ... 10
    int count;     // 5 ... 20
    int size;      // 3 ... 12
    bool randomAmp;
    bool randomSpeed;
    bool randomSize;
};

// What the bubbles are made from, fixed when the scene is created.
struct BubbleSettings {
    float amplitude; // shared sway amplitude, 0 ... 6
    float speed;     // shared rise per frame, 0.2 ... 1.0
    int count;       // active slots, 5 ... 20
    float radius;    // shared radius, 3 ... 12
    bool randomAmp;
    bool randomSpeed;
    bool randomSize;
};

BubbleSettings DeriveBubbleSettings(const BubbleSettingNumbers& numbers);

// Every slot in index order, each field from its own draw (x, y, time offset, phase, then the
// amplitude and the speed when they are random).
void FillInitialBubbles(const BubbleSettings& settings, SmoothRandom& random,
                        Bubble (&bubbles)[kBubbleSlots]);

// The radius of the next mesh; one draw when sizes are random.
float NextMeshRadius(const BubbleSettings& settings, SmoothRandom& random);

// Horizontal position of this frame's drawing, taken before the phase advances.
float SwayX(const Bubble& bubble);

// The phase step of one frame, wrapped by 6.28 (not 2 pi).
void AdvancePhase(Bubble& bubble);

// The rise of one frame; above y = 60 the bubble starts again below the screen with fresh random
// values (its phase step and its mesh stay).
void RiseAndRespawn(Bubble& bubble, const BubbleSettings& settings, SmoothRandom& random);
