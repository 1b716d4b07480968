#include "tests/scene/frame_reference.h"
#include "tests/scene/double_vector.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace frame_reference {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The sphere grid: 41 columns (the seam repeated) of 21 rows; vertex 21 i + r.
constexpr int kColumns = 41;
constexpr int kRows = 21;
constexpr int kVertices = kColumns * kRows;
constexpr int kFirstRow = 3; // rows 0 ... 2 and 18 ... 20 are left out: flat caps instead
constexpr int kLastRow = 17;

// The four surface waves.
constexpr double kWaveHeight[4] = {0.5, 0.5, 0.25, 0.25};
constexpr double kWaveOffset[4] = {0, 0, 0, 0};
constexpr double kWaveSpeed[4] = {0.6, 0.7, 1.2, 1.4};
constexpr double kWaveAlongU[4] = {0, 2, 0, 4};
constexpr double kWaveAlongV[4] = {2, 0, 4, 0};
constexpr double kPhaseStretch = 1.02;
constexpr double kNormalWarp = 0.04;

// The camera, and the point the view vector aims at (behind the bubbles, not the eye).
constexpr double kEyeZ = -100;
constexpr double kAimZ = 100;
constexpr double kFieldOfView = kPi / 4;

// The pixel rules.
constexpr double kHighlightBias = -0.75;
constexpr double kRimScale = 0.4;
constexpr double kRimBias = 0.1;

// Where rounding decides. A device places vertices to a fraction of a pixel (sub-pixel snapping,
// its own pixel-centre offset: together under 1/64), so a sample point nearer than this to a
// triangle edge with nothing drawn beyond it may fall either side.
constexpr double kEdgeMargin = 1.0 / 32;
// Twice the screen area (square pixels) below which a triangle's facing, and so its culling, is
// uncertain: snapping moves a corner by up to 1/512 pixel, which changes the area of a triangle
// with sides of a few pixels by about 0.01.
constexpr double kThinTriangle = 0.05;
// Reflection components this close pick either cube face; coordinates this close (in texels) to a
// texel edge either texel.
constexpr double kFaceTie = 1e-4;
constexpr double kTexelMargin = 0.02;

using namespace double_vector;
double Saturate(double x) {
    return std::min(1.0, std::max(0.0, x));
}

// Attributes a triangle interpolates: film (u, v), the reflection vector, N.V.
constexpr int kAttributes = 6;
struct ScreenVertex {
    double x, y, w; // pixels (Direct3D's pixel centres on whole numbers), clip w
    double attribute[kAttributes];
};

struct Triangle {
    int index[3];
};

enum class Cull { None, Clockwise, CounterClockwise };

// The bands between rows 3 and 17, then the two fans closing them into discs.
std::vector<Triangle> SphereTriangles() {
    std::vector<Triangle> triangles;
    for (int band = 0; band < kColumns - 1; ++band) {
        for (int row = kFirstRow; row < kLastRow; ++row) {
            const int p = kRows * band + row, q = p + 1;
            const int s = kRows * (band + 1) + row, t = s + 1;
            triangles.push_back({{p, t, q}});
            triangles.push_back({{p, s, t}});
        }
    }
    for (int i = 1; i <= kColumns - 3; ++i) {
        triangles.push_back({{kFirstRow, kRows * (i + 1) + kFirstRow, kRows * i + kFirstRow}});
        triangles.push_back({{kLastRow, kRows * i + kLastRow, kRows * (i + 1) + kLastRow}});
    }
    return triangles;
}

double WaveArgument(int wave, double u, double v, double clock) {
    return kWaveAlongU[wave] * u + kWaveAlongV[wave] * v + clock * kWaveSpeed[wave] +
           kWaveOffset[wave];
}

// One wave's sine and cosine: the argument's fraction stretched and centred on 0, then the series
// up to a^7 and a^8 (not the exact functions).
void Wave(double argument, double* sine, double* cosine) {
    const double a = ((argument - std::floor(argument)) * kPhaseStretch - 0.5) * 2 * kPi;
    const double a2 = a * a;
    *sine = a * (1 + a2 * (-1.0 / 6 + a2 * (1.0 / 120 + a2 * (-1.0 / 5040))));
    *cosine = 1 - a2 * (1.0 / 2 + a2 * (-1.0 / 24 + a2 * (1.0 / 720 + a2 * (-1.0 / 40320))));
}

