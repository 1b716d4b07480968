// The saver's window class and the windows of each mode: the preview child inside the host's
// window, one or two full-screen popups, or the captioned test window.
#include "resources/resource_ids.h"
#include "settings/setting_ranges.h"
#include "settings/settings_store.h"
#include "shell/saver.h"

namespace {

constexpr int kNarrowPreviewWidth = 300; // narrower previews show the static picture
constexpr int kTinyHostWidth = 10;
constexpr unsigned kMaxFullScreenWindows = 2;
constexpr RECT kTestWindowClient = {50, 50, 650, 450};
constexpr DWORD kPreviewStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kFullScreenStyle = WS_POPUP | WS_VISIBLE;
constexpr DWORD kTestStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

void RegisterSaverClass(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = SaverWindowTrampoline;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_QUENBREL));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kSaverClassName;
    // Registering again (a second CSaver in one process) fails harmlessly: the class stays.
    RegisterClassA(&windowClass);
}

} // namespace

bool CSaver::CreateSaverWindows() {
    const DisplaySize chosen = ResolutionSize(ReadNumberSetting(kResolutionSetting));
    backBufferWidth = chosen.width;
    backBufferHeight = chosen.height;
    changeResolution = ReadSettingInt(kSettingsSection, "ChangeResolution", 0);

    RECT hostRect = {};
    if (hostWindow != nullptr) {
        GetClientRect(hostWindow, &hostRect);
    }
    const LONG hostWidth = hostRect.right - hostRect.left;
    if ((mode == ModePreview || mode == ModeSaver) &&
        (hostWidth > kNarrowPreviewWidth || hostWidth < kTinyHostWidth) && changeResolution == 0) {
        backBufferWidth = GetSystemMetrics(SM_CXSCREEN);
        backBufferHeight = GetSystemMetrics(SM_CYSCREEN);
    }

    RegisterSaverClass(instance);
    rendering = true;

    switch (mode) {
    case ModePreview: {
        RECT rect = {};
        GetClientRect(hostWindow, &rect);
        if (rect.right - rect.left < kNarrowPreviewWidth) {
            rendering = false;
        } else {
            ShowCursor(FALSE);
        }
        AdjustWindowRect(&rect, kPreviewStyle, FALSE);
        mainWindow = CreateWindowExA(0, kSaverClassName, kPreviewTitle, kPreviewStyle, rect.left,
                                     rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                     hostWindow, nullptr, instance, this);
        break;
    }
    case ModeSaver:
        if (!CreateFullScreenWindows()) {
            return false;
        }
        break;
    case ModeTest: {
        RECT rect = kTestWindowClient;
        AdjustWindowRect(&rect, kTestStyle, FALSE);
        mainWindow = CreateWindowExA(0, kSaverClassName, kSaverTitle, kTestStyle, rect.left,
                                     rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                     nullptr, nullptr, instance, this);
        break;
    }
    case ModeConfig:
    case ModePassword:
        break;
    }
    return mainWindow != nullptr;
}

// One popup on each of the first two displays of the table. The first window made is the main
// one and covers the drawing size at (0, 0); a second sits just right of it at its own display's
// top and size, wherever that display really lies.
bool CSaver::CreateFullScreenWindows() {
    mainWindow = nullptr;
    if (displayCount > kMaxFullScreenWindows) {
        displayCount = kMaxFullScreenWindows;
    }
    for (unsigned i = 0; i < displayCount; ++i) {
        DisplayOutput& display = displays[i];
        if (display.monitor == nullptr) {
            continue;
        }
        RECT place = {0, 0, backBufferWidth, backBufferHeight};
        if (mainWindow != nullptr) {
            place.left = backBufferWidth;
            place.top = display.desktopRect.top;
            place.right = place.left + (display.desktopRect.right - display.desktopRect.left);
            place.bottom = place.top + (display.desktopRect.bottom - display.desktopRect.top);
        }
        display.window =
            CreateWindowExA(WS_EX_TOPMOST, kSaverClassName, kSaverTitle, kFullScreenStyle,
                            place.left, place.top, place.right - place.left,
                            place.bottom - place.top, mainWindow, nullptr, instance, this);
        if (display.window == nullptr) {
            return false;
        }
        if (mainWindow == nullptr) {
            mainWindow = display.window;
        }
    }
    ShowCursor(FALSE);
    return true;
}
