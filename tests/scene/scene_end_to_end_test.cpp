// The test build of the program (stopped clock, fixed seed) run as the screensaver host runs it,
// watched from the screen: the dark first frame, bubbles over the built-in picture with the
// caption, the desktop picture, the user's picture, a bad picture file, and no picture of the
// desktop left in the temporary folder after any mode.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "tests/shell/saver_process.h"

namespace {

constexpr char kKey[] = "Software\\Tavimora\\Quenbrel\\Settings";
constexpr DWORD kStartMs = 8000;
constexpr DWORD kPromptMs = 5000;
const std::string kProgram = QUENBREL_FIXED_CLOCK_PROGRAM;

// The whole screen as 0x00RRGGBB words, top row first.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Screenshot TakeScreenshot() {
    Screenshot shot;
    shot.width = GetSystemMetrics(SM_CXSCREEN);
    shot.height = GetSystemMetrics(SM_CYSCREEN);
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, section);
    BitBlt(memory, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* words = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < shot.pixels.size(); ++i) {
        shot.pixels[i] = words[i] & 0xFFFFFF;
    }
    SelectObject(memory, previous);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

int Luminance(uint32_t rgb) {
    return ((rgb >> 16 & 0xFF) * 3 + (rgb >> 8 & 0xFF) * 6 + (rgb & 0xFF)) / 10;
}

double MeanLuminance(const Screenshot& shot, RECT area) {
    double sum = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            sum += Luminance(shot.At(x, y));
        }
    }
    return sum / ((area.right - area.left) * (area.bottom - area.top));
}

RECT WholeScreen(const Screenshot& shot) {
    return RECT{0, 0, shot.width, shot.height};
}

// Share of pixels that changed by more than a few steps between two shots.
double ChangedShare(const Screenshot& a, const Screenshot& b) {
    size_t changed = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (std::abs(Luminance(a.pixels[i]) - Luminance(b.pixels[i])) > 12) {
            ++changed;
        }
    }
    return static_cast<double>(changed) / a.pixels.size();
}

bool Near(uint32_t rgb, COLORREF expected, int tolerance) {
    return std::abs(static_cast<int>(rgb >> 16 & 0xFF) - GetRValue(expected)) <= tolerance &&
           std::abs(static_cast<int>(rgb >> 8 & 0xFF) - GetGValue(expected)) <= tolerance &&
           std::abs(static_cast<int>(rgb & 0xFF) - GetBValue(expected)) <= tolerance;
}

// Four vertical bands of pure colours, as a pattern on the screen or in a picture file.
constexpr COLORREF kBands[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};

// Whether most of a grid of points in the middle of each band show that band's colour; bubbles,
// being translucent and few, cover only some of them.
bool ShowsBands(const Screenshot& shot) {
    for (int band = 0; band < 4; ++band) {
        int matching = 0, points = 0;
        for (int row = 1; row <= 7; ++row) {
            for (int column = 0; column < 3; ++column) {
                const int x = shot.width * (8 * band + 3 + column) / 32;
                const int y = shot.height * row / 8;
                matching += Near(shot.At(x, y), kBands[band], 60) ? 1 : 0;
                ++points;
            }
        }
        if (matching < points / 2) {
            return false;
        }
    }
    return true;
}

// Frames come slowly from a software rasteriser on a busy machine, so the fade may take seconds:
// screenshots are taken until `shows` holds or the time is up; the last one is returned.
constexpr DWORD kSettleMs = 20000;
template <typename Shows> Screenshot WaitForScreen(Shows shows) {
    Screenshot shot = TakeScreenshot();
    for (DWORD waited = 0; !shows(shot) && waited < kSettleMs; waited += 250) {
        PumpMessagesFor(250);
        shot = TakeScreenshot();
    }
    return shot;
}

// Whether the caption's lettering shows white in its place below the middle of the screen.
bool ShowsCaption(const Screenshot& shot) {
    const int w = shot.width, h = shot.height;
    int white = 0, points = 0;
    for (int y = h * 610 / 768; y < h * 675 / 768; ++y) {
        for (int x = w * 380 / 1024; x < w * 645 / 1024; ++x) {
            white += Luminance(shot.At(x, y)) > 200 ? 1 : 0;
            ++points;
        }
    }
    return white > points / 100;
}