struct MeshVertex {
    Vec3 position, normal, tangent;
    double u, v;
};

MeshVertex SphereVertex(int column, int row, double radius) {
    const double u = static_cast<double>(column) / (kColumns - 1);
    const double v = static_cast<double>(row) / (kRows - 1);
    const double theta = 2 * kPi * u;
    const double phi = (v - 0.5) * kPi;
    const Vec3 normal = {std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta),
                         std::sin(phi)};
    const double along = phi + kPi / 2;
    const Vec3 tangent = {std::cos(along) * std::cos(theta), std::cos(along) * std::sin(theta),
                          std::sin(along)};
    return {radius * normal, normal, tangent, u, v};
}

// The vertex work for one vertex of a bubble centred at `centre` with wave clock `clock`.
ScreenVertex ShadeVertex(const MeshVertex& in, Vec3 centre, double clock, int width, int height) {
    double heightSum = 0, slopeB = 0, slopeT = 0;
    for (int i = 0; i < 4; ++i) {
        double sine, cosine;
        Wave(WaveArgument(i, in.u, in.v, clock), &sine, &cosine);
        heightSum += kWaveHeight[i] * sine;
        const double weight = cosine * kWaveHeight[i];
        slopeB -= weight * kWaveAlongU[i];
        slopeT -= weight * kWaveAlongV[i];
    }
    const Vec3 displaced = in.position + heightSum * in.normal;
    const Vec3 binormal = Cross(in.tangent, in.normal);
    const Vec3 warped = in.normal + kNormalWarp * (slopeB * binormal + slopeT * in.tangent);
    // The world transform is the bubble's translation: it leaves directions alone.
    const Vec3 normal = Normalize(warped);
    const Vec3 world = displaced + centre;
    const Vec3 view = Normalize(Vec3{0, 0, kAimZ} - world);
    const double nDotV = Dot(normal, view);
    const Vec3 reflection = 2 * nDotV * normal - view;

    // Look-at from (0, 0, -100) to the origin is a shift along z; then the left-handed projection.
    const double yScale = 1 / std::tan(kFieldOfView / 2);
    const double xScale = yScale / (static_cast<double>(width) / height);
    const double w = world.z - kEyeZ;
    ScreenVertex out;
    out.x = (xScale * world.x / w + 1) * 0.5 * width;
    out.y = (1 - yScale * world.y / w) * 0.5 * height;
    out.w = w;
    const double attributes[kAttributes] = {in.u,         in.v,         reflection.x,
                                            reflection.y, reflection.z, nDotV};
    std::copy(attributes, attributes + kAttributes, out.attribute);
    return out;
}

void Unpack(uint32_t pixel, double rgba[4]) {
    rgba[0] = (pixel >> 16 & 0xFF) / 255.0;
    rgba[1] = (pixel >> 8 & 0xFF) / 255.0;
    rgba[2] = (pixel & 0xFF) / 255.0;
    rgba[3] = (pixel >> 24) / 255.0;
}

// Bilinear filtering with clamped addressing; texel centres on half numbers.
void SampleLinear(const Picture& picture, double u, double v, double rgba[4]) {
    const double x = u * picture.width - 0.5, y = v * picture.height - 0.5;
    const double x0 = std::floor(x), y0 = std::floor(y);
    const double fx = x - x0, fy = y - y0;
    auto texel = [&](double tx, double ty, double out[4]) {
        const int ix = static_cast<int>(std::min(std::max(tx, 0.0), picture.width - 1.0));
        const int iy = static_cast<int>(std::min(std::max(ty, 0.0), picture.height - 1.0));
        Unpack(picture.At(ix, iy), out);
    };
    double a[4], b[4], c[4], d[4];
    texel(x0, y0, a);
    texel(x0 + 1, y0, b);
    texel(x0, y0 + 1, c);
    texel(x0 + 1, y0 + 1, d);
    for (int i = 0; i < 4; ++i) {
        rgba[i] = (a[i] * (1 - fx) + b[i] * fx) * (1 - fy) + (c[i] * (1 - fx) + d[i] * fx) * fy;
    }
}

// A colour with its alpha, one possible outcome of a fragment.
struct Fragment {
    double rgb[3];
    double alpha;
};
constexpr int kMostCandidates = 3 * 4; // three faces at a corner, two texels each way

