// The desktop capture on the private Xvfb screen: the file's headers and pixels against a pattern
// put on the screen by a window of this test, the flat-desktop rule, the settings that decide
// whether a capture is wanted, and the removal of the file.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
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

// Four vertical bands over the whole screen, each a quarter of its width, with other colours in
// the lower half than in the upper, so that a picture upside down shows.
constexpr COLORREF kUpperBands[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                    RGB(255, 255, 255)};
constexpr COLORREF kLowerBands[] = {RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255),
                                    RGB(128, 128, 128)};

COLORREF PatternColour(int x, int y, int width, int height) {
    const int band = x * 4 / width;
    return y < height / 2 ? kUpperBands[band] : kLowerBands[band];
}

LRESULT CALLBACK PatternProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        const bool flat = GetWindowLongPtrA(window, GWLP_USERDATA) != 0;
        for (int i = 0; i < 4; ++i) {
            const int left = client.right * i / 4, right = client.right * (i + 1) / 4;
            const RECT halves[] = {{left, 0, right, client.bottom / 2},
                                   {left, client.bottom / 2, right, client.bottom}};
            for (const RECT& half : halves) {
                const COLORREF colour = PatternColour(left, half.top, client.right, client.bottom);
                // The flat colour is one of the system's static colours, so an 8-bit
                // display shows it without dithering.
                HBRUSH brush = CreateSolidBrush(flat ? RGB(0, 128, 128) : colour);
                FillRect(dc, &half, brush);
                DeleteObject(brush);
            }
        }
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The colour of file pixel (x, row) of a capture: its table entry at 8 bits or fewer.
COLORREF FilePixel(const std::vector<uint8_t>& file, const CaptureLayout& layout, uint32_t x,
                   uint32_t row) {
    const uint8_t* line = file.data() + layout.pixelOffset + row * layout.stride;
    const uint32_t bits = layout.bitsPerPixel;
    if (bits <= 8) {
        const uint32_t bit = x * bits;
        const uint32_t index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        const uint8_t* entry = file.data() + kBmpHeadersSize + 4 * index;
        return RGB(entry[2], entry[1], entry[0]);
    }
    const uint8_t* p = line + x * (bits / 8);
    return RGB(p[2], p[1], p[0]);
}

// Every band's middle in both halves, near the top, the middle and the bottom of the screen,
// read from the file's bottom-up rows.
void ExpectPattern(const std::vector<uint8_t>& file, const CaptureLayout& layout) {
    const int width = static_cast<int>(layout.width), height = static_cast<int>(layout.height);
    for (int i = 0; i < 4; ++i) {
        const int x = width * (2 * i + 1) / 8;
        for (int y : {0, height / 2 - 1, height / 2, height - 1}) {
            const uint32_t row = static_cast<uint32_t>(height - 1 - y);
            EXPECT_EQ(FilePixel(file, layout, x, row), PatternColour(x, y, width, height))
                << "band " << i << ", screen row " << y << " (file row " << row << ")";
        }
    }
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
    if (bits != 8 && bits < 24) {
        GTEST_SKIP() << "the pixel check reads 8-, 24- and 32-bit displays; this one has " << bits;
    }
    ASSERT_GE(file.size(), kBmpHeadersSize);
    // An 8-bit display's file carries the colour table as the copy left it.
    const uint32_t colours = bits == 8 ? Read32(file, 46) : 0;
    CaptureLayout layout;
    ASSERT_TRUE(DescribeCapture(width, height, bits, colours, &layout));
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Read32(file, 2), layout.fileSize);
    EXPECT_EQ(file.size(), layout.fileSize);
    EXPECT_EQ(Read32(file, 10), layout.pixelOffset);
    EXPECT_EQ(Read32(file, 18), static_cast<uint32_t>(width));
    EXPECT_EQ(Read32(file, 22), static_cast<uint32_t>(height));
    EXPECT_EQ(file[28], bits);
    ASSERT_EQ(file.size(), layout.pixelOffset + layout.imageSize);

    ExpectPattern(file, layout);
}

