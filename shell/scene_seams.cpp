// Where the bubble scene plugs into the saver. Until the scene is built the frame only proves the
// device: it checks that the device is still usable, clears to black and presents, so device
// creation, pacing, the lost-device close and the teardown all run for real.
#include "shell/saver.h"

// The projection follows the drawing size; there is nothing to project yet.
void CSaver::SetProjection(int, int) {}

bool CSaver::CreateScene() {
    return true;
}

// The scene's device objects go before the device that made them; there are none yet.
void CSaver::ReleaseScene() {}

void CSaver::RenderFrame() {
    if (g_device == nullptr) {
        return;
    }
    // A lost or reset-needing device ends the saver like a key press.
    if (FAILED(g_device->TestCooperativeLevel())) {
        RequestClose();
        return;
    }
    g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f,
                    0);
    g_device->Present(nullptr, nullptr, nullptr, nullptr);
}
