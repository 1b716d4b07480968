// BubbleScene's teardown: every device object released in one fixed order, the shaders last.
#include "scene/bubble_scene.h"

namespace {

// Nulls the pointer after Release, so a repeated teardown, or one after a partly made scene, skips
// objects already gone.
template <typename T> void ReleaseObject(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

} // namespace

void BubbleScene::ReleaseSceneObjects(IDirect3DDevice8* device) {
    for (IDirect3DVertexBuffer8*& mesh : objects.bubbleMeshes) {
        ReleaseObject(mesh);
    }
    ReleaseObject(objects.sphereIndices);
    ReleaseObject(objects.filmTexture);
    ReleaseObject(objects.environmentCube);
    ReleaseObject(objects.backgroundTexture);
    ReleaseObject(objects.captionTexture);
    ReleaseObject(overlayQuad);
    ReleaseObject(objects.screenQuad);
    // Shaders are handles, not COM objects. The has-flags record whether each exists, and they are
    // cleared even when device is null, so the handles are dropped without being deleted.
    if (device != nullptr && objects.hasVertexShader) {
        device->DeleteVertexShader(objects.vertexShader);
    }
    if (device != nullptr && objects.hasPixelShader) {
        device->DeletePixelShader(objects.pixelShader);
    }
    objects.hasVertexShader = false;
    objects.hasPixelShader = false;
}
