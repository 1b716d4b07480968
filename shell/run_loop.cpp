// The device on the main window and the paced message loop. Pending messages always go first; an
// idle pass gives the processor away for 30 ms and then draws exactly one frame.
#include <windows.h>

#include "math/matrix_stack.h"
#include "scene/scene_clock.h"
#include "scene/scene_settings.h"
#include "scene/startup_timing.h"
#include "settings/setting_ranges.h"
#include "shell/saver.h"
#include "shell/startup_messages.h"

namespace {

constexpr DWORD kFramePauseMs = 30;

constexpr DWORD kVertexProcessingChoices[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                              D3DCREATE_SOFTWARE_VERTEXPROCESSING};
static_assert(sizeof kVertexProcessingChoices / sizeof kVertexProcessingChoices[0] == 2,
              "hardware first, then software");

} // namespace

int CSaver::RunLoop() {
    if (rendering && !StartRendering()) {
        if (mode != ModePreview) {
            rendering = false;
            ShowStartupMessage(kInitFailedText, kErrorCaption, MB_OK);
            return 0;
        }
        // A preview that cannot draw shows its static picture instead; no message box belongs
        // inside the host's window.
        StopRendering();
    }
    if (mode == ModeSaver) {
        BOOL previous = FALSE;
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0);
    }
    InitializeCriticalSection(&frameLock);
    scene.startTime = SceneClockMs();
    RunMessageLoop();
    DeleteCriticalSection(&frameLock);
    ReleaseDeviceObjects();
    HWND window = mainWindow;
    mainWindow = nullptr;
    DestroyWindow(window);
    return 0;
}

bool CSaver::StartRendering() {
    if (!CreateDevice()) {
        return false;
    }
    MarkStartupStep("device");
    SetSceneProjection();
    return scene.CreateScene(g_device, instance, ReadSceneSettings(),
                             SceneTarget{backBufferWidth, backBufferHeight, g_nonPow2Conditional});
}

void CSaver::SetSceneProjection() {
    const SIZE projection = ProjectionSize();
    scene.SetProjection(g_device, projection.cx, projection.cy);
}

// A lost device is not reset: the saver ends as it would on a key.
void CSaver::DrawFrame() {
    if (scene.RenderFrame(g_device, g_matrixStack, SceneClockMs()) == FrameResult::DeviceLost) {
        RequestClose();
    }
}

// Drawing gives way for good: the device and its objects go, a cursor that a wide preview hid
// comes back, and the window repaints (a preview with its static picture).
void CSaver::StopRendering() {
    rendering = false;
    ReleaseDeviceObjects();
    RevealCursor();
    if (mainWindow != nullptr) {
        InvalidateRect(mainWindow, nullptr, TRUE);
    }
}

// A lost full-screen device is DrawFrame's to handle: it ends the saver. A windowed device
// (the test window, a wide preview) is lost while another program holds the adapter in full
// screen, for example a full-screen copy of the saver started while the settings show the
// preview. It then waits until the adapter is free and makes its device and scene anew; when
// that fails, drawing stops.
bool CSaver::WindowedDeviceReady() {
    if (!UsesWindowedDevice() || g_device == nullptr) {
        return true;
    }
    const HRESULT level = g_device->TestCooperativeLevel();
    if (SUCCEEDED(level)) {
        return true;
    }
    if (level == D3DERR_DEVICELOST) {
        return false;
    }
    ReleaseDevice();
    if (StartRendering()) {
        return true;
    }
    StopRendering();
    return false;
}

// A preview that draws nothing waits for messages; every other loop draws on idle passes.
void CSaver::RunMessageLoop() {
    MSG message = {};
    if (mode == ModePreview && !rendering) {
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return;
    }
    do {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else if (!initFailed && rendering) {
            Sleep(kFramePauseMs);
            EnterCriticalSection(&frameLock);
            if (WindowedDeviceReady()) {
                DrawFrame();
            }
            LeaveCriticalSection(&frameLock);
        } else {
            // Drawing has stopped (a preview showing its picture now): wait, do not spin.
            WaitMessage();
        }
    } while (message.message != WM_QUIT);
}

// The full-screen saver projects onto the screen (whose size the device may just have changed);
// a windowed device onto its own back buffer.
SIZE CSaver::ProjectionSize() const {
    if (UsesWindowedDevice()) {
        return SIZE{backBufferWidth, backBufferHeight};
    }
    return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The full-screen device takes the desktop's size, or the chosen resolution when
// "ChangeResolution" is set (the display then switches to it). The test window and a wide
// preview get a windowed device of their client area's size.
bool CSaver::CreateDevice() {
    if (g_d3d == nullptr) {
        ShowCursor(TRUE);
        return false;
    }
    D3DDISPLAYMODE displayMode = {};
    const D3DFORMAT format =
        SUCCEEDED(g_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &displayMode))
            ? displayMode.Format
            : D3DFMT_X8R8G8B8;
    const bool windowed = UsesWindowedDevice();
    if (windowed) {
        RECT client = {};
        GetClientRect(mainWindow, &client);
        backBufferWidth = client.right - client.left;
        backBufferHeight = client.bottom - client.top;
    } else if (changeResolution != 0) {
        const DisplaySize chosen = ResolutionSize(ReadNumberSetting(kResolutionSetting));
        backBufferWidth = chosen.width;
        backBufferHeight = chosen.height;
    } else {
        backBufferWidth = GetSystemMetrics(SM_CXSCREEN);
        backBufferHeight = GetSystemMetrics(SM_CYSCREEN);
    }

    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = static_cast<UINT>(backBufferWidth);
    parameters.BackBufferHeight = static_cast<UINT>(backBufferHeight);
    parameters.BackBufferFormat = format;
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = mainWindow;
    parameters.Windowed = windowed ? TRUE : FALSE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    parameters.Flags = 0;
    parameters.FullScreen_RefreshRateInHz = 0;
    // A windowed device must leave the interval at its default; it presents without waiting.
    parameters.FullScreen_PresentationInterval =
        windowed ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_ONE;

    bool created = false;
    for (DWORD vertexProcessing : kVertexProcessingChoices) {
        if (SUCCEEDED(g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mainWindow,
                                          vertexProcessing, &parameters, &g_device))) {
            created = true;
            break;
        }
    }
    if (!created) {
        ShowCursor(TRUE);
        return false;
    }
    if (FAILED(D3DXCreateMatrixStack(0, &g_matrixStack))) {
        return false;
    }
    SetSceneProjection();
    return true;
}
