// The memory images the scene hands to the device: the shared sphere indices, one bubble mesh,
// the background quad, the caption and fade quads and the bubble stream's declaration. Pure
// functions over caller-owned memory; nothing here talks to a device.
#pragma once

#include <cstdint>

// Background quad in screen pixels (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28, "the background stream's stride");

// Caption and fade quads in world units (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct OverlayVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(OverlayVertex) == 24, "the overlay stream's stride");

// One sphere vertex as the vertex shader reads it (v0 position, v3 normal, v7 uv, v8 tangent).
struct BubbleVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
    float tx, ty, tz;
};
static_assert(sizeof(BubbleVertex) == 44, "the bubble stream's stride");

constexpr uint32_t kScreenVertexFormat = 0x144;
constexpr uint32_t kOverlayVertexFormat = 0x142;

// The sphere grid: 41 columns (the seam column repeated) of 21 rows, vertex 21 i + r.
constexpr int kSphereColumns = 41;
constexpr int kSphereRows = 21;
constexpr int kSphereVertices = kSphereColumns * kSphereRows;
constexpr int kSphereTriangles = 1196;
constexpr int kSphereIndices = kSphereTriangles * 3;
static_assert(kSphereVertices == 861, "vertices per mesh");
static_assert(kSphereIndices * 2 == 7176, "bytes of the 16-bit index buffer");

constexpr int kQuadVertices = 6;

// The bubble stream: stream 0, position, normal, texture coordinates and tangent.
constexpr int kVertexDeclTokens = 6;
extern const uint32_t g_vertexDecl[kVertexDeclTokens];

// Bands of quads between rows 3 and 17, then two fans closing the rows 3 and 17 into flat discs;
// the polar rows 0 ... 2 and 18 ... 20 are never used.
void FillSphereIndices(uint16_t (&indices)[kSphereIndices]);

// A sphere of `radius` around the origin with its axis along z.
void FillSphereVertices(float radius, BubbleVertex (&vertices)[kSphereVertices]);

// Two triangles over the whole back buffer; the last vertex sits 0.05 pixel right of the edge.
void FillScreenQuad(float width, float height, uint32_t colour,
                    ScreenVertex (&vertices)[kQuadVertices]);

// The caption quad: `aspect` above 1.4 gets the wider factors. All vertices take `colour`.
void FillCaptionQuad(float aspect, uint32_t colour, OverlayVertex (&vertices)[kQuadVertices]);

// The fade quad over the caption's quad: positions and colours only; texture coordinates stay.
void FillFadeQuad(uint32_t colour, OverlayVertex (&vertices)[kQuadVertices]);

// Caption width and height factors and the scale both are multiplied by.
constexpr float kCaptionScale = 0.65f;
struct CaptionSize {
    float width;
    float height;
};
CaptionSize CaptionSizeFactors(float aspect);
