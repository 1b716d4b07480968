// floor_d3d8: what any Direct3D 8 program with the saver's resources pays at start-up, for the
// start-up figures (measure.sh). The same device as the saver's, the same four textures (formats,
// sizes, full mip chains, managed pool) filled from bits made before the device exists with plain
// CreateTexture / CreateCubeTexture and LockRect, the saver's two shaders (assembled before the
// device exists), and one presented frame drawing the background quad and one bubble mesh with
// both shaders, waited for. Prints the milliseconds since its process's creation after each step.
//
// With --whole-frame the frame is the saver's first one drawn from prepared data instead: the
// scene's fixed device state, the background quad, the default twelve bubbles (far half, then
// near half, each from its own buffer), the caption quad and the fade quad, with the saver's
// states. Wine prepares a program for each fixed-function state the frame meets, so this shows
// what drawing that frame costs on this platform apart from the saver's own work.
#include <windows.h>

#include <d3d8.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "resources/resource_ids.h"
#include "scene/scene_device_states.h"
#include "scene/scene_geometry.h"
#include "scene/startup_timing.h"
#include "tools/scenetiming/full_screen_device.h"
#include "shaderasm/d3dx_shader.h"

namespace {

void Mark(const char* step) {
    std::printf("%.1f\t%s\n", MillisecondsSinceProcessStart(), step);
}

// The largest level's bits, a pattern that no level needs to recompute; smaller levels take a
// prefix of each row.
std::vector<DWORD> g_bits;
constexpr UINT kLargestSide = 1024;

void FillLevel(const D3DLOCKED_RECT& locked, UINT width, UINT height) {
    for (UINT y = 0; y < height; ++y) {
        std::memcpy(static_cast<BYTE*>(locked.pBits) + size_t(y) * locked.Pitch,
                    &g_bits[size_t(y) * kLargestSide], width * 4);
    }
}

bool MakeTexture(IDirect3DDevice8* device, UINT width, UINT height, IDirect3DTexture8** texture) {
    if (FAILED(device->CreateTexture(width, height, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                     texture))) {
        return false;
    }
    for (UINT level = 0; level < (*texture)->GetLevelCount(); ++level) {
        D3DLOCKED_RECT locked;
        if (FAILED((*texture)->LockRect(level, &locked, nullptr, 0))) {
            return false;
        }
        FillLevel(locked, width >> level ? width >> level : 1,
                  height >> level ? height >> level : 1);
        (*texture)->UnlockRect(level);
    }
    return true;
}

bool MakeCube(IDirect3DDevice8* device, UINT edge, IDirect3DCubeTexture8** cube) {
    if (FAILED(device->CreateCubeTexture(edge, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube))) {
        return false;
    }
    for (int face = 0; face < 6; ++face) {
        for (UINT level = 0; level < (*cube)->GetLevelCount(); ++level) {
            D3DLOCKED_RECT locked;
            if (FAILED((*cube)->LockRect(D3DCUBEMAP_FACES(face), level, &locked, nullptr, 0))) {
                return false;
            }
            const UINT side = edge >> level ? edge >> level : 1;
            FillLevel(locked, side, side);
            (*cube)->UnlockRect(D3DCUBEMAP_FACES(face), level);
        }
    }
    return true;
}

template <typename Buffer> bool Fill(Buffer* buffer, const void* data, UINT bytes) {
    BYTE* locked = nullptr;
    if (FAILED(buffer->Lock(0, 0, &locked, 0))) {
        return false;
    }
    std::memcpy(locked, data, bytes);
    return SUCCEEDED(buffer->Unlock());
}

int Fail(const char* what) {
    std::printf("failed: %s\n", what);
    return 1;
}

// The default bubble count: the saver draws each bubble's far half, then its near half.
constexpr int kWholeFrameBubbles = 12;

struct WholeFrame {
    IDirect3DVertexBuffer8* meshes[kWholeFrameBubbles] = {};
    IDirect3DVertexBuffer8* overlayQuad = nullptr;

    ~WholeFrame() {
        for (IDirect3DVertexBuffer8* mesh : meshes) {
            if (mesh != nullptr) {
                mesh->Release();
            }
        }
        if (overlayQuad != nullptr) {
            overlayQuad->Release();
        }
    }

