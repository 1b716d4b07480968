// A windowed device lost to another program's full-screen device: the test window and a wide
// preview wait while it is lost and make their device anew once the adapter is free; when no new
// device can be made they stop drawing, and a preview shows its picture and the cursor again.
#include "gfx/d3d_runtime.h"
#include "scene/desktop_capture.h"
#include "tests/shell/losable_device.h"
#include "tests/shell/saver_fixture.h"
#include "tests/shell/stand_in_direct3d.h"

namespace {

// Hands out real windowed devices of the runtime, made losable; refuses every device after the
// first `allowed`.
class LosingDirect3D : public StandInDirect3D {
  public:
    LosingDirect3D(IDirect3D8* runtime, int allowed) : runtime_(runtime), allowed_(allowed) {}

    HRESULT STDMETHODCALLTYPE CreateDevice(UINT, D3DDEVTYPE, HWND window, DWORD,
                                           D3DPRESENT_PARAMETERS* parameters,
                                           IDirect3DDevice8** device) override {
        *device = nullptr;
        ++requests;
        if (made >= allowed_) {
            return D3DERR_NOTAVAILABLE;
        }
        D3DDISPLAYMODE desktop = {};
        runtime_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
        D3DPRESENT_PARAMETERS windowed = *parameters;
        windowed.BackBufferFormat = desktop.Format;
        const HRESULT result =
            runtime_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &windowed, device);
        if (SUCCEEDED(result)) {
            MakeLosable(*device);
            ++made;
        }
        return result;
    }

    int requests = 0;
    int made = 0;

  private:
    IDirect3D8* runtime_;
    int allowed_;
};

// What the 100 ms timer does and sees while the loop runs: the device is lost at tick 3 and the
// adapter free again at tick 6; at tick 9 the state is read and the window closed.
struct Probe {
    CSaver* saver = nullptr;
    LosingDirect3D* direct3D = nullptr;
    HWND host = nullptr;
    int ticks = 0;
    int queriesWhenLost = 0;
    bool windowLivedWhileLost = false;
    int requestsWhileLost = 0;
    int queriesWhileLost = 0;
    bool renderingAfter = false;
    bool sceneWholeAfter = false;
    int cursorAfter = 0;
};
Probe g_probe;

// Every object a frame uses is there: meshes, indices, the four pictures, both quads and both
// shaders.
bool SceneIsWhole(const BubbleScene& scene) {
    const SceneObjects& objects = scene.objects;
    for (IDirect3DVertexBuffer8* mesh : objects.bubbleMeshes) {
        if (mesh == nullptr) {
            return false;
        }
    }
    return objects.sphereIndices != nullptr && objects.filmTexture != nullptr &&
           objects.environmentCube != nullptr && objects.backgroundTexture != nullptr &&
           objects.captionTexture != nullptr && objects.screenQuad != nullptr &&
           scene.overlayQuad != nullptr && objects.hasVertexShader && objects.hasPixelShader;
}

// A small picture in place of a desktop capture, as CaptureDesktop leaves one.
void WriteCapture(wchar_t (&path)[kCapturePathChars]) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    swprintf(path, kCapturePathChars, L"%lsquenbrel_lost_device_capture.bmp", folder);
    // 2 x 2 pixels, 24 bits, rows padded to 8 bytes.
    BYTE file[54 + 16] = {'B', 'M', sizeof file, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40,
                          0,   0,   0,           2, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24};
    for (int i = 54; i < 70; ++i) {
        file[i] = 0xC0;
    }
    HANDLE handle = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "cannot create the capture";
    DWORD written = 0;
    WriteFile(handle, file, sizeof file, &written, nullptr);
    CloseHandle(handle);
    ASSERT_EQ(written, sizeof file) << "cannot write the capture";
}

