// One frame of bubbles computed on the processor in double precision from the scene's written
// rules (the sphere mesh, the surface waves, normals, eye and reflection vectors, film, cube, rim
// alpha, each bubble's far half then its near half), rasterised as Direct3D 8 does, to compare
// with what a device draws. It shares no code with the scene or its shader texts. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frame_reference {

// 8-bit pixels as 0xAARRGGBB words (the A8R8G8B8 layout), top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Six square faces in Direct3D's order: +x, -x, +y, -y, +z, -z; each top row first.
struct CubePicture {
    int size = 0;
    std::vector<uint32_t> faces[6];
};

// A bubble's record as the frame finds it (before its phase steps), and its mesh's radius.
struct BubbleState {
    double x;
    double y;
    double timeOffset;
    double phase;
    double amplitude;
    double radius;
};

struct FrameDescription {
    int width = 0; // the back buffer, whose shape is also the projection's aspect
    int height = 0;
    double seconds = 0;               // the scene clock
    std::vector<BubbleState> bubbles; // drawn in this order
    Picture background;               // stretched over the back buffer, opaque
    Picture film;
    CubePicture cube;
};

// One pixel of the reference: per channel (red, green, blue, in 0 ... 1) the range of values the
// rules allow where a triangle edge, a cube face edge or a texel edge passes so close to the
// sample point that rounding decides; elsewhere low equals high. `layers` counts the translucent
// layers blended over the background.
struct ReferencePixel {
    double low[3];
    double high[3];
    int layers;
};

struct ReferenceFrame {
    int width = 0;
    int height = 0;
    std::vector<ReferencePixel> pixels;
    const ReferencePixel& At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * width + x];
    }
};

ReferenceFrame RenderReferenceFrame(const FrameDescription& frame);

// The smallest distance of any vertex's wave argument from a whole number. At a whole number the
// wave's phase wraps and its height jumps, so a frame whose arguments come close to one cannot be
// compared: single and double precision may land on different sides.
double SmallestWaveWrapDistance(const FrameDescription& frame);

} // namespace frame_reference
