// One bubble drawn by the real runtime under Wine with both shaders, a stopped clock and textures
// of one colour each, compared with the shader formulas evaluated on the CPU; the scene's creation
// and teardown with the program's own resources.
//
// Tolerance: 8/255 per channel. The frame buffer holds 8 bits (±1 step after each of the two
// blends), and N.V in the middle of a flat cap is taken on the CPU as the mean of the two fan
// vertices whose shared edge crosses it, which the rasteriser interpolates in perspective; over a
// cap the surface waves tilt N.V by a few hundredths, so this costs up to about 3 steps.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "math/matrix_stack.h"
#include "scene/bubble_scene.h"
#include "scene/desktop_capture.h"
#include "settings/settings_store.h"
#include "tests/scene/scene_window.h"
#include "tests/scene/double_vector.h"

namespace {

constexpr char kKey[] = "Software\\Tavimora\\Quenbrel\\Settings";
constexpr DWORD kStoppedClockMs = 12345;
// How long the run has lasted at that time: the caption has gone, and the waves, which follow
// the run's time modulo their common period, are 2.345 s into it.
constexpr DWORD kRunMs = 42345;
constexpr int kTolerance = 8;

using namespace double_vector;

// The vertex shader's results for one vertex of a bubble at `centre` with wave clock `tau`.
struct ShadedVertex {
    Vec3 position; // displaced, in world space
    double nDotV;
};

ShadedVertex ShadeVertex(const BubbleVertex& in, Vec3 centre, double tau) {
    const double kPi = 3.14159265358979323846;
    const double u = in.u, v = in.v;
    const double c11[4] = {0.5, 0.5, 0.25, 0.25}, c13[4] = {0.6, 0.7, 1.2, 1.4};
    const double c14[4] = {0, 2, 0, 4}, c15[4] = {2, 0, 4, 0};
    double height = 0, slopeU = 0, slopeV = 0;
    for (int i = 0; i < 4; ++i) {
        const double argument = c14[i] * u + c15[i] * v + tau * c13[i];
        const double a = ((argument - std::floor(argument)) * 1.02 - 0.5) * 2 * kPi;
        const double a2 = a * a;
        const double sine = a - a * a2 / 6 + a * a2 * a2 / 120 - a * a2 * a2 * a2 / 5040;
        const double cosine =
            1 - (a2 / 2 - a2 * a2 / 24 + a2 * a2 * a2 / 720 - a2 * a2 * a2 * a2 / 40320);
        height += c11[i] * sine;
        slopeU += cosine * c11[i] * c14[i];
        slopeV += cosine * c11[i] * c15[i];
    }
    const Vec3 n = {in.nx, in.ny, in.nz}, t = {in.tx, in.ty, in.tz};
    const Vec3 p = Vec3{in.px, in.py, in.pz} + height * n;
    const Vec3 b = Cross(t, n);
    const Vec3 warped = n + 0.04 * ((-slopeU) * b + (-slopeV) * t);
    const Vec3 normal = Normalize(warped); // the world's 3 x 3 part is the identity
    const Vec3 world = p + centre;
    const Vec3 view = Normalize(Vec3{0, 0, 100} - world);
    return ShadedVertex{world, Dot(normal, view)};
}

// The pixel shader's colour and alpha for N.V = d with one-colour film and environment textures.
struct Shaded {
    double r, g, b, a;
};

Shaded ShadePixel(const double film[3], const double env[4], double d) {
    d = std::fabs(d);
    auto saturate = [](double x) { return x < 0 ? 0 : (x > 1 ? 1 : x); };
    const double mask = saturate(4 * (env[3] * env[3] - 0.75));
    double colour[3];
    for (int i = 0; i < 3; ++i) {
        const double tint = saturate(2 * film[i] * env[i]);
        colour[i] = mask * env[i] + (1 - mask) * tint;
    }
    return Shaded{colour[0], colour[1], colour[2], saturate(0.4 * (1 - d) + 0.1 + mask)};
}

// A 24-bit bottom-up BMP of `width` x `height` whose pixel (x, y), top row first, is
// `colourAt(x, y)`.
void WritePicture(const std::wstring& path, int width, int height,
                  const std::function<COLORREF(int, int)>& colourAt) {
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> file(54 + rowBytes * height);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            file[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF colour = colourAt(x, y);
            uint8_t* p = &file[54 + (height - 1 - y) * rowBytes + x * 3];
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    }
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "cannot create the test picture";
    DWORD written = 0;
    WriteFile(handle, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
    CloseHandle(handle);
    ASSERT_EQ(written, file.size()) << "cannot write the test picture";
}

std::wstring TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

// One-pixel lines: white and black columns by turns on the left half, rows on the right half.
COLORREF LinePattern(int x, int y, int width) {
    const bool white = x < width / 2 ? x % 2 == 0 : y % 2 == 0;
    return white ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

LRESULT CALLBACK LinePatternProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        for (int x = 0; x < client.right / 2; x += 2) {
            RECT column = {x, 0, x + 1, client.bottom};
            FillRect(dc, &column, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        for (int y = 0; y < client.bottom; y += 2) {
            RECT row = {client.right / 2, y, client.right, y + 1};
            FillRect(dc, &row, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class SceneRendering : public testing::Test {
  protected:
    void SetUp() override {
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        // No background: a missing picture file leaves the cleared black behind the bubble.
        WriteSettingString(kSettingsSection, "BackFile", "Z:\\no such folder\\none.bmp");
        WriteSettingStringW(L"Settings", L"BackFile", L"Z:\\no such folder\\none.bmp");
        // The test window's client area: 600 x 400.
        const std::string problem = place_.Open(50, 50, 600, 400);
        ASSERT_EQ(problem, "");
        if (!place_.HasPixelShader14()) {
            GTEST_SKIP() << "the adapter has no pixel shader 1.4";
        }
        scene.SetProjection(place_.device, place_.width, place_.height);
    }
    void TearDown() override {
        scene.ReleaseSceneObjects(place_.device);
        place_.Close();
        DiscardDesktopCapture();
        g_captureFlat = false;
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    }

    bool CreateDesktopScene(const SceneTarget& target) {
        SceneSettings settings = ReadSceneSettings();
        settings.background = BackgroundSource::Desktop;
        return scene.CreateScene(place_.device, GetModuleHandleA(nullptr), settings, target);
    }

    // Frames of the background alone: no bubbles, the caption gone, no fade; several, so that
    // the fog of the first is gone and one has surely reached the screen.
    void DrawBackgroundOnly() {
        scene.startTime = kStoppedClockMs - 40000;
        scene.fadeState = 0;
        scene.objects.bubbleSettings.count = 0;
        for (int frame = 0; frame < 6; ++frame) {
            EXPECT_EQ(scene.RenderFrame(place_.device, place_.matrixStack, kStoppedClockMs),
                      FrameResult::Presented);
            place_.PumpMessages();
            Sleep(40);
        }
        shot_ = place_.ReadClientArea();
    }

    bool CreateScene() {
        return scene.CreateScene(place_.device, GetModuleHandleA(nullptr), ReadSceneSettings(),
                                 place_.Target());
    }

    // One-colour textures in place of the film and the environment cube.
    void UseOneColourTextures(D3DCOLOR film, D3DCOLOR environment) {
        IDirect3DDevice8* device = place_.device;
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
                  S_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
        *static_cast<D3DCOLOR*>(locked.pBits) = film;
        texture->UnlockRect(0);
        scene.objects.filmTexture->Release();
        scene.objects.filmTexture = texture;

        IDirect3DCubeTexture8* cube = nullptr;
        ASSERT_EQ(device->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube),
                  S_OK);
        for (int face = 0; face < 6; ++face) {
            ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0),
                      S_OK);
            *static_cast<D3DCOLOR*>(locked.pBits) = environment;
            cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
        }
        scene.objects.environmentCube->Release();
        scene.objects.environmentCube = cube;
    }

    // Bubble 0 alone, still, in the middle of the screen; no caption and no fade. The first
    // frame still has fog on; the later ones are all alike, and several are drawn so that one
    // of them has surely reached the screen (the runtime presents on a thread of its own).
    void DrawStillBubble() {
        scene.startTime = kStoppedClockMs - kRunMs;
        scene.fadeState = 0;
        scene.objects.bubbleSettings.count = 1;
        scene.objects.bubbles[0] = Bubble{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        for (int frame = 0; frame < 10; ++frame) {
            EXPECT_EQ(scene.RenderFrame(place_.device, place_.matrixStack, kStoppedClockMs),
                      FrameResult::Presented);
            place_.PumpMessages();
            Sleep(40);
        }
        shot_ = place_.ReadClientArea();
    }

    // The colour of the pixel where a world point lands through the scene camera (the frame
    // leaves the overlay camera in the scene's view).
    COLORREF PixelAt(Vec3 world) const {
        const D3DXVECTOR3 eye(0, 0, -100), target(0, 0, 0), up(0, 1, 0);
        D3DXMATRIX view, viewProjection;
        D3DXMatrixLookAtLH(&view, &eye, &target, &up);
        D3DXMatrixMultiply(&viewProjection, &view, &scene.projection);
        const D3DXVECTOR3 p(static_cast<float>(world.x), static_cast<float>(world.y),
                            static_cast<float>(world.z));
        D3DXVECTOR4 clip;
        D3DXVec3Transform(&clip, &p, &viewProjection);
        const int x = static_cast<int>((clip.x / clip.w + 1) * 0.5 * place_.width);
        const int y = static_cast<int>((1 - clip.y / clip.w) * 0.5 * place_.height);
        const bool inside =
            x >= 0 && y >= 0 && x < place_.width && y < place_.height && !shot_.empty();
        EXPECT_TRUE(inside) << "(" << x << ", " << y << ") is off the client area";
        if (!inside) {
            return CLR_INVALID;
        }
        const uint32_t rgb = shot_[static_cast<size_t>(y) * place_.width + x];
        return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
    }

    SceneWindow place_;
    BubbleScene scene;
    std::vector<uint32_t> shot_;
};

void ExpectColour(COLORREF seen, double r, double g, double b, const char* what) {
    EXPECT_NEAR(GetRValue(seen), r * 255, kTolerance) << what;
    EXPECT_NEAR(GetGValue(seen), g * 255, kTolerance) << what;
    EXPECT_NEAR(GetBValue(seen), b * 255, kTolerance) << what;
}

TEST_F(SceneRendering, SceneIsMadeFromTheProgramsResources) {
    ASSERT_TRUE(CreateScene());
    EXPECT_NE(scene.objects.filmTexture, nullptr);
    EXPECT_NE(scene.objects.environmentCube, nullptr);
    EXPECT_NE(scene.objects.captionTexture, nullptr);
    EXPECT_EQ(scene.objects.backgroundTexture, nullptr) << "the picture file does not exist";
    EXPECT_TRUE(scene.objects.hasVertexShader);
    EXPECT_TRUE(scene.objects.hasPixelShader);
    for (IDirect3DVertexBuffer8* mesh : scene.objects.bubbleMeshes) {
        ASSERT_NE(mesh, nullptr);
        D3DVERTEXBUFFER_DESC description;
        mesh->GetDesc(&description);
        EXPECT_EQ(description.Size, 37884u);
    }
    // With no settings stored: twelve bubbles.
    EXPECT_EQ(scene.objects.bubbleSettings.count, 12);
    scene.ReleaseSceneObjects(place_.device);
    for (IDirect3DVertexBuffer8* mesh : scene.objects.bubbleMeshes) {
        EXPECT_EQ(mesh, nullptr);
    }
    EXPECT_EQ(scene.objects.sphereIndices, nullptr);
    EXPECT_EQ(scene.overlayQuad, nullptr);
    EXPECT_FALSE(scene.objects.hasVertexShader) << "the shaders are deleted";
    EXPECT_FALSE(scene.objects.hasPixelShader);
}

// Highlights everywhere (environment alpha 1): the near half covers the far one with the
// environment's own colour.
TEST_F(SceneRendering, HighlightsShowTheEnvironmentOpaque) {
    ASSERT_TRUE(CreateScene());
    UseOneColourTextures(D3DCOLOR_ARGB(255, 40, 80, 120), D3DCOLOR_ARGB(255, 200, 100, 50));
    DrawStillBubble();
    ExpectColour(PixelAt((Vec3{0, 0, 0})), 200 / 255.0, 100 / 255.0, 50 / 255.0, "centre");
    // Radius 8 with waves of at most 1.5: solid inside 6 units, black beyond 10.
    for (double x : {-6.0, 6.0}) {
        ExpectColour(PixelAt((Vec3{x, 0, 0})), 200 / 255.0, 100 / 255.0, 50 / 255.0, "inside");
    }
    for (double x : {-10.5, 10.5}) {
        ExpectColour(PixelAt((Vec3{x, 0, 0})), 0, 0, 0, "outside");
        ExpectColour(PixelAt((Vec3{0, x, 0})), 0, 0, 0, "outside");
    }
}

// No highlights (environment alpha 0): the tinted film, far half first, near half over it, each
// as transparent as its N.V says.
TEST_F(SceneRendering, TintAndRimAlphaFollowTheWaves) {
    ASSERT_TRUE(CreateScene());
    const double film[3] = {200 / 255.0, 160 / 255.0, 100 / 255.0};
    const double env[4] = {220 / 255.0, 180 / 255.0, 255 / 255.0, 0.0};
    UseOneColourTextures(D3DCOLOR_ARGB(255, 200, 160, 100), D3DCOLOR_ARGB(0, 220, 180, 255));
    DrawStillBubble();

    static BubbleVertex mesh[kSphereVertices];
    FillSphereVertices(scene.objects.bubbleSettings.radius, mesh);
    const double tau = (kRunMs % kWavePeriodMs) * 0.001;
    const Vec3 centre = {0, 0, 0};
    // The caps' middles: on the edge between the fan vertices of columns 0 and 20, rows 3 (near
    // cap, facing the camera) and 17 (far cap).
    auto capMiddle = [&](int row) {
        const ShadedVertex a = ShadeVertex(mesh[row], centre, tau);
        const ShadedVertex b = ShadeVertex(mesh[21 * 20 + row], centre, tau);
        return ShadedVertex{0.5 * (a.position + b.position), 0.5 * (a.nDotV + b.nDotV)};
    };
    const ShadedVertex nearCap = capMiddle(3);
    const ShadedVertex farCap = capMiddle(17);
    ASSERT_LT(nearCap.position.z, farCap.position.z) << "row 3 faces the camera";
    const Shaded nearColour = ShadePixel(film, env, nearCap.nDotV);
    const Shaded farColour = ShadePixel(film, env, farCap.nDotV);
    // Black, then the far half blended over it, then the near half.
    const double behind[3] = {farColour.r * farColour.a, farColour.g * farColour.a,
                              farColour.b * farColour.a};
    const double a = nearColour.a;
    ExpectColour(PixelAt((nearCap.position)), nearColour.r * a + behind[0] * (1 - a),
                 nearColour.g * a + behind[1] * (1 - a), nearColour.b * a + behind[2] * (1 - a),
                 "middle of the near cap");
}

// The capture file is deleted once the first scene has loaded it; a scene made anew (as after a
// lost device) still shows the desktop, from the bytes kept in memory, and leaves no file.
TEST_F(SceneRendering, ASceneMadeAnewStillShowsTheDesktop) {
    const std::wstring path = TempPath(L"quenbrel_capture_test.bmp");
    WritePicture(path, 64, 64, [](int, int) { return RGB(200, 120, 40); });
    ASSERT_LT(path.size(), static_cast<size_t>(kCapturePathChars));
    wcscpy(g_captureFile, path.c_str());
    g_captureFlat = false;

    ASSERT_TRUE(CreateDesktopScene(place_.Target()));
    EXPECT_NE(scene.objects.backgroundTexture, nullptr);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "file left behind";
    EXPECT_EQ(g_captureFile[0], L'\0');

    scene.ReleaseSceneObjects(place_.device);
    ASSERT_TRUE(CreateDesktopScene(place_.Target()));
    ASSERT_NE(scene.objects.backgroundTexture, nullptr) << "the scene made anew has no desktop";
    DrawBackgroundOnly();
    for (const POINT p : {POINT{0, 0}, POINT{300, 200}, POINT{599, 399}}) {
        const uint32_t rgb = shot_[static_cast<size_t>(p.y) * place_.width + p.x];
        ExpectColour(RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF), 200 / 255.0, 120 / 255.0,
                     40 / 255.0, "the desktop picture");
    }
}

// A capture of the screen shown on a back buffer of the screen's size, on an adapter that takes
// pictures of any size (Wine's device does; the target says so, as real adapters with
// conditional non-power-of-two textures do), maps texel to pixel: one-pixel lines stay sharp,
// the first and last rows and columns included.
TEST_F(SceneRendering, ACapturedPatternOfOnePixelLinesComesBackSharp) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = LinePatternProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "LinePattern";
    RegisterClassA(&windowClass);
    HWND pattern =
        CreateWindowExA(WS_EX_TOPMOST, "LinePattern", "lines", WS_POPUP | WS_VISIBLE, 0, 0, width,
                        height, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(pattern, nullptr);
    UpdateWindow(pattern);
    for (int i = 0; i < 20; ++i) {
        place_.PumpMessages();
        Sleep(10);
    }
    GdiFlush();
    const bool captured = CaptureDesktop(g_captureFile);
    DestroyWindow(pattern);
    ASSERT_TRUE(captured);
    ASSERT_FALSE(g_captureFlat);

    place_.Close();
    ASSERT_EQ(place_.Open(0, 0, width, height), "");
    scene.SetProjection(place_.device, width, height);
    SceneTarget target = place_.Target();
    target.nonPow2Conditional = true;
    ASSERT_TRUE(CreateDesktopScene(target));
    DrawBackgroundOnly();

    int wrong = 0;
    int worst = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int seen = shot_[static_cast<size_t>(y) * width + x] & 0xFF;
            const int difference = std::abs(seen - GetBValue(LinePattern(x, y, width)));
            worst = std::max(worst, difference);
            wrong += difference > kTolerance ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels off the pattern; the worst by " << worst;
    for (int y : {0, height / 2, height - 1}) {
        EXPECT_EQ(shot_[static_cast<size_t>(y) * width] & 0xFF, 255u) << "column 0, row " << y;
    }
}

} // namespace
