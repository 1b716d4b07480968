// Entry point of Quenbrel.scr: one CSaver for the whole run. Every path ends with exit code 0.
#include <windows.h>

#include "shell/saver.h"
#include "shell/startup_messages.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    CSaver saver;

    // A full-screen saver (or test window) already running comes to the front instead.
    if (HWND running = FindWindowA(kSaverClassName, kSaverTitle)) {
        SetForegroundWindow(running);
        ShowWindow(running, SW_SHOWDEFAULT);
        SetFocus(running);
        TerminateProcess(GetCurrentProcess(), 0);
    }

    if (!saver.Init(instance)) {
        saver.ShowStartupMessage(kInitFailedText, kErrorCaption, MB_OK);
    } else {
        saver.Run();
        if (saver.mode == ModeSaver || saver.mode == ModeTest) {
            ShowCursor(TRUE);
        }
    }
    return 0;
}
