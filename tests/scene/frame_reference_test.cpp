// One whole frame drawn by the real runtime under Wine (three overlapping bubbles over a picture,
// with both shaders, a stopped clock and a seeded random source) compared pixel by pixel with a
// reference computed on the processor in double precision from the scene's written rules
// (frame_reference.*), which shares nothing with the shader texts.
//
// The textures are the test's own, chosen so that mistakes show: a cube whose six faces differ in
// colour, alpha (three of them carry highlights of different strength) and a gradient along each
// face axis, so a wrong reflection lands on a wrong face or a wrong place on it; a film with
// gradients and stripes; a background with a gradient, so each blend's destination term counts.
//
// Tolerance, per colour channel in 8-bit steps: 1 + 3 per translucent layer at the pixel.
// - The background: texels are exact 8-bit values; the device's bilinear weights are quantised,
//   which moves a gradient of under 2 steps per texel by well under 1 step; the frame buffer
//   rounds: 1 step.
// - Each bubble layer (far or near half of a bubble; an overlap has four): the film is filtered in
//   8 bits (half a step, doubled by the tint's factor 2: 1 step); the blend stores the fragment's
//   colour and alpha in 8 bits (half a step each, the alpha's error scaled by |source -
//   destination| <= 1) and rounds its two products (1 step): 3 steps. Earlier errors only shrink
//   in later blends (times 1 - alpha, below 0.9).
// Positions and interpolated values agree to about 1e-4 pixel and 1e-5 between single and double
// precision, far below a step; where rounding may still decide (a silhouette edge, a cube face
// edge, a texel edge within a fraction of the sample point) the reference holds both outcomes.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "scene/bubble_scene.h"
#include "tests/scene/frame_reference.h"
#include "tests/scene/scene_test_support.h"
#include "tests/scene/scene_window.h"

namespace {

using frame_reference::BubbleState;
using frame_reference::CubePicture;
using frame_reference::FrameDescription;
using frame_reference::Picture;
using frame_reference::ReferenceFrame;
using frame_reference::ReferencePixel;

constexpr int kWidth = 512;
constexpr int kHeight = 384;
constexpr DWORD kClockMs = 12345;
// How long the run has lasted at that time: the caption has gone, and the waves, which follow
// the run's time modulo their common period, are 2.345 s into it.
constexpr DWORD kRunMs = 42345;
constexpr uint32_t kSeed = 20261213;
constexpr int kSize = 10; // the "Size" setting: every mesh's radius
constexpr int kFilmSide = 64;
constexpr int kCubeSide = 64;
constexpr int kBackgroundSide = 128;

uint32_t Pack(int alpha, double r, double g, double b) {
    auto byte = [](double x) {
        return static_cast<uint32_t>(std::min(255.0, std::max(0.0, std::round(x))));
    };
    return static_cast<uint32_t>(alpha) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Red along u, green along v, blue in three stripes round the bubble.
Picture MakeFilm() {
    Picture film{kFilmSide, kFilmSide, {}};
    for (int y = 0; y < kFilmSide; ++y) {
        for (int x = 0; x < kFilmSide; ++x) {
            const double u = (x + 0.5) / kFilmSide, v = (y + 0.5) / kFilmSide;
            film.pixels.push_back(
                Pack(255, 40 + 190 * u, 40 + 190 * v, 128 + 90 * std::sin(6 * 3.14159265 * u)));
        }
    }
    return film;
}

// A dark gradient, red across and green down.
Picture MakeBackground() {
    Picture background{kBackgroundSide, kBackgroundSide, {}};
    for (int y = 0; y < kBackgroundSide; ++y) {
        for (int x = 0; x < kBackgroundSide; ++x) {
            background.pixels.push_back(Pack(255, 20 + 0.9 * x, 40 + 0.7 * y, 90));
        }
    }
    return background;
}

// Faces +x, -x, +y, -y, +z, -z: each its own colour and alpha, and a gradient along each axis of
// the face in channels of their own (face f: s in channel f mod 3, t in channel f + 1 mod 3).
CubePicture MakeCube() {
    struct Face {
        double rgb[3];
        int alpha; // 255: full highlight; 240 and 230 partial; the rest none
        double alongS, alongT;
    };
    const Face faces[6] = {
        {{200, 70, 60}, 240, 100, -90},  {{60, 190, 70}, 230, -90, 100},
        {{70, 80, 200}, 200, 100, 100},  {{200, 190, 60}, 255, -100, 90},
        {{190, 60, 190}, 128, 90, -100}, {{60, 180, 190}, 0, -100, -90},
    };
    CubePicture cube;
    cube.size = kCubeSide;
    for (int f = 0; f < 6; ++f) {
        for (int y = 0; y < kCubeSide; ++y) {
            for (int x = 0; x < kCubeSide; ++x) {
                const double s = (x + 0.5) / kCubeSide - 0.5, t = (y + 0.5) / kCubeSide - 0.5;
                double rgb[3] = {faces[f].rgb[0], faces[f].rgb[1], faces[f].rgb[2]};
                rgb[f % 3] += faces[f].alongS * s;
                rgb[(f + 1) % 3] += faces[f].alongT * t;
                cube.faces[f].push_back(Pack(faces[f].alpha, rgb[0], rgb[1], rgb[2]));
            }
        }
    }
    return cube;
}

void CopyRows(const uint32_t* from, int width, int height, const D3DLOCKED_RECT& locked) {
    for (int y = 0; y < height; ++y) {
        std::copy(from + static_cast<size_t>(y) * width, from + static_cast<size_t>(y + 1) * width,
                  reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) +
                                              static_cast<size_t>(y) * locked.Pitch));
    }
}

