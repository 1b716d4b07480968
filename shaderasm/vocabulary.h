// The mnemonic vocabularies by shader kind and version, and the instruction suffix words.
#pragma once

#include "gfx/platform_types.h"

namespace shaderasm {

// What an identifier turned out to be: a mnemonic with 0 to 4 operands, or a plain identifier.
enum class WordClass { Op0, Op1, Op2, Op3, Op4, Identifier };

struct Mnemonic {
    DWORD opcode;         // low 16 bits of the instruction token
    DWORD resultModifier; // shift scale (bits 24-27) and saturate (bit 20) for the destination
};

// Classifies `word` for a shader of the given kind and version token (0 before the version
// statement, which selects the vertex vocabulary). For a mnemonic, fills *mnemonic.
WordClass LookupOpcode(const char* word, bool pixelShader, DWORD versionToken, Mnemonic* mnemonic);

} // namespace shaderasm