// The cube's texels (point sampling) that a reflection vector may pick: the face of its largest
// component, with the face's coordinates as Direct3D lays them out.
int CubeTexels(const CubePicture& cube, Vec3 r, double texels[kMostCandidates][4]) {
    const double components[3] = {r.x, r.y, r.z};
    const double largest = std::max({std::fabs(r.x), std::fabs(r.y), std::fabs(r.z)});
    int count = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const double major = components[axis];
        if (std::fabs(major) < largest * (1 - kFaceTie)) {
            continue;
        }
        const int face = 2 * axis + (major < 0 ? 1 : 0);
        // sc, tc for +x, -x, +y, -y, +z, -z.
        const double sc[6] = {-r.z, r.z, r.x, r.x, r.x, -r.x};
        const double tc[6] = {-r.y, -r.y, r.z, -r.z, -r.y, -r.y};
        const double scale = 1 / std::fabs(major);
        const double s = 0.5 * (sc[face] * scale + 1) * cube.size;
        const double t = 0.5 * (tc[face] * scale + 1) * cube.size;
        auto clampTexel = [&](double x) {
            return std::min(std::max(static_cast<int>(std::floor(x)), 0), cube.size - 1);
        };
        const int s0 = clampTexel(s - kTexelMargin), s1 = clampTexel(s + kTexelMargin);
        const int t0 = clampTexel(t - kTexelMargin), t1 = clampTexel(t + kTexelMargin);
        for (int ty = t0; ty <= t1; ++ty) {
            for (int tx = s0; tx <= s1; ++tx) {
                Unpack(cube.faces[face][static_cast<size_t>(ty) * cube.size + tx], texels[count++]);
            }
        }
    }
    return count;
}

// The pixel work: film tinted by the cube, the cube's highlights, alpha from the rim.
Fragment ShadePixel(const double film[4], const double environment[4], double nDotV) {
    const double d = std::fabs(nDotV);
    const double mask = Saturate(4 * (environment[3] * environment[3] + kHighlightBias));
    Fragment out;
    for (int i = 0; i < 3; ++i) {
        const double tint = Saturate(2 * film[i] * environment[i]);
        out.rgb[i] = mask * environment[i] + (1 - mask) * tint;
    }
    out.alpha = Saturate((1 - d) * kRimScale + kRimBias + mask);
    return out;
}

// Source alpha over inverse source alpha, for each possible fragment; `maybe` widens the range
// by the pixel's value as it was (the fragment may not be drawn at all).
void Blend(ReferencePixel& pixel, const Fragment* fragments, int count, bool maybe,
           bool translucent) {
    for (int c = 0; c < 3; ++c) {
        double low = 2, high = -1;
        for (int i = 0; i < count; ++i) {
            const double a = fragments[i].alpha, source = fragments[i].rgb[c] * a;
            low = std::min(low, source + pixel.low[c] * (1 - a));
            high = std::max(high, source + pixel.high[c] * (1 - a));
        }
        pixel.low[c] = maybe ? std::min(pixel.low[c], low) : low;
        pixel.high[c] = maybe ? std::max(pixel.high[c], high) : high;
    }
    if (translucent) {
        ++pixel.layers;
    }
}

