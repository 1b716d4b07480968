// The constant registers both bubble shaders read, as one frame loads them: the fixed tables, the
// transposed transforms and the per-bubble clock. Platform-free; the device upload is elsewhere.
#pragma once

#include <cstdint>

#include "math/d3dx_math.h"

constexpr int kVertexConstantRegisters = 22; // c0 ... c21; c9 and c17 are not read
constexpr int kPixelConstantRegisters = 2;   // c0, c1

struct ShaderConstants {
    float vertex[kVertexConstantRegisters][4];
    float pixel[kPixelConstantRegisters][4];
};

// The fixed registers, c4 ... c7 = transpose(world x view x projection) and c18 ... c21 =
// transpose(world). c16 is left at 0 until a bubble sets its clock.
void FillFrameConstants(const D3DXMATRIX& world, const D3DXMATRIX& view,
                        const D3DXMATRIX& projection, ShaderConstants& constants);

// The registers one bubble changes: its transforms from `placement` (translation x world) and
// c16.x, its wave clock in seconds.
void SetBubbleConstants(const D3DXMATRIX& placement, const D3DXMATRIX& viewProjection,
                        float waveClock, ShaderConstants& constants);

// Register numbers the scene writes separately.
constexpr int kTransformRegister = 4;  // c4 ... c7
constexpr int kWaveClockRegister = 16; // c16
constexpr int kWorldRegister = 18;     // c18 ... c21

// Every wave speed of c13 (0.6, 0.7, 1.2 and 1.4 turns a second) makes whole turns in this time,
// so the surface waves repeat after it and the wave clock may be taken modulo it.
constexpr uint32_t kWavePeriodMs = 10000;