// Pixels of the caption's place that are dark and have white lettering at most three pixels to
// their left or right: the outline beside the letters.
int DarkEdgesUnderTheCaption(const Screenshot& shot) {
    const int w = shot.width, h = shot.height;
    int edges = 0;
    for (int y = h * 610 / 768; y < h * 675 / 768; ++y) {
        for (int x = w * 380 / 1024; x < w * 645 / 1024; ++x) {
            if (Luminance(shot.At(x, y)) >= 80) {
                continue;
            }
            bool besideWhite = false;
            for (int d = -3; d <= 3; ++d) {
                besideWhite = besideWhite || Luminance(shot.At(x + d, y)) > 200;
            }
            edges += besideWhite ? 1 : 0;
        }
    }
    return edges;
}

// The fade is over once the picture behind the bubbles is bright enough.
bool Brighter(const Screenshot& shot, double luminance) {
    return MeanLuminance(shot, RECT{0, 0, shot.width, shot.height}) > luminance;
}

LRESULT CALLBACK PatternProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        for (int i = 0; i < 4; ++i) {
            RECT band = {client.right * i / 4, 0, client.right * (i + 1) / 4, client.bottom};
            HBRUSH brush = CreateSolidBrush(kBands[i]);
            FillRect(dc, &band, brush);
            DeleteObject(brush);
        }
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The bands on the whole screen, in a topmost window of this test.
HWND ShowPattern() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PatternProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ScreenPattern";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "ScreenPattern", "pattern", WS_POPUP, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    PumpMessagesFor(300);
    return window;
}

// A 64 x 64 24-bit BMP written to `path`; `colourAt(x)` gives column x's colour.
void WritePicture(const std::string& path, COLORREF (*colourAt)(int x)) {
    constexpr int kSide = 64;
    std::vector<uint8_t> file(54 + kSide * kSide * 3);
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
    put32(18, kSide);
    put32(22, kSide);
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const COLORREF colour = colourAt(x);
            uint8_t* p = &file[54 + (y * kSide + x) * 3];
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    }
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    const bool wrote =
        handle != INVALID_HANDLE_VALUE &&
        WriteFile(handle, file.data(), static_cast<DWORD>(file.size()), &written, nullptr) &&
        written == file.size();
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    if (!wrote) {
        ADD_FAILURE() << "test set-up: could not write the picture " << path;
    }
}

// The bands across a picture 64 pixels wide.
COLORREF BandAt(int x) {
    return kBands[x * 4 / 64];
}

COLORREF WhiteAt(int) {
    return RGB(255, 255, 255);
}

// Mean luminance of each column of the shot.
std::vector<double> ColumnLuminance(const Screenshot& shot) {
    std::vector<double> columns(static_cast<size_t>(shot.width), 0.0);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            columns[x] += Luminance(shot.At(x, y));
        }
    }
    for (double& column : columns) {
        column /= shot.height;
    }
    return columns;
}

// The share of `count` pixels from (x, y) on, a step of (dx, dy) apart, that are nearly white.
double WhiteShare(const Screenshot& shot, int x, int y, int dx, int dy, int count) {
    int white = 0;
    for (int i = 0; i < count; ++i) {
        white += Luminance(shot.At(x + i * dx, y + i * dy)) > 200 ? 1 : 0;
    }
    return static_cast<double>(white) / count;
}

std::string TempFolder() {
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    return folder;
}

