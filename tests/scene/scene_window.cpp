// The scene tests' window, device and screen read-back.
#include "tests/scene/scene_window.h"

#include <cstring>

#include "gfx/d3d_runtime.h"
#include "math/matrix_stack.h"
#include "tests/real_device/real_device.h"

namespace {

constexpr char kWindowClass[] = "QuenbrelSceneTestWindow";

} // namespace

// Close checks each member for null before releasing it, so it can follow an Open that stopped at
// any of these early returns.
std::string SceneWindow::Open(int left, int top, int clientWidth, int clientHeight) {
    width = clientWidth;
    height = clientHeight;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass); // a second registration fails harmlessly
    window = CreateWindowExA(0, kWindowClass, "scene test", WS_POPUP | WS_VISIBLE, left, top, width,
                             height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) {
        return "no window";
    }
    gfx::Direct3DRuntime runtime;
    if (!gfx::LoadDirect3DRuntime(gfx::kRuntimeModule, &runtime)) {
        return "no Direct3D 8 runtime";
    }
    d3d = runtime.create(gfx::kSdkVersion);
    if (d3d == nullptr) {
        return "the runtime made no Direct3D object";
    }
    // The capabilities are read before the device is made; HasPixelShader14 and Target answer from
    // this copy.
    d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    if (FAILED(real_device::CreateSaverDevice(d3d, window, static_cast<UINT>(width),
                                              static_cast<UINT>(height), &device))) {
        return "no windowed device";
    }
    if (FAILED(D3DXCreateMatrixStack(0, &matrixStack))) {
        return "no matrix stack";
    }
    // Handles the messages that creating and showing the window queued.
    PumpMessages();
    return std::string();
}

// Releases in the reverse of the order Open creates them.
void SceneWindow::Close() {
    if (matrixStack != nullptr) {
        matrixStack->Release();
        matrixStack = nullptr;
    }
    if (device != nullptr) {
        device->Release();
        device = nullptr;
    }
    if (d3d != nullptr) {
        d3d->Release();
        d3d = nullptr;
    }
    if (window != nullptr) {
        DestroyWindow(window);
        window = nullptr;
    }
}

bool SceneWindow::HasPixelShader14() const {
    // The low word holds major and minor version as bytes: ps.1.4 gives 0x0104, while ps.1.3 gives
    // 0x0103 and fails.
    return (caps.PixelShaderVersion & 0xFFFF) >= 0x0104;
}

SceneTarget SceneWindow::Target() const {
    // The third field is true when the adapter takes non-power-of-two textures under conditions.
    return SceneTarget{width, height, (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0};
}

void SceneWindow::PumpMessages() const {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&message);
    }
}

std::vector<uint32_t> SceneWindow::ReadClientArea() const {
    // The product is taken in size_t, so a large width times height does not overflow int.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    POINT origin = {0, 0};
    // The copy is taken from the whole screen, so the client area's top-left corner is needed in
    // screen coordinates.
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, so row 0 of the bits is the top row.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    // Makes the BitBlt finish before the section's bits are read.
    GdiFlush();
    std::memcpy(pixels.data(), bits, pixels.size() * sizeof(uint32_t));
    // The section is put back out of the memory DC before it is deleted.
    SelectObject(memory, previous);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}
