// The one application object of Quenbrel.scr: the mode taken from the command line, the saver
// windows and their input, the Direct3D device and the paced frame loop. It holds one BubbleScene
// and lends it the device, the matrix stack, the module, the settings and the clock; this class
// holds no drawing of its own.
#pragma once

#include <windows.h>

#include <d3d8.h>

#include <vector>

#include "scene/bubble_scene.h"
#include "scene/picture_prefetch.h"
#include "shell/displays.h"

struct ID3DXMatrixStack;

// The mode a command line asks for; the numbers are the ones the screensaver host knows.
enum SaverMode {
    ModeConfig = 0,
    ModePreview = 1,
    ModeSaver = 2,
    ModeTest = 3,
    ModePassword = 4,
};

class CSaver {
  public:
    CSaver();
    virtual ~CSaver();

    // Virtual operations, in this order (the dialog and window trampolines call the first two).
    virtual INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void RunConfigDialog();

    bool Init(HINSTANCE instance);
    SaverMode ParseCommandLine(const char* commandLine);
    int Run();
    int RunLoop();
    bool CreateDevice();
    void Close();
    void RequestClose();

    void EnumerateDisplays();
    bool CreateSaverWindows();

    // A start-up message box, shown only after the saver's windows are hidden, its device objects
    // released and the cursor shown, so that the box is on top and the mouse can answer it.
    // Returns the button pressed.
    int ShowStartupMessage(const char* text, const char* caption, UINT style);

    // One frame of the scene at the scene clock's time; a lost device closes the saver (in the
    // modes that close at all), as a key would.
    void DrawFrame();

    // Whether this mode draws into a window of its own size rather than taking the screen.
    bool UsesWindowedDevice() const { return mode != ModeSaver; }

    DisplayOutput displays[kMaxDisplayOutputs] = {};
    unsigned displayCount = 0;
    HINSTANCE instance = nullptr;
    SaverMode mode = ModeSaver;
    HWND hostWindow = nullptr;
    HWND mainWindow = nullptr;
    bool initFailed = false;
    unsigned mouseMoveCount = 0;
    bool rendering = false;
    int changeResolution = 0;
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    HBITMAP previewBitmap = nullptr;
    BubbleScene scene;
    // The scene's pictures, decoded while the runtime, the windows and the device are made.
    PicturePrefetch pictures;
    CRITICAL_SECTION frameLock = {};

  private:
    bool LoadRuntimeAndCheckAdapter();
    bool LoadPreviewRuntime();
    bool StartRendering();
    // The scene's projection onto ProjectionSize().
    void SetSceneProjection();
    void StopRendering();
    bool WindowedDeviceReady();
    SIZE ProjectionSize() const;
    void ReleaseDevice();
    void ReleaseDeviceObjects();
    bool CreateFullScreenWindows();
    void PaintStaticPicture(HWND window, HDC dc);
    void OnMouseMove(LPARAM lParam);
    void OnDestroy(HWND window);
    void RunMessageLoop();

    // The preview picture's pixels, read from the bitmap on the first paint.
    std::vector<BYTE> previewPixels_;
};

// Shows the cursor however often it was hidden; a cursor that shows already is left as it is.
void RevealCursor();

// The registered window procedure and dialog procedure: both forward to g_saver.
LRESULT CALLBACK SaverWindowTrampoline(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SaverDialogTrampoline(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

constexpr char kSaverClassName[] = "CSaverClass";
constexpr char kSaverTitle[] = "Quenbrel";
constexpr char kPreviewTitle[] = "Quenbrel preview";

extern CSaver* g_saver;
extern bool g_exitOnMouse;
extern int g_lastMouseX;
extern int g_lastMouseY;
extern HMODULE g_d3dLibrary;
extern IDirect3D8*(WINAPI* g_direct3DCreate8)(UINT sdkVersion);
extern IDirect3D8* g_d3d;
extern IDirect3DDevice8* g_device;
extern ID3DXMatrixStack* g_matrixStack;
extern bool g_nonPow2Conditional;
