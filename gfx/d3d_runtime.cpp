// Loading the Direct3D 8 runtime by name.
#include "gfx/d3d_runtime.h"

namespace gfx {

bool LoadDirect3DRuntime(const char* moduleName, Direct3DRuntime* runtime) {
    runtime->module = LoadLibraryA(moduleName);
    runtime->create =
        FindRuntimeExport<Direct3DCreate8Function>(runtime->module, kDirect3DCreate8Export);
    return runtime->module != nullptr && runtime->create != nullptr;
}

HMODULE ObtainRuntimeModule(const char* moduleName) {
    HMODULE module = GetModuleHandleA(moduleName);
    return module != nullptr ? module : LoadLibraryA(moduleName);
}

} // namespace gfx
