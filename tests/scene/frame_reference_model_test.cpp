// The processor reference of a frame on its own: where it puts a bubble, what an opaque highlight
// gives, how layers count where bubbles overlap. The comparison with a device is in
// frame_reference_test.cpp.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/scene/frame_reference.h"

namespace {

using frame_reference::FrameDescription;
using frame_reference::ReferenceFrame;
using frame_reference::ReferencePixel;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr uint32_t kBackground = 0xFF204060;

// One-colour pictures; the cube's alpha decides between highlight (255) and tint (0).
FrameDescription OneColourFrame(uint32_t cubeColour) {
    FrameDescription frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.seconds = 3.21;
    frame.background = {2, 2, std::vector<uint32_t>(4, kBackground)};
    frame.film = {2, 2, std::vector<uint32_t>(4, 0xFFC08040)};
    frame.cube.size = 2;
    for (std::vector<uint32_t>& face : frame.cube.faces) {
        face.assign(4, cubeColour);
    }
    return frame;
}

// Pixels per world unit in the plane of the bubbles: the height spans 2 x 100 x tan(pi / 8).
double PixelsPerUnit() {
    return kHeight / (200 * std::tan(3.14159265358979323846 / 8));
}

void ExpectExactly(const ReferencePixel& pixel, uint32_t colour) {
    const double expected[3] = {(colour >> 16 & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0,
                                (colour & 0xFF) / 255.0};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(pixel.low[c], expected[c], 1e-9) << "channel " << c;
        EXPECT_NEAR(pixel.high[c], expected[c], 1e-9) << "channel " << c;
    }
}

// Highlights everywhere: both halves opaque in the cube's colour, over a disc as wide as the
// radius give or take the waves (at most 1.5 units); the background untouched beyond it.
TEST(FrameReferenceModel, OpaqueHighlightsCoverTheBubblesDisc) {
    FrameDescription frame = OneColourFrame(0xFFD0A080);
    const double radius = 8;
    frame.bubbles.push_back({0, 0, 1.5, 0, 0, radius});
    const ReferenceFrame image = frame_reference::RenderReferenceFrame(frame);

    const double scale = PixelsPerUnit();
    int covered = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const ReferencePixel& pixel = image.At(x, y);
            const double distance = std::hypot(x - kWidth / 2.0, y - kHeight / 2.0) / scale;
            if (distance < radius - 2) {
                EXPECT_EQ(pixel.layers, 2) << x << ", " << y;
                ExpectExactly(pixel, 0xFFD0A080);
            } else if (distance > radius + 2 && x > 0 && y > 0) {
                EXPECT_EQ(pixel.layers, 0) << x << ", " << y;
                ExpectExactly(pixel, kBackground);
            }
            covered += pixel.layers > 0 ? 1 : 0;
        }
    }
    const double pi = 3.14159265358979323846;
    EXPECT_GT(covered, pi * std::pow((radius - 1.5) * scale, 2));
    EXPECT_LT(covered, pi * std::pow((radius + 1.5) * scale, 2));
}

// No highlights: each half is translucent, so a bubble's pixel lies strictly between the
// background and the tint, and where two bubbles overlap four layers are blended.
TEST(FrameReferenceModel, TranslucentHalvesStackWhereBubblesOverlap) {
    FrameDescription frame = OneColourFrame(0x00FFFFFF);
    // The second bubble's sway puts its centre at x = 6: 2 + 4 sin(pi / 2).
    frame.bubbles.push_back({-6, 0, 0.5, 0, 3, 8});
    frame.bubbles.push_back({2, 0, 4.5, 3.14159265358979323846 / 2, 4, 8});
    const ReferenceFrame image = frame_reference::RenderReferenceFrame(frame);

    const double scale = PixelsPerUnit();
    auto at = [&](double worldX) -> const ReferencePixel& {
        return image.At(static_cast<int>(std::lround(kWidth / 2.0 + worldX * scale)), kHeight / 2);
    };
    EXPECT_EQ(at(0).layers, 4) << "both bubbles";
    EXPECT_EQ(at(-12).layers, 2) << "the first alone";
    EXPECT_EQ(at(12).layers, 2) << "the second alone, at its swayed place";
    // Tint = 2 x film x white, saturated: (1, 1, 0.5).
    const double background[3] = {0x20 / 255.0, 0x40 / 255.0, 0x60 / 255.0};
    const double tint[3] = {1, 1, 0x40 * 2 / 255.0};
    for (double x : {-12.0, 0.0, 12.0}) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_GT(at(x).low[c], std::min(background[c], tint[c])) << x << " channel " << c;
            EXPECT_LT(at(x).high[c], std::max(background[c], tint[c])) << x << " channel " << c;
        }
    }
}

} // namespace