IDirect3DTexture8* Upload(IDirect3DDevice8* device, const Picture& picture) {
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(device->CreateTexture(picture.width, picture.height, 1, 0, D3DFMT_A8R8G8B8,
                                     D3DPOOL_MANAGED, &texture))) {
        return nullptr;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        texture->Release();
        return nullptr;
    }
    CopyRows(picture.pixels.data(), picture.width, picture.height, locked);
    texture->UnlockRect(0);
    return texture;
}

IDirect3DCubeTexture8* Upload(IDirect3DDevice8* device, const CubePicture& picture) {
    IDirect3DCubeTexture8* cube = nullptr;
    if (FAILED(device->CreateCubeTexture(picture.size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                         &cube))) {
        return nullptr;
    }
    for (int f = 0; f < 6; ++f) {
        const auto face = static_cast<D3DCUBEMAP_FACES>(f);
        D3DLOCKED_RECT locked;
        if (FAILED(cube->LockRect(face, 0, &locked, nullptr, 0))) {
            cube->Release();
            return nullptr;
        }
        CopyRows(picture.faces[f].data(), picture.size, picture.size, locked);
        cube->UnlockRect(face, 0);
    }
    return cube;
}

template <typename T> void Replace(T*& slot, T* texture) {
    if (slot != nullptr) {
        slot->Release();
    }
    slot = texture;
}

// Three bubbles: 0 and 1 overlap, 2 overlaps 0. Bubble 0's sway is steep at its phase, so a
// phase stepped before the sway moves it by over two pixels.
const Bubble kBubbles[] = {
    // x, y, timeOffset, phase, phaseStep, amplitude, speed
    {-4.0f, 3.0f, 2.5f, 0.3f, 0.12f, 5.0f, 0.5f},
    {9.0f, -5.0f, 7.1f, 1.2f, 0.12f, 2.0f, 0.5f},
    {-14.0f, -9.0f, 13.3f, 4.0f, 0.12f, 3.0f, 0.5f},
};
constexpr int kBubbleCount = sizeof kBubbles / sizeof kBubbles[0];

FrameDescription DescribeFrame() {
    FrameDescription frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.seconds = (kRunMs % kWavePeriodMs) * 0.001;
    for (const Bubble& b : kBubbles) {
        frame.bubbles.push_back(BubbleState{b.x, b.y, b.timeOffset, b.phase, b.amplitude, kSize});
    }
    frame.background = MakeBackground();
    frame.film = MakeFilm();
    frame.cube = MakeCube();
    return frame;
}

struct Comparison {
    double worst = 0; // 8-bit steps beyond the reference's range
    double mean = 0;
    int compared = 0;
    int failed = 0;
    int bubblePixels = 0; // pixels with at least one bubble layer
    int ranged = 0;       // pixels where the reference holds more than one outcome
};

