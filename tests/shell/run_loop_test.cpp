// The paced loop of the test window with the real runtime: frames replace whatever was on the
// window, and closing the window ends the loop and releases the device and Direct3D object.
#include "gfx/d3d_runtime.h"
#include "tests/shell/saver_fixture.h"

namespace {

// What the timer saw while the loop ran: the window painted white by GDI, then read back after
// a few frames.
struct LoopProbe {
    HWND window = nullptr;
    int ticks = 0;
    COLORREF afterFrames = CLR_INVALID;
};
LoopProbe g_probe;

COLORREF WindowCentre(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    POINT centre = {client.right / 2, client.bottom / 2};
    ClientToScreen(window, &centre);
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, centre.x, centre.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

// Every 100 ms: first paint the window white, three ticks later read it back, then close it as
// its caption would.
void CALLBACK ProbeTick(HWND, UINT, UINT_PTR, DWORD) {
    ++g_probe.ticks;
    if (g_probe.ticks == 2) {
        HDC dc = GetDC(g_probe.window);
        RECT client = {};
        GetClientRect(g_probe.window, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(g_probe.window, dc);
    } else if (g_probe.ticks == 5) {
        g_probe.afterFrames = WindowCentre(g_probe.window);
        PostMessageA(g_probe.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
}

void CALLBACK AnswerErrorBox(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowA("#32770", "Error");
    if (box != nullptr) {
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
}

using RunLoopTest = SaverFixture;

TEST_F(RunLoopTest, FramesCoverTheWindowUntilItsCaptionClosesIt) {
    gfx::Direct3DRuntime runtime;
    ASSERT_TRUE(gfx::LoadDirect3DRuntime(gfx::kRuntimeModule, &runtime));
    g_d3d = runtime.create(gfx::kSdkVersion);
    ASSERT_NE(g_d3d, nullptr);
    saver.mode = ModeTest;
    ASSERT_TRUE(saver.CreateSaverWindows());
    HWND window = saver.mainWindow;
    g_probe = LoopProbe{};
    g_probe.window = window;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, ProbeTick);

    EXPECT_EQ(saver.RunLoop(), 0);

    KillTimer(nullptr, timer);
    // The frames (the scene under its start-up fade) replaced the white paint.
    EXPECT_NE(g_probe.afterFrames, CLR_INVALID);
    EXPECT_NE(g_probe.afterFrames, RGB(255, 255, 255)) << "the white paint was not drawn over";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(saver.mainWindow, nullptr);
    EXPECT_EQ(g_device, nullptr);
    EXPECT_EQ(g_d3d, nullptr);
    EXPECT_EQ(g_matrixStack, nullptr);
    EXPECT_TRUE(saver.rendering);
}

// Without a Direct3D object no device can be made: the loop reports and does not run.
TEST_F(RunLoopTest, AFailedDeviceStopsBeforeTheLoop) {
    g_d3d = nullptr;
    saver.mode = ModeTest;
    ASSERT_TRUE(saver.CreateSaverWindows());
    HWND window = saver.mainWindow;
    // The report is a message box; answer it as soon as it shows.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerErrorBox);
    EXPECT_EQ(saver.RunLoop(), 0);
    KillTimer(nullptr, timer);
    ShowCursor(FALSE); // shown again by the failed device
    EXPECT_FALSE(saver.rendering);
    EXPECT_TRUE(IsWindow(window));
}

} // namespace
