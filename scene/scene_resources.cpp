// BubbleScene::CreateScene: the scene's fixed device state and every device object a frame uses,
// made once per device. A failed step returns false at once; the teardown releases what was made.

#include "resources/resource_ids.h"
#include "scene/background_picture.h"
#include "scene/bubble_scene.h"
#include "scene/desktop_capture.h"
#include "scene/scene_device_states.h"
#include "scene/picture_prefetch.h"
#include "scene/startup_timing.h"
#include "shaderasm/d3dx_shader.h"
#include "texture/d3dx_texture.h"

namespace {

// The buffer sizes come from the shared vertex and index counts and layouts; the asserts pin them
// so that a change to a vertex struct or count stops the build instead of mis-sizing a buffer.
constexpr UINT kOverlayQuadBytes = kQuadVertices * sizeof(OverlayVertex);
constexpr UINT kScreenQuadBytes = kQuadVertices * sizeof(ScreenVertex);
constexpr UINT kMeshBytes = kSphereVertices * sizeof(BubbleVertex);
constexpr UINT kIndexBytes = kSphereIndices * sizeof(uint16_t);
static_assert(kOverlayQuadBytes == 144 && kScreenQuadBytes == 168, "quad buffer sizes");
static_assert(kMeshBytes == 37884, "mesh buffer size");

// Colour put on the screen quad's vertices: opaque white when a background texture was made,
// transparent black when there is none.
constexpr DWORD kOpaqueWhite = 0xFFFFFFFF;
constexpr DWORD kTransparentBlack = 0x00000000;

// Fills a whole buffer through `fill(void*)`; false when the lock or the unlock fails.
template <typename Buffer, typename Fill> bool FillBuffer(Buffer* buffer, Fill fill) {
    // Offset 0 and size 0 lock the whole buffer. A failed lock skips both `fill` and the unlock;
    // once the buffer is locked, the unlock is always tried and its result is the answer.
    BYTE* data = nullptr;
    if (FAILED(buffer->Lock(0, 0, &data, 0))) {
        return false;
    }
    fill(data);
    return SUCCEEDED(buffer->Unlock());
}

// The texture helpers make their picture from `prepared`, the same bytes decoded beforehand, when
// there is one, with the same arguments.
HRESULT CreateResourceTexture(IDirect3DDevice8* device, HMODULE module, int id,
                              const PreparedPicture* prepared, IDirect3DTexture8** texture) {
    // Both branches ask for the same format, pool and point filters, so a prefetched picture and
    // one decoded here come out alike.
    if (prepared != nullptr) {
        return CreatePreparedTexture(device, *prepared, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                     D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_POINT,
                                     D3DX_FILTER_POINT, texture);
    }
    return D3DXCreateTextureFromResourceExA(device, module, MAKEINTRESOURCEA(id), D3DX_DEFAULT,
                                            D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT,
                                            0, nullptr, nullptr, texture);
}

HRESULT CreateEnvironmentCube(IDirect3DDevice8* device, HMODULE module,
                              const PreparedPicture* prepared, IDirect3DCubeTexture8** cube) {
    if (prepared != nullptr) {
        return CreatePreparedCubeTexture(device, *prepared, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                         D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_POINT,
                                         D3DX_FILTER_POINT, cube);
    }
    return D3DXCreateCubeTextureFromResourceExA(
        device, module, MAKEINTRESOURCEA(IDR_ENVIRONMENT_CUBE), D3DX_DEFAULT, D3DX_DEFAULT, 0,
        D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0, nullptr, nullptr,
        cube);
}

// Assembles shader text resource `id`; null (and nothing to release) on failure.
ID3DXBuffer* AssembleResource(HMODULE module, int id) {
    ID3DXBuffer* tokens = nullptr;
    // On failure no buffer is handed back and no error text is asked for, so the caller has
    // nothing to release.
    if (FAILED(D3DXAssembleShaderFromResourceA(module, MAKEINTRESOURCEA(id), 0, nullptr, &tokens,
                                               nullptr))) {
        return nullptr;
    }
    return tokens;
}

} // namespace