// Every pixel but the outermost ring, where the background quad's own edges fall.
Comparison Compare(const std::vector<uint32_t>& shot, const ReferenceFrame& reference) {
    Comparison result;
    double total = 0;
    int reported = 0;
    for (int y = 1; y < kHeight - 1; ++y) {
        for (int x = 1; x < kWidth - 1; ++x) {
            const uint32_t seen = shot[static_cast<size_t>(y) * kWidth + x];
            const ReferencePixel& expected = reference.At(x, y);
            const double channel[3] = {static_cast<double>(seen >> 16 & 0xFF),
                                       static_cast<double>(seen >> 8 & 0xFF),
                                       static_cast<double>(seen & 0xFF)};
            const double tolerance = 1 + 3 * expected.layers;
            double difference = 0;
            bool ranged = false;
            for (int c = 0; c < 3; ++c) {
                const double low = expected.low[c] * 255, high = expected.high[c] * 255;
                ranged = ranged || high - low > 0.5;
                difference = std::max({difference, low - channel[c], channel[c] - high});
            }
            ++result.compared;
            result.bubblePixels += expected.layers > 0 ? 1 : 0;
            result.ranged += ranged ? 1 : 0;
            total += difference;
            result.worst = std::max(result.worst, difference);
            if (difference > tolerance) {
                ++result.failed;
                if (reported++ < 10) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << channel[0] << ", "
                                  << channel[1] << ", " << channel[2] << "; the reference allows "
                                  << expected.low[0] * 255 << "-" << expected.high[0] * 255 << ", "
                                  << expected.low[1] * 255 << "-" << expected.high[1] * 255 << ", "
                                  << expected.low[2] * 255 << "-" << expected.high[2] * 255
                                  << " with " << expected.layers << " layers, tolerance "
                                  << tolerance;
                }
            }
        }
    }
    result.mean = total / result.compared;
    return result;
}

TEST(FrameReference, WholeFrameMatchesTheReferenceFromTheRules) {
    const FrameDescription frame = DescribeFrame();
    // Where a wave's phase wraps its height jumps; single and double precision must not be able
    // to disagree on the side for any vertex of this frame.
    ASSERT_GT(frame_reference::SmallestWaveWrapDistance(frame), 1e-3);

    SceneWindow place;
    const std::string why = place.Open(0, 0, kWidth, kHeight);
    if (!why.empty()) {
        place.Close();
        FAIL() << why;
    }
    if (!place.HasPixelShader14()) {
        place.Close();
        GTEST_SKIP() << "the adapter has no pixel shader 1.4";
    }

    SeededSource seeded(kSeed);
    BubbleScene scene;
    scene.smoothRandom = SmoothRandom(seeded.AsSource());
    SceneSettings settings;
    // The built-in picture, so that the background quad is made opaque white; the test's own
    // picture then takes the picture's place.
    settings.background = BackgroundSource::BuiltIn;
    settings.bubbles =
        DeriveBubbleSettings(BubbleSettingNumbers{4, 5, 5, kSize, false, false, false});
    scene.SetProjection(place.device, kWidth, kHeight);
    ASSERT_TRUE(
        scene.CreateScene(place.device, GetModuleHandleA(nullptr), settings, place.Target()));
    Replace(scene.objects.backgroundTexture, Upload(place.device, frame.background));
    Replace(scene.objects.filmTexture, Upload(place.device, frame.film));
    Replace(scene.objects.environmentCube, Upload(place.device, frame.cube));
    ASSERT_NE(scene.objects.backgroundTexture, nullptr);
    ASSERT_NE(scene.objects.filmTexture, nullptr);
    ASSERT_NE(scene.objects.environmentCube, nullptr);

    // No fade, the caption long gone. The first frame still has the scene's fog; the later ones
    // are all this same frame, and several are drawn so that one has surely reached the screen
    // (the runtime presents on a thread of its own).
    scene.fadeState = 0;
    scene.startTime = kClockMs - kRunMs;
    scene.objects.bubbleSettings.count = kBubbleCount;
    for (int drawn = 0; drawn < 6; ++drawn) {
        std::copy(kBubbles, kBubbles + kBubbleCount, scene.objects.bubbles);
        scene.RenderFrame(place.device, place.matrixStack, kClockMs);
        place.PumpMessages();
        Sleep(40);
    }
    const std::vector<uint32_t> shot = place.ReadClientArea();
    scene.ReleaseSceneObjects(place.device);
    place.Close();

    const ReferenceFrame reference = frame_reference::RenderReferenceFrame(frame);
    const Comparison result = Compare(shot, reference);
    std::printf("frame against the reference: %d pixels compared (%d under bubbles, %d with a "
                "range of outcomes); worst %.2f, mean %.4f steps beyond the reference; %d over "
                "the tolerance\n",
                result.compared, result.bubblePixels, result.ranged, result.worst, result.mean,
                result.failed);
    EXPECT_EQ(result.failed, 0);
    // The bubbles are really there (three discs of radius 46 pixels, overlapping), and the
    // reference leaves few pixels open to more than one outcome.
    EXPECT_GT(result.bubblePixels, 15000);
    EXPECT_LT(result.ranged, result.compared / 50);
}

} // namespace
