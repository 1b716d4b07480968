// Device creation on the main window: the presentation parameters for the full-screen saver and
// the windowed test mode, the fallback to software vertex processing, and failure.
#include "gfx/d3d_runtime.h"
#include "tests/real_device/real_device.h"
#include "tests/shell/saver_fixture.h"
#include "tests/shell/scripted_displays.h"
#include "tests/shell/stand_in_direct3d.h"

namespace {

// Records what the saver asks for. A device it agrees to make is a real windowed device from
// the runtime on the same window, so the saver holds a genuine object afterwards.
class RecordingDirect3D : public StandInDirect3D {
  public:
    // The three flags script the runtime's answers: whether the display mode can be read, and
    // whether a request with hardware or with software vertex processing is granted.
    RecordingDirect3D(IDirect3D8* runtime, bool modeReadable, bool hardwareOk, bool softwareOk)
        : runtime_(runtime), modeReadable_(modeReadable), hardwareOk_(hardwareOk),
          softwareOk_(softwareOk) {}

    // When readable, this reports a 1024x768 R5G6B5 mode, and the cases expect that format for the
    // back buffer. When it returns D3DERR_NOTAVAILABLE, the cases expect X8R8G8B8 instead.
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* mode) override {
        if (!modeReadable_) {
            return D3DERR_NOTAVAILABLE;
        }
        *mode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_R5G6B5};
        return D3D_OK;
    }

    // Every attempt is recorded, so a refused hardware request followed by a software one leaves
    // two entries in each list, while presented keeps only the parameters of the last attempt.
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags,
                                           D3DPRESENT_PARAMETERS* parameters,
                                           IDirect3DDevice8** device) override {
        *device = nullptr;
        behaviours.push_back(flags);
        adapters.push_back(adapter);
        deviceTypes.push_back(type);
        focusWindows.push_back(window);
        // The parameters are copied before the verdict, so they are checked even in cases where no
        // device is made.
        presented = *parameters;
        // A request that includes the hardware flag is judged by hardwareOk_; any other request,
        // including software alone, is judged by softwareOk_.
        const bool agree =
            (flags & D3DCREATE_HARDWARE_VERTEXPROCESSING) ? hardwareOk_ : softwareOk_;
        if (!agree) {
            return D3DERR_NOTAVAILABLE;
        }
        // The real device is always made with software vertex processing, whatever the saver asked
        // for. The recorded flags, not this device, show what the saver requested.
        return real_device::CreateWindowedDevice(runtime_, window,
                                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, device);
    }

    // Each list gets one entry per CreateDevice call, in call order, so all four lists stay the
    // same length.
    std::vector<DWORD> behaviours;
    std::vector<UINT> adapters;
    std::vector<D3DDEVTYPE> deviceTypes;
    std::vector<HWND> focusWindows;
    D3DPRESENT_PARAMETERS presented = {};

  private:
    IDirect3D8* runtime_;
    bool modeReadable_, hardwareOk_, softwareOk_;
};

constexpr DWORD kHardware = D3DCREATE_HARDWARE_VERTEXPROCESSING;
constexpr DWORD kSoftware = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
constexpr int kScreen = -1; // the screen's width or height

// Each case holds the settings and mode going in, the scripted runtime answers, and the expected
// outcome, vertex processing flags and back buffer.
struct DeviceCase {
    const char* name;
    SaverMode mode;
    int changeResolution, resolution;
    bool modeReadable, hardwareOk, softwareOk;
    // This is true when CreateDevice should return true and leave g_device set.
    bool created;
    std::vector<DWORD> behaviours; // vertex processing asked for, in order
    // This is the expected back buffer size in pixels, or kScreen for the screen's own size.
    int width, height;
    // This is the back buffer format expected in the presentation parameters.
    D3DFORMAT format;
};

class CreateDeviceTest : public SaverFixture, public testing::WithParamInterface<DeviceCase> {
  protected:
    // The runtime module must load and a real IDirect3D8 must be created; an ASSERT failing here
    // stops the test before its body runs.
    void SetUp() override {
        SaverFixture::SetUp();
        ASSERT_TRUE(gfx::LoadDirect3DRuntime(gfx::kRuntimeModule, &runtime_));
        realDirect3D_ = runtime_.create(gfx::kSdkVersion);
        ASSERT_NE(realDirect3D_, nullptr);
    }
    void TearDown() override {
        SaverFixture::TearDown();
        // The saver's device is a real one made from realDirect3D_, so it is released before
        // realDirect3D_ itself.
        if (g_device != nullptr) {
            g_device->Release();
            g_device = nullptr;
        }
        // g_d3d pointed at the test body's local recorder, which is gone by now, so it is cleared
        // rather than released.
        g_d3d = nullptr;
        realDirect3D_->Release();
    }
    // The cursor's display count, left as it was.
    static int CursorCount() {
        // ShowCursor returns the new count, so raising it by one and then lowering it returns the
        // original count and leaves it unchanged.
        ShowCursor(TRUE);
        return ShowCursor(FALSE);
    }

    gfx::Direct3DRuntime runtime_;
    IDirect3D8* realDirect3D_ = nullptr;
};