    bool Make(IDirect3DDevice8* device, const BubbleVertex (&mesh)[kSphereVertices]) {
        for (IDirect3DVertexBuffer8*& buffer : meshes) {
            if (FAILED(device->CreateVertexBuffer(sizeof mesh, D3DUSAGE_WRITEONLY, 0,
                                                  D3DPOOL_DEFAULT, &buffer)) ||
                !Fill(buffer, mesh, sizeof mesh)) {
                return false;
            }
        }
        return SUCCEEDED(device->CreateVertexBuffer(kQuadVertices * sizeof(OverlayVertex), 0,
                                                    kOverlayVertexFormat, D3DPOOL_MANAGED,
                                                    &overlayQuad));
    }

    // The bubbles, the caption and the fade after the background, as the saver's frame draws
    // them; the overlay quad is written through a lock inside the frame, as the saver's is.
    bool Draw(IDirect3DDevice8* device, IDirect3DIndexBuffer8* indices, IDirect3DTexture8* caption,
              float aspect) {
        for (IDirect3DVertexBuffer8* mesh : meshes) {
            device->SetStreamSource(0, mesh, sizeof(BubbleVertex));
            for (DWORD cull : {D3DCULL_CW, D3DCULL_CCW}) {
                device->SetRenderState(D3DRS_CULLMODE, cull);
                device->SetIndices(indices, 0);
                if (FAILED(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kSphereVertices, 0,
                                                        kSphereTriangles))) {
                    return false;
                }
            }
        }
        SetOverlayState(device);
        device->SetTexture(0, caption);
        SetCaptionStageState(device);
        OverlayVertex quad[kQuadVertices];
        FillCaptionQuad(aspect, 0x80FFFFFF, quad);
        if (!DrawOverlay(device, quad)) {
            return false;
        }
        device->SetTexture(0, nullptr);
        FillFadeQuad(aspect, 0xFF000000, quad);
        return DrawOverlay(device, quad);
    }

    bool DrawOverlay(IDirect3DDevice8* device, const OverlayVertex (&quad)[kQuadVertices]) {
        if (!Fill(overlayQuad, quad, sizeof quad)) {
            return false;
        }
        device->SetStreamSource(0, overlayQuad, sizeof(OverlayVertex));
        return SUCCEEDED(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2));
    }
};

} // namespace

