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

// Two triangles over the whole back buffer of `width` x `height` pixels: the edges half a pixel
// outside the outer pixel centres, so every pixel is covered and a picture of the back buffer's
// size maps texel to pixel.
void FillScreenQuad(float width, float height, uint32_t colour,
                    ScreenVertex (&vertices)[kQuadVertices]);

// The caption quad: `aspect` above 1.4 gets the wider factors. All vertices take `colour`.
void FillCaptionQuad(float aspect, uint32_t colour, OverlayVertex (&vertices)[kQuadVertices]);

// The cameras: a vertical field of view of 45 degrees, the scene seen from z = -100 and the
// caption and fade from z = -1, both towards the origin.
constexpr float kFieldOfView = 3.14159265358979323846f / 4.0f;
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 1000.0f;
constexpr float kSceneEyeZ = -100.0f;
constexpr float kOverlayEyeZ = -1.0f;
// The fade quad's depth in the overlay camera's world.
constexpr float kFadeQuadZ = 1.0f;

// Half the fade quad's width for a view of `aspect`: 1.3, as made for 4:3 displays, or wider
// where the view at the quad's depth is wider (16:9 and beyond), with a tenth to spare.
float FadeQuadHalfWidth(float aspect);

// The fade quad over the caption's quad, covering the whole view at `aspect`: positions and
// colours only; texture coordinates stay.
void FillFadeQuad(float aspect, uint32_t colour, OverlayVertex (&vertices)[kQuadVertices]);

// Caption width and height factors and the scale both are multiplied by.
constexpr float kCaptionScale = 0.65f;
struct CaptionSize {
    float width;
    float height;
};
CaptionSize CaptionSizeFactors(float aspect);
