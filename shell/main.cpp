// Entry point of Quenbrel.scr: one CSaver for the whole run. Every path ends with exit code 0.
#include <windows.h>

#include "shell/saver_entry.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return RunSaverProcess(instance, nullptr);
}
