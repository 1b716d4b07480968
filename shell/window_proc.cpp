// The saver windows' message handler: what ends the saver, the refused system commands and the
// static picture that a narrow preview shows.
#include "resources/resource_ids.h"
#include "gfx/open_link.h"
#include "shell/saver.h"

namespace {

// The preview picture: 152 x 112 pixels, 24 bits, bottom-up rows of 456 bytes.
constexpr int kPreviewWidth = 152;
constexpr int kPreviewHeight = 112;
constexpr size_t kPreviewRowBytes = (kPreviewWidth * 3 + 3) / 4 * 4;
constexpr size_t kPreviewPixelBytes = kPreviewRowBytes * kPreviewHeight;
static_assert(kPreviewPixelBytes == 51072, "24-bit rows are padded to four bytes");

// Changed mouse positions that a saver set to end on the mouse lets pass before it ends.
constexpr unsigned kToleratedMouseMoves = 5;

// Alt+F4, task switching and a nested screensaver start are refused while the saver runs.
constexpr WPARAM kRefusedCommands[] = {SC_NEXTWINDOW, SC_PREVWINDOW, SC_CLOSE, SC_SCREENSAVE};
static_assert(sizeof kRefusedCommands / sizeof kRefusedCommands[0] == 4, "four commands");

// The system keeps private flags in the low four bits of a command, so only the rest is compared.
bool IsRefusedCommand(WPARAM command) {
    for (WPARAM refused : kRefusedCommands) {
        if ((command & 0xFFF0) == refused) {
            return true;
        }
    }
    return false;
}

BITMAPINFO PreviewPictureFormat() {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kPreviewWidth;
    info.bmiHeader.biHeight = kPreviewHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

} // namespace

LRESULT CSaver::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        OnDestroy(window);
        break;
    case WM_SIZE:
        scene.SetProjection(g_device, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (!initFailed && !rendering && mode != ModeSaver && mode != ModeTest) {
            PaintStaticPicture(window, dc);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETCURSOR:
        if (mode == ModeSaver) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_KEYDOWN:
        if (mode != ModeTest) {
            if (wParam == VK_SPACE) {
                OpenLink(kHomePageAddress);
            }
            RequestClose();
        }
        break;
    case WM_SYSCOMMAND:
        if (mode == ModeSaver && IsRefusedCommand(wParam)) {
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (g_exitOnMouse && mode != ModeTest) {
            OnMouseMove(lParam);
        }
        break;
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMSUSPEND) {
            RequestClose();
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The first move message arrives when the window appears under the cursor and already counts.
void CSaver::OnMouseMove(LPARAM lParam) {
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    if (x == g_lastMouseX && y == g_lastMouseY) {
        return;
    }
    ++mouseMoveCount;
    g_lastMouseX = x;
    g_lastMouseY = y;
    if (mouseMoveCount > kToleratedMouseMoves) {
        RequestClose();
    }
}

// Outside the full-screen saver a destroyed window ends the loop. A full-screen saver whose main
// window is destroyed from outside closes as if a key had been pressed, so no process is left
// running without a window; the loop's own destruction of the main window is not such a case.
void CSaver::OnDestroy(HWND window) {
    const bool mainWindowGone = window == mainWindow;
    if (mainWindowGone) {
        mainWindow = nullptr;
    }
    if (mode != ModeSaver) {
        PostQuitMessage(0);
    } else if (mainWindowGone) {
        RequestClose();
    }
}

// The picture stretched over the whole client area, aspect ratio not kept. Its pixels are read
// once, on the first paint; a picture that cannot be read leaves the black background.
void CSaver::PaintStaticPicture(HWND window, HDC dc) {
    BITMAPINFO info = PreviewPictureFormat();
    if (previewPixels_.empty()) {
        if (previewBitmap == nullptr) {
            previewBitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_PREVIEW));
        }
        std::vector<BYTE> pixels(kPreviewPixelBytes);
        if (previewBitmap == nullptr ||
            GetDIBits(dc, previewBitmap, 0, kPreviewHeight, pixels.data(), &info, DIB_RGB_COLORS) !=
                kPreviewHeight) {
            return;
        }
        previewPixels_.swap(pixels);
    }
    RECT client = {};
    GetClientRect(window, &client);
    StretchDIBits(dc, client.left, client.top, client.right - client.left,
                  client.bottom - client.top, 0, 0, kPreviewWidth, kPreviewHeight,
                  previewPixels_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}