// Draws `triangles` in order with `cull`, as Direct3D rasterises: a pixel is drawn where its
// centre lies inside, an edge shared with another drawn triangle counted once. Near an edge
// beyond which nothing is drawn, and inside a triangle too thin to know its facing, the pixel may
// or may not be drawn. `samePlace` gives each vertex the first vertex at its place, so that
// edges meet by place. `shade` gives the possible fragments from the interpolated attributes.
template <class Shade>
void DrawTriangles(const std::vector<Triangle>& triangles,
                   const std::vector<ScreenVertex>& vertices, const std::vector<int>& samePlace,
                   Cull cull, bool translucent, Shade shade, ReferenceFrame& image) {
    enum class Facing { Drawn, Culled, Uncertain };
    std::vector<Facing> facing(triangles.size());
    std::map<std::pair<int, int>, std::vector<int>> edges;
    for (size_t t = 0; t < triangles.size(); ++t) {
        const ScreenVertex& a = vertices[triangles[t].index[0]];
        const ScreenVertex& b = vertices[triangles[t].index[1]];
        const ScreenVertex& c = vertices[triangles[t].index[2]];
        // Positive: clockwise on the screen, whose y runs down.
        const double cross = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        const bool clockwise = cross > 0;
        if (std::fabs(cross) < kThinTriangle) {
            facing[t] = Facing::Uncertain;
        } else if ((cull == Cull::Clockwise && clockwise) ||
                   (cull == Cull::CounterClockwise && !clockwise)) {
            facing[t] = Facing::Culled;
        } else {
            facing[t] = Facing::Drawn;
        }
        for (int k = 0; k < 3; ++k) {
            const int i = samePlace[triangles[t].index[(k + 1) % 3]];
            const int j = samePlace[triangles[t].index[(k + 2) % 3]];
            edges[{std::min(i, j), std::max(i, j)}].push_back(static_cast<int>(t));
        }
    }

    for (size_t t = 0; t < triangles.size(); ++t) {
        if (facing[t] == Facing::Culled) {
            continue;
        }
        const int* index = triangles[t].index;
        struct Edge {
            const ScreenVertex* from; // the lower vertex index, so both sides compute alike
            const ScreenVertex* to;
            double inside; // the sign of the triangle's side
            double length;
            double atOpposite; // the edge function at the opposite vertex
            bool firm;
        } edge[3];
        for (int k = 0; k < 3; ++k) {
            const int a = samePlace[index[(k + 1) % 3]], b = samePlace[index[(k + 2) % 3]];
            const int i = std::min(a, b), j = std::max(a, b);
            Edge& e = edge[k];
            e.from = &vertices[i];
            e.to = &vertices[j];
            const ScreenVertex& opposite = vertices[index[k]];
            const double value = (e.to->x - e.from->x) * (opposite.y - e.from->y) -
                                 (e.to->y - e.from->y) * (opposite.x - e.from->x);
            e.inside = value >= 0 ? 1 : -1;
            e.atOpposite = value;
            e.length = std::hypot(e.to->x - e.from->x, e.to->y - e.from->y);
            const std::vector<int>& sharing = edges[{i, j}];
            e.firm = facing[t] == Facing::Drawn && sharing.size() == 2 &&
                     facing[sharing[0] == static_cast<int>(t) ? sharing[1] : sharing[0]] ==
                         Facing::Drawn;
        }
        if (edge[0].atOpposite == 0) {
            continue; // no area at all
        }
        double left = vertices[index[0]].x, right = left;
        double top = vertices[index[0]].y, bottom = top;
        for (int k = 1; k < 3; ++k) {
            left = std::min(left, vertices[index[k]].x);
            right = std::max(right, vertices[index[k]].x);
            top = std::min(top, vertices[index[k]].y);
            bottom = std::max(bottom, vertices[index[k]].y);
        }
        const int x0 = std::max(0, static_cast<int>(std::ceil(left - kEdgeMargin)));
        const int x1 = std::min(image.width - 1, static_cast<int>(std::floor(right + kEdgeMargin)));
        const int y0 = std::max(0, static_cast<int>(std::ceil(top - kEdgeMargin)));
        const int y1 =
            std::min(image.height - 1, static_cast<int>(std::floor(bottom + kEdgeMargin)));
        for (int py = y0; py <= y1; ++py) {
            for (int px = x0; px <= x1; ++px) {
                bool outside = false, maybe = facing[t] == Facing::Uncertain;
                double weight[3];
                for (int k = 0; k < 3 && !outside; ++k) {
                    const Edge& e = edge[k];
                    const double value = e.inside * ((e.to->x - e.from->x) * (py - e.from->y) -
                                                     (e.to->y - e.from->y) * (px - e.from->x));
                    if (e.firm) {
                        outside = value < 0 || (value == 0 && e.inside < 0);
                    } else if (value < -kEdgeMargin * e.length) {
                        outside = true;
                    } else if (value <= kEdgeMargin * e.length) {
                        maybe = true;
                    }
                    weight[k] = std::min(1.0, std::max(0.0, value / std::fabs(e.atOpposite)));
                }
                if (outside) {
                    continue;
                }
                // Perspective-correct interpolation.
                double attribute[kAttributes] = {}, sum = 0;
                for (int k = 0; k < 3; ++k) {
                    const ScreenVertex& v = vertices[index[k]];
                    const double w = weight[k] / v.w;
                    sum += w;
                    for (int i = 0; i < kAttributes; ++i) {
                        attribute[i] += w * v.attribute[i];
                    }
                }
                if (sum <= 0) {
                    continue;
                }
                for (double& a : attribute) {
                    a /= sum;
                }
                Fragment fragments[kMostCandidates];
                const int count = shade(attribute, fragments);
                Blend(image.pixels[static_cast<size_t>(py) * image.width + px], fragments, count,
                      maybe, translucent);
            }
        }
    }
}

