// What the generated parser sees of the assembler: the active context, the lexer and the
// reporting function under the parser's prefixed names.
#pragma once

#include "shaderasm/shader_assembler.h"

namespace shaderasm {

// The context of the assembly in progress; process-wide, like the parser's own state.
ShaderAssembler& ActiveAssembler();

} // namespace shaderasm

int qbasm_lex();
void qbasm_error(const char* message);
int qbasm_parse();