TEST_P(CreateDeviceTest, AsksForTheDeviceTheModeNeeds) {
    const DeviceCase& c = GetParam();
    SetSetting("ChangeResolution", c.changeResolution);
    SetSetting("Resolution", c.resolution);
    // The scripted machine has a single primary 1024x768 display, so the saver's display list gets
    // one entry.
    UseScriptedMachine({{"A", "M", kPrimary, true, {0, 0, 1024, 768}}});
    saver.displayCount = EnumerateDisplayOutputs(ScriptedDisplayApi(), saver.displays);
    saver.mode = c.mode;
    // The windows must exist before CreateDevice runs, since saver.mainWindow is both the focus
    // window and the device window.
    ASSERT_TRUE(saver.CreateSaverWindows());
    RecordingDirect3D direct3D(realDirect3D_, c.modeReadable, c.hardwareOk, c.softwareOk);
    // From here on, the saver's calls on g_d3d reach the recorder instead of the real runtime.
    g_d3d = &direct3D;
    const int cursorBefore = CursorCount();

    EXPECT_EQ(saver.CreateDevice(), c.created);

    EXPECT_EQ(g_device != nullptr, c.created);
    // A failed device shows the cursor again, since no loop will run to show it.
    EXPECT_EQ(CursorCount() - cursorBefore, c.created ? 0 : 1);
    // Requests come hardware first, and software only after a refusal. For example, "software
    // fallback" expects {kHardware, kSoftware}, and "no device" expects the same two attempts.
    EXPECT_EQ(direct3D.behaviours, c.behaviours);
    // Every attempt must use the default adapter, a HAL device and the main window as its focus
    // window.
    for (size_t i = 0; i < direct3D.behaviours.size(); ++i) {
        EXPECT_EQ(direct3D.adapters[i], D3DADAPTER_DEFAULT);
        EXPECT_EQ(direct3D.deviceTypes[i], D3DDEVTYPE_HAL);
        EXPECT_EQ(direct3D.focusWindows[i], saver.mainWindow);
    }
    // kScreen is resolved to the real screen size. The cases expect that size when
    // ChangeResolution is 0 or the display mode cannot be read.
    const int width = c.width == kScreen ? GetSystemMetrics(SM_CXSCREEN) : c.width;
    const int height = c.height == kScreen ? GetSystemMetrics(SM_CYSCREEN) : c.height;
    // Only the full-screen saver asks for a non-windowed device presented once per refresh; the
    // test window is windowed and uses the default interval.
    const bool windowed = c.mode != ModeSaver;
    const D3DPRESENT_PARAMETERS& p = direct3D.presented;
    EXPECT_EQ(p.BackBufferWidth, static_cast<UINT>(width));
    EXPECT_EQ(p.BackBufferHeight, static_cast<UINT>(height));
    // Besides passing the size to the runtime, the saver must keep the size it chose in its own
    // fields.
    EXPECT_EQ(saver.backBufferWidth, width);
    EXPECT_EQ(saver.backBufferHeight, height);
    EXPECT_EQ(p.BackBufferFormat, c.format);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.hDeviceWindow, saver.mainWindow);
    EXPECT_EQ(p.Windowed, windowed ? TRUE : FALSE);
    EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(p.Flags, 0u);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(p.FullScreen_PresentationInterval,
              windowed ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_ONE);

    if (c.mode == ModeSaver) {
        ShowCursor(TRUE); // hidden by the full-screen window creation
    }
}

// With ChangeResolution 1, Resolution 1 gives 800x600 and the out-of-range 9 gives 640x480. With
// ChangeResolution 0, Resolution is ignored and the screen size is used. The test window is
// 600x400 whatever the settings say.
INSTANTIATE_TEST_SUITE_P(Devices, CreateDeviceTest,
                         testing::Values(DeviceCase{"desktop size",
                                                    ModeSaver,
                                                    0,
                                                    3,
                                                    true,
                                                    true,
                                                    true,
                                                    true,
                                                    {kHardware},
                                                    kScreen,
                                                    kScreen,
                                                    D3DFMT_R5G6B5},
                                         DeviceCase{"chosen resolution",
                                                    ModeSaver,
                                                    1,
                                                    1,
                                                    true,
                                                    true,
                                                    true,
                                                    true,
                                                    {kHardware},
                                                    800,
                                                    600,
                                                    D3DFMT_R5G6B5},
                                         DeviceCase{"resolution out of range",
                                                    ModeSaver,
                                                    1,
                                                    9,
                                                    true,
                                                    true,
                                                    true,
                                                    true,
                                                    {kHardware},
                                                    640,
                                                    480,
                                                    D3DFMT_R5G6B5},
                                         DeviceCase{"display mode unreadable",
                                                    ModeSaver,
                                                    0,
                                                    0,
                                                    false,
                                                    true,
                                                    true,
                                                    true,
                                                    {kHardware},
                                                    kScreen,
                                                    kScreen,
                                                    D3DFMT_X8R8G8B8},
                                         DeviceCase{"software fallback",
                                                    ModeSaver,
                                                    0,
                                                    0,
                                                    true,
                                                    false,
                                                    true,
                                                    true,
                                                    {kHardware, kSoftware},
                                                    kScreen,
                                                    kScreen,
                                                    D3DFMT_R5G6B5},
                                         DeviceCase{"no device",
                                                    ModeSaver,
                                                    0,
                                                    0,
                                                    true,
                                                    false,
                                                    false,
                                                    false,
                                                    {kHardware, kSoftware},
                                                    kScreen,
                                                    kScreen,
                                                    D3DFMT_R5G6B5},
                                         DeviceCase{"test window",
                                                    ModeTest,
                                                    1,
                                                    4,
                                                    true,
                                                    true,
                                                    true,
                                                    true,
                                                    {kHardware},
                                                    600,
                                                    400,
                                                    D3DFMT_R5G6B5},
                                         DeviceCase{"test window in software",
                                                    ModeTest,
                                                    0,
                                                    0,
                                                    true,
                                                    false,
                                                    true,
                                                    true,
                                                    {kHardware, kSoftware},
                                                    600,
                                                    400,
                                                    D3DFMT_R5G6B5}),
                         [](const testing::TestParamInfo<DeviceCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "desktop size" becomes "desktop_size". The unsigned char cast keeps
                             // isalnum defined for bytes above 127.
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

} // namespace
