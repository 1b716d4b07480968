// Sphere indices and vertices, the screen quad and the overlay quads.
#include "scene/scene_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// First and last rows the bands cover; the caps beyond them become the fans' discs.
constexpr int kFirstBandRow = 3;
// Rows 3 and 17 lie 0.35 pi below and above the equator (row 10), so the discs cut off the poles.
constexpr int kLastBandRow = 17;

// Column-major: the last vertex, column 40 row 20, is 860, well inside 16 bits.
uint16_t GridIndex(int column, int row) {
    return static_cast<uint16_t>(column * kSphereRows + row);
}

} // namespace

// D3DVSD_STREAM(0), D3DVSD_REG(0, FLOAT3), D3DVSD_REG(3, FLOAT3), D3DVSD_REG(7, FLOAT2),
// D3DVSD_REG(8, FLOAT3), D3DVSD_END.
const uint32_t g_vertexDecl[kVertexDeclTokens] = {0x20000000, 0x40020000, 0x40020003,
                                                  0x40010007, 0x40020008, 0xFFFFFFFF};

void FillSphereIndices(uint16_t (&indices)[kSphereIndices]) {
    // Entries written so far. 40 bands of 14 rows give 1120 triangles and the fans 76 more,
    // exactly the 1196 the array holds.
    int at = 0;
    auto triangle = [&](uint16_t a, uint16_t b, uint16_t c) {
        indices[at++] = a;
        indices[at++] = b;
        indices[at++] = c;
    };
    for (int band = 0; band + 1 < kSphereColumns; ++band) {
        for (int row = kFirstBandRow; row < kLastBandRow; ++row) {
            // p and q are neighbouring rows of one column, and s and t are the same rows of the
            // next column; each grid cell becomes two triangles.
            const uint16_t p = GridIndex(band, row);
            const uint16_t q = static_cast<uint16_t>(p + 1);
            const uint16_t s = GridIndex(band + 1, row);
            const uint16_t t = static_cast<uint16_t>(s + 1);
            triangle(p, t, q);
            triangle(p, s, t);
        }
    }
    // Fans from column 0 over columns 1 ... 39 close both rims.
    for (int column = 1; column + 2 < kSphereColumns; ++column) {
        // Column 40 repeats column 0's position, so the fans stop at the edge from 38 to 39; one
        // more triangle would have no area.
        triangle(GridIndex(0, kFirstBandRow), GridIndex(column + 1, kFirstBandRow),
                 GridIndex(column, kFirstBandRow));
        // The row 17 fan lists its edge in the opposite order to the row 3 fan.
        triangle(GridIndex(0, kLastBandRow), GridIndex(column, kLastBandRow),
                 GridIndex(column + 1, kLastBandRow));
    }
}

void FillSphereVertices(float radius, BubbleVertex (&vertices)[kSphereVertices]) {
    for (int column = 0; column < kSphereColumns; ++column) {
        // Column 40 has u = 1 and theta = 2 pi. It sits at column 0's position but takes the
        // texture's far edge, so the seam does not wrap back to u = 0.
        const double u = column / 40.0;
        const double theta = 2.0 * kPi * u;
        for (int row = 0; row < kSphereRows; ++row) {
            const double v = row / 20.0;
            // phi runs from -pi/2 at row 0 to pi/2 at row 20; row 10 is the equator.
            const double phi = (v - 0.5) * kPi;
            // The normal turned a quarter turn in phi is its derivative along the meridian: a unit
            // tangent perpendicular to the normal.
            const double tangentPhi = phi + kPi / 2.0;
            BubbleVertex& out = vertices[column * kSphereRows + row];
            out.nx = static_cast<float>(std::cos(phi) * std::cos(theta));
            out.ny = static_cast<float>(std::cos(phi) * std::sin(theta));
            out.nz = static_cast<float>(std::sin(phi));
            out.px = radius * out.nx;
            out.py = radius * out.ny;
            out.pz = radius * out.nz;
            out.u = static_cast<float>(u);
            out.v = static_cast<float>(v);
            out.tx = static_cast<float>(std::cos(tangentPhi) * std::cos(theta));
            out.ty = static_cast<float>(std::cos(tangentPhi) * std::sin(theta));
            out.tz = static_cast<float>(std::sin(tangentPhi));
        }
    }
}

