// Quenbrel.scr run as the screensaver host runs it: every mode from its command line, the single
// running copy, the preview inside a host window, the start-up messages for a missing runtime and
// an unfit adapter (stand-in runtimes put in the system directory for copies of the program), and
// a runtime planted beside the program, which must not be loaded.
// Each test ends every process it starts and checks that no saver window is left.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/shell/saver_process.h"

namespace {

constexpr DWORD kStartMs = 5000; // a start under Wine, window shown
// Ends promptly: well under a second on an idle machine; the bound leaves room for Wine tearing
// down the device and the process on a loaded one.
constexpr DWORD kPromptMs = 3000;
constexpr DWORD kWhileMs = 400; // long enough to see that something keeps running
// The brightest channel of a dark screen: black, or the fade's first three frames over any
// background (at least 85% black).
constexpr int kDarkLevel = 40;

const std::string kProgram = QUENBREL_PROGRAM;
const char* const kProgramNames[] = {"Quenbrel.scr", "QuenbrelNoRuntime.scr",
                                     "QuenbrelOldAdapter.scr", "QuenbrelSilentAdapter.scr",
                                     "QuenbrelPlanted.scr"};

class EndToEnd : public testing::Test {
  protected:
    // Xvfb runs without a window manager, and Wine then waits two seconds on every closing
    // window for a manager that never answers. The saver's windows are taken out of Wine's
    // window management for the run, so the time to end measures the saver, not that wait.
    static void SetUpTestSuite() {
        for (size_t i = 0; i < kNames; ++i) {
            unmanaged_[i] = new WineAppSetting(kProgramNames[i], "X11 Driver", "Managed", "N");
        }
    }
    static void TearDownTestSuite() {
        for (WineAppSetting*& setting : unmanaged_) {
            delete setting;
            setting = nullptr;
        }
    }
    void TearDown() override { EXPECT_EQ(OpenSaverWindows(), 0) << "a saver window was left open"; }

