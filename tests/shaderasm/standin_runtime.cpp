// A stand-in for the debug Direct3D 8 runtime, built as d3d8d.dll beside the tests: its shader
// validators reject every stream with a text naming the stream's version token, and it records
// what it was called with so that the tests can check the arguments.
#include "tests/shaderasm/standin_runtime.h"

#include <cstdio>
#include <cstring>

namespace {

StandInCall g_calls = {};

HRESULT Reject(const DWORD* code, BOOL returnErrors, char** errorText) {
    ++g_calls.validations;
    g_calls.version = code != nullptr ? code[0] : 0;
    g_calls.returnErrors = returnErrors;
    g_calls.gotTextPointer = errorText != nullptr;
    if (errorText != nullptr) {
        char text[64];
        std::snprintf(text, sizeof(text), "stand-in runtime rejects %08lX",
                      static_cast<unsigned long>(g_calls.version));
        const size_t size = std::strlen(text) + 1;
        *errorText = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size));
        if (*errorText != nullptr) {
            std::memcpy(*errorText, text, size);
        }
    }
    return E_FAIL;
}

} // namespace

extern "C" {

HRESULT WINAPI ValidateVertexShader(const DWORD* code, const DWORD*, const void*, BOOL returnErrors,
                                    char** errorText) {
    return Reject(code, returnErrors, errorText);
}

HRESULT WINAPI ValidatePixelShader(const DWORD* code, const void*, BOOL returnErrors,
                                   char** errorText) {
    return Reject(code, returnErrors, errorText);
}

void WINAPI DebugSetMute(BOOL mute) {
    ++g_calls.mutes;
    g_calls.lastMute = mute;
}

const StandInCall* WINAPI StandInCalls() {
    return &g_calls;
}

} // extern "C"
