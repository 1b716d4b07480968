// The application object's life: construction, the mode's start-up checks, the dispatch by mode
// and the orderly close. Windows, input, displays and the frame loop live in their own files.
#include "shell/saver.h"

#include <cstdlib>
#include <ctime>

#include "gfx/d3d_runtime.h"
#include "math/matrix_stack.h"
#include "resources/resource_ids.h"
#include "scene/desktop_capture.h"
#include "settings/config_dialog.h"
#include "settings/settings_store.h"
#include "gfx/open_link.h"
#include "shell/startup_messages.h"

CSaver* g_saver = nullptr;
bool g_exitOnMouse = true;
int g_lastMouseX = -1;
int g_lastMouseY = -1;
HMODULE g_d3dLibrary = nullptr;
IDirect3D8*(WINAPI* g_direct3DCreate8)(UINT sdkVersion) = nullptr;
IDirect3D8* g_d3d = nullptr;
IDirect3DDevice8* g_device = nullptr;
ID3DXMatrixStack* g_matrixStack = nullptr;
bool g_nonPow2Conditional = false;

namespace {

constexpr DWORD kPixelShader14 = 0x0104;

// More hides than any start-up makes; bounds the loop below against a runaway counter.
constexpr int kMaxCursorSteps = 256;

} // namespace

std::string MissingRuntimeText() {
    return std::string(kMissingRuntimeLead) + " " + kRuntimeMakerAddress + "." +
           kMissingRuntimeQuestion;
}

LRESULT CALLBACK SaverWindowTrampoline(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window can outlive the object by a message or two while the process ends.
    if (g_saver == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return g_saver->WindowProc(window, message, wParam, lParam);
}

INT_PTR CALLBACK SaverDialogTrampoline(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_saver == nullptr) {
        return FALSE;
    }
    return g_saver->DialogProc(dialog, message, wParam, lParam);
}

CSaver::CSaver() {
    srand(static_cast<unsigned>(time(nullptr)));
    g_saver = this;
}

// The preview picture is loaded on the first paint and kept for later ones; it goes here.
CSaver::~CSaver() {
    if (previewBitmap != nullptr) {
        DeleteObject(previewBitmap);
    }
    if (g_saver == this) {
        g_saver = nullptr;
    }
}

INT_PTR CSaver::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return ConfigDialogProc(dialog, message, wParam, lParam);
}

void CSaver::RunConfigDialog() {
    InitConfigDialogControls();
    RunConfigDialogBox(SaverDialogTrampoline);
}

bool CSaver::Init(HINSTANCE moduleInstance) {
    instance = moduleInstance;
    mode = ParseCommandLine(GetCommandLineA());
    g_exitOnMouse = ReadSettingInt(kSettingsSection, "ExitOnMouse", 0) != 0;
    EnumerateDisplays();
    if (mode == ModeConfig || mode == ModePassword) {
        return true;
    }
    // The test window draws real frames too, so it needs the runtime as much as the saver does.
    if ((mode == ModeSaver || mode == ModeTest) && !LoadRuntimeAndCheckAdapter()) {
        return false;
    }
    if (!CreateSaverWindows()) {
        initFailed = true;
        return false;
    }
    // A wide preview draws frames when the runtime is there; otherwise it shows the static
    // picture, quietly, since a message box has no place inside the host's window.
    if (mode == ModePreview && rendering && !LoadPreviewRuntime()) {
        StopRendering();
    }
    return true;
}

