// Timing tool, run by hand under Wine: the scene's texture creations through the published entry
// points on the real Direct3D 8 runtime, beside a bare libjpeg decode of the same bytes. Prints
// the median of several runs of each, in milliseconds; a PNG beside a bare libpng decode too.
// Not a test: it checks nothing.
#include "texture/d3dx_texture.h"

#include "gfx/d3d_runtime.h"
#include "tests/readers/picture_builders.h"
#include "tests/texture/creation/creation_device.h"
#include "tests/texture/creation/picture_fixtures.h"
#include "texture/creation/bench/bare_decoders.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Shorthand for "let the library choose" in the many creation arguments below.
constexpr UINT kDef = D3DX_DEFAULT;

// Each run is timed with the performance counter. One failing run abandons the measurement with
// -1, which prints as -1.00. `runs` must be at least 1, since the middle element is always read.
double MedianMilliseconds(int runs, const std::function<bool()>& work) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        if (!work()) {
            return -1;
        }
        QueryPerformanceCounter(&end);
        times.push_back(double(end.QuadPart - start.QuadPart) * 1000.0 /
                        double(frequency.QuadPart));
    }
    std::sort(times.begin(), times.end());
    // With 15 runs the sorted index 7 is the true middle; with an even count this picks the upper
    // of the two middle values.
    return times[times.size() / 2];
}

bool BareDecode(const Bytes& file) {
    // Success only means the decoder returned pixels; they are discarded, so only the decode time
    // is measured.
    return !bare::DecodeJpeg(file).empty();
}

bool BarePngDecode(const Bytes& file) {
    return !bare::DecodePng(file).empty();
}

// Every argument left to its default, in the managed pool.
bool CreateWithDefaults(IDirect3DDevice8* device, const Bytes& file) {
    IDirect3DTexture8* texture = nullptr;
    // D3DFMT_UNKNOWN keeps the file's own format, and zero usage and colour key leave those
    // features off.
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
        device, file.data(), UINT(file.size()), kDef, kDef, kDef, 0, D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, kDef, kDef, 0, nullptr, nullptr, &texture);
    if (FAILED(hr)) {
        return false;
    }
    // Releasing at once means every run creates a fresh texture instead of holding earlier ones in
    // memory.
    texture->Release();
    return true;
}

// The photograph-like picture of the native benchmark as a 24-bit PNG: gradients with a little
// noise.
Bytes PhotoPng(UINT width, UINT height) {
    PngDescription d;
    d.width = width;
    d.height = height;
    // Colour type 2 at depth 8 is PNG truecolour, three bytes per pixel, which matches the size
    // reserved below.
    d.colourType = 2;
    d.bitDepth = 8;
    d.pixels.resize(size_t(width) * height * 3);
    // A fixed seed gives the same file bytes on every run of the tool.
    uint32_t state = 12345;
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top four bits, minus 8, give noise from -8 (bits 0) to 7 (bits 15).
            const int noise = int(state >> 28) - 8;
            BYTE* p = &d.pixels[(size_t(y) * width + x) * 3];
            // Each ramp is clamped to 0..255 after noise. Red climbs with x, green with y, and
            // blue with x + y from a base of 64.
            p[0] = BYTE(std::min(255, std::max(0, int(x * 255 / width) + noise)));
            p[1] = BYTE(std::min(255, std::max(0, int(y * 255 / height) + noise)));
            p[2] = BYTE(
                std::min(255, std::max(0, int((x + y) * 127 / (width + height)) + 64 + noise)));
        }
    }
    return EncodePng(d);
}

bool CreatePlain(IDirect3DDevice8* device, const Bytes& file, UINT width, UINT height,
                 DWORD filter) {
    // Always A8R8G8B8 with a POINT mip filter. `width`, `height` and `filter` vary, and either
    // size may be D3DX_DEFAULT.
    IDirect3DTexture8* texture = nullptr;
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
        device, file.data(), UINT(file.size()), width, height, kDef, 0, D3DFMT_A8R8G8B8,
        D3DPOOL_MANAGED, filter, D3DX_FILTER_POINT, 0, nullptr, nullptr, &texture);
    if (FAILED(hr)) {
        return false;
    }
    texture->Release();
    return true;
}

bool CreateCube(IDirect3DDevice8* device, const Bytes& file) {
    IDirect3DCubeTexture8* cube = nullptr;
    const HRESULT hr = D3DXCreateCubeTextureFromFileInMemoryEx(
        device, file.data(), UINT(file.size()), kDef, kDef, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
        D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0, nullptr, nullptr, &cube);
    if (FAILED(hr)) {
        return false;
    }
    cube->Release();
    return true;
}

DWORD Gradient(UINT width, UINT height, UINT x, UINT y) {
    // These are PhotoPng's ramps without noise. For 1024 x 1024 at (512, 0): red 512*255/1024 =
    // 127, green 0, blue 512*127/2048 + 64 = 95, giving 0xFF7F005F.
    return 0xFF000000 | ((x * 255 / width) << 16) | ((y * 255 / height) << 8) |
           (((x + y) * 127 / (width + height)) + 64);
}