    static constexpr size_t kNames = sizeof kProgramNames / sizeof kProgramNames[0];
    static WineAppSetting* unmanaged_[kNames];
};
WineAppSetting* EndToEnd::unmanaged_[EndToEnd::kNames] = {};

// Ends a running saver by a key press and checks that it went at once with exit code 0.
void EndWithKey(SaverProcess& saver, HWND window) {
    EXPECT_TRUE(SaverProcess::WaitUntilHandlingMessages(window, kStartMs))
        << "the saver did not reach its message loop";
    ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, 'Q', 0));
    DWORD exitCode = 1;
    ASSERT_TRUE(saver.WaitForExit(kPromptMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

COLORREF ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return colour;
}

// Waits until the middle of `window` shows more than black: the scene is made and its frames,
// past the start-up fade, are on the screen. Until then the saver does not handle input.
bool WaitUntilDrawing(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    for (DWORD waited = 0; waited < 4 * kStartMs; waited += 50) {
        if (ScreenPixel((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2) !=
            RGB(0, 0, 0)) {
            return true;
        }
        PumpMessagesFor(50);
    }
    return false;
}

class FullScreenSwitches : public EndToEnd, public testing::WithParamInterface<const char*> {};

TEST_P(FullScreenSwitches, ShowTheTopmostSaverUntilAKey) {
    SaverProcess saver(kProgram, GetParam());
    ASSERT_TRUE(saver.Started());
    HWND window = saver.WaitForWindow("CSaverClass", "Quenbrel", kStartMs);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & (WS_POPUP | WS_CAPTION), WS_POPUP);
    RECT rect = {};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
    // The screen opens dark: black until the scene is made, then the first frames of the fade
    // (how far the fade has come by the time the pixel is read depends on the machine's load).
    const COLORREF opening = ScreenPixel(rect.right / 2, rect.bottom / 2);
    EXPECT_LE(std::max({GetRValue(opening), GetGValue(opening), GetBValue(opening)}), kDarkLevel)
        << std::hex << opening;
    // Frames run: the process stays and the scene fades in.
    DWORD exitCode = 0;
    EXPECT_FALSE(saver.WaitForExit(kWhileMs, &exitCode));
    ASSERT_TRUE(WaitUntilDrawing(window));
    EndWithKey(saver, window);
}

INSTANTIATE_TEST_SUITE_P(Saver, FullScreenSwitches, testing::Values("", "/s", "/S", "-q"));

TEST_F(EndToEnd, ASecondCopyBringsTheFirstForwardAndEndsAtOnce) {
    SaverProcess first(kProgram, "/s");
    HWND window = first.WaitForWindow("CSaverClass", "Quenbrel", kStartMs);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntilDrawing(window));
    SaverProcess second(kProgram, "/s");
    DWORD exitCode = 1;
    ASSERT_TRUE(second.WaitForExit(kStartMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(first.WaitForExit(0, &exitCode));
    EndWithKey(first, window);
}

// A host window like the display settings' preview frame, owned by this test.
class PreviewHost {
  public:
    PreviewHost(int width, int height) {
        window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "preview host",
                                 WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 200, 150, width, height,
                                 nullptr, nullptr, nullptr, nullptr);
    }
    ~PreviewHost() {
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
    }
    std::string Switch() const {
        return "/p " + std::to_string(reinterpret_cast<UINT_PTR>(window));
    }
    HWND window;
};

// The preview window inside `host`, waited for while the host's messages are handled.
HWND WaitForPreview(HWND host) {
    HWND preview = nullptr;
    for (DWORD waited = 0; preview == nullptr && waited < kStartMs; waited += 20) {
        preview = FindWindowExA(host, nullptr, "CSaverClass", "Quenbrel preview");
        PumpMessagesFor(20);
    }
    return preview;
}

// Under Wine a child window that belongs to another process is not put on the screen, so what
// the preview paints is read back in the window tests, with a host in the same process. Here the
// preview must fill its host, live on through input and end with its host.
struct PreviewCase {
    int width, height;
};

class Preview : public EndToEnd, public testing::WithParamInterface<PreviewCase> {};

TEST_P(Preview, FillsItsHostAndEndsWhenTheHostGoes) {
    PreviewHost host(GetParam().width, GetParam().height);
    ASSERT_NE(host.window, nullptr);
    SaverProcess saver(kProgram, host.Switch());
    HWND preview = WaitForPreview(host.window);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(GetWindowLongA(preview, GWL_STYLE) & WS_CHILD);
    RECT client = {};
    GetClientRect(preview, &client);
    EXPECT_EQ(client.right, GetParam().width);
    EXPECT_EQ(client.bottom, GetParam().height);
    // Keys and the mouse do not end a preview.
    PostMessageA(preview, WM_KEYDOWN, 'Q', 0);
    for (int i = 0; i < 8; ++i) {
        PostMessageA(preview, WM_MOUSEMOVE, 0, MAKELPARAM(5 * i, 5 * i));
    }
    DWORD exitCode = 1;
    EXPECT_FALSE(saver.WaitForExit(kWhileMs, &exitCode));
    DestroyWindow(host.window);
    ASSERT_TRUE(saver.WaitForExit(kPromptMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// 152 x 112 shows the static picture; 400 x 300 draws frames with a windowed device.
INSTANTIATE_TEST_SUITE_P(Hosts, Preview,
                         testing::Values(PreviewCase{152, 112}, PreviewCase{400, 300}));

TEST_F(EndToEnd, TheTestWindowIgnoresKeysAndMouseAndClosesByItsCaption) {
    SaverProcess saver(kProgram, "/t");
    HWND window = saver.WaitForWindow("CSaverClass", "Quenbrel", kStartMs);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION);
    RECT client = {};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 400);
    ASSERT_TRUE(WaitUntilDrawing(window));
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    for (int i = 0; i < 10; ++i) {
        PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(10 * i, 10 * i));
    }
    DWORD exitCode = 1;
    EXPECT_FALSE(saver.WaitForExit(kWhileMs, &exitCode));
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(saver.WaitForExit(kPromptMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(EndToEnd, ThePasswordSwitchEndsAtOnce) {
    SaverProcess saver(kProgram, "/a 12");
    DWORD exitCode = 1;
    ASSERT_TRUE(saver.WaitForExit(kStartMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// The dialog is closed like a user cancelling it when it shows; either way nothing stays.
TEST_F(EndToEnd, TheDialogSwitchLeavesNoProcess) {
    SaverProcess saver(kProgram, "/c");
    DWORD exitCode = 1;
    const DWORD start = GetTickCount();
    while (!saver.WaitForExit(100, &exitCode) && GetTickCount() - start < kStartMs) {
        HWND dialog = FindWindowA("#32770", nullptr);
        DWORD owner = 0;
        if (dialog != nullptr && GetWindowThreadProcessId(dialog, &owner) && owner == saver.Id()) {
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    }
    ASSERT_TRUE(saver.WaitForExit(0, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// A stand-in runtime in the system directory for as long as this object lives; the file that was
// there comes back afterwards. Wine keeps using its built-in runtime for every program that is
// not told to load the file there ("DllOverrides" d3d8 "native").
class SystemRuntimeStandIn {
  public:
    explicit SystemRuntimeStandIn(const char* standIn) {
        char folder[MAX_PATH] = {};
        const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
        if (standIn == nullptr || length == 0 || length >= MAX_PATH) {
            return;
        }
        runtime_ = std::string(folder, length) + "\\d3d8.dll";
        saved_ = runtime_ + ".quenbrel-saved";
        placed_ = CopyFileA(runtime_.c_str(), saved_.c_str(), FALSE) &&
                  CopyFileA(standIn, runtime_.c_str(), FALSE);
    }
    ~SystemRuntimeStandIn() {
        if (!saved_.empty()) {
            CopyFileA(saved_.c_str(), runtime_.c_str(), FALSE);
            DeleteFileA(saved_.c_str());
        }
    }
    SystemRuntimeStandIn(const SystemRuntimeStandIn&) = delete;
    SystemRuntimeStandIn& operator=(const SystemRuntimeStandIn&) = delete;
    bool Placed() const { return placed_; }

  private:
    std::string runtime_;
    std::string saved_;
    bool placed_ = false;
};

struct SaverWindowsOfProcess {
    DWORD process;
    int visible;
};

BOOL CALLBACK CountVisibleSaverWindow(HWND window, LPARAM parameter) {
    auto* query = reinterpret_cast<SaverWindowsOfProcess*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (process == query->process && strcmp(className, "CSaverClass") == 0 &&
        IsWindowVisible(window)) {
        ++query->visible;
    }
    return TRUE;
}

int VisibleSaverWindows(DWORD process) {
    SaverWindowsOfProcess query = {process, 0};
    EnumWindows(CountVisibleSaverWindow, reinterpret_cast<LPARAM>(&query));
    return query.visible;
}

// Whether the box shows and nothing of the saver lies over it: the window under its centre and
// under its corners is the box itself (or one of its controls).
bool BoxIsOnTop(HWND box) {
    RECT rect = {};
    GetWindowRect(box, &rect);
    const POINT points[] = {{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2},
                            {rect.left + 4, rect.top + 4},
                            {rect.right - 5, rect.bottom - 5}};
    for (const POINT& point : points) {
        HWND under = WindowFromPoint(point);
        if (under == nullptr || GetAncestor(under, GA_ROOT) != box) {
            return false;
        }
    }
    return IsWindowVisible(box) != FALSE;
}

struct StartupMessage {
    const char* name;
    std::string program;
    const char* programName;
    const char* runtime; // how Wine loads d3d8.dll for it: "" disabled, "native" the stand-in
    const char* standIn; // the stand-in put in the system directory, or null
    const char* caption;
    const char* text;
    int button;           // the button the user presses
    bool fullScreenFirst; // whether the saver windows were made before the message shows
};

// Failure messages name the case rather than dump its bytes.
void PrintTo(const StartupMessage& c, std::ostream* out) {
    *out << c.name;
}

class StartupMessages : public EndToEnd, public testing::WithParamInterface<StartupMessage> {};

TEST_P(StartupMessages, TellTheUserOnTopAndEndWithCodeZero) {
    const StartupMessage& c = GetParam();
    const SystemRuntimeStandIn standIn(c.standIn);
    ASSERT_TRUE(c.standIn == nullptr || standIn.Placed());
    const WineAppSetting runtime(c.programName, "DllOverrides", "d3d8", c.runtime);
    SaverProcess saver(c.program, "/s");
    ASSERT_TRUE(saver.Started());
    HWND box = saver.WaitForWindow("#32770", c.caption, kStartMs);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), c.text);
    EXPECT_EQ(saver.WaitForWindow("CSaverClass", "Quenbrel", 0) != nullptr, c.fullScreenFirst);
    // The box is what the user sees: no saver window is left showing over it.
    bool onTop = false;
    for (DWORD waited = 0; !onTop && waited < kPromptMs; waited += 20) {
        PumpMessagesFor(20);
        onTop = BoxIsOnTop(box);
    }
    EXPECT_TRUE(onTop) << "the message box is covered";
    EXPECT_EQ(VisibleSaverWindows(saver.Id()), 0);
    PostMessageA(box, WM_COMMAND, c.button, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(saver.WaitForExit(kStartMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, StartupMessages,
    testing::Values(
        StartupMessage{"runtime_missing", QUENBREL_NO_RUNTIME_PROGRAM, "QuenbrelNoRuntime.scr", "",
                       nullptr, "Warning",
                       "Screensaver requires DirectX 8.1 or later. You can download last version "
                       "of DirectX on www.microsoft.com. Open download page? ",
                       IDNO, false},
        StartupMessage{"pixel_shader_too_old", QUENBREL_OLD_ADAPTER_PROGRAM,
                       "QuenbrelOldAdapter.scr", "native", QUENBREL_OLD_ADAPTER_RUNTIME, "Warning",
                       "Screensaver requires Pixel Shader v1.4 or higher and will not work on "
                       "this computer ",
                       IDOK, false},
        // Caps that cannot be read are not held against the adapter: the windows come up and
        // only the device that cannot be made fails the start.
        StartupMessage{"no_device", QUENBREL_SILENT_ADAPTER_PROGRAM, "QuenbrelSilentAdapter.scr",
                       "native", QUENBREL_SILENT_ADAPTER_RUNTIME, "Error",
                       "Initialization failed...", IDOK, true}),
    [](const testing::TestParamInfo<StartupMessage>& info) {
        return std::string(info.param.name);
    });

// A d3d8.dll beside the program, where Windows looks first for a module named without a path
// (Wine too, once told to prefer native modules), is not loaded: the saver takes the system's
// runtime and runs. The planted module is the unfit stand-in, whose warning would show otherwise.
TEST_F(EndToEnd, ARuntimeBesideTheProgramIsNotLoaded) {
    const WineAppSetting searchFirst("QuenbrelPlanted.scr", "DllOverrides", "d3d8",
                                     "native,builtin");
    SaverProcess saver(QUENBREL_PLANTED_PROGRAM, "/s");
    ASSERT_TRUE(saver.Started());
    HWND window = saver.WaitForWindow("CSaverClass", "Quenbrel", kStartMs);
    EXPECT_EQ(saver.WaitForWindow("#32770", "Warning", 0), nullptr) << "the planted runtime ran";
    ASSERT_NE(window, nullptr);
    DWORD exitCode = 0;
    EXPECT_FALSE(saver.WaitForExit(kWhileMs, &exitCode));
    EndWithKey(saver, window);
}

} // namespace