// Missing runtime and an adapter below pixel shader 1.4 end the process at once; a runtime that
// cannot create its object fails the start-up.
bool CSaver::LoadRuntimeAndCheckAdapter() {
    gfx::Direct3DRuntime runtime;
    const bool loaded = gfx::LoadDirect3DRuntime(gfx::kRuntimeModule, &runtime);
    g_d3dLibrary = runtime.module;
    g_direct3DCreate8 = runtime.create;
    if (!loaded) {
        if (ShowStartupMessage(MissingRuntimeText().c_str(), kWarningCaption,
                               MB_YESNO | MB_ICONQUESTION) == IDYES) {
            OpenLink(kRuntimeDownloadAddress);
        }
        DiscardDesktopCapture();
        TerminateProcess(GetCurrentProcess(), 0);
    }
    g_d3d = g_direct3DCreate8(gfx::kSdkVersion);
    if (g_d3d == nullptr) {
        return false;
    }
    D3DCAPS8 caps = {};
    if (SUCCEEDED(g_d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
        if (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) {
            g_nonPow2Conditional = true;
        }
        if ((caps.PixelShaderVersion & 0xFFFF) < kPixelShader14) {
            ShowStartupMessage(kOldAdapterText, kWarningCaption, MB_OK);
            DiscardDesktopCapture();
            TerminateProcess(GetCurrentProcess(), 0);
        }
    }
    return true;
}

bool CSaver::LoadPreviewRuntime() {
    gfx::Direct3DRuntime runtime;
    if (!gfx::LoadDirect3DRuntime(gfx::kRuntimeModule, &runtime)) {
        return false;
    }
    g_d3dLibrary = runtime.module;
    g_direct3DCreate8 = runtime.create;
    g_d3d = g_direct3DCreate8(gfx::kSdkVersion);
    if (g_d3d == nullptr) {
        return false;
    }
    D3DCAPS8 caps = {};
    if (SUCCEEDED(g_d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
        g_nonPow2Conditional = (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
        if ((caps.PixelShaderVersion & 0xFFFF) < kPixelShader14) {
            ReleaseDeviceObjects();
            return false;
        }
    }
    return true;
}

int CSaver::Run() {
    switch (mode) {
    case ModeConfig:
        if (!initFailed) {
            RunConfigDialog();
        }
        break;
    case ModePreview:
    case ModeSaver:
    case ModeTest:
        RunLoop();
        break;
    case ModePassword:
        break;
    }
    return 0;
}

void CSaver::Close() {
    ShowCursor(TRUE);
    if (mode == ModeSaver) {
        BOOL previous = FALSE;
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0);
    }
    ReleaseDeviceObjects();
    PostQuitMessage(0);
}

// ShowCursor's counter rises by one a call and the cursor shows at zero and above. A counter that
// already shows the cursor is left as it was.
void RevealCursor() {
    int count = ShowCursor(TRUE);
    if (count > 0) {
        ShowCursor(FALSE);
        return;
    }
    for (int step = 0; count < 0 && step < kMaxCursorSteps; ++step) {
        count = ShowCursor(TRUE);
    }
}

// A full-screen saver that fails after its windows exist would otherwise leave the box under
// its topmost black windows and exclusive device, with the cursor hidden: a black screen that
// only a blind key press ends.
int CSaver::ShowStartupMessage(const char* text, const char* caption, UINT style) {
    for (unsigned i = 0; i < displayCount; ++i) {
        if (displays[i].window != nullptr) {
            ShowWindow(displays[i].window, SW_HIDE);
        }
    }
    if (mainWindow != nullptr) {
        ShowWindow(mainWindow, SW_HIDE);
    }
    ReleaseDeviceObjects();
    RevealCursor();
    return MessageBoxA(nullptr, text, caption, style);
}

void CSaver::RequestClose() {
    if (mode == ModeSaver || mode == ModeTest) {
        Close();
    }
}

// The scene's objects go first, while the device that deletes the shaders is still there. Safe to
// call again: every object is forgotten as it is released.
void CSaver::ReleaseDevice() {
    scene.ReleaseSceneObjects(g_device);
    if (g_matrixStack != nullptr) {
        g_matrixStack->Release();
        g_matrixStack = nullptr;
    }
    if (g_device != nullptr) {
        g_device->Release();
        g_device = nullptr;
    }
}

void CSaver::ReleaseDeviceObjects() {
    ReleaseDevice();
    if (g_d3d != nullptr) {
        g_d3d->Release();
        g_d3d = nullptr;
    }
}
