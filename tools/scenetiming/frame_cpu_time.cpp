// frame_cpu_time: the processor time of BubbleScene::RenderFrame itself, with twenty bubbles, on a
// device that does nothing (the test stand-in, with a usable cooperative level and an overlay
// quad in plain memory), so that none of the runtime's own work is counted. Prints microseconds
// per frame, the median of several rounds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "math/matrix_stack.h"
#include "scene/bubble_scene.h"
#include "scene/scene_clock.h"
#include "tests/standin_device/standin_device.h"

namespace {

// A device that takes every call and draws nothing.
class IdleDevice : public standin::Device {
  public:
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return S_OK; }
};

// The overlay quad's 144 bytes in ordinary memory; Lock hands them out.
class MemoryVertexBuffer : public standin::MemoryVertexBufferBase {
  public:
    HRESULT STDMETHODCALLTYPE Lock(UINT, UINT, BYTE** data, DWORD) override {
        *data = bytes;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unlock() override { return S_OK; }

    alignas(16) BYTE bytes[144] = {};
};

double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;
}

} // namespace

int main() {
    IdleDevice device;
    MemoryVertexBuffer overlay;
    BubbleScene scene;
    ID3DXMatrixStack* matrixStack = nullptr;
    scene.overlayQuad = &overlay;
    if (FAILED(D3DXCreateMatrixStack(0, &matrixStack))) {
        return 1;
    }
    scene.SetProjection(&device, 1024, 768);
    BubbleSettingNumbers numbers = {4, 5, 20, 8, true, true, true};
    scene.objects.bubbleSettings = DeriveBubbleSettings(numbers);
    FillInitialBubbles(scene.objects.bubbleSettings, scene.smoothRandom, scene.objects.bubbles);
    scene.objects.meshVertices = 861;
    scene.objects.meshTriangles = 1196;
    scene.fadeState = 0;

    constexpr int kFrames = 20000;
    constexpr int kRounds = 7;
    std::vector<double> perFrame;
    for (int round = 0; round < kRounds; ++round) {
        const double start = ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame) {
            scene.RenderFrame(&device, matrixStack, SceneClockMs());
        }
        perFrame.push_back((ThreadSeconds() - start) / kFrames * 1e6);
    }
    std::sort(perFrame.begin(), perFrame.end());
    std::printf("RenderFrame, 20 bubbles, idle device: %.2f us per frame (median of %d rounds of "
                "%d frames; fastest %.2f, slowest %.2f)\n",
                perFrame[kRounds / 2], kRounds, kFrames, perFrame.front(), perFrame.back());
    scene.overlayQuad = nullptr;
    matrixStack->Release();
    return 0;
}
