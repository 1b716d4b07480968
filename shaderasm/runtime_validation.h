// The Direct3D 8 runtime's own shader validators, reached by export name in "d3d8d.dll" when the
// machine's "LoadDebugRuntime" switch asks for it, else in "d3d8.dll". Windows only.
#pragma once

#include "shaderasm/shader_assembler.h"

namespace shaderasm {

// A RuntimeValidator: finds the runtime module (one already in the process, else loaded from the
// system directory; it stays loaded) and its validator export, calls it, and copies the
// validator's text (freed on the process heap).
// `found` is false when there is no runtime or no validator.
RuntimeVerdict ValidateWithDirect3DRuntime(bool pixelShader, const DWORD* code, bool wantText);

} // namespace shaderasm
