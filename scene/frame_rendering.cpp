// BubbleScene::SetProjection, SetShaderConstants and RenderFrame: one frame of background,
// bubbles, caption and start-up fade. A frame allocates nothing: the constants live in the scene,
// the quads are written through locks of buffers made once.
#include <cmath>
#include <initializer_list>

#include "math/matrix_stack.h"
#include "scene/bubble_scene.h"
#include "scene/frame_schedule.h"
#include "scene/scene_device_states.h"
#include "scene/startup_timing.h"
#include "texture/copy/single_precision.h"

namespace {

void LookFrom(IDirect3DDevice8* device, float eyeZ, D3DXMATRIX& view) {
    const D3DXVECTOR3 eye(0.0f, 0.0f, eyeZ);
    const D3DXVECTOR3 target(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    device->SetTransform(D3DTS_VIEW, &view);
}

// Draws the overlay quad's two triangles with the stack's top moved by (x, y, z) as the world.
void DrawOverlayQuad(IDirect3DDevice8* device, ID3DXMatrixStack* matrixStack,
                     IDirect3DVertexBuffer8* overlayQuad, float x, float y, float z) {
    matrixStack->Push();
    matrixStack->Translate(x, y, z);
    device->SetTransform(D3DTS_WORLD, matrixStack->GetTop());
    device->SetStreamSource(0, overlayQuad, sizeof(OverlayVertex));
    device->SetVertexShader(kOverlayVertexFormat);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    matrixStack->Pop();
}

OverlayVertex (&LockedQuad(BYTE* data))[kQuadVertices] {
    return *reinterpret_cast<OverlayVertex(*)[kQuadVertices]>(data);
}

} // namespace

void BubbleScene::SetProjection(IDirect3DDevice8* device, int width, int height) {
    if (device == nullptr) {
        return;
    }
    D3DXMatrixRotationY(&world, 0.0f);
    device->SetTransform(D3DTS_WORLD, &world);
    // The client size arrives as two 16-bit halves of a message parameter.
    const unsigned w = static_cast<uint16_t>(width);
    const unsigned h = static_cast<uint16_t>(height);
    aspect = static_cast<float>(w) / static_cast<float>(h == 0 ? 1 : h);
    D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, aspect, kNearPlane, kFarPlane);
    device->SetTransform(D3DTS_PROJECTION, &projection);
}

void BubbleScene::SetShaderConstants(IDirect3DDevice8* device) {
    FillFrameConstants(world, view, projection, objects.constants);
    device->SetVertexShaderConstant(0, objects.constants.vertex, kVertexConstantRegisters);
    device->SetPixelShaderConstant(0, objects.constants.pixel, kPixelConstantRegisters);
}

FrameResult BubbleScene::RenderFrame(IDirect3DDevice8* device, ID3DXMatrixStack* matrixStack,
                                     DWORD nowMs) {
    if (device == nullptr) {
        return FrameResult::NotPresented;
    }
    // A lost device is not reset here: the shell decides what a lost device means.
    if (FAILED(device->TestCooperativeLevel())) {
        return FrameResult::DeviceLost;
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();

    LookFrom(device, kSceneEyeZ, view);
    device->SetTransform(D3DTS_WORLD, matrixStack->GetTop());
    device->SetPixelShader(0);

    if (objects.backgroundTexture != nullptr) {
        SetBackgroundStageState(device);
    }
    device->SetTexture(0, objects.backgroundTexture);
    device->SetStreamSource(0, objects.screenQuad, sizeof(ScreenVertex));
    device->SetVertexShader(kScreenVertexFormat);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);

    SetShaderConstants(device);

    device->SetTexture(0, objects.filmTexture);
    device->SetTexture(1, objects.environmentCube);
    device->SetVertexShader(objects.vertexShader);
    device->SetPixelShader(objects.pixelShader);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);

    // The waves follow the time since the run began: an unsigned difference, so the counter's
    // wrap after 49.7 days does no harm, taken modulo the waves' common period, so the seconds
    // keep their precision in a float however long the machine or the saver has been running.
    const DWORD waveMs = (nowMs - startTime) % kWavePeriodMs;
    const float seconds = Single(static_cast<float>(waveMs * 0.001));
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    for (int k = 0; k < objects.bubbleSettings.count && k < kBubbleSlots; ++k) {
        Bubble& bubble = objects.bubbles[k];
        D3DXMATRIX translation, placement;
        D3DXMatrixTranslation(&translation, SwayX(bubble), bubble.y, 0.0f);
        AdvancePhase(bubble);
        D3DXMatrixMultiply(&placement, &translation, &world);
        const float waveClock = bubble.timeOffset + seconds;
        SetBubbleConstants(placement, viewProjection, waveClock, objects.constants);
        device->SetVertexShaderConstant(kTransformRegister,
                                        objects.constants.vertex[kTransformRegister], 4);
        device->SetVertexShaderConstant(kWorldRegister, objects.constants.vertex[kWorldRegister],
                                        4);
        device->SetVertexShaderConstant(kWaveClockRegister,
                                        objects.constants.vertex[kWaveClockRegister], 1);
        device->SetStreamSource(0, objects.bubbleMeshes[k], sizeof(BubbleVertex));
        // The far half first, then the near half over it.
        for (DWORD cull : {D3DCULL_CW, D3DCULL_CCW}) {
            device->SetRenderState(D3DRS_CULLMODE, cull);
            device->SetIndices(objects.sphereIndices, 0);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, objects.meshVertices, 0,
                                         objects.meshTriangles);
        }
        RiseAndRespawn(bubble, objects.bubbleSettings, smoothRandom);
    }

    SetOverlayState(device);

    LookFrom(device, kOverlayEyeZ, view);

    captionScale = kCaptionScale;
    device->SetTexture(0, objects.captionTexture);
    SetCaptionStageState(device);
    const DWORD elapsed = nowMs - startTime;
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    // A frame whose overlay cannot be written is not presented, but its scene is still ended:
    // a scene left open would make every later BeginScene fail and the saver draw nothing more.
    BYTE* data = nullptr;
    if (FAILED(overlayQuad->Lock(0, 0, &data, 0))) {
        device->EndScene();
        return FrameResult::NotPresented;
    }
    FillCaptionQuad(aspect, CaptionColour(elapsed), LockedQuad(data));
    overlayQuad->Unlock();
    const CaptionSize caption = CaptionSizeFactors(aspect);
    DrawOverlayQuad(device, matrixStack, overlayQuad, -0.25f * captionScale * caption.width, -0.45f,
                    0.9f);

    if (fadeState > 0) {
        device->SetTexture(0, nullptr);
        if (FAILED(overlayQuad->Lock(0, 0, &data, 0))) {
            device->EndScene();
            return FrameResult::NotPresented;
        }
        FillFadeQuad(aspect, FadeColour(fadeLevel), LockedQuad(data));
        overlayQuad->Unlock();
        DrawOverlayQuad(device, matrixStack, overlayQuad, 0.0f, 0.0f, 0.0f);
        StepFade(fadeState, fadeLevel);
    }

    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    MarkStartupStep("frame presented");
    return FrameResult::Presented;
}