// The names of the temporary folder's files.
std::set<std::string> TempFiles() {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((TempFolder() + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                names.insert(found.cFileName);
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return names;
}

class SceneEndToEnd : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        unmanaged_ = new WineAppSetting("QuenbrelFixedClock.scr", "X11 Driver", "Managed", "N");
    }
    static void TearDownTestSuite() {
        delete unmanaged_;
        unmanaged_ = nullptr;
    }
    void SetUp() override {
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        SetEnvironmentVariableA("QUENBREL_CLOCK_MS", "5000");
        SetEnvironmentVariableA("QUENBREL_SEED", "7");
    }
    void TearDown() override {
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        SetEnvironmentVariableA("QUENBREL_CLOCK_MS", nullptr);
        SetEnvironmentVariableA("QUENBREL_SEED", nullptr);
        EXPECT_EQ(OpenSaverWindows(), 0) << "a saver window was left open";
    }

    // Starts the full-screen saver and waits for its window.
    HWND StartSaver(SaverProcess& saver) {
        EXPECT_TRUE(saver.Started());
        return saver.WaitForWindow("CSaverClass", "Quenbrel", kStartMs);
    }

    static void EndWithKey(SaverProcess& saver, HWND window) {
        EXPECT_TRUE(SaverProcess::WaitUntilHandlingMessages(window, kStartMs))
            << "the saver did not reach its message loop";
        ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, 'Q', 0));
        DWORD exitCode = 1;
        ASSERT_TRUE(saver.WaitForExit(kPromptMs, &exitCode));
        EXPECT_EQ(exitCode, 0u);
    }

    static WineAppSetting* unmanaged_;
};
WineAppSetting* SceneEndToEnd::unmanaged_ = nullptr;

TEST_F(SceneEndToEnd, OpensDarkThenBubblesRiseOverTheBuiltInPictureUnderTheCaption) {
    SaverProcess saver(kProgram, "/s");
    HWND window = StartSaver(saver);
    ASSERT_NE(window, nullptr);
    // The fade's first frames are black or nearly so.
    PumpMessagesFor(150);
    const Screenshot early = TakeScreenshot();
    EXPECT_LT(MeanLuminance(early, WholeScreen(early)), 30.0);

    // The caption's white lettering, centred in the lower part of the screen, comes out in
    // full once the fade is (nearly) over.
    const Screenshot faded = WaitForScreen(ShowsCaption);
    EXPECT_TRUE(ShowsCaption(faded)) << "no caption lettering";
    PumpMessagesFor(1000);
    const Screenshot first = TakeScreenshot();
    PumpMessagesFor(1000);
    const Screenshot second = TakeScreenshot();
    // The built-in picture, a deep blue sea, shows through.
    EXPECT_GT(MeanLuminance(first, WholeScreen(first)), 40.0);
    // Bubbles move between the two shots; the picture behind them does not.
    const double changed = ChangedShare(first, second);
    EXPECT_GT(changed, 0.002);
    EXPECT_LT(changed, 0.5);
    EndWithKey(saver, window);
}

TEST_F(SceneEndToEnd, UseDesktopShowsTheScreenAsItWasAtStart) {
    WriteSettingInt(kSettingsSection, "UseDesktop", 1);
    HWND pattern = ShowPattern();
    SaverProcess saver(kProgram, "/s");
    HWND window = StartSaver(saver);
    DestroyWindow(pattern);
    ASSERT_NE(window, nullptr);
    PumpMessagesFor(500);
    // What the screen shows now is the saver's own drawing of the captured pattern.
    EXPECT_TRUE(ShowsBands(WaitForScreen(ShowsBands)));
    EndWithKey(saver, window);
}

TEST_F(SceneEndToEnd, BackFileShowsTheUsersPicture) {
    const std::string picture = TempFolder() + "quenbrel_bands.bmp";
    WritePicture(picture, BandAt);
    WriteSettingString(kSettingsSection, "BackFile", picture.c_str());
    SaverProcess saver(kProgram, "/s");
    HWND window = StartSaver(saver);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ShowsBands(WaitForScreen(ShowsBands)));
    EndWithKey(saver, window);
    DeleteFileA(picture.c_str());
}

// Over a white picture the caption's white lettering reads by its dark outline. The bubbles,
// translucent and light over white, make nothing that dark.
TEST_F(SceneEndToEnd, TheCaptionReadsOverAWhitePicture) {
    const std::string picture = TempFolder() + "quenbrel_white.bmp";
    WritePicture(picture, WhiteAt);
    WriteSettingString(kSettingsSection, "BackFile", picture.c_str());
    SaverProcess saver(kProgram, "/s");
    HWND window = StartSaver(saver);
    ASSERT_NE(window, nullptr);
    // The last fade frame lets through at most 249 of 255, so a pixel above that means the
    // picture shows in full.
    const Screenshot shot = WaitForScreen([](const Screenshot& s) {
        for (uint32_t pixel : s.pixels) {
            if (Luminance(pixel) >= 252) {
                return true;
            }
        }
        return false;
    });
    EXPECT_GT(MeanLuminance(shot, WholeScreen(shot)), 200.0) << "the white picture shows";
    const int area = (shot.width * 265 / 1024) * (shot.height * 65 / 768);
    EXPECT_GT(DarkEdgesUnderTheCaption(shot), area / 100)
        << "dark pixels beside the lettering, of " << area;
    EndWithKey(saver, window);
    DeleteFileA(picture.c_str());
}

