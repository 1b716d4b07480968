// BubbleScene::RenderFrame on a device that draws nothing (the test stand-in): which slots move,
// the fade quad's opacities frame by frame, the caption's colour, the aspect rule, and what a
// frame reports back (presented, not presented, device lost).
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "math/matrix_stack.h"
#include "scene/bubble_scene.h"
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
    // Keeps every bubble's wave clock (c16.x, loaded alone before each bubble is drawn).
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD first, const void* data,
                                                      DWORD count) override {
        if (first == kWaveClockRegister && count == 1) {
            waveClocks.push_back(static_cast<const float*>(data)[0]);
        }
        return S_OK;
    }
    HRESULT cooperativeLevel = S_OK;
    std::vector<float> waveClocks;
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
        ASSERT_EQ(D3DXCreateMatrixStack(0, &matrixStack_), S_OK);
        scene.overlayQuad = &overlay_;
        scene.SetProjection(&device_, 800, 600);
        // The saver seeds rand() with the time; a fixed seed makes every run draw the same bubbles.
        srand(20261212);
        BubbleSettingNumbers numbers = {4, 5, 5, 8, false, false, false};
        scene.objects.bubbleSettings = DeriveBubbleSettings(numbers);
        FillInitialBubbles(scene.objects.bubbleSettings, scene.smoothRandom, scene.objects.bubbles);
        scene.startTime = 100000;
    }
    void TearDown() override {
        scene.overlayQuad = nullptr;
        if (matrixStack_ != nullptr) {
            matrixStack_->Release();
        }
    }

    FrameResult Frame() { return scene.RenderFrame(&device_, matrixStack_, now_); }

    IdleDevice device_;
    RecordingVertexBuffer overlay_;
    ID3DXMatrixStack* matrixStack_ = nullptr;
    DWORD now_ = 100000;
    BubbleScene scene;
};

TEST_F(FrameLogic, OnlyTheActiveSlotsMove) {
    Bubble before[kBubbleSlots];
    std::memcpy(before, scene.objects.bubbles, sizeof before);
    EXPECT_EQ(Frame(), FrameResult::Presented);
    for (int k = 0; k < kBubbleSlots; ++k) {
        const bool moved = std::memcmp(&before[k], &scene.objects.bubbles[k], sizeof(Bubble)) != 0;
        EXPECT_EQ(moved, k < 5) << "slot " << k;
    }
    // Stored through memory, so that the 32-bit build compares two floats rather than a float
    // with an x87 sum that was never rounded.
    volatile float risen = before[0].y + 0.5f;
    EXPECT_EQ(scene.objects.bubbles[0].y, risen);
}

