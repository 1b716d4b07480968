// CSaver::CreateScene: the scene's fixed device state and every device object a frame uses, made
// once per run. A failed step returns false at once; the teardown releases what was made.
#include <cstring>

#include "resources/resource_ids.h"
#include "scene/bubble_settings.h"
#include "scene/desktop_capture.h"
#include "scene/scene_geometry.h"
#include "scene/scene_objects.h"
#include "scene/startup_timing.h"
#include "settings/setting_ranges.h"
#include "settings/settings_store.h"
#include "shaderasm/d3dx_shader.h"
#include "shell/saver.h"
#include "texture/d3dx_texture.h"

IDirect3DVertexBuffer8* g_overlayQuad = nullptr;

namespace {

constexpr UINT kOverlayQuadBytes = kQuadVertices * sizeof(OverlayVertex);
constexpr UINT kScreenQuadBytes = kQuadVertices * sizeof(ScreenVertex);
constexpr UINT kMeshBytes = kSphereVertices * sizeof(BubbleVertex);
constexpr UINT kIndexBytes = kSphereIndices * sizeof(uint16_t);
static_assert(kOverlayQuadBytes == 144 && kScreenQuadBytes == 168, "quad buffer sizes");
static_assert(kMeshBytes == 37884, "mesh buffer size");

constexpr UINT kDefaultPictureSize = 1024;
// Without conditional non-power-of-two support a file picture is stretched to this square.
constexpr UINT kPowerOfTwoPictureSize = 2048;
constexpr DWORD kOpaqueWhite = 0xFFFFFFFF;
constexpr DWORD kTransparentBlack = 0x00000000;

template <typename T> void ReleaseObject(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

struct RenderStateValue {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The fixed device state, in the order it is set. There is no depth test anywhere in the scene.
void SetFixedDeviceState(IDirect3DDevice8* device) {
    const RenderStateValue states[] = {
        {D3DRS_CULLMODE, D3DCULL_NONE},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_DITHERENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESS},
        {D3DRS_NORMALIZENORMALS, FALSE},
        {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_FOGENABLE, TRUE},
        {D3DRS_FOGTABLEMODE, D3DFOG_EXP},
        {D3DRS_FOGDENSITY, FloatBits(0.3f)},
        {D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_FOGCOLOR, 0x00A0D0FF},
        {D3DRS_ZENABLE, FALSE},
        {D3DRS_LIGHTING, FALSE},
    };
    for (const RenderStateValue& s : states) {
        device->SetRenderState(s.state, s.value);
    }
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetTextureStageState(stage, D3DTSS_MIPMAPLODBIAS, FloatBits(-1.0f));
    }
}

// Fills a whole buffer through `fill(void*)`; false when the lock or the unlock fails.
template <typename Buffer, typename Fill> bool FillBuffer(Buffer* buffer, Fill fill) {
    BYTE* data = nullptr;
    if (FAILED(buffer->Lock(0, 0, &data, 0))) {
        return false;
    }
    fill(data);
    return SUCCEEDED(buffer->Unlock());
}

HRESULT CreateResourceTexture(HMODULE module, int id, IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromResourceExA(g_device, module, MAKEINTRESOURCEA(id), D3DX_DEFAULT,
                                            D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT,
                                            0, nullptr, nullptr, texture);
}

HRESULT CreateFileTextureW(const wchar_t* path, UINT width, UINT height,
                           IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromFileExW(g_device, path, width, height, 0, 0, D3DFMT_A8R8G8B8,
                                        D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_FILTER_POINT, 0,
                                        nullptr, nullptr, texture);
}

HRESULT CreateFileTextureA(const char* path, UINT width, UINT height, IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromFileExA(g_device, path, width, height, 0, 0, D3DFMT_A8R8G8B8,
                                        D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_FILTER_POINT, 0,
                                        nullptr, nullptr, texture);
}

// The background: the desktop picture, the built-in picture or the user's file. A picture that
// cannot be made leaves the texture null; it never fails the scene.
IDirect3DTexture8* CreateBackground(HMODULE module) {
    const bool useDefault = ReadFlagSetting("UseDefault");
    const bool useDesktop = ReadFlagSetting("UseDesktop") && !useDefault;

    D3DDISPLAYMODE displayMode = {};
    UINT width = kDefaultPictureSize;
    UINT height = kDefaultPictureSize;
    if (SUCCEEDED(g_device->GetDisplayMode(&displayMode))) {
        width = displayMode.Width;
        height = displayMode.Height;
    }
    if (!g_nonPow2Conditional) {
        width = height = kPowerOfTwoPictureSize;
    }

    IDirect3DTexture8* texture = nullptr;
    // A blank or single-colour desktop (a separate secure desktop) shows the built-in picture.
    if (useDesktop && !g_captureFlat) {
        CreateFileTextureW(g_captureFile, width, height, &texture);
        return texture;
    }
    if (useDefault || useDesktop) {
        CreateResourceTexture(module, IDR_DEFAULT_BACKGROUND, &texture);
        return texture;
    }
    if (SettingsUseWideText()) {
        wchar_t file[MAX_PATH] = {};
        if (ReadSettingStringW(L"Settings", L"BackFile", file, MAX_PATH) && file[0] != L'\0') {
            CreateFileTextureW(file, width, height, &texture);
            return texture;
        }
    } else {
        char file[MAX_PATH] = {};
        if (ReadSettingString(kSettingsSection, "BackFile", file, MAX_PATH) && file[0] != '\0') {
            CreateFileTextureA(file, width, height, &texture);
            return texture;
        }
    }
    CreateResourceTexture(module, IDR_DEFAULT_BACKGROUND, &texture);
    return texture;
}


// Assembles shader text resource `id`; null (and nothing to release) on failure.
ID3DXBuffer* AssembleResource(HMODULE module, int id) {
    ID3DXBuffer* tokens = nullptr;
    if (FAILED(D3DXAssembleShaderFromResourceA(module, MAKEINTRESOURCEA(id), 0, nullptr, &tokens,
                                               nullptr))) {
        return nullptr;
    }
    return tokens;
}

} // namespace

