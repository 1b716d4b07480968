// The desktop capture on the private Xvfb screen: the file's headers and pixels against a pattern
// put on the screen by a window of this test, the flat-desktop rule, the settings that decide
// whether a capture is wanted, and the removal of the file.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "scene/capture_bitmap.h"
#include "scene/desktop_capture.h"
#include "settings/settings_store.h"

namespace {

constexpr char kKey[] = "Software\\Tavimora\\Quenbrel\\Settings";

uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

std::vector<uint8_t> ReadWholeFile(const wchar_t* path) {
    std::vector<uint8_t> bytes;
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    CloseHandle(file);
    return bytes;
}

// Four vertical bands of pure colours over the whole screen, each a quarter of its width.
constexpr COLORREF kBands[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};

LRESULT CALLBACK PatternProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        const bool flat = GetWindowLongPtrA(window, GWLP_USERDATA) != 0;
        for (int i = 0; i < 4; ++i) {
            RECT band = {client.right * i / 4, 0, client.right * (i + 1) / 4, client.bottom};
            HBRUSH brush = CreateSolidBrush(flat ? RGB(30, 60, 90) : kBands[i]);
            FillRect(dc, &band, brush);
            DeleteObject(brush);
        }
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A topmost window over the whole screen: the bands, or one flat colour.
class ScreenPattern {
  public:
    explicit ScreenPattern(bool flat) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = PatternProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "CapturePattern";
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(WS_EX_TOPMOST, "CapturePattern", "pattern", WS_POPUP, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, flat ? 1 : 0);
        ShowWindow(window_, SW_SHOW);
        UpdateWindow(window_);
        // Let the X server show it before the screen is read.
        for (int i = 0; i < 20; ++i) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&message);
            }
            Sleep(10);
        }
        GdiFlush();
    }
    ~ScreenPattern() { DestroyWindow(window_); }

  private:
    HWND window_ = nullptr;
};

class DesktopCapture : public testing::Test {
  protected:
    void SetUp() override {
        DiscardDesktopCapture();
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    }
    void TearDown() override {
        DiscardDesktopCapture();
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    }
};

TEST_F(DesktopCapture, WritesTheScreenAsABottomUpBmp) {
    ScreenPattern pattern(false);
    ASSERT_TRUE(CaptureDesktop(g_captureFile));
    EXPECT_FALSE(g_captureFlat);
    const std::vector<uint8_t> file = ReadWholeFile(g_captureFile);
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    const int width = GetDeviceCaps(screen, HORZRES);
    const int height = GetDeviceCaps(screen, VERTRES);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    DeleteDC(screen);
    if (bits < 24) {
        GTEST_SKIP() << "the pixel check reads 24- and 32-bit displays; this one has " << bits;
    }
    ASSERT_GE(file.size(), kBmpHeadersSize);
    CaptureLayout layout;
    ASSERT_TRUE(DescribeCapture(width, height, bits, 0, &layout));
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Read32(file, 2), layout.fileSize);
    EXPECT_EQ(file.size(), layout.fileSize);
    EXPECT_EQ(Read32(file, 10), 54u);
    EXPECT_EQ(Read32(file, 18), static_cast<uint32_t>(width));
    EXPECT_EQ(Read32(file, 22), static_cast<uint32_t>(height));
    EXPECT_EQ(file[28], bits);
    ASSERT_EQ(file.size(), 54u + layout.imageSize);

    // The middle of each band, on the screen's top row (the file's last) and bottom row (first).
    const int bytesPerPixel = bits / 8;
    for (int i = 0; i < 4; ++i) {
        const int x = width * (2 * i + 1) / 8;
        for (uint32_t row : {0u, layout.height - 1}) {
            const uint8_t* p = file.data() + 54 + row * layout.stride + x * bytesPerPixel;
            EXPECT_EQ(RGB(p[2], p[1], p[0]), kBands[i]) << "band " << i << " file row " << row;
        }
    }
}

TEST_F(DesktopCapture, AFlatDesktopWritesNoFile) {
    ScreenPattern pattern(true);
    EXPECT_FALSE(CaptureDesktop(g_captureFile));
    EXPECT_TRUE(g_captureFlat);
    EXPECT_EQ(g_captureFile[0], L'\0');
}

TEST_F(DesktopCapture, DiscardRemovesTheFileAndForgetsItsPath) {
    ScreenPattern pattern(false);
    ASSERT_TRUE(CaptureDesktop(g_captureFile));
    wchar_t path[kCapturePathChars];
    lstrcpynW(path, g_captureFile, kCapturePathChars);
    EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
    DiscardDesktopCapture();
    EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(g_captureFile[0], L'\0');
    DiscardDesktopCapture(); // nothing left to do, and no harm done
}

struct WantedCase {
    bool drawsScene;
    int useDesktop; // -1: not stored
    int useDefault;
    bool wanted;
};

const WantedCase kWantedCases[] = {
    {true, 1, 0, true},    {true, 1, -1, true},  {true, 1, 1, false}, {true, 0, 0, false},
    {true, -1, -1, false}, {false, 1, 0, false}, {true, 7, 0, true},
};

TEST_F(DesktopCapture, WantedOnlyWhereTheDesktopPictureWillShow) {
    for (const WantedCase& c : kWantedCases) {
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        if (c.useDesktop >= 0) {
            WriteSettingInt(kSettingsSection, "UseDesktop", c.useDesktop);
        }
        if (c.useDefault >= 0) {
            WriteSettingInt(kSettingsSection, "UseDefault", c.useDefault);
        }
        EXPECT_EQ(DesktopPictureWanted(c.drawsScene), c.wanted)
            << "scene " << c.drawsScene << " UseDesktop " << c.useDesktop << " UseDefault "
            << c.useDefault;
    }
}

} // namespace