TEST_F(FrameLogic, TheFadeQuadOpensFromBlackOverFourteenFrames) {
    const uint32_t expected[] = {255, 235, 216, 197, 178, 159, 140, 121, 102, 82, 63, 44, 25, 6};
    for (int frame = 0; frame < 15; ++frame) {
        overlay_.written.clear();
        Frame();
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
    EXPECT_EQ(scene.fadeState, 0);
    EXPECT_EQ(device_.presents, 15);
}

TEST_F(FrameLogic, CaptionFollowsTheClockAndTheAspect) {
    scene.fadeState = 0;
    now_ = 100000 + 30400;
    Frame();
    ASSERT_EQ(overlay_.written.size(), 1u);
    EXPECT_EQ(overlay_.written[0][0].diffuse, 155u << 24 | 0xFFFFFFu);
    EXPECT_FLOAT_EQ(overlay_.written[0][0].x, 0.5f * 0.65f * 1.87f); // 800 x 600: narrow
    scene.SetProjection(&device_, 1400, 1000);                       // exactly 1.4: still narrow
    Frame();
    EXPECT_FLOAT_EQ(overlay_.written[1][0].x, 0.5f * 0.65f * 1.87f);
    scene.SetProjection(&device_, 1920, 1080);
    Frame();
    EXPECT_FLOAT_EQ(overlay_.written[2][0].x, 0.5f * 0.65f * 2.057f);
    scene.SetProjection(&device_, 640, 0); // a height of 0 counts as 1
    EXPECT_EQ(scene.aspect, 640.0f);
}

struct UptimeCase {
    const char* what;
    DWORD startMs; // the millisecond counter when the saver started
    DWORD ranMs;   // how long it has run at the first frame
};

constexpr DWORD kDayMs = 86400000;

const UptimeCase kUptimeCases[] = {
    {"started a minute after boot", 60000, 0},
    {"started after 10 days of uptime", 10 * kDayMs, 0},
    {"started after 30 days of uptime", 30 * kDayMs, 0},
    {"the counter wraps round during the run", 0xFFFFFFFFu - 1000, 0},
    {"running for 5 days, across a wave period", 10 * kDayMs, 5 * kDayMs + 8800},
};

// The surface waves follow the time since the saver started, whatever the uptime: a frame drawn
// 30 ms after the one before moves every bubble's wave clock on by 0.03 s. The waves repeat every
// 10 s, so the clock may also step back by whole periods.
TEST_F(FrameLogic, EveryFrameAdvancesTheWavesByItsShareAtAnyUptime) {
    constexpr int kFrames = 80;
    constexpr DWORD kFrameMs = 30;
    for (const UptimeCase& c : kUptimeCases) {
        scene.startTime = c.startMs;
        std::vector<float> previous;
        int wrongClocks = 0, wrongSteps = 0;
        testing::Message first;
        for (int frame = 0; frame < kFrames; ++frame) {
            float timeOffsets[kBubbleSlots];
            for (int k = 0; k < kBubbleSlots; ++k) {
                timeOffsets[k] = scene.objects.bubbles[k].timeOffset;
            }
            const DWORD ranMs = c.ranMs + static_cast<DWORD>(frame) * kFrameMs;
            now_ = c.startMs + ranMs;
            device_.waveClocks.clear();
            ASSERT_EQ(Frame(), FrameResult::Presented);
            ASSERT_EQ(device_.waveClocks.size(), 5u);
            std::vector<float> seconds;
            for (size_t k = 0; k < device_.waveClocks.size(); ++k) {
                seconds.push_back(device_.waveClocks[k] - timeOffsets[k]);
            }
            const double expected = std::fmod(ranMs * 0.001, 10.0);
            if (std::fabs(seconds[0] - expected) > 1e-4 && wrongClocks++ == 0) {
                first << "frame " << frame << ": " << seconds[0] << " s, not " << expected << "; ";
            }
            for (size_t k = 0; k < seconds.size() && !previous.empty(); ++k) {
                const double step = std::fmod(seconds[k] - previous[k] + 10.0, 10.0);
                if (std::fabs(step - 0.03) > 1e-4 && wrongSteps++ == 0) {
                    first << "frame " << frame << ", bubble " << k << ": a step of " << step
                          << " s";
                }
            }
            previous = seconds;
        }
        EXPECT_EQ(wrongClocks + wrongSteps, 0)
            << c.what << ": " << wrongClocks << " clocks not counted from the start and "
            << wrongSteps << " steps other than 0.03 s of " << kFrames * 5 << "; first: " << first;
    }
}

// Reported, not acted on: closing the saver is the shell's decision.
TEST_F(FrameLogic, ALostDeviceIsReportedWithoutDrawing) {
    device_.cooperativeLevel = D3DERR_DEVICELOST;
    const Bubble before = scene.objects.bubbles[0];
    EXPECT_EQ(Frame(), FrameResult::DeviceLost);
    EXPECT_EQ(device_.presents, 0);
    EXPECT_EQ(device_.scenesBegun, 0);
    EXPECT_TRUE(overlay_.written.empty());
    EXPECT_EQ(std::memcmp(&before, &scene.objects.bubbles[0], sizeof before), 0);
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(FrameLogic, AnOverlayThatCannotBeLockedEndsTheFrameUnpresented) {
    overlay_.failLocks = true;
    const Bubble before = scene.objects.bubbles[0];
    EXPECT_EQ(Frame(), FrameResult::NotPresented);
    EXPECT_EQ(device_.presents, 0);
    // The bubbles were drawn and moved before the caption.
    EXPECT_NE(scene.objects.bubbles[0].y, before.y);
    // The scene was ended, so the next frame can begin one and be presented.
    EXPECT_FALSE(device_.inScene);
    overlay_.failLocks = false;
    EXPECT_EQ(Frame(), FrameResult::Presented);
    EXPECT_EQ(device_.scenesBegun, 2);
    EXPECT_EQ(device_.presents, 1);
}

TEST_F(FrameLogic, AFadeQuadThatCannotBeLockedStillEndsTheScene) {
    // The caption's lock succeeds, the fade quad's fails.
    overlay_.failLocksAfter = 1;
    EXPECT_EQ(Frame(), FrameResult::NotPresented);
    EXPECT_EQ(device_.presents, 0);
    EXPECT_FALSE(device_.inScene);
}

} // namespace
