// The program's one door to the Direct3D 8 runtime: the module is loaded at run time from the
// system directory and its exports looked up by name, so Quenbrel.scr imports nothing from
// d3d8.dll and can tell the user when the runtime is missing. Windows only.
#pragma once

#include "gfx/platform_types.h"

namespace gfx {

constexpr char kRuntimeModule[] = "d3d8.dll";
constexpr char kDebugRuntimeModule[] = "d3d8d.dll";
// D3D_SDK_VERSION of the Direct3D 8.1 headers.
constexpr UINT kSdkVersion = 220;

constexpr char kDirect3DCreate8Export[] = "Direct3DCreate8";
constexpr char kValidateVertexShaderExport[] = "ValidateVertexShader";
constexpr char kValidatePixelShaderExport[] = "ValidatePixelShader";
constexpr char kDebugSetMuteExport[] = "DebugSetMute";

typedef IDirect3D8*(WINAPI* Direct3DCreate8Function)(UINT sdkVersion);
typedef HRESULT(WINAPI* ValidateVertexShaderFunction)(const DWORD* code, const DWORD* declaration,
                                                      const D3DCAPS8* caps, BOOL returnErrors,
                                                      char** errorText);
typedef HRESULT(WINAPI* ValidatePixelShaderFunction)(const DWORD* code, const D3DCAPS8* caps,
                                                     BOOL returnErrors, char** errorText);
// Some runtimes (Wine's) export "DebugSetMute" without the parameter; call it only through
// SetRuntimeDebugMute, which is safe for both forms.
typedef void(WINAPI* DebugSetMuteFunction)(BOOL mute);

// The runtime module and its creation entry, as the start-up finds them.
struct Direct3DRuntime {
    HMODULE module = nullptr;
    Direct3DCreate8Function create = nullptr;
};

// Where the imports of a module loaded from the system directory are looked for. A plain load by
// full path still looks in the program's folder first, so a library left beside the saver (say,
// in a downloads folder) would be taken for one the runtime imports.
enum class DependencySearch {
    SystemDirectoryOnly, // LOAD_LIBRARY_SEARCH_SYSTEM32
    ModuleFolderFirst,   // LOAD_WITH_ALTERED_SEARCH_PATH: the module's folder, then the system's
};

// SystemDirectoryOnly where the system knows the search flags, else ModuleFolderFirst.
DependencySearch AvailableDependencySearch();

// Loads `moduleName` from the system directory, never from the program's folder or the search
// path: a d3d8.dll left beside the saver must not run in it, nor a library it imports. Null when
// it is not there. The first form uses AvailableDependencySearch().
HMODULE LoadSystemModule(const char* moduleName);
HMODULE LoadSystemModule(const char* moduleName, DependencySearch search);

// Loads `moduleName` from the system directory and looks up "Direct3DCreate8". False when
// either is missing; a module without the entry stays loaded (the process ends soon after).
bool LoadDirect3DRuntime(const char* moduleName, Direct3DRuntime* runtime);

// The named export of an already obtained module, cast to the caller's function type.
template <typename Function> Function FindRuntimeExport(HMODULE module, const char* name) {
    if (module == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The module if it is already in the process (whatever loaded it), else loaded now from the
// system directory; null when it cannot be had.
HMODULE ObtainRuntimeModule(const char* moduleName);

} // namespace gfx
