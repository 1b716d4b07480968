// The runtime's debug mute switch, looked up once it can be found.
#include "shaderasm/runtime_debug_mute.h"

#include "gfx/d3d_runtime.h"

// Calls `entry` with one 32-bit argument and puts the stack pointer back from the frame pointer
// afterwards, so that the call is safe whether the entry takes its argument off the stack or not:
// Wine's runtime exports "DebugSetMute" without a parameter, which leaves a one-parameter
// standard call four bytes off.
extern "C" void CallMuteEntry(gfx::DebugSetMuteFunction entry, BOOL mute);
__asm__(".text\n"
        ".globl _CallMuteEntry\n"
        "_CallMuteEntry:\n"
        "    pushl %ebp\n"
        "    movl %esp, %ebp\n"
        "    pushl 12(%ebp)\n"
        "    call *8(%ebp)\n"
        "    movl %ebp, %esp\n"
        "    popl %ebp\n"
        "    ret\n");

namespace {

gfx::DebugSetMuteFunction g_retailMute = nullptr;
gfx::DebugSetMuteFunction g_debugMute = nullptr;

// The entry of a module that is already loaded; the reference taken here keeps the module in
// the process for as long as the entry is kept, and is given back when there is no entry. The
// reference is taken on the loaded module itself, so no search can bring in another file.
gfx::DebugSetMuteFunction FindMute(const char* moduleName) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(0, moduleName, &module)) {
        return nullptr;
    }
    const auto mute =
        gfx::FindRuntimeExport<gfx::DebugSetMuteFunction>(module, gfx::kDebugSetMuteExport);
    if (mute == nullptr) {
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
        CallMuteEntry(g_retailMute, mute);
    }
    if (g_debugMute != nullptr) {
        CallMuteEntry(g_debugMute, mute);
    }
}