// The stretched background: two screen triangles whose edges lie half a pixel outside the outer
// pixel centres, texture coordinates 0 to 1, over the cleared black.
void DrawBackground(const Picture& background, ReferenceFrame& image) {
    const double right = image.width - 0.5, bottom = image.height - 0.5;
    const std::vector<ScreenVertex> corners = {
        {-0.5, -0.5, 1, {0, 0}},
        {right, -0.5, 1, {1, 0}},
        {right, bottom, 1, {1, 1}},
        {-0.5, bottom, 1, {0, 1}},
    };
    const std::vector<Triangle> quad = {{{0, 1, 2}}, {{0, 2, 3}}};
    DrawTriangles(
        quad, corners, {0, 1, 2, 3}, Cull::None, false,
        [&](const double* attribute, Fragment* fragment) {
            double rgba[4];
            SampleLinear(background, attribute[0], attribute[1], rgba);
            fragment[0] = Fragment{{rgba[0], rgba[1], rgba[2]}, rgba[3]};
            return 1;
        },
        image);
}

Vec3 BubbleCentre(const BubbleState& bubble) {
    // The sway uses the phase as it was before this frame's step.
    return {bubble.x + bubble.amplitude * std::sin(bubble.phase), bubble.y, 0};
}

} // namespace

ReferenceFrame RenderReferenceFrame(const FrameDescription& frame) {
    ReferenceFrame image;
    image.width = frame.width;
    image.height = frame.height;
    image.pixels.assign(static_cast<size_t>(frame.width) * frame.height,
                        ReferencePixel{{0, 0, 0}, {0, 0, 0}, 0});
    DrawBackground(frame.background, image);

    const std::vector<Triangle> triangles = SphereTriangles();
    // The seam column repeats the first one's places (with u = 1 in place of 0): triangles on
    // either side of the seam meet there like any two neighbours.
    std::vector<int> samePlace(kVertices);
    for (int i = 0; i < kVertices; ++i) {
        samePlace[i] = i < kRows * (kColumns - 1) ? i : i - kRows * (kColumns - 1);
    }
    auto shadeBubble = [&](const double* attribute, Fragment* fragments) {
        double film[4];
        SampleLinear(frame.film, attribute[0], attribute[1], film);
        double texels[kMostCandidates][4];
        const int count =
            CubeTexels(frame.cube, Vec3{attribute[2], attribute[3], attribute[4]}, texels);
        for (int i = 0; i < count; ++i) {
            fragments[i] = ShadePixel(film, texels[i], attribute[5]);
        }
        return count;
    };
    std::vector<ScreenVertex> vertices(kVertices);
    for (const BubbleState& bubble : frame.bubbles) {
        const double clock = bubble.timeOffset + frame.seconds;
        for (int column = 0; column < kColumns; ++column) {
            for (int row = 0; row < kRows; ++row) {
                vertices[kRows * column + row] =
                    ShadeVertex(SphereVertex(column, row, bubble.radius), BubbleCentre(bubble),
                                clock, frame.width, frame.height);
            }
        }
        // The far half (clockwise triangles culled), then the near half over it.
        DrawTriangles(triangles, vertices, samePlace, Cull::Clockwise, true, shadeBubble, image);
        DrawTriangles(triangles, vertices, samePlace, Cull::CounterClockwise, true, shadeBubble,
                      image);
    }
    return image;
}

double SmallestWaveWrapDistance(const FrameDescription& frame) {
    double smallest = 1;
    for (const BubbleState& bubble : frame.bubbles) {
        const double clock = bubble.timeOffset + frame.seconds;
        for (int column = 0; column < kColumns; ++column) {
            for (int row = kFirstRow; row <= kLastRow; ++row) {
                const MeshVertex vertex = SphereVertex(column, row, bubble.radius);
                for (int i = 0; i < 4; ++i) {
                    const double argument = WaveArgument(i, vertex.u, vertex.v, clock);
                    smallest = std::min(smallest, std::fabs(argument - std::round(argument)));
                }
            }
        }
    }
    return smallest;
}

} // namespace frame_reference
