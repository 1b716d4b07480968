// Set-up and clean-up shared by the window and device tests.
#include "tests/shell/saver_fixture.h"

#include "settings/settings_store.h"
#include "gfx/open_link.h"

std::vector<std::string> SaverFixture::openedLinks;

namespace {

void DeleteSetting(const char* name) {
    const std::string subkey = std::string(kSettingsProductPath) + "\\" + kSettingsSection;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, name);
        RegCloseKey(key);
    }
}

// Windows of the saver's class that a test left open, so the next test starts clean.
BOOL CALLBACK DestroySaverWindow(HWND window, LPARAM) {
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && strcmp(className, kSaverClassName) == 0) {
        DestroyWindow(window);
    }
    return TRUE;
}

} // namespace

HINSTANCE WINAPI SaverFixture::RecordShellOpen(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT) {
    openedLinks.push_back(file);
    return reinterpret_cast<HINSTANCE>(33); // above 32: the shell's success
}

void SaverFixture::SetUp() {
    openedLinks.clear();
    g_shellOpen = RecordShellOpen;
    g_exitOnMouse = false;
    g_lastMouseX = -1;
    g_lastMouseY = -1;
    saver.instance = GetModuleHandleA(nullptr);
    for (const char* name : {"Resolution", "ChangeResolution", "ExitOnMouse"}) {
        DeleteSetting(name);
    }
}

void SaverFixture::TearDown() {
    EnumWindows(DestroySaverWindow, 0);
    TakeQuit();
    for (const std::string& name : settingsWritten_) {
        DeleteSetting(name.c_str());
    }
}

void SaverFixture::SetSetting(const char* name, int value) {
    WriteSettingInt(kSettingsSection, name, value);
    settingsWritten_.push_back(name);
}

bool SaverFixture::TakeQuit() {
    MSG message;
    return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

// Hidden, so that the system has no screen window to map and withdraw for it.
HWND SaverFixture::MakeSaverWindow(SaverMode mode) {
    saver.mode = ModeConfig; // registers the class and creates no window
    saver.CreateSaverWindows();
    saver.mode = mode;
    saver.mainWindow = CreateWindowExA(0, kSaverClassName, kSaverTitle, WS_POPUP, 0, 0, 640, 480,
                                       nullptr, nullptr, saver.instance, &saver);
    EXPECT_NE(saver.mainWindow, nullptr);
    return saver.mainWindow;
}
