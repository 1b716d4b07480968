// RenderFrame on a device that draws nothing (the test stand-in): which slots move, the fade
// quad's opacities frame by frame, the caption's colour, the aspect rule, and the lost device.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "math/matrix_stack.h"
#include "scene/scene_clock.h"
#include "scene/scene_geometry.h"
#include "scene/scene_objects.h"
#include "shell/saver.h"
#include "tests/standin_device/standin_device.h"

namespace {

// Takes every call and draws nothing; the cooperative level is settable, presents are counted
// and scenes must be begun and ended in turn, as on a real device.
class IdleDevice : public standin::Device {
  public:
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return cooperativeLevel; }
    HRESULT STDMETHODCALLTYPE BeginScene() override {
        if (inScene) {
            return D3DERR_INVALIDCALL;
        }
        inScene = true;
        ++scenesBegun;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EndScene() override {
        if (!inScene) {
            return D3DERR_INVALIDCALL;
        }
        inScene = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Present(const RECT*, const RECT*, HWND, const RGNDATA*) override {
        ++presents;
        return S_OK;
    }
    HRESULT cooperativeLevel = S_OK;
    int presents = 0;
    int scenesBegun = 0;
    bool inScene = false;
};

// The overlay quad in plain memory; each Unlock keeps a copy of what was written.
class RecordingVertexBuffer : public standin::MemoryVertexBufferBase {
  public:
    HRESULT STDMETHODCALLTYPE Lock(UINT, UINT, BYTE** data, DWORD) override {
        if (failLocks || (failLocksAfter >= 0 && locks++ >= failLocksAfter)) {
            return D3DERR_INVALIDCALL;
        }
        *data = reinterpret_cast<BYTE*>(vertices);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unlock() override {
        written.push_back(std::vector<OverlayVertex>(vertices, vertices + kQuadVertices));
        return S_OK;
    }

    OverlayVertex vertices[kQuadVertices] = {};
    std::vector<std::vector<OverlayVertex>> written;
    bool failLocks = false;
    // With n >= 0, every lock after the first n fails.
    int failLocksAfter = -1;
    int locks = 0;
};

class FrameLogic : public testing::Test {
  protected:
    void SetUp() override {
        g_device = &device_;
        g_overlayQuad = &overlay_;
        ASSERT_EQ(D3DXCreateMatrixStack(0, &g_matrixStack), S_OK);
        saver.mode = ModeTest;
        saver.SetProjection(800, 600);
        // The saver seeds rand() with the time; a fixed seed makes every run draw the same bubbles.
        srand(20261212);
        BubbleSettingNumbers numbers = {4, 5, 5, 8, false, false, false};
        saver.scene.bubbleSettings = DeriveBubbleSettings(numbers);
        FillInitialBubbles(saver.scene.bubbleSettings, saver.smoothRandom, saver.scene.bubbles);
        StopSceneClock(100000);
        saver.startTime = 100000;
    }
    void TearDown() override {
        g_overlayQuad = nullptr;
        if (g_matrixStack != nullptr) {
            g_matrixStack->Release();
            g_matrixStack = nullptr;
        }
        g_device = nullptr;
        MSG message;
        PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    IdleDevice device_;
    RecordingVertexBuffer overlay_;
    CSaver saver;
};

TEST_F(FrameLogic, OnlyTheActiveSlotsMove) {
    Bubble before[kBubbleSlots];
    std::memcpy(before, saver.scene.bubbles, sizeof before);
    saver.RenderFrame();
    for (int k = 0; k < kBubbleSlots; ++k) {
        const bool moved = std::memcmp(&before[k], &saver.scene.bubbles[k], sizeof(Bubble)) != 0;
        EXPECT_EQ(moved, k < 5) << "slot " << k;
    }
    // Stored through memory, so that the 32-bit build compares two floats rather than a float
    // with an x87 sum that was never rounded.
    volatile float risen = before[0].y + 0.5f;
    EXPECT_EQ(saver.scene.bubbles[0].y, risen);
}

TEST_F(FrameLogic, TheFadeQuadOpensFromBlackOverFourteenFrames) {
    const uint32_t expected[] = {255, 235, 216, 197, 178, 159, 140, 121, 102, 82, 63, 44, 25, 6};
    for (int frame = 0; frame < 15; ++frame) {
        overlay_.written.clear();
        saver.RenderFrame();
        if (frame < 14) {
            ASSERT_EQ(overlay_.written.size(), 2u) << "frame " << frame + 1;
            EXPECT_EQ(overlay_.written[1][0].diffuse, expected[frame] << 24) << frame + 1;
            EXPECT_EQ(overlay_.written[1][5].x, 1.3f);
        } else {
            EXPECT_EQ(overlay_.written.size(), 1u) << "the fifteenth frame has no fade quad";
        }
        // The caption comes first, at full opacity this early.
        EXPECT_EQ(overlay_.written[0][0].diffuse, 0xFFFFFFFFu);
    }
    EXPECT_EQ(saver.fadeState, 0);
    EXPECT_EQ(device_.presents, 15);
}

TEST_F(FrameLogic, CaptionFollowsTheClockAndTheAspect) {
    saver.fadeState = 0;
    StopSceneClock(100000 + 30400);
    saver.RenderFrame();
    ASSERT_EQ(overlay_.written.size(), 1u);
    EXPECT_EQ(overlay_.written[0][0].diffuse, 155u << 24 | 0xFFFFFFu);
    EXPECT_FLOAT_EQ(overlay_.written[0][0].x, 0.5f * 0.65f * 1.87f); // 800 x 600: narrow
    saver.SetProjection(1400, 1000);                                 // exactly 1.4: still narrow
    saver.RenderFrame();
    EXPECT_FLOAT_EQ(overlay_.written[1][0].x, 0.5f * 0.65f * 1.87f);
    saver.SetProjection(1920, 1080);
    saver.RenderFrame();
    EXPECT_FLOAT_EQ(overlay_.written[2][0].x, 0.5f * 0.65f * 2.057f);
    saver.SetProjection(640, 0); // a height of 0 counts as 1
    EXPECT_EQ(g_aspect, 640.0f);
}

TEST_F(FrameLogic, ALostDeviceClosesTheSaverWithoutDrawing) {
    device_.cooperativeLevel = D3DERR_DEVICELOST;
    device_.AddRef(); // Close releases the device once
    saver.RenderFrame();
    EXPECT_EQ(device_.presents, 0);
    EXPECT_TRUE(overlay_.written.empty());
    EXPECT_EQ(g_device, nullptr);
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(FrameLogic, AnOverlayThatCannotBeLockedEndsTheFrameUnpresented) {
    overlay_.failLocks = true;
    const Bubble before = saver.scene.bubbles[0];
    saver.RenderFrame();
    EXPECT_EQ(device_.presents, 0);
    // The bubbles were drawn and moved before the caption.
    EXPECT_NE(saver.scene.bubbles[0].y, before.y);
    // The scene was ended, so the next frame can begin one and be presented.
    EXPECT_FALSE(device_.inScene);
    overlay_.failLocks = false;
    saver.RenderFrame();
    EXPECT_EQ(device_.scenesBegun, 2);
    EXPECT_EQ(device_.presents, 1);
}

TEST_F(FrameLogic, AFadeQuadThatCannotBeLockedStillEndsTheScene) {
    // The caption's lock succeeds, the fade quad's fails.
    overlay_.failLocksAfter = 1;
    saver.RenderFrame();
    EXPECT_EQ(device_.presents, 0);
    EXPECT_FALSE(device_.inScene);
}

} // namespace
