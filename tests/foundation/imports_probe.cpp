// A program with the imports that the import check must refuse: winmm (not a known library) and
// comctl32 without a manifest that binds it.
#include <windows.h>

#include <commctrl.h>
#include <mmsystem.h>

int main() {
    InitCommonControls();
    return timeGetTime() == 0 ? 1 : 0;
}