bool CSaver::CreateScene() {
    if (g_device == nullptr) {
        return false;
    }
    SetFixedDeviceState(g_device);

    if (FAILED(g_device->CreateVertexBuffer(kOverlayQuadBytes, 0, kOverlayVertexFormat,
                                            D3DPOOL_MANAGED, &g_overlayQuad)) ||
        FAILED(g_device->CreateVertexBuffer(kScreenQuadBytes, 0, kScreenVertexFormat,
                                            D3DPOOL_DEFAULT, &scene.screenQuad))) {
        return false;
    }

    scene.backgroundTexture = CreateBackground(instance);
    MarkStartupStep("background picture");
    const DWORD backgroundColour =
        scene.backgroundTexture != nullptr ? kOpaqueWhite : kTransparentBlack;
    const float width = static_cast<float>(backBufferWidth);
    const float height = static_cast<float>(backBufferHeight);
    if (!FillBuffer(scene.screenQuad, [&](BYTE* data) {
            FillScreenQuad(width, height, backgroundColour,
                           *reinterpret_cast<ScreenVertex(*)[kQuadVertices]>(data));
        })) {
        return false;
    }

    // A missing caption is not worth failing the saver for; the film and the cube are.
    CreateResourceTexture(instance, IDR_CAPTION, &scene.captionTexture);
    MarkStartupStep("caption picture");
    if (FAILED(CreateResourceTexture(instance, IDR_FILM_COLOURS, &scene.filmTexture))) {
        return false;
    }
    MarkStartupStep("film picture");
    if (FAILED(D3DXCreateCubeTextureFromResourceExA(
            g_device, instance, MAKEINTRESOURCEA(IDR_ENVIRONMENT_CUBE), D3DX_DEFAULT, D3DX_DEFAULT,
            0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0, nullptr,
            nullptr, &scene.environmentCube))) {
        return false;
    }
    MarkStartupStep("environment cube");

    DiscardDesktopCapture();

    scene.bubbleSettings = ReadBubbleSettings();
    FillInitialBubbles(scene.bubbleSettings, smoothRandom, scene.bubbles);

    if (FAILED(g_device->CreateIndexBuffer(kIndexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                           D3DPOOL_DEFAULT, &scene.sphereIndices)) ||
        !FillBuffer(scene.sphereIndices, [](BYTE* data) {
            FillSphereIndices(*reinterpret_cast<uint16_t(*)[kSphereIndices]>(data));
        })) {
        return false;
    }
    scene.meshVertices = kSphereVertices;
    scene.meshTriangles = kSphereTriangles;

    for (IDirect3DVertexBuffer8*& mesh : scene.bubbleMeshes) {
        const float radius = NextMeshRadius(scene.bubbleSettings, smoothRandom);
        if (FAILED(g_device->CreateVertexBuffer(kMeshBytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                                &mesh)) ||
            !FillBuffer(mesh, [radius](BYTE* data) {
                FillSphereVertices(radius,
                                   *reinterpret_cast<BubbleVertex(*)[kSphereVertices]>(data));
            })) {
            return false;
        }
    }

    MarkStartupStep("index buffer and meshes");

    ID3DXBuffer* vertexTokens = AssembleResource(instance, IDR_VERTEX_SHADER);
    if (vertexTokens == nullptr) {
        return false;
    }
    scene.hasVertexShader = SUCCEEDED(g_device->CreateVertexShader(
        reinterpret_cast<const DWORD*>(g_vertexDecl),
        static_cast<const DWORD*>(vertexTokens->GetBufferPointer()), &scene.vertexShader, 0));
    vertexTokens->Release();
    if (!scene.hasVertexShader) {
        return false;
    }
    ID3DXBuffer* pixelTokens = AssembleResource(instance, IDR_PIXEL_SHADER);
    if (pixelTokens == nullptr) {
        return false;
    }
    scene.hasPixelShader = SUCCEEDED(g_device->CreatePixelShader(
        static_cast<const DWORD*>(pixelTokens->GetBufferPointer()), &scene.pixelShader));
    pixelTokens->Release();
    MarkStartupStep("shaders");
    return scene.hasPixelShader;
}

void ReleaseSceneObjects(SceneObjects& scene, IDirect3DDevice8* device) {
    for (IDirect3DVertexBuffer8*& mesh : scene.bubbleMeshes) {
        ReleaseObject(mesh);
    }
    ReleaseObject(scene.sphereIndices);
    ReleaseObject(scene.filmTexture);
    ReleaseObject(scene.environmentCube);
    ReleaseObject(scene.backgroundTexture);
    ReleaseObject(scene.captionTexture);
    ReleaseObject(g_overlayQuad);
    ReleaseObject(scene.screenQuad);
    if (device != nullptr && scene.hasVertexShader) {
        device->DeleteVertexShader(scene.vertexShader);
    }
    if (device != nullptr && scene.hasPixelShader) {
        device->DeletePixelShader(scene.pixelShader);
    }
    scene.hasVertexShader = false;
    scene.hasPixelShader = false;
}
