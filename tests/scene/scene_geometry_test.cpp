// The memory images of the scene: sphere indices (band and fan order, caps left out), sphere
// vertices (unit normals, tangents along v), the background quad and the overlay quads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "math/d3dx_math.h"
#include "scene/scene_geometry.h"

namespace {

struct Triangle {
    int a, b, c;
};

std::vector<Triangle> SphereTriangles() {
    static uint16_t indices[kSphereIndices];
    FillSphereIndices(indices);
    std::vector<Triangle> triangles;
    for (int i = 0; i < kSphereIndices; i += 3) {
        triangles.push_back({indices[i], indices[i + 1], indices[i + 2]});
    }
    return triangles;
}

bool Same(const Triangle& t, int a, int b, int c) {
    return t.a == a && t.b == b && t.c == c;
}

TEST(SphereIndices, BandsComeFirstInBandThenRowOrder) {
    const std::vector<Triangle> t = SphereTriangles();
    ASSERT_EQ(t.size(), 1196u);
    // Band 0, row 3: P 3, Q 4, S 24, T 25.
    EXPECT_TRUE(Same(t[0], 3, 25, 4));
    EXPECT_TRUE(Same(t[1], 3, 24, 25));
    // Band 0, row 16 (the last row of a band) closes at row 17.
    EXPECT_TRUE(Same(t[26], 16, 38, 17));
    EXPECT_TRUE(Same(t[27], 16, 37, 38));
    // Band 1 starts after 14 rows of two triangles.
    EXPECT_TRUE(Same(t[28], 24, 46, 25));
    // Band 39 (the seam), row 16: the last band triangle.
    EXPECT_TRUE(Same(t[1119], 21 * 39 + 16, 21 * 40 + 16, 21 * 40 + 17));
}

TEST(SphereIndices, FansCloseBothRimsFromTheFirstColumn) {
    const std::vector<Triangle> t = SphereTriangles();
    ASSERT_EQ(t.size(), 1196u);
    for (int i = 1; i <= 38; ++i) {
        const Triangle& low = t[1120 + 2 * (i - 1)];
        const Triangle& high = t[1121 + 2 * (i - 1)];
        EXPECT_TRUE(Same(low, 3, 21 * (i + 1) + 3, 21 * i + 3)) << i;
        EXPECT_TRUE(Same(high, 17, 21 * i + 17, 21 * (i + 1) + 17)) << i;
    }
}

TEST(SphereIndices, PolarRowsAreNeverUsed) {
    std::set<int> rows;
    for (const Triangle& t : SphereTriangles()) {
        for (int index : {t.a, t.b, t.c}) {
            ASSERT_LT(index, kSphereVertices);
            rows.insert(index % 21);
        }
    }
    EXPECT_EQ(rows, (std::set<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
}

float Length(float x, float y, float z) {
    return std::sqrt(x * x + y * y + z * z);
}

TEST(SphereVertices, UnitNormalsScaledByTheRadiusAndTangentsAlongV) {
    static BubbleVertex vertices[kSphereVertices];
    for (float radius : {3.0f, 8.0f, 12.0f}) {
        FillSphereVertices(radius, vertices);
        for (int column = 0; column < kSphereColumns; ++column) {
            for (int row = 0; row < kSphereRows; ++row) {
                const BubbleVertex& v = vertices[21 * column + row];
                SCOPED_TRACE(testing::Message() << "column " << column << " row " << row);
                EXPECT_NEAR(Length(v.nx, v.ny, v.nz), 1.0f, 1e-6f);
                EXPECT_NEAR(Length(v.tx, v.ty, v.tz), 1.0f, 1e-6f);
                EXPECT_NEAR(v.nx * v.tx + v.ny * v.ty + v.nz * v.tz, 0.0f, 1e-6f);
                EXPECT_FLOAT_EQ(v.px, radius * v.nx);
                EXPECT_FLOAT_EQ(v.pz, radius * v.nz);
                EXPECT_FLOAT_EQ(v.u, column / 40.0f);
                EXPECT_FLOAT_EQ(v.v, row / 20.0f);
                // Latitude runs from -90 to +90 degrees along the z axis.
                EXPECT_NEAR(v.nz, std::sin((row / 20.0 - 0.5) * 3.14159265358979), 1e-6);
                // The tangent points toward increasing v: the next row lies ahead of it.
                if (row + 1 < kSphereRows) {
                    const BubbleVertex& next = vertices[21 * column + row + 1];
                    EXPECT_GT((next.nx - v.nx) * v.tx + (next.ny - v.ny) * v.ty +
                                  (next.nz - v.nz) * v.tz,
                              0.0f);
                }
            }
        }
        // The seam's two columns coincide.
        for (int row = 0; row < kSphereRows; ++row) {
            EXPECT_NEAR(vertices[row].px, vertices[21 * 40 + row].px, 1e-5f);
            EXPECT_NEAR(vertices[row].py, vertices[21 * 40 + row].py, 1e-5f);
        }
    }
}

// Pixel centres lie on whole numbers: the quad spans -0.5 ... size - 0.5 each way, so every
// centre is inside it (none on an edge), and the texture coordinates take pixel centre i to
// (i + 0.5) / size, the centre of texel i of a picture of the back buffer's size.
TEST(ScreenQuad, CoversEveryPixelAndMapsTexelToPixel) {
    const float sizes[][2] = {{1024, 768}, {1920, 1080}, {600, 400}};
    for (const auto& size : sizes) {
        const float w = size[0], h = size[1];
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        ScreenVertex v[kQuadVertices];
        FillScreenQuad(w, h, 0xFFFFFFFFu, v);
        // Two triangles over one rectangle, sharing the diagonal from the top left corner.
        const float expected[kQuadVertices][2] = {{-0.5f, -0.5f},       {w - 0.5f, -0.5f},
                                                  {w - 0.5f, h - 0.5f}, {-0.5f, -0.5f},
                                                  {w - 0.5f, h - 0.5f}, {-0.5f, h - 0.5f}};
        for (int i = 0; i < kQuadVertices; ++i) {
            EXPECT_EQ(v[i].x, expected[i][0]) << i;
            EXPECT_EQ(v[i].y, expected[i][1]) << i;
            EXPECT_EQ(v[i].z, 0.5f) << i;
            EXPECT_EQ(v[i].rhw, 1.0f) << i;
            EXPECT_EQ(v[i].diffuse, 0xFFFFFFFFu) << i;
            // The same affine map at every vertex, hence across both triangles.
            EXPECT_EQ(v[i].u, (v[i].x + 0.5f) / w) << i;
            EXPECT_EQ(v[i].v, (v[i].y + 0.5f) / h) << i;
        }
    }
}

struct CaptionCase {
    float aspect;
    float width, height; // the size factors the aspect chooses
};

// 1.4 itself keeps the narrower factors; anything above takes the wider ones.
const CaptionCase kCaptionCases[] = {
    {4.0f / 3.0f, 1.87f, 1.1f},
    {1.4f, 1.87f, 1.1f},
    {1.41f, 2.057f, 1.21f},
    {16.0f / 9.0f, 2.057f, 1.21f},
};

TEST(CaptionQuad, SizeFollowsTheAspectRule) {
    for (const CaptionCase& c : kCaptionCases) {
        OverlayVertex v[kQuadVertices];
        FillCaptionQuad(c.aspect, 0x80FFFFFFu, v);
        const float right = 0.5f * 0.65f * c.width;
        const float bottom = -0.225f * 0.65f * c.height;
        const float expected[kQuadVertices][4] = {
            {right, bottom, 0.99f, 0.99f}, {0, bottom, 0, 0.99f}, {0, 0, 0, 0},
            {right, bottom, 0.99f, 0.99f}, {0, 0, 0, 0},          {right, 0, 0.99f, 0}};
        for (int i = 0; i < kQuadVertices; ++i) {
            SCOPED_TRACE(testing::Message() << "aspect " << c.aspect << " vertex " << i);
            EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
            EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
            EXPECT_EQ(v[i].z, 0.0f);
            EXPECT_EQ(v[i].diffuse, 0x80FFFFFFu);
            EXPECT_EQ(v[i].u, expected[i][2]);
            EXPECT_EQ(v[i].v, expected[i][3]);
        }
    }
}

TEST(FadeQuad, RewritesPositionsAndColourAndKeepsTheCaptionsTextureCoordinates) {
    OverlayVertex v[kQuadVertices];
    FillCaptionQuad(1.0f, 0xFFFFFFFFu, v);
    OverlayVertex caption[kQuadVertices];
    FillCaptionQuad(1.0f, 0xFFFFFFFFu, caption);
    FillFadeQuad(1.0f, 0xEB000000u, v);
    const float expected[kQuadVertices][2] = {{1.3f, -1}, {-1.3f, -1}, {-1.3f, 1},
                                              {-1.3f, 1}, {1.3f, -1},  {1.3f, 1}};
    for (int i = 0; i < kQuadVertices; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].z, 1.0f) << i;
        EXPECT_EQ(v[i].diffuse, 0xEB000000u) << i;
        EXPECT_EQ(v[i].u, caption[i].u) << i;
        EXPECT_EQ(v[i].v, caption[i].v) << i;
    }
}

// The fade quad seen through the overlay camera (eye at z = -1, the stack's identity as the world)
// reaches past every edge of the view: beyond -1 and 1 in x and in y after the projection.
TEST(FadeQuad, CoversTheWholeViewAtAnyAspect) {
    const float aspects[] = {3.0f / 4.0f,  4.0f / 3.0f,  16.0f / 10.0f,
                             16.0f / 9.0f, 21.0f / 9.0f, 32.0f / 9.0f};
    for (float aspect : aspects) {
        SCOPED_TRACE(testing::Message() << "aspect " << aspect);
        D3DXMATRIX view, projection, viewProjection;
        const D3DXVECTOR3 eye(0, 0, kOverlayEyeZ), target(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &target, &up);
        D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, aspect, kNearPlane, kFarPlane);
        D3DXMatrixMultiply(&viewProjection, &view, &projection);
        OverlayVertex v[kQuadVertices] = {};
        FillFadeQuad(aspect, 0xFF000000u, v);
        float left = 0, right = 0, bottom = 0, top = 0;
        for (const OverlayVertex& vertex : v) {
            const D3DXVECTOR3 position(vertex.x, vertex.y, vertex.z);
            D3DXVECTOR3 clip;
            D3DXVec3TransformCoord(&clip, &position, &viewProjection);
            left = std::min(left, clip.x);
            right = std::max(right, clip.x);
            bottom = std::min(bottom, clip.y);
            top = std::max(top, clip.y);
        }
        EXPECT_LE(left, -1.0f);
        EXPECT_GE(right, 1.0f);
        EXPECT_LE(bottom, -1.0f);
        EXPECT_GE(top, 1.0f);
    }
    // Displays of 4:3 keep the quad as it was made for them.
    EXPECT_EQ(FadeQuadHalfWidth(4.0f / 3.0f), 1.3f);
}

TEST(VertexDeclaration, NamesTheRegistersTheVertexShaderReads) {
    // Stream 0; then (register, type) pairs: position float3 in v0, normal float3 in v3,
    // texture coordinates float2 in v7, tangent float3 in v8; then the end token.
    EXPECT_EQ(g_vertexDecl[0], 0x20000000u);
    const uint32_t registers[] = {0, 3, 7, 8};
    const uint32_t types[] = {2, 2, 1, 2}; // D3DVSDT_FLOAT3 2, D3DVSDT_FLOAT2 1
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_vertexDecl[1 + i] >> 29, 2u) << i; // D3DVSD_TOKEN_STREAMDATA
        EXPECT_EQ((g_vertexDecl[1 + i] >> 16) & 0xF, types[i]) << i;
        EXPECT_EQ(g_vertexDecl[1 + i] & 0x1F, registers[i]) << i;
    }
    EXPECT_EQ(g_vertexDecl[5], 0xFFFFFFFFu);
}

} // namespace
