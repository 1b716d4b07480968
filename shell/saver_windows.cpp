// The saver's window class and the windows of each mode: the preview child inside the host's
// window, a full-screen popup on every display, or the captioned test window.
#include "resources/resource_ids.h"
#include "settings/setting_ranges.h"
#include "settings/settings_store.h"
#include "shell/saver.h"

namespace {

constexpr int kNarrowPreviewWidth = 300; // narrower previews show the static picture
constexpr int kTinyHostWidth = 10;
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

// One popup on every display of the table that shows the desktop. The first window made, on the
// table's first record (the main display), is the main one and covers the drawing size at (0, 0).
// Every other display's window, owned by the main one, covers that display's own desktop rectangle.
// Only when the device switches the primary display to the chosen resolution do the displays right
// of the primary move: the system keeps them beside it, so they shift by as much as the primary
// narrows, and the nearest one starts at the drawing width.
bool CSaver::CreateFullScreenWindows() {
    mainWindow = nullptr;
    LONG primaryRight = 0;
    for (unsigned i = 0; i < displayCount; ++i) {
        DisplayOutput& display = displays[i];
        if (display.monitor == nullptr) {
            continue;
        }
        RECT place = display.desktopRect;
        if (mainWindow == nullptr) {
            primaryRight = display.desktopRect.right;
            place = RECT{0, 0, backBufferWidth, backBufferHeight};
        } else if (changeResolution != 0 && display.desktopRect.left >= primaryRight) {
            OffsetRect(&place, backBufferWidth - primaryRight, 0);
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