// Small bubbles that sway not at all stay within 55 units of the middle: on a 4:3 screen they
// barely reach the edges, on a 16:9 one they leave about 250 columns a side free.
void SetSmallStillBubbles() {
    WriteSettingInt(kSettingsSection, "Size", 3);
    WriteSettingInt(kSettingsSection, "Amplitude", 1);
    WriteSettingInt(kSettingsSection, "Count", 5);
}

// Over a white picture, the first column and the first row show it, as every other one does.
TEST_F(SceneEndToEnd, TheBackgroundReachesTheFirstColumnAndRow) {
    const std::string picture = TempFolder() + "quenbrel_white.bmp";
    WritePicture(picture, WhiteAt);
    WriteSettingString(kSettingsSection, "BackFile", picture.c_str());
    SetSmallStillBubbles();
    SaverProcess saver(kProgram, "/s");
    HWND window = StartSaver(saver);
    ASSERT_NE(window, nullptr);
    const Screenshot shot = WaitForScreen([](const Screenshot& s) { return Brighter(s, 200); });
    EXPECT_GT(WhiteShare(shot, 0, 0, 0, 1, shot.height), 0.9) << "column 0";
    EXPECT_GT(WhiteShare(shot, 0, 0, 1, 0, shot.width), 0.9) << "row 0";
    EXPECT_GT(WhiteShare(shot, shot.width - 1, 0, 0, 1, shot.height), 0.9) << "the last column";
    EXPECT_GT(WhiteShare(shot, 0, shot.height - 1, 1, 0, shot.width), 0.9) << "the last row";
    EndWithKey(saver, window);
    DeleteFileA(picture.c_str());
}

// On a 16:9 screen the opening fade darkens every column alike: no column is brighter than the
// fade lets the middle be. Columns 150 to 170 from either edge, inside the fade quad even as it
// was first made for 4:3 and beyond the small bubbles' reach, show how far the fade has gone.
// Runs only on a 16:9 screen: the scene_wide_screen_test entry gives it one of 1920 x 1080.
TEST_F(SceneEndToEnd, OnAWideScreenTheOpeningIsDarkFromTheFirstColumnToTheLast) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (width * 9 != height * 16 || width < 400) {
        GTEST_SKIP() << "needs a 16:9 screen; this one is " << width << " x " << height;
    }
    const std::string picture = TempFolder() + "quenbrel_white.bmp";
    WritePicture(picture, WhiteAt);
    WriteSettingString(kSettingsSection, "BackFile", picture.c_str());
    SetSmallStillBubbles();
    SaverProcess saver(kProgram, "/s");
    HWND window = StartSaver(saver);
    ASSERT_NE(window, nullptr);

    int fadeShots = 0;
    int brightColumn = -1;
    double brightLuminance = 0, referenceThen = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kSettleMs) {
        const Screenshot shot = TakeScreenshot();
        const std::vector<double> columns = ColumnLuminance(shot);
        double reference = 0;
        for (int x = 150; x < 170; ++x) {
            reference += columns[x] + columns[width - 1 - x];
        }
        reference /= 40;
        if (reference > 200) {
            break; // the fade is over
        }
        fadeShots += reference > 20 ? 1 : 0;
        for (int x = 0; x < width && brightColumn < 0; ++x) {
            if (columns[x] > reference + 24) {
                brightColumn = x;
                brightLuminance = columns[x];
                referenceThen = reference;
            }
        }
        PumpMessagesFor(20);
    }
    EXPECT_GT(fadeShots, 0) << "no screenshot caught the fade under way";
    EXPECT_EQ(brightColumn, -1) << "column " << brightColumn << " at luminance " << brightLuminance
                                << " while the fade let through " << referenceThen;
    EndWithKey(saver, window);
    DeleteFileA(picture.c_str());
}

