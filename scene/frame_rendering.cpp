// CSaver::SetProjection, SetShaderConstants and RenderFrame: one frame of background, bubbles,
// caption and start-up fade. A frame allocates nothing: the constants live in the scene, the
// quads are written through locks of buffers made once.
#include <cmath>

#include "math/matrix_stack.h"
#include "scene/frame_schedule.h"
#include "scene/scene_clock.h"
#include "scene/scene_geometry.h"
#include "scene/scene_objects.h"
#include "scene/startup_timing.h"
#include "shell/saver.h"

D3DXMATRIX g_world;
D3DXMATRIX g_view;
D3DXMATRIX g_projection;
float g_aspect = 1.0f;
float g_captionScale = kCaptionScale;

namespace {

constexpr float kFieldOfView = 3.14159265358979323846f / 4.0f;
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 1000.0f;
constexpr float kSceneEyeZ = -100.0f;
constexpr float kOverlayEyeZ = -1.0f;

void LookFrom(float eyeZ) {
    const D3DXVECTOR3 eye(0.0f, 0.0f, eyeZ);
    const D3DXVECTOR3 target(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&g_view, &eye, &target, &up);
    g_device->SetTransform(D3DTS_VIEW, &g_view);
}

// Draws the overlay quad's two triangles with the stack's top moved by (x, y, z) as the world.
void DrawOverlayQuad(float x, float y, float z) {
    g_matrixStack->Push();
    g_matrixStack->Translate(x, y, z);
    g_device->SetTransform(D3DTS_WORLD, g_matrixStack->GetTop());
    g_device->SetStreamSource(0, g_overlayQuad, sizeof(OverlayVertex));
    g_device->SetVertexShader(kOverlayVertexFormat);
    g_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    g_matrixStack->Pop();
}

OverlayVertex (&LockedQuad(BYTE* data))[kQuadVertices] {
    return *reinterpret_cast<OverlayVertex(*)[kQuadVertices]>(data);
}

} // namespace

void CSaver::SetProjection(int width, int height) {
    if (g_device == nullptr) {
        return;
    }
    D3DXMatrixRotationY(&g_world, 0.0f);
    g_device->SetTransform(D3DTS_WORLD, &g_world);
    // The client size arrives as two 16-bit halves of a message parameter.
    const unsigned w = static_cast<uint16_t>(width);
    const unsigned h = static_cast<uint16_t>(height);
    g_aspect = static_cast<float>(w) / static_cast<float>(h == 0 ? 1 : h);
    D3DXMatrixPerspectiveFovLH(&g_projection, kFieldOfView, g_aspect, kNearPlane, kFarPlane);
    g_device->SetTransform(D3DTS_PROJECTION, &g_projection);
}

void CSaver::SetShaderConstants() {
    FillFrameConstants(g_world, g_view, g_projection, scene.constants);
    g_device->SetVertexShaderConstant(0, scene.constants.vertex, kVertexConstantRegisters);
    g_device->SetPixelShaderConstant(0, scene.constants.pixel, kPixelConstantRegisters);
}

void CSaver::RenderFrame() {
    if (g_device == nullptr) {
        return;
    }
    // A lost device is not reset: the saver ends as it would on a key.
    if (FAILED(g_device->TestCooperativeLevel())) {
        RequestClose();
        return;
    }
    g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    g_device->BeginScene();

    LookFrom(kSceneEyeZ);
    g_device->SetTransform(D3DTS_WORLD, g_matrixStack->GetTop());
    g_device->SetPixelShader(0);

    if (scene.backgroundTexture != nullptr) {
        g_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        g_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        g_device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        g_device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        g_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        g_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    }
    g_device->SetTexture(0, scene.backgroundTexture);
    g_device->SetStreamSource(0, scene.screenQuad, sizeof(ScreenVertex));
    g_device->SetVertexShader(kScreenVertexFormat);
    g_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);

    SetShaderConstants();

    g_device->SetTexture(0, scene.filmTexture);
    g_device->SetTexture(1, scene.environmentCube);
    g_device->SetVertexShader(scene.vertexShader);
    g_device->SetPixelShader(scene.pixelShader);
    g_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    g_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);

    const float seconds = static_cast<float>(SceneClockMs() * 0.001);
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &g_view, &g_projection);
    for (int k = 0; k < scene.bubbleSettings.count && k < kBubbleSlots; ++k) {
        Bubble& bubble = scene.bubbles[k];
        D3DXMATRIX translation, placement;
        D3DXMatrixTranslation(&translation, SwayX(bubble), bubble.y, 0.0f);
        AdvancePhase(bubble);
        D3DXMatrixMultiply(&placement, &translation, &g_world);
        const float waveClock = bubble.timeOffset + seconds;
        SetBubbleConstants(placement, viewProjection, waveClock, scene.constants);
        g_device->SetVertexShaderConstant(kTransformRegister,
                                          scene.constants.vertex[kTransformRegister], 4);
        g_device->SetVertexShaderConstant(kWorldRegister, scene.constants.vertex[kWorldRegister],
                                          4);
        g_device->SetVertexShaderConstant(kWaveClockRegister,
                                          scene.constants.vertex[kWaveClockRegister], 1);
        g_device->SetStreamSource(0, scene.bubbleMeshes[k], sizeof(BubbleVertex));
        // The far half first, then the near half over it.
        for (DWORD cull : {D3DCULL_CW, D3DCULL_CCW}) {
            g_device->SetRenderState(D3DRS_CULLMODE, cull);
            g_device->SetIndices(scene.sphereIndices, 0);
            g_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, scene.meshVertices, 0,
                                           scene.meshTriangles);
        }
        RiseAndRespawn(bubble, scene.bubbleSettings, smoothRandom);
    }

    g_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_device->SetVertexShader(kOverlayVertexFormat);
    g_device->SetPixelShader(0);
    g_device->SetTexture(0, nullptr);
    g_device->SetTexture(1, nullptr);
    g_device->SetRenderState(D3DRS_FOGENABLE, FALSE);

    LookFrom(kOverlayEyeZ);

    g_captionScale = kCaptionScale;
    g_device->SetTexture(0, scene.captionTexture);
    g_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    g_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    g_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    const DWORD elapsed = SceneClockMs() - startTime;
    g_device->SetRenderState(D3DRS_ZENABLE, FALSE);
    // A frame whose overlay cannot be written is not presented, but its scene is still ended:
    // a scene left open would make every later BeginScene fail and the saver draw nothing more.
    BYTE* data = nullptr;
    if (FAILED(g_overlayQuad->Lock(0, 0, &data, 0))) {
        g_device->EndScene();
        return;
    }
    FillCaptionQuad(g_aspect, CaptionColour(elapsed), LockedQuad(data));
    g_overlayQuad->Unlock();
    const CaptionSize caption = CaptionSizeFactors(g_aspect);
    DrawOverlayQuad(-0.25f * g_captionScale * caption.width, -0.45f, 0.9f);

    if (fadeState > 0) {
        g_device->SetTexture(0, nullptr);
        if (FAILED(g_overlayQuad->Lock(0, 0, &data, 0))) {
            g_device->EndScene();
            return;
        }
        FillFadeQuad(FadeColour(fadeLevel), LockedQuad(data));
        g_overlayQuad->Unlock();
        DrawOverlayQuad(0.0f, 0.0f, 0.0f);
        StepFade(fadeState, fadeLevel);
    }

    g_device->EndScene();
    g_device->Present(nullptr, nullptr, nullptr, nullptr);
    MarkStartupStep("frame presented");
}