int CursorCount() {
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

// The saver shows and hides the cursor as its mode needs; the next test starts from `count`.
void RestoreCursorCount(int count) {
    for (int now = CursorCount(); now != count; now = CursorCount()) {
        ShowCursor(now < count ? TRUE : FALSE);
    }
}

void CloseSaver() {
    if (g_probe.host != nullptr) {
        DestroyWindow(g_probe.host); // the preview ends with its host
    } else if (g_probe.saver->mainWindow != nullptr) {
        PostMessageA(g_probe.saver->mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
}

void CALLBACK ProbeTick(HWND, UINT, UINT_PTR, DWORD) {
    ++g_probe.ticks;
    if (g_probe.ticks == 3) {
        SetCooperativeLevel(0, D3DERR_DEVICELOST);
        g_probe.queriesWhenLost = LevelQueries(0);
    } else if (g_probe.ticks == 6) {
        g_probe.windowLivedWhileLost = IsWindow(g_probe.saver->mainWindow) != FALSE;
        g_probe.requestsWhileLost = g_probe.direct3D->requests;
        g_probe.queriesWhileLost = LevelQueries(0) - g_probe.queriesWhenLost;
        SetCooperativeLevel(0, D3DERR_DEVICENOTRESET);
    } else if (g_probe.ticks == 9) {
        g_probe.renderingAfter = g_probe.saver->rendering;
        g_probe.sceneWholeAfter = SceneIsWhole(g_probe.saver->scene);
        g_probe.cursorAfter = CursorCount();
        CloseSaver();
    } else if (g_probe.ticks == 40) {
        CloseSaver(); // the loop did not end at tick 9
    }
}

struct LossCase {
    const char* name;
    SaverMode mode;
    int devicesAllowed;
    int requests;   // device requests in all: the first, then hardware and software again
    bool rendering; // still drawing after the adapter came back
    bool desktop;   // "UseDesktop", with a capture taken at start-up
};

// Failure messages name the case rather than dump its bytes.
void PrintTo(const LossCase& c, std::ostream* out) {
    *out << c.name;
}

class LostDeviceTest : public SaverFixture, public testing::WithParamInterface<LossCase> {
  protected:
    void SetUp() override {
        SaverFixture::SetUp();
        ASSERT_TRUE(gfx::LoadDirect3DRuntime(gfx::kRuntimeModule, &runtime_));
        realDirect3D_ = runtime_.create(gfx::kSdkVersion);
        ASSERT_NE(realDirect3D_, nullptr);
    }
    void TearDown() override {
        SaverFixture::TearDown();
        if (host_ != nullptr && IsWindow(host_)) {
            DestroyWindow(host_);
        }
        if (g_device != nullptr) {
            g_device->Release();
            g_device = nullptr;
        }
        g_d3d = nullptr;
        ForgetLosableDevices();
        realDirect3D_->Release();
        DiscardDesktopCapture();
    }

    gfx::Direct3DRuntime runtime_;
    IDirect3D8* realDirect3D_ = nullptr;
    HWND host_ = nullptr;
};

TEST_P(LostDeviceTest, WaitsForTheAdapterAndMakesTheDeviceAnew) {
    const LossCase& c = GetParam();
    LosingDirect3D direct3D(realDirect3D_, c.devicesAllowed);
    saver.mode = c.mode;
    if (c.mode == ModePreview) {
        host_ = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
        saver.hostWindow = host_;
    }
    if (c.desktop) {
        SetSetting("UseDesktop", 1);
        WriteCapture(g_captureFile);
    }
    const int cursorStart = CursorCount();
    ASSERT_TRUE(saver.CreateSaverWindows());
    ASSERT_TRUE(saver.rendering);
    g_d3d = &direct3D;
    g_probe = Probe{};
    g_probe.saver = &saver;
    g_probe.direct3D = &direct3D;
    g_probe.host = host_;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, ProbeTick);

    EXPECT_EQ(saver.RunLoop(), 0);

    KillTimer(nullptr, timer);
    EXPECT_LT(g_probe.ticks, 40) << "the loop did not end when the window closed";
    // While the adapter is taken the saver keeps its window and device and only asks.
    EXPECT_TRUE(g_probe.windowLivedWhileLost);
    EXPECT_EQ(g_probe.requestsWhileLost, 1);
    EXPECT_GT(g_probe.queriesWhileLost, 0);
    // Once it is free, the lost device goes and a new one is asked for.
    EXPECT_TRUE(DeviceReleased(0));
    EXPECT_EQ(direct3D.requests, c.requests);
    EXPECT_EQ(g_probe.renderingAfter, c.rendering);
    if (c.rendering) {
        EXPECT_GT(LevelQueries(1), 0) << "the new device draws no frames";
        EXPECT_TRUE(DeviceReleased(1));
        // The scene made anew is whole, its background (the desktop picture too) included.
        EXPECT_TRUE(g_probe.sceneWholeAfter);
    }
    if (c.desktop) {
        EXPECT_EQ(g_captureFile[0], L'\0') << "the capture file was left behind";
    }
    // A preview that hid the cursor shows it again when it stops drawing.
    if (!c.rendering) {
        EXPECT_GE(g_probe.cursorAfter, 0);
    }
    EXPECT_EQ(g_device, nullptr);
    RestoreCursorCount(cursorStart);
}

INSTANTIATE_TEST_SUITE_P(
    WindowedDevices, LostDeviceTest,
    testing::Values(LossCase{"test_window_made_anew", ModeTest, 2, 2, true, false},
                    LossCase{"preview_made_anew", ModePreview, 2, 2, true, false},
                    LossCase{"preview_made_anew_over_the_desktop", ModePreview, 2, 2, true, true},
                    LossCase{"test_window_without_a_new_device", ModeTest, 1, 3, false, false},
                    LossCase{"preview_without_a_new_device", ModePreview, 1, 3, false, false}),
    [](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

} // namespace
