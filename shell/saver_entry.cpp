// The whole life of the process behind WinMain: one CSaver, the desktop picture, the running-copy
// check, the mode's start and run. Every way out that can run code removes the desktop picture.
#include "shell/saver_entry.h"

#include "scene/desktop_capture.h"
#include "scene/scene_settings.h"
#include "scene/startup_timing.h"
#include "shell/saver.h"
#include "shell/startup_messages.h"

namespace {

bool DrawsScene(SaverMode mode) {
    return mode == ModePreview || mode == ModeSaver || mode == ModeTest;
}

} // namespace

int RunSaverProcess(HINSTANCE instance, void (*afterConstruction)()) {
    CSaver saver;
    if (afterConstruction != nullptr) {
        afterConstruction();
    }

    // Taken before any saver window shows, and only when this run will put it on screen.
    const bool drawsScene = DrawsScene(saver.ParseCommandLine(GetCommandLineA()));
    if (DesktopPictureWanted(drawsScene)) {
        CaptureDesktop(g_captureFile);
    }
    MarkStartupStep("desktop capture");

    // A full-screen saver (or test window) already running comes to the front instead.
    if (HWND running = FindWindowA(kSaverClassName, kSaverTitle)) {
        SetForegroundWindow(running);
        ShowWindow(running, SW_SHOWDEFAULT);
        SetFocus(running);
        DiscardDesktopCapture();
        TerminateProcess(GetCurrentProcess(), 0);
    }

    // The pictures decode on the second core while the runtime, the windows and the device are
    // made; after the desktop capture, which must come before any saver window.
    if (drawsScene) {
        saver.pictures.Start(instance, ReadSceneSettings());
    }
    const bool initialised = saver.Init(instance);
    MarkStartupStep("runtime and windows");
    if (!initialised) {
        saver.ShowStartupMessage(kInitFailedText, kErrorCaption, MB_OK);
    } else {
        saver.Run();
        if (saver.mode == ModeSaver || saver.mode == ModeTest) {
            ShowCursor(TRUE);
        }
    }
    DiscardDesktopCapture();
    return 0;
}
