// A module with the runtime's creation entry, built beside the runtime test under a name that the
// system directory does not hold: a search of the program's folder finds it, the runtime loader
// must not.
#include <windows.h>

#include <d3d8.h>

extern "C" __declspec(dllexport) IDirect3D8* WINAPI Direct3DCreate8(UINT) {
    return nullptr;
}
