// Loading the Direct3D 8 runtime from the system directory.
#include "gfx/d3d_runtime.h"

#include <cstring>

namespace gfx {

namespace {

// The module's full path in the system directory, or false when it does not fit `path`.
bool SystemModulePath(const char* moduleName, char (&path)[MAX_PATH]) {
    const UINT folder = GetSystemDirectoryA(path, MAX_PATH);
    const size_t name = strlen(moduleName);
    if (folder == 0 || folder >= MAX_PATH || folder + 1 + name >= MAX_PATH) {
        return false;
    }
    path[folder] = '\\';
    memcpy(path + folder + 1, moduleName, name + 1);
    return true;
}

} // namespace

// The search flags came with AddDllDirectory (Windows 8, and earlier systems with its update).
DependencySearch AvailableDependencySearch() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const bool searchFlags =
        kernel != nullptr && GetProcAddress(kernel, "AddDllDirectory") != nullptr;
    return searchFlags ? DependencySearch::SystemDirectoryOnly
                       : DependencySearch::ModuleFolderFirst;
}

HMODULE LoadSystemModule(const char* moduleName, DependencySearch search) {
    char path[MAX_PATH];
    if (!SystemModulePath(moduleName, path)) {
        return nullptr;
    }
    const DWORD flags = search == DependencySearch::SystemDirectoryOnly
                            ? LOAD_LIBRARY_SEARCH_SYSTEM32
                            : LOAD_WITH_ALTERED_SEARCH_PATH;
    return LoadLibraryExA(path, nullptr, flags);
}

HMODULE LoadSystemModule(const char* moduleName) {
    return LoadSystemModule(moduleName, AvailableDependencySearch());
}

bool LoadDirect3DRuntime(const char* moduleName, Direct3DRuntime* runtime) {
    runtime->module = LoadSystemModule(moduleName);
    runtime->create =
        FindRuntimeExport<Direct3DCreate8Function>(runtime->module, kDirect3DCreate8Export);
    return runtime->module != nullptr && runtime->create != nullptr;
}

HMODULE ObtainRuntimeModule(const char* moduleName) {
    HMODULE module = GetModuleHandleA(moduleName);
    return module != nullptr ? module : LoadSystemModule(moduleName);
}

} // namespace gfx