bool BubbleScene::CreateScene(IDirect3DDevice8* device, HMODULE module,
                              const SceneSettings& settings, const SceneTarget& target,
                              PicturePrefetch* prefetch) {
    // A null device fails before any state is set or any object is made.
    if (device == nullptr) {
        return false;
    }
    SetFixedDeviceState(device);

    // The overlay quad goes in the managed pool. The screen quad goes in the default pool and is
    // filled further down, once the background colour is known.
    if (FAILED(device->CreateVertexBuffer(kOverlayQuadBytes, 0, kOverlayVertexFormat,
                                          D3DPOOL_MANAGED, &overlayQuad)) ||
        FAILED(device->CreateVertexBuffer(kScreenQuadBytes, 0, kScreenVertexFormat, D3DPOOL_DEFAULT,
                                          &objects.screenQuad))) {
        return false;
    }

    // A null result, from having no prefetch or from Find returning null, makes each helper decode
    // its picture from the module's resources.
    const auto prepared = [&](ScenePicture which) {
        return prefetch != nullptr ? prefetch->Find(which, settings) : nullptr;
    };
    // A missing background is not fatal: when CreateBackground returns null the scene carries on,
    // and the quad gets transparent black.
    objects.backgroundTexture =
        CreateBackground(device, module, settings, target.nonPow2Conditional, desktopPicture,
                         prepared(ScenePicture::Background));
    MarkStartupStep("background picture");
    const DWORD backgroundColour =
        objects.backgroundTexture != nullptr ? kOpaqueWhite : kTransparentBlack;
    const float width = static_cast<float>(target.width);
    const float height = static_cast<float>(target.height);
    // The lambda treats the locked bytes as the quad's vertex array, which kScreenQuadBytes was
    // sized for from the same kQuadVertices.
    if (!FillBuffer(objects.screenQuad, [&](BYTE* data) {
            FillScreenQuad(width, height, backgroundColour,
                           *reinterpret_cast<ScreenVertex(*)[kQuadVertices]>(data));
        })) {
        return false;
    }

    // A missing caption is not worth failing the saver for; the film and the cube are.
    CreateResourceTexture(device, module, IDR_CAPTION, prepared(ScenePicture::Caption),
                          &objects.captionTexture);
    MarkStartupStep("caption picture");
    if (FAILED(CreateResourceTexture(device, module, IDR_FILM_COLOURS, prepared(ScenePicture::Film),
                                     &objects.filmTexture))) {
        return false;
    }
    MarkStartupStep("film picture");
    if (FAILED(CreateEnvironmentCube(device, module, prepared(ScenePicture::EnvironmentCube),
                                     &objects.environmentCube))) {
        return false;
    }
    MarkStartupStep("environment cube");

    // Comes after CreateBackground, the step here that reads desktopPicture.
    DiscardDesktopCapture();

    // The copy comes first because FillInitialBubbles and NextMeshRadius both read it. Both also
    // draw from smoothRandom: the initial bubbles take their numbers before the mesh radii, so
    // moving these calls changes which values each one gets.
    objects.bubbleSettings = settings.bubbles;
    FillInitialBubbles(objects.bubbleSettings, smoothRandom, objects.bubbles);

    // One 16-bit index buffer serves every mesh, since each mesh has the same kSphereVertices
    // vertices. meshVertices and meshTriangles are set only once that buffer is filled.
    if (FAILED(device->CreateIndexBuffer(kIndexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_DEFAULT, &objects.sphereIndices)) ||
        !FillBuffer(objects.sphereIndices, [](BYTE* data) {
            FillSphereIndices(*reinterpret_cast<uint16_t(*)[kSphereIndices]>(data));
        })) {
        return false;
    }
    objects.meshVertices = kSphereVertices;
    objects.meshTriangles = kSphereTriangles;

    // The reference lets CreateVertexBuffer write each slot's pointer. The radius is drawn per
    // slot and captured by value, so each mesh is built at its own radius. Format 0 leaves the
    // vertex layout to g_vertexDecl, which is given with the vertex shader.
    for (IDirect3DVertexBuffer8*& mesh : objects.bubbleMeshes) {
        const float radius = NextMeshRadius(objects.bubbleSettings, smoothRandom);
        if (FAILED(device->CreateVertexBuffer(kMeshBytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                              &mesh)) ||
            !FillBuffer(mesh, [radius](BYTE* data) {
                FillSphereVertices(radius,
                                   *reinterpret_cast<BubbleVertex(*)[kSphereVertices]>(data));
            })) {
            return false;
        }
    }

    MarkStartupStep("index buffer and meshes");

    ID3DXBuffer* vertexTokens = AssembleResource(module, IDR_VERTEX_SHADER);
    if (vertexTokens == nullptr) {
        return false;
    }
    // The token buffer is released whether or not the shader was made; a failure leaves
    // hasVertexShader false and stops here.
    objects.hasVertexShader = SUCCEEDED(device->CreateVertexShader(
        reinterpret_cast<const DWORD*>(g_vertexDecl),
        static_cast<const DWORD*>(vertexTokens->GetBufferPointer()), &objects.vertexShader, 0));
    vertexTokens->Release();
    if (!objects.hasVertexShader) {
        return false;
    }
    ID3DXBuffer* pixelTokens = AssembleResource(module, IDR_PIXEL_SHADER);
    if (pixelTokens == nullptr) {
        return false;
    }
    objects.hasPixelShader = SUCCEEDED(device->CreatePixelShader(
        static_cast<const DWORD*>(pixelTokens->GetBufferPointer()), &objects.pixelShader));
    pixelTokens->Release();
    MarkStartupStep("shaders");
    // The pixel shader's success is the result; the "shaders" mark is recorded either way.
    return objects.hasPixelShader;
}