// The pattern in a 32-bit picture of a memory context: an indexed display's screen stand-in.
class PatternSource {
  public:
    PatternSource(int width, int height) : dc(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top-down: row y is the screen's row y
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        section_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (section_ == nullptr || bits == nullptr) {
            ADD_FAILURE() << "test set-up: no 32-bit section for the pattern";
            return;
        }
        previous_ = SelectObject(dc, section_);
        auto* words = static_cast<uint32_t*>(bits);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const COLORREF c = PatternColour(x, y, width, height);
                words[y * width + x] = GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
            }
        }
    }
    ~PatternSource() {
        if (previous_ != nullptr) {
            SelectObject(dc, previous_);
        }
        if (section_ != nullptr) {
            DeleteObject(section_);
        }
        DeleteDC(dc);
    }
    const HDC dc;

  private:
    HBITMAP section_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// A palette of 2^bits entries, none of them black, with the eight pattern colours in scattered
// places, so that neither a zeroed table nor one in another order passes.
uint32_t IndexedPalette(int bits, PALETTEENTRY (&palette)[kMaxColourTable]) {
    const uint32_t count = 1u << bits;
    for (uint32_t i = 0; i < count; ++i) {
        palette[i] =
            PALETTEENTRY{static_cast<BYTE>(40 + i * 37 % 200), static_cast<BYTE>(30 + i * 53 % 200),
                         static_cast<BYTE>(20 + i * 71 % 200), PC_NOCOLLAPSE};
    }
    for (uint32_t k = 0; k < 8; ++k) {
        const COLORREF c = k < 4 ? kUpperBands[k] : kLowerBands[k - 4];
        palette[(count - 1 - 2 * k + count) % count] =
            PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    return count;
}

class IndexedCapture : public testing::TestWithParam<int> {
  protected:
    void SetUp() override { DiscardDesktopCapture(); }
    void TearDown() override { DiscardDesktopCapture(); }
};

// An indexed display's capture keeps its colours: the section's table is the display's palette,
// so the copy finds every colour in it, and the file carries that table.
TEST_P(IndexedCapture, TheTableIsThePaletteAndThePictureKeepsItsColours) {
    const int bits = GetParam();
    constexpr int kWidth = 37, kHeight = 10; // rows padded at every depth
    PatternSource source(kWidth, kHeight);
    PALETTEENTRY palette[kMaxColourTable] = {};
    const uint32_t count = IndexedPalette(bits, palette);
    ASSERT_TRUE(
        CaptureDeviceContext(source.dc, kWidth, kHeight, bits, palette, count, g_captureFile));
    EXPECT_FALSE(g_captureFlat);
    const std::vector<uint8_t> file = ReadWholeFile(g_captureFile);
    ASSERT_GE(file.size(), kBmpHeadersSize);
    const uint32_t colours = Read32(file, 46);
    EXPECT_GE(colours, count);
    EXPECT_LE(colours, kMaxColourTable);
    CaptureLayout layout;
    ASSERT_TRUE(DescribeCapture(kWidth, kHeight, bits, colours, &layout));
    ASSERT_EQ(file.size(), layout.fileSize);
    EXPECT_EQ(Read32(file, 10), layout.pixelOffset);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = file.data() + kBmpHeadersSize + 4 * i;
        EXPECT_EQ(RGB(entry[2], entry[1], entry[0]),
                  RGB(palette[i].peRed, palette[i].peGreen, palette[i].peBlue))
            << "entry " << i;
        EXPECT_EQ(entry[3], 0) << "entry " << i;
    }
    ExpectPattern(file, layout);
}

INSTANTIATE_TEST_SUITE_P(Depths, IndexedCapture, testing::Values(8, 4),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "bits";
                         });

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