class BadBackFile : public SceneEndToEnd, public testing::WithParamInterface<const char*> {};

// A picture that is missing or not a picture leaves a black background; the saver runs on.
TEST_P(BadBackFile, LeavesABlackBackgroundAndTheSaverRuns) {
    const std::string picture = TempFolder() + "quenbrel_bad.bmp";
    DeleteFileA(picture.c_str());
    if (GetParam()[0] != '\0') {
        HANDLE file =
            CreateFileA(picture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, GetParam(), lstrlenA(GetParam()), &written, nullptr);
        CloseHandle(file);
    }
    WriteSettingString(kSettingsSection, "BackFile", picture.c_str());
    SaverProcess saver(kProgram, "/s");
    HWND window = StartSaver(saver);
    ASSERT_NE(window, nullptr);
    // Bubbles appear over black once the fade is over: some pixels light up, most stay dark.
    const Screenshot shot = WaitForScreen([](const Screenshot& s) { return Brighter(s, 2); });
    DWORD exitCode = 0;
    EXPECT_FALSE(saver.WaitForExit(0, &exitCode));
    EXPECT_GT(MeanLuminance(shot, WholeScreen(shot)), 2.0);
    EXPECT_LT(MeanLuminance(shot, WholeScreen(shot)), 30.0);
    EndWithKey(saver, window);
    DeleteFileA(picture.c_str());
}

INSTANTIATE_TEST_SUITE_P(Pictures, BadBackFile,
                         testing::Values("", "BM this is not a picture at all"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] ? "corrupt" : "missing");
                         });

// Runs in each mode with "UseDesktop" set and checks that the temporary folder is as before.
TEST_F(SceneEndToEnd, NoPictureOfTheDesktopIsLeftBehind) {
    WriteSettingInt(kSettingsSection, "UseDesktop", 1);
    HWND pattern = ShowPattern(); // a desktop that is not flat, so a capture is written
    const std::set<std::string> before = TempFiles();

    {
        SaverProcess saver(kProgram, "/s");
        HWND window = StartSaver(saver);
        ASSERT_NE(window, nullptr);
        PumpMessagesFor(500);
        EndWithKey(saver, window);
    }
    EXPECT_EQ(TempFiles(), before) << "after /s";

    {
        HWND host = CreateWindowExA(0, "STATIC", "preview host", WS_POPUP | WS_VISIBLE, 100, 100,
                                    400, 300, nullptr, nullptr, nullptr, nullptr);
        SaverProcess saver(kProgram, "/p " + std::to_string(reinterpret_cast<UINT_PTR>(host)));
        HWND preview = nullptr;
        for (DWORD waited = 0; preview == nullptr && waited < kStartMs; waited += 20) {
            preview = FindWindowExA(host, nullptr, "CSaverClass", "Quenbrel preview");
            PumpMessagesFor(20);
        }
        ASSERT_NE(preview, nullptr);
        PumpMessagesFor(500);
        DestroyWindow(host);
        DWORD exitCode = 1;
        ASSERT_TRUE(saver.WaitForExit(kPromptMs, &exitCode));
    }
    EXPECT_EQ(TempFiles(), before) << "after /p";

    {
        SaverProcess saver(kProgram, "/c");
        DWORD exitCode = 1;
        const DWORD start = GetTickCount();
        while (!saver.WaitForExit(100, &exitCode) && GetTickCount() - start < kStartMs) {
            HWND dialog = FindWindowA("#32770", nullptr);
            DWORD owner = 0;
            if (dialog != nullptr && GetWindowThreadProcessId(dialog, &owner) &&
                owner == saver.Id()) {
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            }
        }
        ASSERT_TRUE(saver.WaitForExit(0, &exitCode));
    }
    EXPECT_EQ(TempFiles(), before) << "after /c";
    EXPECT_EQ(GetFileAttributesA("C:\\quenbrel_back.bmp"), INVALID_FILE_ATTRIBUTES);
    DestroyWindow(pattern);
}

} // namespace