int main(int argc, char** argv) {
    const bool wholeFrame = argc > 1 && std::strcmp(argv[1], "--whole-frame") == 0;
    g_bits.resize(size_t(kLargestSide) * kLargestSide);
    for (size_t i = 0; i < g_bits.size(); ++i) {
        g_bits[i] = 0xFF000000u | DWORD(i * 2654435761u >> 8);
    }
    ID3DXBuffer* vertexTokens = nullptr;
    ID3DXBuffer* pixelTokens = nullptr;
    const HMODULE module = GetModuleHandleA(nullptr);
    if (FAILED(D3DXAssembleShaderFromResourceA(module, MAKEINTRESOURCEA(IDR_VERTEX_SHADER), 0,
                                               nullptr, &vertexTokens, nullptr)) ||
        FAILED(D3DXAssembleShaderFromResourceA(module, MAKEINTRESOURCEA(IDR_PIXEL_SHADER), 0,
                                               nullptr, &pixelTokens, nullptr))) {
        return Fail("shader assembly");
    }
    static BubbleVertex mesh[kSphereVertices];
    static uint16_t indices[kSphereIndices];
    ScreenVertex quad[kQuadVertices];
    FillSphereVertices(0.3f, mesh);
    FillSphereIndices(indices);
    Mark("bits, meshes and shader tokens prepared");

    IDirect3D8* d3d = CreateDirect3D();
    if (d3d == nullptr) {
        return Fail("Direct3D 8 runtime");
    }
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateScreenWindow("floor", width, height);
    Mark("runtime and window");
    IDirect3DDevice8* device = nullptr;
    if (FAILED(CreateFullScreenDevice(d3d, window, width, height, &device))) {
        return Fail("device");
    }
    Mark("device");

    // The saver's four textures: the built-in picture (1024 x 1024), the caption (512 x 128), the
    // film colours (256 x 256) and the environment cube (256), all A8R8G8B8, full chains.
    IDirect3DTexture8* background = nullptr;
    IDirect3DTexture8* caption = nullptr;
    IDirect3DTexture8* film = nullptr;
    IDirect3DCubeTexture8* cube = nullptr;
    if (!MakeTexture(device, 1024, 1024, &background)) {
        return Fail("background texture");
    }
    Mark("background texture");
    if (!MakeTexture(device, 512, 128, &caption)) {
        return Fail("caption texture");
    }
    Mark("caption texture");
    if (!MakeTexture(device, 256, 256, &film)) {
        return Fail("film texture");
    }
    Mark("film texture");
    if (!MakeCube(device, 256, &cube)) {
        return Fail("environment cube");
    }
    Mark("environment cube");

    IDirect3DVertexBuffer8* quadBuffer = nullptr;
    IDirect3DVertexBuffer8* meshBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    FillScreenQuad(float(width), float(height), 0xFFFFFFFF, quad);
    if (FAILED(device->CreateVertexBuffer(sizeof quad, 0, kScreenVertexFormat, D3DPOOL_DEFAULT,
                                          &quadBuffer)) ||
        !Fill(quadBuffer, quad, sizeof quad) ||
        FAILED(device->CreateVertexBuffer(sizeof mesh, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                          &meshBuffer)) ||
        !Fill(meshBuffer, mesh, sizeof mesh) ||
        FAILED(device->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_DEFAULT, &indexBuffer)) ||
        !Fill(indexBuffer, indices, sizeof indices)) {
        return Fail("buffers");
    }
    WholeFrame whole;
    if (wholeFrame && !whole.Make(device, mesh)) {
        return Fail("buffers");
    }
    Mark("buffers");
    DWORD vertexShader = 0;
    DWORD pixelShader = 0;
    if (FAILED(device->CreateVertexShader(
            reinterpret_cast<const DWORD*>(g_vertexDecl),
            static_cast<const DWORD*>(vertexTokens->GetBufferPointer()), &vertexShader, 0)) ||
        FAILED(device->CreatePixelShader(static_cast<const DWORD*>(pixelTokens->GetBufferPointer()),
                                         &pixelShader))) {
        return Fail("shaders");
    }
    Mark("shaders");

    if (wholeFrame) {
        SetFixedDeviceState(device);
        SetBackgroundStageState(device);
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetTexture(0, background);
    device->SetStreamSource(0, quadBuffer, sizeof(ScreenVertex));
    device->SetVertexShader(kScreenVertexFormat);
    const HRESULT quadDrawn = device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    device->SetTexture(0, film);
    device->SetTexture(1, cube);
    device->SetVertexShader(vertexShader);
    device->SetPixelShader(pixelShader);
    device->SetStreamSource(0, meshBuffer, sizeof(BubbleVertex));
    device->SetIndices(indexBuffer, 0);
    const HRESULT meshDrawn =
        wholeFrame
            ? (whole.Draw(device, indexBuffer, caption, float(width) / float(height)) ? D3D_OK
                                                                                      : E_FAIL)
            : device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kSphereVertices, 0,
                                           kSphereTriangles);
    device->EndScene();
    const HRESULT presented = device->Present(nullptr, nullptr, nullptr, nullptr);
    if (FAILED(quadDrawn) || FAILED(meshDrawn) || FAILED(presented)) {
        return Fail("frame");
    }
    Mark("first frame presented (submitted)");
    // Wine's runtime runs the frame on its own thread; locking a buffer waits for everything
    // sent before, as the saver's lock of its overlay quad inside its frame waits for the bubbles.
    BYTE* data = nullptr;
    if (FAILED(quadBuffer->Lock(0, 0, &data, D3DLOCK_READONLY))) {
        return Fail("lock after the frame");
    }
    quadBuffer->Unlock();
    Mark("first frame drawn (a buffer lock waited for it)");

    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    device->SetVertexShader(kScreenVertexFormat);
    device->SetPixelShader(0);
    device->DeleteVertexShader(vertexShader);
    device->DeletePixelShader(pixelShader);
    indexBuffer->Release();
    meshBuffer->Release();
    quadBuffer->Release();
    cube->Release();
    film->Release();
    caption->Release();
    background->Release();
    vertexTokens->Release();
    pixelTokens->Release();
    device->Release();
    d3d->Release();
    DestroyWindow(window);
    return 0;
}
