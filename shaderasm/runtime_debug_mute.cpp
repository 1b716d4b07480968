// The runtime's debug mute switch, looked up once it can be found.
#include "shaderasm/runtime_debug_mute.h"

#include "gfx/d3d_runtime.h"

namespace {

gfx::DebugSetMuteFunction g_retailMute = nullptr;
gfx::DebugSetMuteFunction g_debugMute = nullptr;

// The entry of a module that is already loaded; the reference taken here keeps the module in
// the process for as long as the entry is kept, and is given back when there is no entry.
gfx::DebugSetMuteFunction FindMute(const char* moduleName) {
    if (GetModuleHandleA(moduleName) == nullptr) {
        return nullptr;
    }
    HMODULE module = LoadLibraryA(moduleName);
    const auto mute =
        gfx::FindRuntimeExport<gfx::DebugSetMuteFunction>(module, gfx::kDebugSetMuteExport);
    if (mute == nullptr && module != nullptr) {
        FreeLibrary(module);
    }
    return mute;
}

} // namespace

void SetRuntimeDebugMute(BOOL mute) {
    if (g_retailMute == nullptr && g_debugMute == nullptr) {
        g_retailMute = FindMute(gfx::kRuntimeModule);
        g_debugMute = FindMute(gfx::kDebugRuntimeModule);
    }
    if (g_retailMute != nullptr) {
        g_retailMute(mute);
    }
    if (g_debugMute != nullptr) {
        g_debugMute(mute);
    }
}