void FillScreenQuad(float width, float height, uint32_t colour,
                    ScreenVertex (&vertices)[kQuadVertices]) {
    // Pixel centres lie on whole numbers, so the quad's edges lie half a pixel outside them.
    const float left = -0.5f, top = -0.5f, right = width - 0.5f, bottom = height - 0.5f;
    // x, y, u, v of each vertex; z = 0.5 and rhw = 1 everywhere.
    const float corners[kQuadVertices][4] = {
        {left, top, 0.0f, 0.0f}, {right, top, 1.0f, 0.0f},    {right, bottom, 1.0f, 1.0f},
        {left, top, 0.0f, 0.0f}, {right, bottom, 1.0f, 1.0f}, {left, bottom, 0.0f, 1.0f}};
    for (int i = 0; i < kQuadVertices; ++i) {
        vertices[i] = ScreenVertex{corners[i][0], corners[i][1], 0.5f,         1.0f,
                                   colour,        corners[i][2], corners[i][3]};
    }
}

CaptionSize CaptionSizeFactors(float aspect) {
    // 4:3 (1.33) takes the narrow factors, and 16:10 (1.6) and 16:9 (1.78) take the wider ones;
    // exactly 1.4 counts as narrow.
    if (aspect > 1.4f) {
        return CaptionSize{2.057f, 1.21f};
    }
    return CaptionSize{1.87f, 1.1f};
}

void FillCaptionQuad(float aspect, uint32_t colour, OverlayVertex (&vertices)[kQuadVertices]) {
    const CaptionSize size = CaptionSizeFactors(aspect);
    // At 4:3 the scaled width is 0.65 x 1.87 = 1.2155, so the quad spans x 0 ... 0.60775 and y
    // -0.160875 ... 0, with its top-left corner at the origin.
    const float scaledWidth = kCaptionScale * size.width;
    const float scaledHeight = kCaptionScale * size.height;
    const float right = 0.5f * scaledWidth;
    const float bottom = -0.225f * scaledHeight;
    const float corners[kQuadVertices][4] = {
        {right, bottom, 0.99f, 0.99f}, {0.0f, bottom, 0.0f, 0.99f}, {0.0f, 0.0f, 0.0f, 0.0f},
        {right, bottom, 0.99f, 0.99f}, {0.0f, 0.0f, 0.0f, 0.0f},    {right, 0.0f, 0.99f, 0.0f}};
    for (int i = 0; i < kQuadVertices; ++i) {
        vertices[i] =
            OverlayVertex{corners[i][0], corners[i][1], 0.0f, colour, corners[i][2], corners[i][3]};
    }
}

float FadeQuadHalfWidth(float aspect) {
    const float distance = kFadeQuadZ - kOverlayEyeZ;
    // The quad is 2 units from the overlay eye. Half the visible width there is 2 tan(pi/8) x
    // aspect, about 0.828 x aspect. At 4:3 that is 1.10, so 1.3 wins; at 16:9 it is 1.47, giving
    // 1.62. The wider value wins above an aspect of about 1.427.
    const float visible = distance * std::tan(0.5f * kFieldOfView) * aspect;
    return std::max(1.3f, 1.1f * visible);
}

void FillFadeQuad(float aspect, uint32_t colour, OverlayVertex (&vertices)[kQuadVertices]) {
    const float w = FadeQuadHalfWidth(aspect);
    // A height of -1 ... 1 exceeds the visible half-height at that depth, 2 tan(pi/8), which is
    // about 0.83.
    const float positions[kQuadVertices][2] = {{w, -1.0f}, {-w, -1.0f}, {-w, 1.0f},
                                               {-w, 1.0f}, {w, -1.0f},  {w, 1.0f}};
    for (int i = 0; i < kQuadVertices; ++i) {
        vertices[i].x = positions[i][0];
        vertices[i].y = positions[i][1];
        vertices[i].z = kFadeQuadZ;
        vertices[i].diffuse = colour;
    }
}