IDirect3DDevice8* CreateDevice(IDirect3D8** direct3d) {
    // The small window only serves as the device window; it is never shown.
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QuenbrelTextureTiming";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("QuenbrelTextureTiming", "timing", WS_OVERLAPPEDWINDOW, 0, 0, 64,
                                64, nullptr, nullptr, windowClass.hInstance, nullptr);
    gfx::Direct3DRuntime runtime;
    // The runtime is loaded from its module at run time, and its create entry is called with the
    // SDK version.
    if (window == nullptr || !gfx::LoadDirect3DRuntime(gfx::kRuntimeModule, &runtime)) {
        return nullptr;
    }
    *direct3d = runtime.create(gfx::kSdkVersion);
    if (*direct3d == nullptr) {
        return nullptr;
    }
    D3DDISPLAYMODE mode = {};
    (*direct3d)->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // A windowed device needs a back buffer in the desktop's current format, hence the mode query
    // above.
    parameters.BackBufferFormat = mode.Format;
    parameters.hDeviceWindow = window;
    IDirect3DDevice8* device = nullptr;
    (*direct3d)->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                              D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device);
    return device;
}

} // namespace

int main() {
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = CreateDevice(&direct3d);
    if (device == nullptr) {
        std::printf("no Direct3D 8 device\n");
        return 1;
    }
    // Binds each picture's own size, so the gradient spans the whole picture whatever its
    // dimensions.
    const auto photo = [](UINT w, UINT h) {
        return [w, h](UINT x, UINT y) { return Gradient(w, h, x, y); };
    };
    const Bytes background = fixtures::MakeJpeg(1024, 1024, photo(1024, 1024), true);
    const Bytes baseline = fixtures::MakeJpeg(1024, 1024, photo(1024, 1024), false);
    const Bytes film = fixtures::MakeJpeg(256, 256, photo(256, 256), false);
    const Bytes caption =
        fixtures::MakeDdsArgb(512, 128, 10, 1, [](UINT, UINT level, UINT x, UINT y) {
            return 0x80000000 | (level << 16) | (x << 8) | y;
        });
    const Bytes cube =
        fixtures::MakeDdsDxt5(256, 256, 6, [](UINT face) { return 0xFF00FF00 | face; });
    const Bytes large = fixtures::MakeJpeg(4000, 3000, photo(4000, 3000), false);

    // C++ leaves the order of argument evaluation unspecified, so the two measurements may run in
    // either order; they share no state.
    std::printf(
        "1024 x 1024 baseline JPEG: bare libjpeg %.2f ms, creation (scene arguments) %.2f ms\n",
        MedianMilliseconds(15, [&] { return BareDecode(baseline); }), MedianMilliseconds(15, [&] {
            return CreatePlain(device, baseline, kDef, kDef, D3DX_FILTER_POINT);
        }));
    // The same creation on a memory-backed device separates the library's own cost from the
    // runtime's.
    fixtures::CreationDevice memoryDevice;
    std::printf("the same on the memory-backed stand-in device (no runtime): %.2f ms\n",
                MedianMilliseconds(15, [&] {
                    return CreatePlain(&memoryDevice, baseline, kDef, kDef, D3DX_FILTER_POINT);
                }));
    std::printf("scene's four resource textures: %.2f ms\n", MedianMilliseconds(9, [&] {
                    // `&&` stops at the first failing creation, which turns the whole measurement
                    // into -1.
                    return CreatePlain(device, background, kDef, kDef, D3DX_FILTER_POINT) &&
                           CreatePlain(device, caption, kDef, kDef, D3DX_FILTER_POINT) &&
                           CreatePlain(device, film, kDef, kDef, D3DX_FILTER_POINT) &&
                           CreateCube(device, cube);
                }));
    std::printf(
        "4000 x 3000 JPEG: bare libjpeg %.2f ms, to 2048 x 2048 (TRIANGLE, POINT) %.2f ms\n",
        MedianMilliseconds(5, [&] { return BareDecode(large); }), MedianMilliseconds(5, [&] {
            // An explicit 2048 x 2048 forces a resize of the 4000 x 3000 picture, with TRIANGLE as
            // the level filter.
            return CreatePlain(device, large, 2048, 2048, D3DX_FILTER_TRIANGLE);
        }));
    const Bytes png = PhotoPng(1920, 1080);
    std::printf("1920 x 1080 PNG: bare libpng %.2f ms, creation (defaults) %.2f ms\n",
                MedianMilliseconds(9, [&] { return BarePngDecode(png); }),
                MedianMilliseconds(9, [&] { return CreateWithDefaults(device, png); }));
    // The device is released before the Direct3D object that made it.
    device->Release();
    direct3d->Release();
    return 0;
}
