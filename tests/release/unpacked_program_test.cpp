// The program as a user unpacks it from the release archive: its test window opens and draws its
// first frames, then closes from its caption with exit code 0.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/shell/saver_process.h"

namespace {

constexpr DWORD kStartMs = 5000;  // a start under Wine, window shown
constexpr DWORD kDrawMs = 20000;  // the scene made and its fade begun on a loaded machine
constexpr DWORD kPromptMs = 3000; // Wine's teardown of the device and the process included

// True once the middle of the window's client area shows more than black: a frame of the scene
// is on the screen (the opening fade starts from black).
bool WaitForFirstFrame(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    POINT middle = {client.right / 2, client.bottom / 2};
    ClientToScreen(window, &middle);
    for (DWORD waited = 0; waited < kDrawMs; waited += 50) {
        HDC screen = GetDC(nullptr);
        const COLORREF colour = GetPixel(screen, middle.x, middle.y);
        ReleaseDC(nullptr, screen);
        if (colour != RGB(0, 0, 0) && colour != CLR_INVALID) {
            return true;
        }
        PumpMessagesFor(50);
    }
    return false;
}

TEST(UnpackedRelease, TestWindowDrawsItsFirstFrameAndCloses) {
    // Xvfb has no window manager; unmanaged windows spare Wine's wait for one on closing.
    const WineAppSetting unmanaged("Quenbrel.scr", "X11 Driver", "Managed", "N");
    const std::string program = QUENBREL_UNPACKED_PROGRAM;
    ASSERT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES)
        << "set-up failed: the release test did not leave " << program;
    SaverProcess saver(program, "/t");
    ASSERT_TRUE(saver.Started());
    HWND window = saver.WaitForWindow("CSaverClass", "Quenbrel", kStartMs);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForFirstFrame(window));
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(saver.WaitForExit(kPromptMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

} // namespace
