// Shader constant tables.
#include "scene/shader_constants.h"

#include <cstring>

namespace {

constexpr float kPi = 3.14159265358979323846f;

struct FixedRegister {
    int index;
    float value[4];
};

// Vertex registers that keep their values for the whole run, in register order.
constexpr FixedRegister kFixedVertexRegisters[] = {
    {0, {0.0f, 0.5f, 1.0f, 2.0f}},
    {1, {4.0f, kPi / 2.0f, kPi, 2.0f * kPi}},
    {2, {1.0f, -0.16666667f, 0.0083333338f, -0.00019841270f}},   // sine series
    {3, {0.5f, -0.041666668f, 0.0013888889f, -0.000024801588f}}, // cosine series
    {8, {0.0f, 0.0f, 100.0f, 1.0f}},                             // where the view vector aims
    {10, {1.02f, 0.04f, 0.0f, 0.0f}},                            // phase stretch, normal warp
    {11, {0.5f, 0.5f, 0.25f, 0.25f}},                            // wave heights
    {12, {0.0f, 0.0f, 0.0f, 0.0f}},                              // wave phase offsets
    {13, {0.6f, 0.7f, 1.2f, 1.4f}},                              // wave speeds
    {14, {0.0f, 2.0f, 0.0f, 4.0f}},                              // u factors
    {15, {2.0f, 0.0f, 4.0f, 0.0f}},                              // v factors
};
static_assert(sizeof kFixedVertexRegisters / sizeof kFixedVertexRegisters[0] == 11,
              "c0 ... c3, c8, c10 ... c15");

constexpr float kPixelRegisters[kPixelConstantRegisters][4] = {
    {0.0f, 0.5f, 1.0f, -0.75f}, // highlight threshold in w
    {0.4f, 0.1f, 0.0f, 0.0f},   // edge alpha scale and bias
};

void StoreTransposed(const D3DXMATRIX& m, float (*rows)[4]) {
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &m);
    std::memcpy(rows, &transposed, sizeof transposed);
}

} // namespace

void FillFrameConstants(const D3DXMATRIX& world, const D3DXMATRIX& view,
                        const D3DXMATRIX& projection, ShaderConstants& constants) {
    std::memset(&constants, 0, sizeof constants);
    for (const FixedRegister& fixed : kFixedVertexRegisters) {
        std::memcpy(constants.vertex[fixed.index], fixed.value, sizeof fixed.value);
    }
    D3DXMATRIX worldView, all;
    D3DXMatrixMultiply(&worldView, &world, &view);
    D3DXMatrixMultiply(&all, &worldView, &projection);
    StoreTransposed(all, &constants.vertex[kTransformRegister]);
    StoreTransposed(world, &constants.vertex[kWorldRegister]);
    std::memcpy(constants.pixel, kPixelRegisters, sizeof kPixelRegisters);
}

void SetBubbleConstants(const D3DXMATRIX& placement, const D3DXMATRIX& viewProjection,
                        float waveClock, ShaderConstants& constants) {
    D3DXMATRIX all;
    D3DXMatrixMultiply(&all, &placement, &viewProjection);
    StoreTransposed(all, &constants.vertex[kTransformRegister]);
    StoreTransposed(placement, &constants.vertex[kWorldRegister]);
    constants.vertex[kWaveClockRegister][0] = waveClock;
}
